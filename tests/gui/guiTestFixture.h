// Shared fixture of the GUI tests: a started console and Sim manager (see the simulation tests'
// fixture) with the texture manager, a default profile and helpers that build trees from
// script.
#pragma once

#include "../console/simTestFixture.h"
#include "guiTestButton.h"
#include "dgl/gTexManager.h"
#include "gui/core/guiCanvas.h"
#include "platform/event.h"
#include "platform/platformInput.h"

class GuiTest : public SimTest
{
protected:
   static void SetUpTestSuite()
   {
      // Fonts resolve among the pinned test faces only.
      setenv("FONTCONFIG_FILE", VELMAR_TEST_DATA "/fonts.conf", 1);
      SimTest::SetUpTestSuite();
   }

   void SetUp() override
   {
      SimTest::SetUp();
      TextureManager::create();
      run("new GuiControlProfile(GuiDefaultProfile) { opaque = true; fillColor = \"10 20 30 255\";"
          " border = 1; borderColor = \"200 100 50 255\"; modal = true; };"
          "new GuiControlProfile(TabProfile) { tab = true; canKeyFocus = true; modal = true; };");
   }

   void TearDown() override
   {
      SimTest::TearDown();
      TextureManager::destroy();
   }

   template <class T = GuiControl> static T* find(const char* name)
   {
      T* object = nullptr;
      Sim::findObject(name, object);
      return object;
   }

   /// A windowless canvas made by script, as a script may make one.
   static GuiCanvas* makeCanvas()
   {
      run("new GuiCanvas(TestCanvas);");
      return find<GuiCanvas>("TestCanvas");
   }

   static InputEvent keyEvent(U16 key, U8 action, U8 modifiers = 0, U16 character = 0)
   {
      InputEvent event;
      event.deviceType = KeyboardDeviceType;
      event.objectType = KeyObject;
      event.objectInstance = key;
      event.action = action;
      event.modifiers = modifiers;
      event.character = character;
      event.value = action == BreakAction ? 0.0f : 1.0f;
      return event;
   }

   static InputEvent buttonEvent(U16 button, U8 action)
   {
      InputEvent event;
      event.deviceType = MouseDeviceType;
      event.objectType = ButtonObject;
      event.objectInstance = U16(KEY_BUTTON0 + button);
      event.action = action;
      event.value = action == MakeAction ? 1.0f : 0.0f;
      return event;
   }

   static void moveTo(GuiCanvas* canvas, S32 x, S32 y)
   {
      MouseMoveEvent move;
      move.x = x;
      move.y = y;
      canvas->processMouseMoveEvent(&move);
   }

   /// A press and a release of the left button at a point.
   static void click(GuiCanvas* canvas, S32 x, S32 y)
   {
      moveTo(canvas, x, y);
      const InputEvent down = buttonEvent(0, MakeAction);
      const InputEvent up = buttonEvent(0, BreakAction);
      canvas->processInputEvent(&down);
      canvas->processInputEvent(&up);
   }
};
