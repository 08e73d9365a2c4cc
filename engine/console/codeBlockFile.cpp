// Compiled script files: writing a compilation as a file body, reading one back, and compiling
// a source text into a file. Every number is little-endian and every size read is checked
// against what the file still holds before anything is allocated.
#include "console/codeBlock.h"
#include "console/compiler.h"
#include "console/console.h"
#include "console/consoleParser.h"
#include "core/fileStream.h"
#include "core/littleEndian.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "platform/platformMemory.h"
#include <cstdio>

namespace
{
/// Bytes left to read; reads of counts are checked against it before anything is allocated.
U32 bytesLeft(Stream& stream)
{
   const U32 size = stream.getStreamSize();
   const U32 position = stream.getPosition();
   // A position at or past the end counts as nothing left; a bare subtraction would wrap to a huge
   // unsigned number and let every size check pass.
   return position < size ? size - position : 0;
}

// On failure *value keeps what it held, so callers test the result before using the number.
bool readU32(Stream& stream, U32* value)
{
   U8 bytes[4];
   if (!stream.read(4, bytes) || stream.getStatus() != StreamOk)
      return false;
   *value = readU32LE(bytes);
   return true;
}

bool writeU32(Stream& stream, U32 value)
{
   U8 bytes[4];
   writeU32LE(bytes, value);
   return stream.write(4, bytes);
}

bool writeF64(Stream& stream, F64 value)
{
   // The number travels as its bit pattern, low word first, so NaNs and negative zero come back
   // from readF64 bit for bit.
   U64 bits;
   Platform::memcpy(&bits, &value, sizeof(bits));
   return writeU32(stream, U32(bits)) && writeU32(stream, U32(bits >> 32));
}

bool readF64(Stream& stream, F64* value)
{
   U32 low, high;
   if (!readU32(stream, &low) || !readU32(stream, &high))
      return false;
   // Each half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
   const U64 bits = U64(low) | U64(high) << 32;
   Platform::memcpy(value, &bits, sizeof(bits));
   return true;
}

bool readStringTable(Stream& stream, char** table, U32* size)
{
   if (!readU32(stream, size) || *size > bytesLeft(stream))
      return false;
   // An empty table allocates nothing and leaves *table as the caller set it, so the size has to
   // be looked at before the pointer.
   if (*size == 0)
      return true;
   *table = static_cast<char*>(Memory::malloc(size_t(*size) + CodeBlock::StringTablePadding));
   // The padding lies behind the counted bytes: *size does not include it, and it is zero even if
   // the read below fails.
   Platform::memset(*table + *size, 0, CodeBlock::StringTablePadding);
   // Every string ends with its NUL: the last byte of the table must be one.
   return stream.read(*size, *table) && stream.getStatus() == StreamOk && (*table)[*size - 1] == 0;
}

bool readFloatTable(Stream& stream, F64** table, U32* count)
{
   // Dividing the bytes left avoids an overflow in the check: a count of 0x20000001 times 8 would
   // wrap to 8 in 32 bits and pass.
   if (!readU32(stream, count) || *count > bytesLeft(stream) / 8)
      return false;
   if (*count == 0)
      return true;
   *table = static_cast<F64*>(Memory::malloc(sizeof(F64) * *count));
   for (U32 i = 0; i < *count; i++)
      if (!readF64(stream, &(*table)[i]))
         return false;
   return true;
}
} // namespace

// The order of the writes is the format and must match read step for step. Once a write fails, ok
// stays false and nothing further is written.
bool CodeBlock::writeCode(Stream& stream, const CompiledCode& compiled)
{
   bool ok = writeU32(stream, compiled.globalStrings.size());
   ok = ok && (compiled.globalStrings.empty() || stream.write(compiled.globalStrings.size(), compiled.globalStrings.address()));
   ok = ok && writeU32(stream, compiled.functionStrings.size());
   ok = ok && (compiled.functionStrings.empty() ||
               stream.write(compiled.functionStrings.size(), compiled.functionStrings.address()));
   ok = ok && writeU32(stream, compiled.globalFloats.size());
   for (U32 i = 0; ok && i < compiled.globalFloats.size(); i++)
      ok = writeF64(stream, compiled.globalFloats[i]);
   ok = ok && writeU32(stream, compiled.functionFloats.size());
   for (U32 i = 0; ok && i < compiled.functionFloats.size(); i++)
      ok = writeF64(stream, compiled.functionFloats[i]);
   ok = ok && writeU32(stream, compiled.getCodeSize()) && writeU32(stream, compiled.getLineBreakPairCount());

   // Identifier words travel as 0; the identifier records put them back.
   Vector<U32> words = compiled.code;
   for (const CompiledIdent& ident : compiled.identifiers)
      for (U32 position : ident.positions)
         if (position < words.size())
            words[position] = 0;
   for (U32 i = 0; ok && i < words.size(); i++)
   {
      // A word below 255 takes one byte; a larger one takes the marker 255 and four bytes. So 254
      // is written as FE, 255 as FF FF 00 00 00 and 300 as FF 2C 01 00 00. 255 itself needs the
      // long form because its byte is the marker.
      if (words[i] < 255)
         ok = stream.write(U8(words[i]));
      else
         ok = stream.write(U8(255)) && writeU32(stream, words[i]);
   }
   for (U32 i = 0; ok && i < compiled.lineBreakPairs.size(); i++)
      ok = writeU32(stream, compiled.lineBreakPairs[i]);

   ok = ok && writeU32(stream, compiled.identifiers.size());
   for (U32 i = 0; ok && i < compiled.identifiers.size(); i++)
   {
      const CompiledIdent& ident = compiled.identifiers[i];
      ok = writeU32(stream, ident.offset) && writeU32(stream, ident.positions.size());
      for (U32 j = 0; ok && j < ident.positions.size(); j++)
         ok = writeU32(stream, ident.positions[j]);
   }
   return ok;
}

