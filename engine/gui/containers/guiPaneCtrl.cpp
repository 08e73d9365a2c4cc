/*
 * Measures the header at wake and lets that one height, mIconSize.y, decide where clicks count,
 * where the content child starts and how tall the collapsed pane is. A press on the header takes
 * the mouse lock and sets mHeaderPressed; the move, enter and leave handlers keep that flag in
 * step with the pointer, and the release hands over to setCollapsed. That method changes the size
 * through resize, which reads mCollapsed, so the flag has to change before the call.
 */
#include "gui/containers/guiPaneCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiPaneControl);

namespace
{
// Pieces of the profile's bitmap array.
const S32 IconCollapsed = 0;
const S32 IconExpanded = 1;
const S32 BarLeft = 2;
const S32 BarMiddle = 3;
const S32 BarRight = 4;
} // namespace

GuiPaneControl::GuiPaneControl() : mExpandedExtent(10, 10), mIconSize(20, 20)
{
   mCaption = StringTable->insert("A Pane");
   mCaptionID = StringTable->insert("");
   mMinExtent.set(10, 10);
   mActive = true;
}

void GuiPaneControl::registerFields()
{
   Parent::registerFields();
   addField("caption", TypeString, Offset(mCaption, GuiPaneControl));
   addField("captionID", TypeString, Offset(mCaptionID, GuiPaneControl));
   addField("collapsable", TypeBool, Offset(mCollapsable, GuiPaneControl));
   addField("barBehindText", TypeBool, Offset(mBarBehindText, GuiPaneControl));
}

// Guards indexing into mBitmapArrayRects: ask for 2 before using the icons and for 5 before using
// the bar.
bool GuiPaneControl::hasPieces(U32 count) const
{
   GuiControlProfile* profile = mProfile;
   return profile && profile->mTextureHandle && profile->mBitmapArrayRects.size() >= count;
}

// An unset or empty variable, or one holding -1, leaves both the caption and the stored name as
// they were.
void GuiPaneControl::setCaptionID(const char* variableName)
{
   const char* text = Con::getVariable(variableName);
   const S32 id = text && *text ? Platform::atoi(text) : -1;
   if (id == -1)
      return;
   // The name is kept rather than the number, so that onWake can read the variable again and pick
   // up a new value.
   mCaptionID = StringTable->insert(variableName);
   setCaptionID(id);
}

void GuiPaneControl::setCaptionID(S32 id)
{
   if (const char* text = getLocalizedText(id))
      mCaption = StringTable->insert(text);
}

bool GuiPaneControl::onWake()
{
   if (!Parent::onWake())
      return false;
   GuiControlProfile* profile = mProfile;
   mFont = profile->mFont;
   if (mCaptionID && *mCaptionID)
      setCaptionID(mCaptionID);
   profile->constructBitmapArray();
   const Vector<RectI>& rects = profile->mBitmapArrayRects;
   // The icon needs both its pieces; with fewer the header keeps its plain size.
   if (rects.size() < 2)
      mIconSize.set(20, 20);
   else
   {
      const S32 fontHeight = mFont ? S32(mFont->getHeight()) : 0;
      // Taking the larger of both icons keeps the header height the same in either state: icons of
      // 16x14 and 16x18 with a font 22 high give 16x22.
      mIconSize.set(getMax(rects[IconCollapsed].extent.x, rects[IconExpanded].extent.x),
                    getMax(getMax(rects[IconCollapsed].extent.y, rects[IconExpanded].extent.y), fontHeight));
   }
   return true;
}

void GuiPaneControl::onSleep()
{
   Parent::onSleep();
   mFont = ResourceHandle<GFont>();
}

// Does not call the parent class's resize: the first child alone is laid out, below the header.
void GuiPaneControl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   setUpdate();
   mBounds.point = newPosition;
   mBounds.extent.set(getMax(newExtent.x, mMinExtent.x), getMax(newExtent.y, mMinExtent.y));
   // The width is recorded even while collapsed, the height is not: a 200x150 pane that is
   // collapsed, widened to 240 and expanded again comes back as 240x150.
   mExpandedExtent.x = mBounds.extent.x;
   if (GuiControl* parent = getParent())
      parent->childResized(this);
   setUpdate();
   if (!mCollapsed && size() > 0)
      childAt(0)->resize(Point2I(0, mIconSize.y), Point2I(newExtent.x, newExtent.y - mIconSize.y));
}

