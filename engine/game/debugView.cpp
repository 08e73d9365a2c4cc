// The debug text overlay: its lines, their drawing and the script methods.
#include "game/debugView.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "platform/platform.h"
#include <cstdio>
#include <cstring>

// Keeps a fixed table of text lines and colours that scripts fill and onRender draws from the top
// down. The script methods parse their text arguments and pass the values on to the member
// functions, which check the line index and cut the text. Line segments go through the same colour
// parser into a separate list that onRender does not read.
IMPLEMENT_CONOBJECT(DebugView);

namespace
{
/// A channel inside 0..1; NaN counts as 0.
F32 clampChannel(F32 value)
{
   // NaN fails the first comparison and so lands on 0; testing for value < 0 first would let it
   // through.
   return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

/// Reads three numbers "%g %g %g"; false when the text holds fewer.
bool readThree(const char* text, F32* values)
{
   // Text after the third number is ignored, so "1 0 0 0.5" is accepted and its 0.5 dropped.
   return std::sscanf(text, "%g %g %g", &values[0], &values[1], &values[2]) == 3;
}

bool readColor(const char* text, ColorF* color)
{
   F32 rgb[3];
   if (!readThree(text, rgb))
      return false;
   *color = ColorF(clampChannel(rgb[0]), clampChannel(rgb[1]), clampChannel(rgb[2]), 1.0f);
   return true;
}
} // namespace

DebugView::DebugView()
{
   for (S32 i = 0; i < LineCount; i++)
   {
      mText[i][0] = 0;
      mTextColor[i] = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
   }
}

void DebugView::setLineText(S32 line, const char* text, const ColorF* color)
{
   if (line < 0 || line >= LineCount)
      return;
   U32 length = U32(std::strlen(text));
   if (length > LineBytes)
   {
      // Back up to the first byte of the character that would be cut.
      length = LineBytes;
      // With 254 ASCII bytes and then a two-byte character, byte 255 is a continuation byte, so
      // the cut moves back to 254 and the whole character goes.
      while (length > 0 && (U8(text[length]) & 0xC0) == 0x80)
         length--;
   }
   std::memcpy(mText[line], text, length);
   mText[line][length] = 0;
   // With neither a colour nor a profile the line keeps the colour it had.
   if (color)
      mTextColor[line] = *color;
   else if (GuiControlProfile* profile = mProfile)
      mTextColor[line] = profile->mFontColor.toColorF();
}

void DebugView::clearLineText(S32 line)
{
   if (line >= LineCount)
      return;
   for (S32 i = 0; i < LineCount; i++)
      if (line < 0 || i == line)
         mText[i][0] = 0;
}

void DebugView::addDebugLine(const Point3F& start, const Point3F& end, const ColorF& color)
{
   // The colour is kept as it would come back from 8-bit channels.
   ColorF stored = color;
   stored.alpha = 1.0f;
   mLines.push_back({start, end, stored.toColorI().toColorF()});
}

void DebugView::onRender(Point2I offset, const RectI& updateRect)
{
   GuiControlProfile* profile = mProfile;
   GFont* font = profile ? static_cast<GFont*>(profile->mFont) : nullptr;
   if (font)
   {
      Point2I at = offset;
      for (S32 i = 0; i < LineCount; i++)
      {
         dglSetBitmapModulation(mTextColor[i]);
         if (mText[i][0])
            dglDrawText(font, at, reinterpret_cast<const UTF8*>(mText[i]));
         at.y += S32(font->getHeight());
      }
      // Reset so that the last line's colour does not tint the children drawn next.
      dglClearBitmapModulation();
   }
   renderChildren(offset, updateRect);
}

ConsoleMethod(DebugView, setText, void, 4, 5)
{
   ColorF color;
   // A colour that cannot be read is treated like a missing one: the line takes the profile's font
   // colour.
   const bool haveColor = argc > 4 && readColor(argv[4], &color);
   object->setLineText(Platform::atoi(argv[2]), argv[3], haveColor ? &color : nullptr);
}

ConsoleMethod(DebugView, clearText, void, 2, 3)
{
   object->clearLineText(argc > 2 ? Platform::atoi(argv[2]) : -1);
}

ConsoleMethod(DebugView, addLine, void, 5, 5)
{
   F32 start[3], end[3];
   ColorF color;
   if (!readThree(argv[2], start))
   {
      Con::errorf("%s() - invalid start point.", argv[0]);
      return;
   }
   if (!readThree(argv[3], end))
   {
      Con::errorf("%s() - invalid end point.", argv[0]);
      return;
   }
   if (!readColor(argv[4], &color))
   {
      Con::errorf("%s() - invalid color.", argv[0]);
      return;
   }
   object->addDebugLine(Point3F(start[0], start[1], start[2]), Point3F(end[0], end[1], end[2]), color);
}

ConsoleMethod(DebugView, clearLines, void, 2, 2) { object->clearDebugLines(); }
