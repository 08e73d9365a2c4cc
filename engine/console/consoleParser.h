// The registry of script grammars. Each grammar (a generated parser with its own scanner) is
// registered under the file extension it serves; the compiler asks for the grammar of a file
// name and drives it through the function pointers of its record. "cs" is the default and
// serves every name whose extension names no other grammar and every nameless text.
#pragma once

#include "platform/types.h"
#include <cstdio>

struct ConsoleParser
{
   typedef const char* (*GetCurrentFileFn)();
   typedef S32 (*GetCurrentLineFn)();
   typedef S32 (*ParseFn)();
   typedef void (*RestartFn)(FILE* input);
   typedef void (*SetScanBufferFn)(const char* text, const char* fileName);

   ConsoleParser* next;        // list link; the newest registration is first
   const char* extension;      // without the dot ("cs", "bas")
   GetCurrentFileFn getCurrentFile; // name of the file being parsed, null for nameless text
   GetCurrentLineFn getCurrentLine; // scanner's line number, from 1
   ParseFn parse;              // parses the whole input; 0 on success
   RestartFn restart;          // resets the scanner (called with null)
   SetScanBufferFn setScanBuffer; // text and name to scan; read position 0, line 1

   /// Registers a grammar, the default when isDefault. Records are never freed. False only when
   /// the record cannot be allocated.
   static bool addParser(const char* extension, GetCurrentFileFn getCurrentFile, GetCurrentLineFn getCurrentLine,
                         ParseFn parse, RestartFn restart, SetScanBufferFn setScanBuffer, bool isDefault = false);
   /// The grammar for fileName: the one registered for the text after its last '.', compared
   /// without case; the default for no name, no '.', or an extension nobody registered.
   static ConsoleParser* getParserForFile(const char* fileName);
   static ConsoleParser* getDefaultParser();
   /// Registers "cs" as the default, then "bas"; later calls do nothing. Called by the
   /// console's start-up.
   static void registerScriptGrammars();
};

// Entry points of the generated grammars: "cs" (prefix cmd) and "bas" (prefix bas).
const char* CMDGetCurrentFile();
S32 CMDGetCurrentLine();
S32 cmdparse();
void cmdrestart(FILE* input);
void CMDSetScanBuffer(const char* text, const char* fileName);

const char* BASGetCurrentFile();
S32 BASGetCurrentLine();
S32 basparse();
void basrestart(FILE* input);
void BASSetScanBuffer(const char* text, const char* fileName);
