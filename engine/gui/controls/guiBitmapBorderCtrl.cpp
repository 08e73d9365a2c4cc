/*
 * Wakes, puts to sleep and draws a control framed by pieces of its profile's bitmap array. The
 * wake takes the profile's texture and insists on eight pieces, the sleep drops the texture again,
 * and rendering uses that texture together with the piece rectangles held by the profile. Corners
 * are drawn at their own size, while the four edges are stretched to fill the gaps between them.
 */
#include "gui/controls/guiBitmapBorderCtrl.h"

#include "dgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiBitmapBorderCtrl);
IMPLEMENT_CONOBJECT(GuiBackgroundCtrl);

namespace
{
// The order is the layout of the bitmap array, because each name is used directly as an index into
// the piece rectangles. BorderPieceCount must stay last: its value, 8, is the minimum the wake and
// the renderer check for.
enum BorderPiece
{
   TopLeft,
   TopRight,
   Top,
   Left,
   Right,
   BottomLeft,
   Bottom,
   BottomRight,
   BorderPieceCount,
};
} // namespace

bool GuiBitmapBorderCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   if (!isRegistered() || !mProfile)
      return true; // the wake callback deleted the control or its profile
   mTextureHandle = mProfile->mTextureHandle;
   if (mProfile->constructBitmapArray() < BorderPieceCount)
   {
      mTextureHandle = TextureHandle();
      // The parent has already woken, so its wake is undone here before failure is reported.
      Parent::onSleep();
      return false;
   }
   return true;
}

void GuiBitmapBorderCtrl::onSleep()
{
   mTextureHandle = TextureHandle();
   Parent::onSleep();
}

void GuiBitmapBorderCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   renderChildren(offset, updateRect);
   GuiControlProfile* profile = mProfile;
   // The pieces are indexed without further checks below, so a profile with a short array must
   // stop here; the children are already drawn by then.
   if (!profile || profile->mBitmapArrayRects.size() < BorderPieceCount)
      return;
   // Rendering the children may have changed the clip rectangle, so it is set again before the
   // frame is drawn.
   dglSetClipRect(updateRect);
   const RectI* piece = profile->mBitmapArrayRects.address();
   const S32 x = offset.x, y = offset.y, w = mBounds.extent.x, h = mBounds.extent.y;
   if (profile->mOpaque)
   {
      // The fill covers the area inside the edges: at offset (0, 0), with a 100 by 60 control and
      // edges 8 thick, it runs from (8, 8) to (92, 52).
      const Point2I upperLeft(x + piece[Left].extent.x, y + piece[Top].extent.y);
      const Point2I lowerRight(x + w - piece[Right].extent.x, y + h - piece[Bottom].extent.y);
      dglDrawRectFill(RectI(upperLeft, lowerRight - upperLeft), profile->mFillColor);
   }
   dglClearBitmapModulation();
   dglDrawBitmapSR(mTextureHandle, Point2I(x, y), piece[TopLeft]);
   dglDrawBitmapSR(mTextureHandle, Point2I(x + w - piece[TopRight].extent.x, y), piece[TopRight]);
   dglDrawBitmapSR(mTextureHandle, Point2I(x, y + h - piece[BottomLeft].extent.y), piece[BottomLeft]);
   dglDrawBitmapSR(mTextureHandle,
                   Point2I(x + w - piece[BottomRight].extent.x, y + h - piece[BottomRight].extent.y),
                   piece[BottomRight]);

   // Edges stretch between their corners; the source loses its outermost pixel at each end so
   // that the filtering does not pull in the separator colour.
   auto narrowed = [](RectI source, bool horizontal) {
      if (horizontal)
         source = RectI(source.point.x + 1, source.point.y, source.extent.x - 2, source.extent.y);
      else
         source = RectI(source.point.x, source.point.y + 1, source.extent.x, source.extent.y - 2);
      return source;
   };
   // Each span is the control's side less the two corners it runs between, so with a width of 200
   // and corners 12 wide the top edge is stretched to 176. The corners are measured separately for
   // each side, as they may differ in size.
   const S32 topSpan = w - piece[TopLeft].extent.x - piece[TopRight].extent.x;
   dglDrawBitmapStretchSR(mTextureHandle, RectI(x + piece[TopLeft].extent.x, y, topSpan, piece[Top].extent.y),
                          narrowed(piece[Top], true));
   const S32 bottomSpan = w - piece[BottomLeft].extent.x - piece[BottomRight].extent.x;
   dglDrawBitmapStretchSR(mTextureHandle,
                          RectI(x + piece[BottomLeft].extent.x, y + h - piece[Bottom].extent.y, bottomSpan,
                                piece[Bottom].extent.y),
                          narrowed(piece[Bottom], true));
   const S32 leftSpan = h - piece[TopLeft].extent.y - piece[BottomLeft].extent.y;
   dglDrawBitmapStretchSR(mTextureHandle, RectI(x, y + piece[TopLeft].extent.y, piece[Left].extent.x, leftSpan),
                          narrowed(piece[Left], false));
   const S32 rightSpan = h - piece[TopRight].extent.y - piece[BottomRight].extent.y;
   dglDrawBitmapStretchSR(mTextureHandle,
                          RectI(x + w - piece[Right].extent.x, y + piece[TopRight].extent.y, piece[Right].extent.x,
                                rightSpan),
                          narrowed(piece[Right], false));
}
