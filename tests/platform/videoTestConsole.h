// A started console with the printed lines collected, a fake display back end installed and
// the video layer emptied before and after each test. What one test leaves behind never
// reaches the next: the mode, the full-screen flag and the script's gamma offset are cleared
// before it, and the script globals it made are forgotten after it.
#pragma once

#include "../printedLines.h"
#include "core/stringTable.h"
#include "platform/displayBackend.h"
#include "platform/platformVideo.h"
#include "fakeDisplayBackend.h"
#include "scriptGlobals.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

class VideoTest : public ::testing::Test, protected PrintedLines
{
protected:
   void SetUp() override
   {
      StringTableImpl::create();
      Con::init();
      start();
      globals.record();
      DisplayBackend::install(&backend);
      Video::init();
      Video::resetVideoState();
      Video::setGammaOffsetFromScript(0.5f); // the device's own gamma
      // The card is known and its settings applied, as after an earlier run on it.
      Con::setVariable("$pref::Video::profiledVendor", "Velmar Test Vendor");
      Con::setVariable("$pref::Video::profiledRenderer", "Fake Renderer 1.0");
      Con::setBoolVariable("$pref::Video::allowOpenGL", true);
   }

   void TearDown() override
   {
      Video::destroy();
      DisplayBackend::install(nullptr);
      globals.forget();
      stop();
   }

   static std::string eval(const std::string& text) { return Con::evaluate(text.c_str()); }

   /// The fake's usual display: a desktop of 1280x1024x32 and these modes, in this order.
   void useModes(std::vector<VideoMode> modes) { backend.modes = std::move(modes); }

   /// Installs the OpenGL device and activates it in a window of that size.
   void startWindowed(U32 width, U32 height)
   {
      Video::installDevices();
      ASSERT_TRUE(Video::setDevice("OpenGL", width, height, 32, false));
   }

   FakeDisplayBackend backend;
   ScriptGlobals globals;
};
