// Fixture of the interpreter tests: a started console with a few test commands, and two ways
// to run a script: directly (compiled in memory and run at once) and through a compiled file
// written, read back and run. Both must give the same output.
#pragma once

#include "compiledRun.h"
#include "consoleTestFixture.h"
#include "console/codeBlock.h"
#include "console/compiledEval.h"
#include "console/namespace.h"
#include "console/variableDictionary.h"
#include "core/fileStream.h"
#include "platform/platform.h"

class InterpreterTest : public ConsoleTest
{
protected:
   static void activateCb(SimObject*, S32, const char* argv[]) { Namespace::activatePackage(StringTable->insert(argv[1])); }
   static void deactivateCb(SimObject*, S32, const char* argv[])
   {
      Namespace::deactivatePackage(StringTable->insert(argv[1]));
   }
   static S32 twiceCb(SimObject*, S32, const char* argv[]) { return 2 * Platform::atoi(argv[1]); }
   static F32 halfCb(SimObject*, S32, const char* argv[]) { return F32(Platform::atod(argv[1]) / 2); }
   static bool isBigCb(SimObject*, S32, const char* argv[]) { return Platform::atoi(argv[1]) > 100; }
   static const char* upperCb(SimObject*, S32, const char* argv[])
   {
      char* out = Con::getReturnBuffer(U32(Platform::strlen(argv[1]) + 1));
      U32 i = 0;
      for (; argv[1][i]; i++)
         out[i] = argv[1][i] >= 'a' && argv[1][i] <= 'z' ? char(argv[1][i] - 32) : argv[1][i];
      out[i] = 0;
      return out;
   }

   void SetUp() override
   {
      ConsoleTest::SetUp();
      Namespace* global = Namespace::global();
      global->addCommand(StringTable->insert("echo"), echoCb, "echo(text...)", 0, 0);
      global->addCommand(StringTable->insert("activatePackage"), activateCb, "", 2, 2);
      global->addCommand(StringTable->insert("deactivatePackage"), deactivateCb, "", 2, 2);
      global->addCommand(StringTable->insert("twice"), twiceCb, "twice(n)", 2, 2);
      global->addCommand(StringTable->insert("half"), halfCb, "half(n)", 2, 2);
      global->addCommand(StringTable->insert("isBig"), isBigCb, "isBig(n)", 2, 2);
      global->addCommand(StringTable->insert("upper"), upperCb, "upper(text)", 2, 3);
      sOut.clear();
   }

   void TearDown() override
   {
      while (Namespace::getActivePackagesCount())
         Namespace::deactivatePackage(Namespace::getActivePackage(0));
      gEvalState.traceOn = false;
      Con::setBoolVariable("Con::warnUndefinedVariables", false);
      ConsoleTest::TearDown();
   }

   static StringTableEntry scriptName() { return StringTable->insert("game/scripts/case.cs"); }

   /// Output of the script compiled in memory and run at once.
   static std::string runDirect(const std::string& text)
   {
      sOut.clear();
      Con::evaluate(text.c_str(), false, scriptName());
      return sOut;
   }

   /// Output of the script compiled into a file, read back and run; "<refused>" when the
   /// file could not be written or read.
   static std::string runCompiled(const std::string& text, const char* dsoName = "case.cs.dso")
   {
      sOut.clear();
      if (!runThroughCompiledFile(text, dsoName, scriptName()))
         return "<refused>";
      return sOut;
   }

   static bool logContains(const std::string& part)
   {
      for (const std::string& line : logBufferTexts())
         if (line.find(part) != std::string::npos)
            return true;
      return false;
   }
};
