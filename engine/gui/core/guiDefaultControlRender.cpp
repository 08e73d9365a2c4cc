/*
 * Draws control frames in two ways: from one-pixel lines in a profile's colours, and from pieces
 * cut out of the profile's bitmap. renderBorder picks the style from the profile's mBorder and
 * hands the filled and bitmap styles to functions that can also be called directly. The bitmap
 * paths first ask hasPieces whether the array is long enough, then place the corners at their own
 * size and stretch the edges between them. They keep no state here, but they clear the bitmap
 * modulation and need the profile's texture and rectangles to be loaded already.
 */
#include "gui/core/guiDefaultControlRender.h"

#include "dgl/dgl.h"
#include "gui/core/guiTypes.h"

namespace
{
// One entry of a line table. The colour is a borrowed pointer into the profile, so a table must
// not outlive the call that builds it.
struct Line
{
   S32 x1, y1, x2, y2;
   const ColorI* color;
};

// Draws in table order, so where two lines share a pixel the later one wins.
void drawLines(const Line* lines, U32 count)
{
   for (U32 i = 0; i < count; i++)
      dglDrawLine(lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2, *lines[i].color);
}

/// Whether the profile's bitmap array holds pieces first .. first + count - 1.
bool hasPieces(GuiControlProfile* profile, S32 first, S32 count)
{
   // The texture is tested as well as the count because a profile keeps its rectangles after its
   // last user has released the texture.
   return profile && profile->mTextureHandle && first >= 0 &&
          S32(profile->mBitmapArrayRects.size()) >= first + count;
}

// Does no range check: call it only once hasPieces has confirmed the index.
const RectI& piece(GuiControlProfile* profile, S32 index) { return profile->mBitmapArrayRects[U32(index)]; }

/// A piece drawn as it is.
void drawCorner(GuiControlProfile* profile, S32 index, S32 x, S32 y)
{
   dglDrawBitmapSR(profile->mTextureHandle, Point2I(x, y), piece(profile, index));
}

/// A piece stretched to the destination, its source inset by one pixel along the stretched
/// directions so that the separator never bleeds in. Empty destinations draw nothing.
void drawStretched(GuiControlProfile* profile, S32 index, const RectI& destination, bool insetX, bool insetY)
{
   // A frame narrower than its two corners gives a negative edge width, which ends here.
   if (destination.extent.x <= 0 || destination.extent.y <= 0)
      return;
   // A copy, because the inset below must not change the profile's own rectangle.
   RectI source = piece(profile, index);
   if (insetX)
   {
      // The start moves in by one and the size shrinks by two: a source at 10 that is 8 wide
      // becomes 11 and 6. A piece of 2 pixels or less along an inset direction therefore draws
      // nothing.
      source.point.x += 1;
      source.extent.x -= 2;
   }
   if (insetY)
   {
      source.point.y += 1;
      source.extent.y -= 2;
   }
   if (source.extent.x <= 0 || source.extent.y <= 0)
      return;
   dglDrawBitmapStretchSR(profile->mTextureHandle, destination, source);
}

S32 pw(GuiControlProfile* profile, S32 index) { return piece(profile, index).extent.x; }
S32 ph(GuiControlProfile* profile, S32 index) { return piece(profile, index).extent.y; }

// Piece order is top left, top, top right, left, right, bottom left, bottom, bottom right. There
// is no centre, so what lies inside the frame stays visible. The caller must have checked for 8
// pieces.
void renderEightPieceBorder(const RectI& b, GuiControlProfile* p)
{
   // Without this, a tint left by earlier drawing would colour the pieces.
   dglClearBitmapModulation();
   const S32 x = b.point.x, y = b.point.y, w = b.extent.x, h = b.extent.y;
   drawCorner(p, 0, x, y);
   drawCorner(p, 2, x + w - pw(p, 2), y);
   drawCorner(p, 5, x, y + h - ph(p, 5));
   drawCorner(p, 7, x + w - pw(p, 7), y + h - ph(p, 7));
   // The top edge fills the gap between the corners: with bounds 100 wide and corners 8 wide it
   // starts at x + 8 and is 84 wide.
   drawStretched(p, 1, RectI(x + pw(p, 0), y, w - pw(p, 0) - pw(p, 2), ph(p, 1)), true, false);
   drawStretched(p, 6, RectI(x + pw(p, 5), y + h - ph(p, 6), w - pw(p, 5) - pw(p, 7), ph(p, 6)), true, false);
   drawStretched(p, 3, RectI(x, y + ph(p, 0), pw(p, 3), h - ph(p, 5) - ph(p, 0)), false, true);
   drawStretched(p, 4, RectI(x + w - pw(p, 4), y + ph(p, 2), pw(p, 4), h - ph(p, 2) - ph(p, 7)), false, true);
}
} // namespace

