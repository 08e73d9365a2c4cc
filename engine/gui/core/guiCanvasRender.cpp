// The canvas's frame: fitting the layers to the window, the update rectangles, drawing the
// layers, the tooltip and the cursor, and presenting; and createCanvas, which opens the window.
#include "gui/core/guiCanvas.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "game/main.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"

namespace
{
const ColorI CursorMarkColor(255, 0, 0, 255); ///< the pointer mark drawn without any cursor

/// Grows a to the bounding box of a and b.
RectI boundingBox(const RectI& a, const RectI& b)
{
   // Works on edges, not sizes: boxes at x 10 width 20 and x 50 width 30 end at 30 and 80, so the
   // result starts at 10 and is 70 wide, gap included. An empty rectangle at the origin still
   // pulls the box to (0, 0).
   const S32 x0 = getMin(a.point.x, b.point.x);
   const S32 y0 = getMin(a.point.y, b.point.y);
   const S32 x1 = getMax(a.point.x + a.extent.x, b.point.x + b.extent.x);
   const S32 y1 = getMax(a.point.y + a.extent.y, b.point.y + b.extent.y);
   return RectI(x0, y0, x1 - x0, y1 - y0);
}
} // namespace

void GuiCanvas::addUpdateRegion(S32 x, S32 y, S32 width, S32 height)
{
   const RectI region(x, y, width, height);
   // Zero width marks the pending rectangle as empty, the state buildUpdateUnion leaves behind. It
   // is replaced, not merged, or the result would stretch to the origin.
   if (mCurUpdateRect.extent.x == 0)
      mCurUpdateRect = region;
   else
      mCurUpdateRect = boundingBox(mCurUpdateRect, region);
}

void GuiCanvas::resetUpdateRegions()
{
   mOldUpdateRects[0] = mBounds;
   mOldUpdateRects[1] = mBounds;
   mCurUpdateRect = mBounds;
}

void GuiCanvas::buildUpdateUnion(RectI* updateUnion)
{
   *updateUnion = boundingBox(boundingBox(mOldUpdateRects[0], mOldUpdateRects[1]), mCurUpdateRect);
   // The history shifts only after the union is taken, so by this method a region is covered in
   // the frame that reports it and in the two after it. The pending rectangle is emptied last,
   // which hasNews reads as nothing new.
   mOldUpdateRects[0] = mOldUpdateRects[1];
   mOldUpdateRects[1] = mCurUpdateRect;
   mCurUpdateRect.set(0, 0, 0, 0);
}

void GuiCanvas::swapBuffers()
{
   if (!mRenderFront)
      Video::swapBuffers();
}

void GuiCanvas::fitContent()
{
   const Point2I size = Platform::getWindowSize();
   if (size.x <= 0 || size.y <= 0)
      return;
   // Set directly, not through resize, so no layer is placed by its sizing mode; the loop gives
   // each one the window's size instead.
   mBounds.set(0, 0, size.x, size.y);
   for (U32 i = 0; i < this->size(); i++)
   {
      GuiControl* layer = childAt(i);
      if (layer->getPosition() != Point2I(0, 0) || layer->getExtent() != size)
      {
         layer->resize(Point2I(0, 0), size);
         resetUpdateRegions();
      }
   }
}

void GuiCanvas::paint()
{
   resetUpdateRegions();
   renderFrame(false, true);
}

bool GuiCanvas::hasNews(GuiCursor* cursor, const Point2I& cursorPos, bool cursorVisible) const
{
   // The cursor's shape and position count only while it is visible. The tooltip term stays true
   // from the start of the hover until the tip shows, which keeps frames coming while the hover
   // time runs out.
   return mCurUpdateRect.extent.x > 0 || mCurUpdateRect.extent.y > 0 || cursorVisible != mLastCursorEnabled ||
          (cursorVisible && (cursor != mLastCursor || cursorPos != mLastCursorPt)) ||
          (mHoverControl && mHoverControl->hasTooltip() && !mTooltipShown) ||
          Con::getScriptRuns() != mScriptRunsDrawn;
}

