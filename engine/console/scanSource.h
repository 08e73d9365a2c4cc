// The text a script scanner reads: the whole source held in memory, handed to the generated
// scanner one line at a time, with the line number and file name that tree nodes and error
// reports use. Also the conversions of literal tokens that both scanners share.
#pragma once

#include "platform/types.h"
#include "core/stringTable.h"

struct ScanSource
{
   const char* text = "";
   U32 pos = 0;                       // bytes handed to the scanner so far
   S32 line = 1;
   StringTableEntry fileName = nullptr; // null for nameless text

   /// New text and name; position 0, line 1.
   void set(const char* newText, const char* newFileName);
   /// Copies the next line (up to and including its line feed) into buffer, at most maxSize
   /// bytes; 0 at the terminating NUL.
   S32 read(char* buffer, S32 maxSize);
   /// The bytes around the read position, "##" on each side of the byte there, as the
   /// advanced error report shows them.
   void getErrorContext(char* out, U32 outSize) const;
};

namespace ScanLiteral
{
/// The text between the quotes of a quoted token, escapes collapsed, as an arena copy; null
/// when an escape is bad.
char* quoted(const char* token, S32 length);
/// "0x" and hex digits, wrapped to 32 bits.
S32 hex(const char* token);
/// Decimal digits as the C library converts them, kept to 32 bits.
S32 decimal(const char* token);
F64 real(const char* token);
} // namespace ScanLiteral