// Fills the whole box first and lays the edges over it: highlight on the left and top, the dark
// bevel on the right and bottom, and the border colour just inside the dark edges. The profile
// must not be null.
void renderRaisedBox(const RectI& bounds, GuiControlProfile* profile)
{
   const S32 x = bounds.point.x, y = bounds.point.y;
   // Last column and row inside the box: x = 10 with a width of 100 gives r = 109.
   const S32 r = x + bounds.extent.x - 1, b = y + bounds.extent.y - 1;
   dglDrawRectFill(bounds, profile->mFillColor);
   const Line lines[] = {
      {x, y, x, b - 1, &profile->mBevelColorHL},          {x, y, r - 1, y, &profile->mBevelColorHL},
      {x, b, r, b, &profile->mBevelColorLL},              {r, b - 1, r, y, &profile->mBevelColorLL},
      {x + 1, b - 1, r - 1, b - 1, &profile->mBorderColor}, {r - 1, b - 2, r - 1, y + 1, &profile->mBorderColor},
   };
   drawLines(lines, sizeof(lines) / sizeof(lines[0]));
}

void renderFilledBorder(const RectI& bounds, const ColorI& borderColor, const ColorI& fillColor)
{
   dglDrawRect(bounds, borderColor);
   // The fill starts inside the outline, so translucent colours do not mix along the edge. A box
   // of 2 pixels or less in either direction is outline only.
   const RectI inner(bounds.point.x + 1, bounds.point.y + 1, bounds.extent.x - 2, bounds.extent.y - 2);
   if (inner.extent.x > 0 && inner.extent.y > 0)
      dglDrawRectFill(inner, fillColor);
}

void renderFilledBorder(const RectI& bounds, GuiControlProfile* profile)
{
   renderFilledBorder(bounds, profile->mBorderColor, profile->mFillColor);
}

// Piece order from base is row by row: top left, top, top right, left, centre, right, bottom left,
// bottom, bottom right. A null profile or a short array ends in hasPieces.
void renderBitmapFrameAt(const RectI& b, S32 base, GuiControlProfile* p)
{
   if (!hasPieces(p, base, 9))
      return;
   dglClearBitmapModulation();
   const S32 x = b.point.x, y = b.point.y, w = b.extent.x, h = b.extent.y;
   const S32 k = base;
   drawCorner(p, k + 0, x, y);
   drawCorner(p, k + 2, x + w - pw(p, k + 2), y);
   drawCorner(p, k + 6, x, y + h - ph(p, k + 6));
   drawCorner(p, k + 8, x + w - pw(p, k + 8), y + h - ph(p, k + 8));
   drawStretched(p, k + 1, RectI(x + pw(p, k), y, w - pw(p, k) - pw(p, k + 2), ph(p, k + 1)), true, false);
   drawStretched(p, k + 7,
                 RectI(x + pw(p, k + 6), y + h - ph(p, k + 7), w - pw(p, k + 6) - pw(p, k + 8), ph(p, k + 7)), true,
                 false);
   drawStretched(p, k + 3, RectI(x, y + ph(p, k), pw(p, k + 3), h - ph(p, k) - ph(p, k + 6)), false, true);
   drawStretched(p, k + 5,
                 RectI(x + w - pw(p, k + 5), y + ph(p, k + 2), pw(p, k + 5), h - ph(p, k + 2) - ph(p, k + 8)), false,
                 true);
   // The centre is placed by the edge pieces rather than the corners, and is inset both ways
   // because it stretches both ways.
   drawStretched(p, k + 4,
                 RectI(x + pw(p, k + 3), y + ph(p, k + 1), w - pw(p, k + 3) - pw(p, k + 5),
                       h - ph(p, k + 1) - ph(p, k + 7)),
                 true, true);
}

