// Shared by the GL and audio binding tests: a started console whose printed lines are
// collected with their levels, and helpers to point table entries at test functions.
#pragma once

#include "../printedLines.h"
#include "core/stringTable.h"
#include "platform/glBinding.h"
#include <gtest/gtest.h>

class GLConsoleTest : public ::testing::Test, protected PrintedLines
{
protected:
   void SetUp() override
   {
      StringTableImpl::create();
      Con::init();
      start();
   }

   void TearDown() override
   {
      stop();
      GLBinding::unloadLibraries();
   }

   /// Points both pointers of an entry at a test function.
   template <typename F>
   static void fake(U32 index, F function)
   {
      gGLEntries[index].active = gGLEntries[index].loaded = reinterpret_cast<GLProc>(function);
   }

};