void GuiPaneControl::setCollapsed(bool value)
{
   if (size() == 0 || !mCollapsable)
      return;
   if (!mCollapsed && value)
   {
      // Must precede resize, which overwrites mBounds.extent with the header size.
      mExpandedExtent = mBounds.extent;
      mCollapsed = true;
      resize(mBounds.point, Point2I(mBounds.extent.x, mIconSize.y));
      childAt(0)->setVisible(false);
   }
   else if (mCollapsed && !value)
   {
      mCollapsed = false;
      resize(mBounds.point, mExpandedExtent);
      childAt(0)->setVisible(true);
   }
}

void GuiPaneControl::onMouseDown(const GuiEvent& event)
{
   if (!mCollapsable)
      return;
   if (globalToLocalCoord(event.mousePoint).y < mIconSize.y)
   {
      mouseLock();
      mHeaderPressed = true;
      setUpdate();
   }
}

void GuiPaneControl::onMouseUp(const GuiEvent& event)
{
   if (!mActive || !mCollapsable)
      return;
   mouseUnlock();
   setUpdate();
   // The press ends here: a later press below the header must not count as a header press.
   const bool pressed = mHeaderPressed;
   mHeaderPressed = false;
   if (globalToLocalCoord(event.mousePoint).y < mIconSize.y && pressed)
      setCollapsed(!mCollapsed);
}

void GuiPaneControl::onMouseMove(const GuiEvent& event)
{
   mMouseOverHeader = globalToLocalCoord(event.mousePoint).y < mIconSize.y;
   // While the lock is held, sliding off the header disarms the click and sliding back arms it
   // again.
   if (isMouseLocked())
      mHeaderPressed = mMouseOverHeader;
}

void GuiPaneControl::onMouseEnter(const GuiEvent&)
{
   setUpdate();
   if (isMouseLocked())
      mHeaderPressed = true;
   mMouseOverHeader = true;
}

void GuiPaneControl::onMouseLeave(const GuiEvent&)
{
   setUpdate();
   if (isMouseLocked())
      mHeaderPressed = false;
   mMouseOverHeader = false;
}

void GuiPaneControl::onRender(Point2I offset, const RectI& updateRect)
{
   GuiControlProfile* profile = mProfile;
   if (!profile)
      return;
   const Vector<RectI>& rects = profile->mBitmapArrayRects;
   TextureObject* texture = profile->mTextureHandle;
   if (hasPieces(2) && mCollapsable)
   {
      dglClearBitmapModulation();
      dglDrawBitmapSR(texture, offset, rects[mCollapsed ? IconCollapsed : IconExpanded]);
   }
   const auto drawCaption = [&]() -> S32 {
      if (!mFont)
         return 0;
      dglSetBitmapModulation((mMouseOverHeader ? profile->mFontColorHL : profile->mFontColor).toColorF());
      return S32(dglDrawText(mFont, Point2I(offset.x + mIconSize.x, offset.y), mCaption, profile->mFontColors));
   };
   S32 captionWidth = 0;
   // Drawn first, the caption pushes the bar to its right; drawn last, it lies over a bar that
   // starts at the icon, as captionWidth stays 0.
   if (!mBarBehindText)
      captionWidth = drawCaption();
   if (hasPieces(5))
   {
      dglClearBitmapModulation();
      const S32 y = offset.y + mIconSize.y / 2 - rects[BarMiddle].extent.y / 2;
      const S32 x = offset.x + mIconSize.x + captionWidth;
      dglDrawBitmapSR(texture, Point2I(x, y), rects[BarLeft]);
      const S32 middleStart = x + rects[BarLeft].extent.x;
      // For a pane 200 wide, an icon of 20, a caption of 50 and end pieces 4 wide, the middle
      // starts at 74 and is 200 - 4 - 74 = 122 long.
      const S32 length = offset.x + mBounds.extent.x - rects[BarRight].extent.x - middleStart;
      if (length > 0)
      {
         RectI source = rects[BarMiddle];
         source.point.x += 1;
         source.extent.x -= 2;
         dglDrawBitmapStretchSR(texture, RectI(middleStart, y, length, rects[BarMiddle].extent.y), source);
      }
      // Even with a negative length this position works out to the right edge less the piece's
      // width.
      dglDrawBitmapSR(texture, Point2I(middleStart + length, y), rects[BarRight]);
   }
   if (mBarBehindText)
      drawCaption();
   if (!mCollapsed)
      renderChildren(offset, updateRect);
}

ConsoleMethod(GuiPaneControl, setCollapsed, void, 3, 3) { object->setCollapsed(Platform::atob(argv[2])); }