void GuiCanvas::renderFrame(bool preRenderOnly, bool bufferSwap, bool onlyChanged)
{
   mLastFrameDrawn = false;
   // A zero-sized window (or none: a script canvas) draws nothing and makes no GL call.
   const Point2I size = Platform::getWindowSize();
   if (size.x <= 0 || size.y <= 0)
      return;
   // Script run by the pre-render pass may delete the canvas. The hold keeps the object valid
   // until the method returns, and isRegistered below tells whether to go on.
   SimObjectUse use(this);
   const RectI screenRect(0, 0, size.x, size.y);
   // The order matters: the layers get their final size before they prepare, and they prepare
   // before hasNews is asked, so an update region reported while preparing is drawn in this same
   // frame.
   fitContent();
   preRender();
   if (preRenderOnly || !isRegistered())
      return;

   GuiCursor* cursor = nullptr;
   bool showCursor = true;
   // The control that locked the mouse chooses the cursor before the one under it, so a drag keeps
   // its cursor when it leaves the control.
   if (GuiControl* control = mMouseCapturedControl ? mMouseCapturedControl : mMouseControl)
      control->getCursor(cursor, showCursor, mLastEvent);
   const Point2I cursorPos = getCursorPos();
   if (!cursor)
      cursor = mDefaultCursor;
   const bool cursorVisible = mCursorEnabled && mShowCursor && showCursor;
   if (onlyChanged && !hasNews(cursor, cursorPos, cursorVisible))
      return;
   mLastFrameDrawn = true;
   // Taken before the layers draw: a script run during drawing makes the next frame news, while
   // those run by the pre-render pass are already covered by this one.
   mScriptRunsDrawn = Con::getScriptRuns();
   // Chosen once drawing is certain: a preparing pass makes no GL call.
   glDrawBuffer(mRenderFront ? GL_FRONT : GL_BACK);
   resetUpdateRegions();
   // The cursor's old place is added as well as its new one, with two pixels of margin on each
   // side: at x 100 with hot spot 0 and width 32, the box runs from 98 to 134.
   if (mLastCursorEnabled && mLastCursor)
      addUpdateRegion(mLastCursorPt.x - mLastCursor->getHotSpot().x - 2,
                      mLastCursorPt.y - mLastCursor->getHotSpot().y - 2, mLastCursor->getExtent().x + 4,
                      mLastCursor->getExtent().y + 4);
   if (cursorVisible && cursor)
      addUpdateRegion(cursorPos.x - cursor->getHotSpot().x - 2, cursorPos.y - cursor->getHotSpot().y - 2,
                      cursor->getExtent().x + 4, cursor->getExtent().y + 4);
   mLastCursor = cursor;
   mLastCursorEnabled = cursorVisible;
   mLastCursorPt = cursorPos;

   RectI updateUnion;
   buildUpdateUnion(&updateUnion);
   if (updateUnion.intersect(screenRect))
   {
      clearRegion(updateUnion);
      for (U32 i = 0; i < this->size();)
      {
         GuiControl* layer = childAt(i);
         SimObjectUse layerUse(layer);
         // Set anew for each layer, because drawing the previous one leaves the clip of its own
         // children behind.
         dglSetClipRect(updateUnion);
         glDisable(GL_CULL_FACE);
         layer->onRender(layer->getPosition(), updateUnion);
         i = indexAfter(i, layer);
      }
      if (GuiControl* control = mMouseControl)
         renderTooltipOf(control, Platform::getRealMilliseconds());
      renderCursor(cursor, updateUnion);
   }
   if (bufferSwap)
      swapBuffers();
   glFinish();
}

void GuiCanvas::clearRegion(const RectI& region)
{
   // The layers draw over what the buffer held; content that is not opaque would show the
   // last frames through it (cursor trails, text blended twice).
   glEnable(GL_SCISSOR_TEST);
   // GL counts rows from the bottom of the window and the canvas from the top: in a window 600
   // high, a region at y 100 with height 50 gets scissor y 600 - 150 = 450.
   glScissor(region.point.x, Platform::getWindowSize().y - (region.point.y + region.extent.y), region.extent.x,
             region.extent.y);
   glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
   glClear(GL_COLOR_BUFFER_BIT);
   glDisable(GL_SCISSOR_TEST);
}

