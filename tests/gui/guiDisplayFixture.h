// The canvas in a real window under a virtual X server, shared by the window tests of the GUI:
// one canvas per process made by createCanvas, the platform pump and event dispatch run for a
// while, X input sent with xdotool to the window, and pixels read back from the back buffer of a
// frame drawn at once. Profiles every test may use are made before the canvas. A journal started
// with playJournal hands the canvas one record per pass of the pump.
#pragma once

#include "../game/programRun.h"
#include "canvasPixels.h"
#include "../printedLines.h"
#include "console/console.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/gFont.h"
#include "dgl/gTexManager.h"
#include "game/main.h"
#include "gui/core/guiCanvas.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "platform/platformWindow.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

inline std::string eval(const std::string& expression)
{
   return Con::evaluate(("return " + expression + ";").c_str());
}

class GuiDisplayTest : public ::testing::Test, protected PrintedLines
{
protected:
   static inline const char* const WindowTitle = "VelmarGuiCheck";

   static void SetUpTestSuite() { setUpWithCanvas("createCanvas"); }

   /// The suite's start with the canvas made by the named script function.
   static void setUpWithCanvas(const char* createFunction)
   {
      setenv("FONTCONFIG_FILE", VELMAR_TEST_DATA "/fonts.conf", 1);
      StringTableImpl::create();
      Con::init();
      start();
      Platform::init();
      ResourceManagerImpl::create();
      ResourceManager->registerExtension(".uft", GFont::createFromStream);
      TextureManager::create();
      Sim::init();
      sGame = new DemoGame;
      Con::setBoolVariable("$DisableSystemProfiling", true);
      Con::evaluate("new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14;"
                    "  fillColor = \"255 255 255 255\"; fontColor = \"0 0 0 255\"; borderColor = \"0 0 0 255\"; modal = true; };"
                    "new GuiControlProfile(PanelProfile) { opaque = true; fillColor = \"12 34 56 255\"; border = 1;"
                    "  borderColor = \"200 100 50 255\"; };"
                    "new GuiControlProfile(FieldProfile) { tab = true; canKeyFocus = true; };"
                    "new GuiControlProfile(TipProfile) { opaque = true; fillColor = \"250 240 10 255\";"
                    "  borderColor = \"1 2 3 255\"; };");
      sCreated = eval(std::string(createFunction) + "(\"" + WindowTitle + "\")") == "1";
   }

   static void TearDownTestSuite()
   {
      Sim::shutdown();
      delete sGame;
      TextureManager::destroy();
      ResourceManagerImpl::destroy();
      Platform::shutdown();
      stop();
      Con::shutdown();
   }

   /// Runs the journal, the platform pump and the event dispatch, drawing a frame each pass, for ms.
   static void pump(U32 ms)
   {
      const U32 start = Platform::getRealMilliseconds();
      while (Platform::getRealMilliseconds() - start < ms)
      {
         sGame->playJournalEvent();
         Platform::process();
         sGame->processEvents();
         Canvas->renderFrame(false, true);
      }
   }

   /// Sends X input to the window (xdotool command words after the window is focused).
   static void xdo(const std::string& words)
   {
      const std::string command = std::string("xdotool search --sync --name ") + WindowTitle +
                                  " windowfocus --sync " + words;
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
   }

   static std::string windowRelative(S32 x, S32 y)
   {
      return "mousemove --window %1 " + std::to_string(x) + " " + std::to_string(y);
   }

   /// The colour of a canvas pixel in a frame drawn now and read from the back buffer.
   static ColorI pixelAt(S32 x, S32 y) { return canvasPixel(x, y); }

   static inline bool sCreated = false;
   static inline DemoGame* sGame = nullptr;
};
