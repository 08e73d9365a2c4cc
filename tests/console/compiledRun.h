// Runs script text the second way the console can: compiled into a file, read back and run,
// so tests can hold both paths to the same output.
#pragma once

#include "console/codeBlock.h"
#include "core/fileStream.h"
#include "core/stringTable.h"
#include <string>

/// Compiles text as the script scriptName into dsoName, reads the file back and runs it; false
/// when the file could not be written or was refused.
inline bool runThroughCompiledFile(const std::string& text, const char* dsoName, StringTableEntry scriptName)
{
   CodeBlock* compiler = new CodeBlock;
   const bool compiled = compiler->compile(dsoName, scriptName, text.c_str());
   delete compiler;
   if (!compiled)
      return false;
   FileStream stream;
   U32 version = 0;
   if (!stream.open(dsoName, FileStream::Read) || !stream.read(&version) || version != CodeBlock::Version)
      return false;
   CodeBlock* block = new CodeBlock;
   if (!block->read(scriptName, stream))
   {
      delete block;
      return false;
   }
   block->exec(0, scriptName, nullptr, 0, nullptr, false, nullptr, -1);
   return true;
}
