// Shared fixture of the simulation tests: a started console and Sim manager, run inside a
// scratch directory below the working directory that the platform layer cached (saved files
// must lie below it), with a resource manager for saving and a capturing "echo".
#pragma once

#include "consoleTestFixture.h"
#include "console/namespace.h"
#include "console/variableDictionary.h"
#include "console/simDatablock.h"
#include "console/simManager.h"
#include "console/simObject.h"
#include "console/simSet.h"
#include "core/resManager.h"
#include "platform/platformFile.h"

class SimTest : public ConsoleTest
{
protected:
   static void SetUpTestSuite() { Platform::getWorkingDirectory(); }

   void SetUp() override
   {
      ConsoleTest::SetUp();
      std::filesystem::current_path(Platform::getWorkingDirectory());
      mScratch = "simTest_" + std::to_string(::getpid()) + "_" + std::to_string(sScratchCounter++);
      std::filesystem::create_directories(mScratch);
      ResourceManagerImpl::create();
      Sim::init();
      Namespace::global()->addCommand(StringTable->insert("echo"), echoCb, "", 0, 0);
      sOut.clear();
   }

   void TearDown() override
   {
      deleteGrouplessObjects();
      Sim::shutdown();
      ResourceManagerImpl::destroy();
      std::filesystem::remove_all(mScratch);
      ConsoleTest::TearDown();
   }

   /// Objects that tests registered outside every group: shutdown deletes only the root
   /// group's tree.
   static void deleteGrouplessObjects()
   {
      for (SimObjectId id = DataBlockObjectIdFirst; id < Sim::peekNextObjectId(); id++)
      {
         if (id == DataBlockObjectIdLast + 1)
            id = DynamicObjectIdFirst;
         SimObject* object = Sim::findObject(id);
         if (object && !object->getGroup())
            object->deleteObject();
      }
   }

   /// Runs script text and returns what it echoed.
   static std::string run(const std::string& text)
   {
      sOut.clear();
      Con::evaluate(text.c_str(), false, nullptr);
      return sOut;
   }

   /// The result of one script expression.
   static std::string eval(const std::string& expression)
   {
      return Con::evaluate(("return " + expression + ";").c_str(), false, nullptr);
   }

   static bool logContains(const std::string& part)
   {
      for (const std::string& line : logBufferTexts())
         if (line.find(part) != std::string::npos)
            return true;
      return false;
   }

   static void writeTextFile(const std::string& name, const std::string& text)
   {
      std::ofstream(name, std::ios::binary) << text;
   }

   /// A path inside the scratch directory, relative to the working directory.
   std::string at(const std::string& relative) const { return mScratch + "/" + relative; }

   static SimObject* makeObject(const char* name = nullptr)
   {
      SimObject* object = new SimObject;
      EXPECT_TRUE(object->registerObject(name));
      return object;
   }

   std::string mScratch;
   static inline int sScratchCounter = 0;
};
