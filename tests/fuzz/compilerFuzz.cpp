// Feeds arbitrary text to the compiler. Whatever it compiles must survive the compiled-file
// round trip: written, read back and checked by the loader, which must accept it.
#include "console/compiler.h"
#include "core/memStream.h"
#include "../consoleStart.h"
#include "console/codeBlock.h"
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startConsole();
   const std::string text(reinterpret_cast<const char*>(data), size);
   CompiledCode compiled;
   Compiler::compileText("fuzz/input.cs", text.c_str(), compiled);
   if (compiled.getCodeSize() <= 1)
      return 0;

   std::vector<uint8_t> file(64 + compiled.getCodeSize() * 5 + compiled.lineBreakPairs.size() * 4 +
                             compiled.globalStrings.size() + compiled.functionStrings.size() +
                             (compiled.globalFloats.size() + compiled.functionFloats.size()) * 8);
   for (const CompiledIdent& ident : compiled.identifiers)
      file.resize(file.size() + 8 + ident.positions.size() * 4);
   MemStream out(U32(file.size()), file.data(), false, true);
   if (!CodeBlock::writeCode(out, compiled))
      __builtin_trap();

   MemStream in(out.getPosition(), file.data(), true, false);
   CodeBlock* block = new CodeBlock;
   if (!block->read(StringTable->insert("fuzz/input.cs"), in))
      __builtin_trap(); // the loader refused what the compiler made
   // Listed blocks die with their last reference; this one was never run.
   block->incRefCount();
   block->decRefCount();
   return 0;
}
