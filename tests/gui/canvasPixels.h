// Pixels of the canvas in a real window, shared by the window tests: one drawn at once and read
// from the back buffer, and a colour comparison with a tolerance that names both colours.
#pragma once

#include "core/color.h"
#include "gui/core/guiCanvas.h"
#include "platform/glApi.h"
#include "platform/platformWindow.h"
#include <gtest/gtest.h>

/// The colour of a canvas pixel in a frame drawn now and read from the back buffer.
inline ColorI canvasPixel(S32 x, S32 y)
{
   Canvas->renderFrame(false, false);
   U8 rgba[4] = {};
   glPixelStorei(GL_PACK_ALIGNMENT, 1);
   glReadBuffer(GL_BACK);
   glReadPixels(x, Platform::getWindowSize().y - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
   return ColorI(rgba[0], rgba[1], rgba[2], rgba[3]);
}

/// Whether two colours differ by at most tolerance in each of red, green and blue.
inline ::testing::AssertionResult nearColour(const ColorI& actual, const ColorI& expected, S32 tolerance)
{
   const S32 d[3] = {actual.red - expected.red, actual.green - expected.green, actual.blue - expected.blue};
   for (S32 v : d)
      if (v > tolerance || v < -tolerance)
         return ::testing::AssertionFailure()
                << "(" << S32(actual.red) << ", " << S32(actual.green) << ", " << S32(actual.blue) << ") is not ("
                << S32(expected.red) << ", " << S32(expected.green) << ", " << S32(expected.blue) << ")";
   return ::testing::AssertionSuccess();
}
