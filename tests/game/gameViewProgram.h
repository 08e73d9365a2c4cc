// What the window tests that run the program with a game view share: the script function
// makeGameView (the canvas with an 800 x 600 game view over a dark backdrop, the cursor hidden;
// false, with the program quitting, when no window can be made), reading a file's bytes, the
// pictures the program's screenShot wrote, and a colour comparison with a tolerance.
#pragma once

#include "../windowCapture.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

const char* const GameViewSetupScript = R"script(
function makeGameView()
{
   if (!createCanvas("Velmar"))
   {
      echo("VIEW no canvas");
      quit();
      return false;
   }
   new GuiControlProfile(BackdropProfile) { opaque = true; fillColor = "10 20 30 255"; };
   new GuiControlProfile(ClearProfile) { modal = false; };
   new GuiControl(Screen) { profile = BackdropProfile; extent = "800 600";
      new GameTSCtrl(View) { profile = ClearProfile; extent = "800 600"; }; };
   Canvas.setContent(Screen);
   Canvas.hideCursor();
   return true;
}
)script";

inline std::string readBytes(const std::string& path)
{
   std::ifstream in(path, std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The picture of a PNG the program wrote, through ImageMagick; empty when unreadable.
inline Picture readPng(const std::string& dir, const std::string& name)
{
   const std::string ppm = dir + "/" + name + ".ppm";
   const std::string command = "convert '" + dir + "/" + name + "' '" + ppm + "' > /dev/null 2>&1";
   if (std::system(command.c_str()) != 0)
      return {};
   return readPpm(ppm);
}

inline ::testing::AssertionResult near(const Rgb& actual, const Rgb& expected, int tolerance)
{
   if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
       std::abs(actual.b - expected.b) <= tolerance)
      return ::testing::AssertionSuccess();
   return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ") is not ("
                                        << expected.r << ", " << expected.g << ", " << expected.b << ")";
}