bool CodeBlock::read(StringTableEntry fileName, Stream& stream)
{
   const char* const who = fileName ? fileName : "<input>";
   U32 words = 0, lines = 0;
   // The stream must stand just behind the version word that compile puts in front. A code word
   // takes at least one byte and a line pair exactly eight, which bounds both counts before
   // allocCode sees them.
   bool ok = readStringTable(stream, &globalStrings, &globalStringsSize) &&
             readStringTable(stream, &functionStrings, &functionStringsSize) &&
             readFloatTable(stream, &globalFloats, &globalFloatCount) &&
             readFloatTable(stream, &functionFloats, &functionFloatCount) && readU32(stream, &words) &&
             readU32(stream, &lines) && words <= bytesLeft(stream) && lines <= bytesLeft(stream) / 8;
   if (ok)
   {
      allocCode(words, lines);
      for (U32 i = 0; ok && i < words; i++)
      {
         U8 byte = 0;
         ok = stream.read(&byte) && stream.getStatus() == StreamOk;
         code[i] = byte;
         if (ok && byte == 255)
            ok = readU32(stream, &code[i]);
      }
      for (U32 i = 0; ok && i < lines * 2; i++)
         ok = readU32(stream, &lineBreakPairs[i]);
   }
   U32 identCount = 0;
   // An identifier record is at least eight bytes, its offset and its position count, even when it
   // has no positions.
   ok = ok && readU32(stream, &identCount) && identCount <= bytesLeft(stream) / 8;
   identifiers.clear();
   identifierLengths.clear();
   for (U32 i = 0; ok && i < identCount; i++)
   {
      U32 offset = 0, count = 0;
      ok = readU32(stream, &offset) && readU32(stream, &count) && count <= bytesLeft(stream) / 4;
      // An offset outside the global strings names the empty identifier.
      const char* text = offset < globalStringsSize ? globalStrings + offset : "";
      // Code words hold the identifier's index plus one, because 0 means no identifier. The size
      // after adding is that number: every position of the first record receives 1, which
      // numberVariables looks up as identifiers[0].
      addIdentifier(StringTable->insert(text));
      for (U32 j = 0; ok && j < count; j++)
      {
         U32 position = 0;
         // The position comes from the file, so it is held against the code size before it is used
         // as an index for a write.
         ok = readU32(stream, &position) && position < codeSize;
         if (ok)
            code[position] = identifiers.size();
      }
   }
   if (!ok)
   {
      Con::errorf("CodeBlock::read - %s: the compiled file is truncated or its sizes do not fit; not run.", who);
      return false;
   }
   // This has to follow the identifier records, since it checks the identifier words and then
   // turns the operands of variable selections into reference indexes. A block it refuses is not
   // added to the code list; it reports the reason itself.
   if (!prepareCode(fileName))
      return false;

   setName(fileName);
   addToCodeList();
   if (lineBreakPairCount)
      calcBreakList();
   return true;
}

bool CodeBlock::compile(const char* codeFileName, StringTableEntry fileName, const char* text)
{
   ConsoleParser::registerScriptGrammars();
   CompiledCode compiled;
   if (!Compiler::compileText(fileName, text, compiled, false))
      return false;
   // The file is written from compiled further down, so takeCode must leave its tables and words
   // intact. The block has its code from here on, even if a later step returns false.
   takeCode(compiled);

   // Checked before createPath, so a refused name creates no directories.
   if (!ResourceManagerImpl::isValidWriteFileName(codeFileName))
   {
      Con::errorf("CodeBlock::compile - %s: not a file name this program writes.", codeFileName);
      return false;
   }
   // Written beside the target and renamed into place, so that a failed write never leaves a
   // truncated compiled file behind.
   char tempName[Platform::MaxPathLength];
   const S32 n = std::snprintf(tempName, sizeof(tempName), "%s.tmp", codeFileName);
   // snprintf returns the length it wanted to write, so a result equal to the buffer size already
   // means the name was cut short; a negative one means it failed.
   if (n < 0 || U32(n) >= sizeof(tempName))
      return false;
   Platform::createPath(codeFileName);
   FileStream stream;
   if (!stream.open(tempName, FileStream::Write))
      return false;
   const bool written = writeU32(stream, Version) && writeCode(stream, compiled);
   stream.close();
   // The status is read after the close, so that an error raised while closing counts too. The
   // rename is tried only if all went well until then; otherwise just the temporary file is
   // removed and an earlier compiled file stays as it was.
   if (!written || stream.getStatus() == StreamIOError || !Platform::fileRename(tempName, codeFileName))
   {
      Platform::fileDelete(tempName);
      return false;
   }
   // Opening it once more through the resource manager enters it there, so exec finds it.
   if (ResourceManager)
   {
      // The result is not looked at: the compiled file is already in place, so compile succeeds
      // whether or not this open does.
      FileStream entry;
      ResourceManager->openFileForWrite(entry, codeFileName, FileStream::ReadWrite);
   }
   return true;
}