void renderBitmapFrame(const RectI& bounds, S32 state, GuiControlProfile* profile)
{
   // State 3 starts at 9 * 2 = 18 and uses pieces 18 to 26. States below 1 draw nothing.
   if (state >= 1)
      renderBitmapFrameAt(bounds, 9 * (state - 1), profile);
}

// The bar's height comes from the pieces; bounds.extent.y is not used. State 2 starts at 3 * 1 = 3
// and uses pieces 3 to 5.
void renderBitmapBar(const RectI& b, S32 state, GuiControlProfile* p)
{
   const S32 base = 3 * (state - 1);
   if (state < 1 || !hasPieces(p, base, 3))
      return;
   dglClearBitmapModulation();
   const S32 x = b.point.x, y = b.point.y, w = b.extent.x;
   drawCorner(p, base, x, y);
   drawCorner(p, base + 2, x + w - pw(p, base + 2), y);
   drawStretched(p, base + 1, RectI(x + pw(p, base), y, w - pw(p, base + 2) - pw(p, base), ph(p, base + 1)), true,
                 false);
}

void renderBorder(const RectI& bounds, GuiControlProfile* profile)
{
   if (!profile)
      return;
   const S32 x = bounds.point.x, y = bounds.point.y;
   const S32 r = x + bounds.extent.x - 1, b = y + bounds.extent.y - 1;
   const ColorI* hl = &profile->mBevelColorHL;
   const ColorI* ll = &profile->mBevelColorLL;
   const ColorI* bc = &profile->mBorderColor;
   const ColorI* na = &profile->mBorderColorNA;
   const ColorI* fc = &profile->mFillColor;
   // A style without a case, 0 included, draws nothing.
   switch (profile->mBorder)
   {
   case 1:
      dglDrawRect(bounds, *bc);
      break;
   case 2:
   {
      // A groove two pixels wide: the outer top and left use the NA border colour and the inner
      // ones the highlight, while the bottom and right have them the other way round. The count
      // passed to drawLines must match the rows.
      const Line lines[] = {{x + 1, y + 1, x + 1, b - 2, hl}, {x + 2, y + 1, r - 2, y + 1, hl},
                            {r, y, r, b, hl},                 {x, b, r - 1, b, hl},
                            {x, y, r - 1, y, na},             {x, y + 1, x, b - 1, na},
                            {x + 1, b - 1, r - 1, b - 1, na}, {r - 1, y + 1, r - 1, b - 2, na}};
      drawLines(lines, 8);
      break;
   }
   case 3:
   {
      // A sunken edge: the NA border colour over the dark bevel at the top and left, the highlight
      // outside the fill colour at the bottom and right.
      const Line lines[] = {{x, b, r, b, hl},                 {r, y, r, b - 1, hl},
                            {x + 1, b - 1, r - 1, b - 1, fc}, {r - 1, y + 1, r - 1, b - 2, fc},
                            {x, y, x, b - 1, na},             {x + 1, y, r - 1, y, na},
                            {x + 1, y + 1, x + 1, b - 2, ll}, {x + 2, y + 1, r - 2, y + 1, ll}};
      drawLines(lines, 8);
      break;
   }
   case 4:
   {
      // The raised edges of renderRaisedBox without its fill.
      const Line lines[] = {{x, y, x, b - 1, hl},         {x + 1, y, r, y, hl},
                            {x, b, r, b, ll},             {r, y + 1, r, b - 1, ll},
                            {x + 1, b - 1, r - 1, b - 1, bc}, {r - 1, y + 1, r - 1, b - 2, bc}};
      drawLines(lines, 6);
      break;
   }
   case 5:
      renderFilledBorder(bounds, profile);
      break;
   case -1:
      if (hasPieces(profile, 0, 8))
         renderEightPieceBorder(bounds, profile);
      else
         renderBitmapFrame(bounds, 1, profile);
      break;
   case -2:
      renderBitmapFrame(bounds, 1, profile);
      break;
   case -3:
      renderBitmapBar(bounds, 1, profile);
      break;
   default:
      break;
   }
}
