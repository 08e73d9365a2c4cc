#include "console/consoleParser.h"
#include "platform/platform.h"

namespace
{
ConsoleParser* sParserList = nullptr;
ConsoleParser* sDefaultParser = nullptr;
} // namespace

bool ConsoleParser::addParser(const char* extension, GetCurrentFileFn getCurrentFile, GetCurrentLineFn getCurrentLine,
                              ParseFn parse, RestartFn restart, SetScanBufferFn setScanBuffer, bool isDefault)
{
   ConsoleParser* parser = static_cast<ConsoleParser*>(Memory::malloc(sizeof(ConsoleParser)));
   if (!parser)
      return false;
   parser->extension = extension;
   parser->getCurrentFile = getCurrentFile;
   parser->getCurrentLine = getCurrentLine;
   parser->parse = parse;
   parser->restart = restart;
   parser->setScanBuffer = setScanBuffer;
   if (isDefault)
      sDefaultParser = parser;
   parser->next = sParserList;
   sParserList = parser;
   return true;
}

ConsoleParser* ConsoleParser::getParserForFile(const char* fileName)
{
   if (!fileName)
      return sDefaultParser;
   const char* dot = Platform::strrchr(fileName, '.');
   if (!dot)
      return sDefaultParser;
   for (ConsoleParser* p = sParserList; p; p = p->next)
      if (Platform::stricmp(dot + 1, p->extension) == 0)
         return p;
   return sDefaultParser;
}

ConsoleParser* ConsoleParser::getDefaultParser()
{
   return sDefaultParser;
}

void ConsoleParser::registerScriptGrammars()
{
   static bool sRegistered = false;
   if (sRegistered)
      return;
   sRegistered = true;
   addParser("cs", CMDGetCurrentFile, CMDGetCurrentLine, cmdparse, cmdrestart, CMDSetScanBuffer, true);
   addParser("bas", BASGetCurrentFile, BASGetCurrentLine, basparse, basrestart, BASSetScanBuffer, false);
}
