// Shared fixture of the console tests: a started console in a temporary working directory
// (console.log is written there), with the log file off and the log buffer empty.
#pragma once

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/namespace.h"
#include "console/variableDictionary.h"
#include "core/stringTable.h"
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

/// The text in lower case. Names are interned without case and keep the spelling the process
/// saw first, possibly in another test, so tests compare texts that hold names this way.
inline std::string lowerCase(std::string text)
{
   for (char& c : text)
      if (c >= 'A' && c <= 'Z')
         c = char(c - 'A' + 'a');
   return text;
}

/// One row of a table of registered console types: id, names and data size.
struct ConsoleTypeRow
{
   S32 id;
   const char* name;
   const char* className;
   S32 size;
};

/// Checks that the rows name consecutive type ids from firstId, each registered with the row's
/// names and size.
inline void expectConsoleTypes(const ConsoleTypeRow* rows, S32 count, S32 firstId)
{
   for (S32 i = 0; i < count; i++)
   {
      SCOPED_TRACE(rows[i].name);
      EXPECT_EQ(rows[i].id, firstId + i);
      ConsoleBaseType* type = ConsoleBaseType::getType(rows[i].id);
      ASSERT_NE(type, nullptr);
      EXPECT_EQ(type->getTypeID(), rows[i].id);
      EXPECT_STREQ(type->getTypeName(), rows[i].name);
      EXPECT_STREQ(type->getTypeClassName(), rows[i].className);
      EXPECT_EQ(type->getTypeSize(), rows[i].size);
   }
}

class ConsoleTest : public ::testing::Test
{
protected:
   /// What the test's "echo" command printed, a line per call (fixtures that register it).
   static inline std::string sOut;

   static void echoCb(SimObject*, S32 argc, const char* argv[])
   {
      for (S32 i = 1; i < argc; i++)
         sOut += argv[i];
      sOut += "\n";
   }

   void SetUp() override
   {
      StringTableImpl::create();
      mOldDir = std::filesystem::current_path();
      mDir = std::filesystem::temp_directory_path() /
             ("velmar_console_" + std::to_string(::getpid()) + "_" + std::to_string(sCounter++));
      std::filesystem::create_directories(mDir);
      std::filesystem::current_path(mDir);
      Con::init();
      resetLog();
      mGlobalsAtStart = globalNames();
   }

   void TearDown() override
   {
      forgetScriptGlobals();
      resetLog();
      Con::shutdown(); // frees the code blocks that the test's script functions hold
      forgetScriptFunctions();
      std::filesystem::current_path(mOldDir);
      std::filesystem::remove_all(mDir);
   }

   static std::set<StringTableEntry> globalNames()
   {
      std::set<StringTableEntry> names;
      gEvalState.globalVars.forEach([&names](VariableDictionary::Entry* entry) { names.insert(entry->name); });
      return names;
   }

   /// Removes the script globals the test made, so the next test finds them undefined; bound
   /// variables stay, they belong to the engine.
   void forgetScriptGlobals()
   {
      std::vector<VariableDictionary::Entry*> made;
      gEvalState.globalVars.forEach([&](VariableDictionary::Entry* entry) {
         if (!entry->isBound() && !mGlobalsAtStart.count(entry->name))
            made.push_back(entry);
      });
      for (VariableDictionary::Entry* entry : made)
         gEvalState.globalVars.remove(entry);
   }

   /// Con::shutdown leaves the script function entries in place without code; a later test's
   /// lookup would stop at them instead of reaching a parent's definition of the same name.
   static void forgetScriptFunctions()
   {
      for (Namespace* ns = Namespace::getNamespaceList(); ns; ns = ns->mNext)
      {
         Namespace::Entry** link = &ns->mEntryList;
         while (*link)
         {
            if ((*link)->mType == Namespace::Entry::ScriptFunctionType)
               *link = (*link)->mNext;
            else
               link = &(*link)->mNext;
         }
      }
      Namespace::trashCache();
   }

   /// Log file off with the header pending, log buffer unlocked and empty, buffer enabled.
   static void resetLog()
   {
      if (Con::getLogMode() != 0)
      {
         Con::setLogMode(Con::getLogMode() & 3 ? 0 : 1);
         Con::setLogMode(0);
      }
      Con::unlockLog();
      Con::clearLogBuffer();
      Con::setBoolVariable("Con::logBufferEnabled", true);
      Con::init();
   }

   static std::string readFile(const char* name)
   {
      std::ifstream in(name, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
   }

   static std::vector<std::string> logBufferTexts()
   {
      ConsoleLogEntry* entries;
      U32 count;
      Con::lockLog(entries, count);
      std::vector<std::string> texts;
      for (U32 i = 0; i < count; i++)
         texts.push_back(entries[i].text);
      Con::unlockLog();
      return texts;
   }

   std::set<StringTableEntry> mGlobalsAtStart;
   std::filesystem::path mOldDir;
   std::filesystem::path mDir;
   static inline int sCounter = 0;
};