void GuiCanvas::renderTooltipOf(GuiControl* control, U32 now)
{
   if (control == mHoverControl)
   {
      if (mTooltipShown)
         mTooltipShown = control->renderTooltip(mHoverPosition);
      else
      {
         const U32 hoverTime = U32(getMax(control->getHoverTime(), 0));
         // The second test skips the wait when another tip has just closed: with a hover time of
         // 1000, a tip hidden at 5000 lets the next control show its own at 5016.
         if (now - mHoverStartTime >= hoverTime || now - mTooltipHideTime <= hoverTime)
         {
            mHoverPosition = getCursorPos();
            mTooltipShown = control->renderTooltip(mHoverPosition);
         }
      }
      return;
   }
   if (mTooltipShown)
   {
      mTooltipHideTime = now;
      mTooltipShown = false;
   }
   mHoverControl = control;
   mHoverStartTime = now;
}

void GuiCanvas::renderCursor(GuiCursor* cursor, const RectI& updateUnion)
{
   mCursorDrawn = mCursorEnabled && mShowCursor;
   mCursorDrawnPt = getCursorPos();
   if (!mCursorDrawn)
      return;
   dglSetClipRect(updateUnion);
   if (!cursor)
   {
      const Point2I at(S32(mCursorPt.x), S32(mCursorPt.y));
      dglDrawRectFill(at, at + Point2I(2, 2), CursorMarkColor);
      return;
   }
   cursor->render(getCursorPos() - cursor->getHotSpot());
}

bool GuiControl::renderTooltip(Point2I cursorPos, const char* text)
{
   if (!mAwake)
      return false;
   const char* tip = text && *text ? text : mTooltip;
   if (!tip || !*tip)
      return false;
   GuiCanvas* root = getRoot();
   if (!root)
      return false;
   if (!mTooltipProfile)
      mTooltipProfile = mProfile.getObject();
   GuiControlProfile* tipProfile = mTooltipProfile;
   // A tooltip profile without a font has nothing to lay the text out with.
   if (!tipProfile || tipProfile->mFont.isNull() || !mProfile)
      return false;
   GFont* font = tipProfile->mFont;
   const S32 textWidth = S32(font->getStrWidth(reinterpret_cast<const UTF8*>(tip)));
   const S32 fontHeight = S32(font->getHeight());
   const Point2I window = Platform::getWindowSize();
   GuiCursor* cursor = root->getDefaultCursor();
   const S32 cursorHeight = cursor ? cursor->getExtent().y : 0;
   RectI box(cursorPos.x, cursorPos.y + cursorHeight, textWidth + 8, fontHeight + 4);
   // In a window 800 wide, a box 108 wide at x 750 would end past the edge, so it moves to 800 -
   // 108 - 5 = 687. At the bottom the box flips above the cursor position instead of sliding.
   if (box.point.x + box.extent.x + 5 > window.x)
      box.point.x = window.x - box.extent.x - 5;
   if (box.point.y + box.extent.y + 5 > window.y)
      box.point.y = cursorPos.y - box.extent.y - 5;

   const RectI savedClip = dglGetClipRect();
   dglSetClipRect(box);
   dglDrawRectFill(box, tipProfile->mFillColor);
   dglDrawRect(box, tipProfile->mBorderColor);
   dglSetBitmapModulation(tipProfile->mFontColor.toColorF());
   dglDrawText(font, box.point + Point2I(4, 2), reinterpret_cast<const UTF8*>(tip), mProfile->mFontColors);
   dglSetClipRect(savedClip);
   return true;
}

// ---------------------------------------------------------------------------------------------
// Canvas creation

ConsoleFunction(createCanvas, bool, 2, 2)
{
   if (Canvas)
   {
      // A second window would orphan every screen under the first: the running canvas stays.
      Con::errorf("CreateCanvas: canvas has already been instantiated");
      return true;
   }
   if (!Platform::checkSingleInstance("VelmarTest"))
      return false;
   Platform::initVideo(Point2I(800, 600), argv[1]);
   if (!Video::getResolutionList())
      return false;
   GuiCanvas* canvas = new GuiCanvas;
   if (!canvas->registerObject("Canvas"))
   {
      delete canvas;
      return false;
   }
   // Set only after registration succeeded, so the global never points at the canvas deleted
   // above.
   Canvas = canvas;
   GameInitShaderKit();
   return true;
}

ConsoleFunction(setCanvasTitle, void, 2, 2) { Platform::setWindowTitle(argv[1]); }
