/*
 * Keeps the tree of controls, in which a control's parent is the group holding it and the root is
 * the canvas, and carries waking, layout, drawing, input and focus through it. Positions are
 * relative to the parent, so drawing adds offsets on the way down and hit testing subtracts them.
 * Waking, sleeping and pre-rendering visit the children before the control itself, while drawing
 * paints the control first so that its children lie over it. Focus is stored along the whole path:
 * ancestors keep the focused control in mFirstResponder. Walks that can run script hold the
 * controls with SimObjectUse and find their place again through indexAfter.
 */
#include "gui/core/guiControl.h"

#include "audio/audio.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/namespace.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiDefaultControlRender.h"
#include "i18n/lang.h"
#include "math/mathTypes.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "sim/actionMap.h"

IMPLEMENT_CONOBJECT(GuiControl);

namespace
{
const EnumTable::Enums sHorizEnums[] = {
   {GuiControl::horizResizeRight, "right"},   {GuiControl::horizResizeWidth, "width"},
   {GuiControl::horizResizeLeft, "left"},     {GuiControl::horizResizeCenter, "center"},
   {GuiControl::horizResizeRelative, "relative"},
};
const EnumTable sHorizTable(5, sHorizEnums);

const EnumTable::Enums sVertEnums[] = {
   {GuiControl::vertResizeBottom, "bottom"},  {GuiControl::vertResizeHeight, "height"},
   {GuiControl::vertResizeTop, "top"},        {GuiControl::vertResizeCenter, "center"},
   {GuiControl::vertResizeRelative, "relative"},
};
const EnumTable sVertTable(5, sVertEnums);

bool isSet(StringTableEntry text) { return text && *text; }

// Search-wide state of the tab walks; each walk clears its own on the first call.
GuiControl* sTabMarker = nullptr;

/// Re-places one axis after the parent's resize, without aspect ratio.
void placeAxis(S32 sizing, S32 oldParent, S32 newParent, S32& position, S32& size)
{
   const S32 delta = newParent - oldParent;
   // Both sizing enums are read with one numbering here, so a value must mean the same for the
   // horizontal and the vertical axis. Positions and sizes are those of the last layout, not of
   // the original one.
   switch (sizing)
   {
   case 1: // width / height
      size += delta;
      break;
   case 2: // left / top
      position += delta;
      break;
   case 3: // center
      position = (newParent - size) >> 1;
      break;
   case 4: // relative
      // Both edges are scaled and the size is their difference, so neighbours that touched still
      // touch after rounding. From 100 to 150, a control at 33 with size 33 gets edges 49 and 99,
      // hence size 50, and a neighbour at 66 also lands on 99. A zero old size gives no ratio and
      // changes nothing.
      if (oldParent != 0)
      {
         const S32 newPosition = newParent * position / oldParent;
         size = (position + size) * newParent / oldParent - newPosition;
         position = newPosition;
      }
      break;
   default: // right / bottom: nothing moves
      break;
   }
}
} // namespace

GuiControl::GuiControl()
   : mClassName(StringTable->insert("")), mSuperClassName(StringTable->insert("")), mBounds(0, 0, 64, 64),
     mMinExtent(8, 2), mLangTableName(StringTable->insert("")), mConsoleVariable(StringTable->insert("")),
     mConsoleCommand(StringTable->insert("")), mAltConsoleCommand(StringTable->insert("")),
     mAcceleratorKey(StringTable->insert("")), mTooltip(StringTable->insert(""))
{
}

GuiControl::~GuiControl() = default;

void GuiControl::registerFields()
{
   Parent::registerFields();
   addGroup("Parent");
   addField("class", TypeString, Offset(mClassName, GuiControl), "Script Class of object.");
   addField("superclass", TypeString, Offset(mSuperClassName, GuiControl), "Script SuperClass of object.");
   addField("Profile", TypeGuiProfile, Offset(mProfile, GuiControl));
   addField("HorizSizing", TypeEnum, Offset(mHorizSizing, GuiControl), 1, &sHorizTable);
   addField("VertSizing", TypeEnum, Offset(mVertSizing, GuiControl), 1, &sVertTable);
   addField("Position", TypePoint2I, Offset(mBounds.point, GuiControl));
   addField("Extent", TypePoint2I, Offset(mBounds.extent, GuiControl));
   addField("MinExtent", TypePoint2I, Offset(mMinExtent, GuiControl));
   addField("canSave", TypeBool, Offset(mCanSave, GuiControl));
   addField("Visible", TypeBool, Offset(mVisible, GuiControl));
   addField("AspectRatio", TypeBool, Offset(mAspectRatio, GuiControl));
   // Modal has no member bound to it here; isModal takes the answer from the profile.
   addDeprecatedField("Modal");
   addDeprecatedField("SetFirstResponder");
   addField("Variable", TypeString, Offset(mConsoleVariable, GuiControl));
   addField("Command", TypeString, Offset(mConsoleCommand, GuiControl));
   addField("AltCommand", TypeString, Offset(mAltConsoleCommand, GuiControl));
   addField("Accelerator", TypeString, Offset(mAcceleratorKey, GuiControl));
   endGroup("Parent");
   addGroup("ToolTip");
   addField("tooltipprofile", TypeGuiProfile, Offset(mTooltipProfile, GuiControl));
   addField("tooltip", TypeString, Offset(mTooltip, GuiControl));
   addField("hovertime", TypeS32, Offset(mTipHoverTime, GuiControl));
   endGroup("ToolTip");
   addGroup("I18N");
   addField("langTableMod", TypeString, Offset(mLangTableName, GuiControl));
   endGroup("I18N");
}

// ---------------------------------------------------------------------------------------------
// Registration and the tree

void GuiControl::linkNamespaces()
{
   // Builds a chain from the engine class through the superclass and the class to the object's
   // name. With superclass A, class B and name C, C falls back to B, B to A and A to the engine
   // class. An unset name or a refused link is skipped, and the next one attaches to the last that
   // held.
   const char* end = getClassName();
   for (StringTableEntry next : {mSuperClassName, mClassName, getName()})
      if (isSet(next) && Con::classLinkNamespaces(end, next))
         end = next;
   Namespace::trashCache();
   mNameSpace = Con::lookupNamespace(end);
}

void GuiControl::unlinkNamespaces()
{
   // Takes the chain apart in the opposite order, from the object's name down to the engine class.
   // The first name set is the starting point; with none set, linkNamespaces made no link and
   // there is nothing to undo.
   const StringTableEntry chain[3] = {getName(), mClassName, mSuperClassName};
   S32 first = 0;
   while (first < 3 && !isSet(chain[first]))
      first++;
   if (first == 3)
      return;
   const char* current = chain[first];
   for (S32 i = first + 1; i < 3; i++)
      if (isSet(chain[i]) && Con::unlinkNamespaces(chain[i], current))
         current = chain[i];
   Con::unlinkNamespaces(getClassName(), current);
   Namespace::trashCache();
}

bool GuiControl::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Linked before the script call, or an onAdd defined in the script class or under the object's
   // name would not be found.
   linkNamespaces();
   if (SimGroup* group = Sim::getGuiGroup())
      if (!getGroup())
         group->addObject(this);
   if (isMethod("onAdd"))
      Con::executef(this, 1, "onAdd");
   return true;
}

void GuiControl::onRemove()
{
   // Script is called first, while its namespaces are still linked. The focus is cleared before
   // Parent::onRemove because that walk needs the parent chain, and the parent is kept in a local
   // for the notice afterwards.
   if (isMethod("onRemove"))
      Con::executef(this, 1, "onRemove");
   unlinkNamespaces();
   clearFirstResponder();
   GuiControl* parent = getParent();
   Parent::onRemove();
   if (parent && parent->isRegistered())
      parent->onChildRemoved(this);
}

void GuiControl::addObject(SimObject* object)
{
   GuiControl* child = dynamic_cast<GuiControl*>(object);
   // Objects that are not controls are refused without a message, which lets childAt callers treat
   // the list as controls. Adding a child already here changes nothing, not even its order.
   if (!child || child->getGroup() == this)
      return;
   Parent::addObject(child);
   if (child->getGroup() != this)
      return;
   if (mAwake)
      child->awaken();
   onChildAdded(child);
}

void GuiControl::removeObject(SimObject* object)
{
   // The child sleeps while it is still linked, since onSleep reaches the canvas through the
   // parent chain to give up the focus and the mouse lock.
   if (mAwake)
      if (GuiControl* child = dynamic_cast<GuiControl*>(object))
         child->sleep();
   Parent::removeObject(object);
}

void GuiControl::beforeInspectorApply()
{
   // Only this control is put through onSleep; its children stay awake. The flag is set back to
   // true so that afterInspectorApply knows the control was awake, and that method clears it again
   // because onWake refuses an awake control.
   if (mAwake && !dynamic_cast<GuiCanvas*>(this))
   {
      onSleep();
      mAwake = true;
   }
}

void GuiControl::afterInspectorApply()
{
   if (mAwake && !dynamic_cast<GuiCanvas*>(this))
   {
      mAwake = false;
      onWake();
   }
}

bool GuiControl::canSaveWithAncestors() const
{
   for (const GuiControl* control = this; control; control = control->getParent())
      if (!control->mCanSave)
         return false;
   return true;
}

void GuiControl::write(Stream& stream, U32 tabStop, U32 flags)
{
   // One ancestor with canSave off keeps its whole subtree out of the file, even when write is
   // called directly on a control deep inside it.
   if (canSaveWithAncestors())
      Parent::write(stream, tabStop, flags);
}

GuiControl* GuiControl::getParent() const { return dynamic_cast<GuiControl*>(getGroup()); }

GuiCanvas* GuiControl::getRoot() const
{
   // Gives null for a tree that does not end in a canvas, and also for the canvas itself. Callers
   // must test the result; a canvas calling setUpdate on itself therefore adds no region.
   const GuiControl* root = this;
   while (GuiControl* parent = root->getParent())
      root = parent;
   return root == this ? nullptr : dynamic_cast<GuiCanvas*>(const_cast<GuiControl*>(root));
}

Point2I GuiControl::localToGlobalCoord(const Point2I& src) const
{
   // The control's own position is part of the sum: for a control at (10, 5) in a parent at (100,
   // 50), local (0, 0) becomes (110, 55). globalToLocalCoord subtracts the same chain.
   Point2I result = src;
   for (const GuiControl* control = this; control; control = control->getParent())
      result += control->mBounds.point;
   return result;
}

Point2I GuiControl::globalToLocalCoord(const Point2I& src) const
{
   Point2I result = src;
   for (const GuiControl* control = this; control; control = control->getParent())
      result -= control->mBounds.point;
   return result;
}

bool GuiControl::controlIsChild(GuiControl* child)
{
   // The walk starts at the child itself, so a control counts as its own child. Null gives false.
   for (GuiControl* control = child; control; control = control->getParent())
      if (control == this)
         return true;
   return false;
}

void GuiControl::messageSiblings(S32 message)
{
   GuiControl* parent = getParent();
   if (!parent)
      return;
   for (U32 i = 0; i < parent->size(); i++)
      if (parent->at(i) != this)
         parent->childAt(i)->onMessage(this, message);
}

// ---------------------------------------------------------------------------------------------
// Wake and sleep

GuiControlProfile* GuiControl::findDefaultProfile() const
{
   // The name is cut at the first "Ctrl": GuiButtonCtrl asks for GuiButtonProfile, while
   // GuiControl, which does not contain it, asks for GuiControlProfile. GuiDefaultProfile is the
   // fallback.
   const char* className = getClassName();
   char name[256];
   const char* ctrl = Platform::strstr(className, "Ctrl");
   if (ctrl && ctrl > className)
      Platform::sprintf(name, sizeof(name), "%.*sProfile", S32(ctrl - className), className);
   else
      Platform::sprintf(name, sizeof(name), "%sProfile", className);
   // A profile on its way out (its deletion is what asks) is no choice.
   GuiControlProfile* profile = nullptr;
   if (Sim::findObject(name, profile) && !profile->isRemoved())
      return profile;
   if (Sim::findObject("GuiDefaultProfile", profile) && !profile->isRemoved())
      return profile;
   return nullptr;
}

void GuiControl::awaken()
{
   if (mAwake)
      return;
   SimObjectUse use(this);
   for (U32 i = 0; i < size();)
   {
      GuiControl* child = childAt(i);
      SimObjectUse childUse(child);
      if (!child->isAwake())
         child->awaken();
      i = indexAfter(i, child);
   }
   // Script run by a waking child may have deleted this control or woken it already, so both are
   // checked again before its own turn.
   if (!isRegistered() || mAwake)
      return;
   wakeOrDelete();
}

void GuiControl::wakeOrDelete()
{
   // A failed wake deletes the control. A caller that touches the control afterwards must hold it
   // with SimObjectUse, as awaken and replaceDeletedProfile do.
   if (onWake())
      return;
   Con::errorf("GuiControl::awaken: failed onWake for obj: %s", getName() ? getName() : "");
   deleteObject();
}

void GuiControl::sleep()
{
   if (!mAwake)
      return;
   SimObjectUse use(this);
   for (U32 i = 0; i < size();)
   {
      GuiControl* child = childAt(i);
      SimObjectUse childUse(child);
      if (child->isAwake())
         child->sleep();
      i = indexAfter(i, child);
   }
   onSleep();
}

bool GuiControl::onWake()
{
   // False also means failure to wakeOrDelete, which would then delete a control that is merely
   // awake already; its callers check the flag first.
   if (mAwake)
      return false;
   mLangTable = nullptr;
   if (!mProfile)
      mProfile = findDefaultProfile();
   // A control without a profile could not be drawn: it refuses to wake.
   if (!mProfile)
      return false;
   // Set before the focus steps, because findFirstTabable and setFirstResponder both pass over a
   // sleeping control.
   mAwake = true;
   inheritLayer();
   if (!mFirstResponder)
      mFirstResponder = findFirstTabable();
   if (mProfile->mTabable && mProfile->mCanKeyFocus)
      setFirstResponder();
   // Counted once per wake and given back in onSleep; setProfile moves the count when the profile
   // changes in between.
   mProfile->incRefCount();
   if (isMethod("onWake"))
      Con::executef(this, 1, "onWake");
   return true;
}

void GuiControl::inheritLayer()
{
   GuiControl* parent = getParent();
   // A direct child of the canvas is itself a layer and keeps its own number; deeper controls copy
   // their parent's.
   if (parent && !dynamic_cast<GuiCanvas*>(parent))
      mLayer = parent->mLayer;
}

void GuiControl::onSleep()
{
   if (!mAwake)
      return;
   if (mProfile)
      mProfile->decRefCount();
   clearFirstResponder();
   mouseUnlock();
   if (isMethod("onSleep"))
      Con::executef(this, 1, "onSleep");
   // Cleared last, so the script's onSleep still sees the control awake.
   mAwake = false;
}

void GuiControl::preRender()
{
   if (!mAwake)
      return;
   // A control's preparation may run script that deletes it or its siblings: each is kept
   // alive through its own call, and the list is read afresh at every step.
   SimObjectUse use(this);
   for (U32 i = 0; i < size();)
   {
      GuiControl* child = childAt(i);
      SimObjectUse childUse(child);
      child->preRender();
      i = indexAfter(i, child);
   }
   if (isRegistered())
      onPreRender();
}

U32 GuiControl::indexAfter(U32 index, const GuiControl* child) const
{
   // The usual case: the child did not move. Otherwise it is searched for: if a child at 3 deleted
   // the one at 1, it now sits at 2 and the walk goes on at 3. If the child itself is gone, its
   // successor has slid into the same index, so that index is returned.
   if (index < size() && childAt(index) == child)
      return index + 1;
   for (U32 i = 0; i < size(); i++)
      if (childAt(i) == child)
         return i + 1;
   return index;
}

U32 GuiControl::replaceDeletedProfile(const GuiControlProfile* profile)
{
   SimObjectUse use(this);
   U32 replaced = 0;
   for (U32 i = 0; i < size();)
   {
      GuiControl* child = childAt(i);
      SimObjectUse childUse(child);
      replaced += child->replaceDeletedProfile(profile);
      i = indexAfter(i, child);
   }
   // With the pointer cleared, the next renderTooltip falls back to the control's own profile.
   if (mTooltipProfile == profile)
      mTooltipProfile = nullptr;
   // Only awake controls using this profile are cycled. The canvas is left out, though its
   // children have been handled above.
   if (!mAwake || !isRegistered() || mProfile != profile || dynamic_cast<GuiCanvas*>(this))
      return replaced;
   // Asleep and awake again, as an edited profile takes effect: what the control took from
   // the old profile (fonts, bitmaps) goes with it, and the wake chooses the new one.
   onSleep();
   mProfile = nullptr;
   if (isRegistered() && !mAwake)
      wakeOrDelete();
   // Counted even when the control found no other profile and was deleted by the wake.
   return replaced + 1;
}

void GuiControl::setProfile(GuiControlProfile* profile)
{
   if (profile == mProfile)
      return;
   // Only awake controls are counted on a profile, so the count moves from the old to the new one
   // only then; a sleeping control is counted when it wakes.
   if (mAwake)
   {
      if (mProfile)
         mProfile->decRefCount();
      if (profile)
         profile->incRefCount();
   }
   mProfile = profile;
}

void GuiControl::setVisible(bool value)
{
   mVisible = value;
   setUpdate();
   for (U32 i = 0; i < size(); i++)
      childAt(i)->clearFirstResponder();
   // The parent gets the same notice as for a size change, so a container that lays out its
   // children can react to one being shown or hidden.
   if (GuiControl* parent = getParent())
      parent->childResized(this);
}

void GuiControl::setActive(bool value)
{
   mActive = value;
   if (!mActive)
      clearFirstResponder();
   if (mVisible && mAwake)
      setUpdate();
}

// ---------------------------------------------------------------------------------------------
// Geometry

void GuiControl::getScrollLineSizes(U32* rowHeight, U32* columnWidth)
{
   *rowHeight = 30;
   *columnWidth = 30;
}

void GuiControl::getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent&)
{
   cursor = nullptr;
   showCursor = true;
}

void GuiControl::childResized(GuiControl*) {}

void GuiControl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   // The minimum holds per axis: with a minimum of (8, 2), a request for (5, 10) gives (8, 10).
   // The comparison below uses this clamped size, so asking again for less than the minimum counts
   // as a move alone.
   const Point2I extent(getMax(newExtent.x, mMinExtent.x), getMax(newExtent.y, mMinExtent.y));
   if (extent == mBounds.extent)
   {
      mBounds.point = newPosition;
      return;
   }
   // Called here for the area the control covers now and again at the end for its new one, so both
   // get repainted.
   setUpdate();
   const Point2I oldExtent = mBounds.extent;
   // The children are placed against the clamped size while mBounds still holds the old one. A
   // child that resizes calls childResized on this control before its own bounds have changed.
   for (U32 i = 0; i < size(); i++)
      childAt(i)->parentResized(oldExtent, extent);
   mBounds.point = newPosition;
   mBounds.extent = extent;
   if (GuiControl* parent = getParent())
      parent->childResized(this);
   setUpdate();
}

void GuiControl::parentResized(const Point2I& oldParent, const Point2I& newParent)
{
   Point2I position = mBounds.point;
   Point2I extent = mBounds.extent;
   if (mAspectRatio)
   {
      const bool scale = mHorizSizing == horizResizeWidth && mVertSizing == vertResizeHeight;
      const bool relative = mHorizSizing == horizResizeRelative && mVertSizing == vertResizeRelative;
      const bool center = mHorizSizing == horizResizeCenter && mVertSizing == vertResizeCenter;
      // A zero old parent dimension gives no ratio: the control stays as it is.
      if ((scale || relative || center) && (oldParent.x <= 0 || oldParent.y <= 0))
         return;
      // The ratio is kept only when both axes use the same mode out of width/height, relative or
      // center. With a mixed pair the flag is switched off for good and the axes are placed
      // separately.
      if (!scale && !relative && !center)
         mAspectRatio = false;
      else
      {
         const F32 ratioX = F32(newParent.x) / F32(oldParent.x);
         const F32 ratioY = F32(newParent.y) / F32(oldParent.y);
         // The smaller ratio lets the control fit on both axes: from 640x480 to 1280x720 the
         // ratios are 2 and 1.5, so a 100x100 control becomes 150x150.
         const F32 ratio = getMin(ratioX, ratioY);
         extent.set(S32(ratio * F32(extent.x)), S32(ratio * F32(extent.y)));
         if (relative)
            position.set(newParent.x * position.x / oldParent.x, newParent.y * position.y / oldParent.y);
         else if (center)
         {
            // On the axis that set the ratio the position scales with the parent; on the other the
            // control is centred in the spare room. In the case above x becomes (1280 - 150) / 2 =
            // 565.
            if (ratio == ratioX)
               position.set(newParent.x * position.x / oldParent.x, S32(F32(newParent.y - extent.y) * 0.5f));
            else
               position.set(S32(F32(newParent.x - extent.x) * 0.5f), newParent.y * position.y / oldParent.y);
         }
         resize(position, extent);
         return;
      }
   }
   placeAxis(mHorizSizing, oldParent.x, newParent.x, position.x, extent.x);
   placeAxis(mVertSizing, oldParent.y, newParent.y, position.y, extent.y);
   resize(position, extent);
}

bool GuiControl::pointInControl(const Point2I& parentCoordPoint)
{
   // The left and top edges are inside, the right and bottom ones outside: at x 10 with width 64,
   // points 10 to 73 hit. Two controls side by side never both claim a point.
   const S32 x = parentCoordPoint.x - mBounds.point.x;
   const S32 y = parentCoordPoint.y - mBounds.point.y;
   return x >= 0 && x < mBounds.extent.x && y >= 0 && y < mBounds.extent.y;
}

GuiControl* GuiControl::findHitControl(const Point2I& point, S32 initialLayer)
{
   // Runs from the last child to the first, since later children are drawn on top. The layer limit
   // applies to this level only; the recursion passes -1, which turns it off.
   for (U32 i = size(); i-- > 0;)
   {
      GuiControl* child = childAt(i);
      if (!child->mVisible || (initialLayer >= 0 && child->mLayer > initialLayer))
         continue;
      if (!child->pointInControl(point))
         continue;
      GuiControl* hit = child->findHitControl(point - child->mBounds.point, -1);
      // A hit that is not modal lets the point through, and the search goes on with the siblings
      // beneath. When none takes it the control itself is the answer, so the result is never null,
      // though it may be non-modal.
      if (hit->isModal())
         return hit;
   }
   return this;
}

bool GuiControl::isModal() const { return mProfile && mProfile->mModal; }

// ---------------------------------------------------------------------------------------------
// Drawing

void GuiControl::setUpdate() { setUpdateRegion(Point2I(0, 0), mBounds.extent); }

void GuiControl::setUpdateRegion(Point2I pos, Point2I ext)
{
   GuiCanvas* root = getRoot();
   if (!root)
      return;
   // The region comes in the control's own coordinates and the canvas keeps its regions in global
   // ones.
   const Point2I at = localToGlobalCoord(pos);
   root->addUpdateRegion(at.x, at.y, ext.x, ext.y);
}

void GuiControl::onRender(Point2I offset, const RectI& updateRect)
{
   GuiControlProfile* profile = mProfile;
   if (profile)
   {
      const RectI bounds(offset, mBounds.extent);
      if (profile->mOpaque)
         dglDrawRectFill(bounds, profile->mFillColor);
      if (profile->mBorder)
         renderBorder(bounds, profile);
   }
   renderChildren(offset, updateRect);
}

void GuiControl::renderChildren(Point2I offset, const RectI& updateRect)
{
   for (U32 i = 0; i < size();)
   {
      GuiControl* child = childAt(i);
      SimObjectUse use(child);
      const Point2I childOffset = offset + child->mBounds.point;
      RectI childClip(childOffset, child->mBounds.extent);
      // The intersection shrinks childClip to the visible part, which is handed down as the
      // child's update rectangle, so clips nest. In a parent clipped to x 0 to 100, a child at 80
      // with width 50 draws only from 80 to 100; one fully outside is not drawn.
      if (child->mVisible && childClip.intersect(updateRect))
      {
         dglSetClipRect(childClip);
         glDisable(GL_CULL_FACE);
         child->onRender(childOffset, childClip);
      }
      i = indexAfter(i, child);
   }
}

void GuiControl::renderJustifiedText(Point2I offset, Point2I extent, const char* text)
{
   GuiControlProfile* profile = mProfile;
   if (!profile || profile->mFont.isNull() || !text)
      return;
   GFont* font = profile->mFont;
   const S32 textWidth = S32(font->getStrWidth(reinterpret_cast<const UTF8*>(text)));
   const S32 fontHeight = S32(font->getHeight());
   Point2I start = offset;
   // Text wider than the box ignores the alignment and starts at the left, so its beginning stays
   // readable. In a box of 100, text of 60 starts at 40 when right-justified and at 20 when
   // centred.
   if (textWidth <= extent.x)
   {
      if (profile->mAlignment == GuiControlProfile::RightJustify)
         start.x += extent.x - textWidth;
      else if (profile->mAlignment == GuiControlProfile::CenterJustify)
         start.x += (extent.x - textWidth) / 2;
   }
   // Centred vertically even when the font is taller than the box: a height of 20 with a font of
   // 14 moves the text down 3, a height of 10 moves it up 2.
   if (extent.y >= fontHeight)
      start.y += (extent.y - fontHeight) >> 1;
   else
      start.y -= (fontHeight - extent.y) >> 1;
   dglDrawText(font, start, reinterpret_cast<const UTF8*>(text), profile->mFontColors);
}

void GuiControl::playProfileSound(AudioProfile* GuiControlProfile::*sound) const
{
   if (const GuiControlProfile* profile = mProfile)
      alxPlayProfile(profile->*sound);
}

// ---------------------------------------------------------------------------------------------
// Mouse and keys

void GuiControl::onMouseMove(const GuiEvent& event)
{
   if (mVisible && mAwake)
      if (GuiControl* parent = getParent())
         parent->onMouseMove(event);
}

bool GuiControl::onMouseWheelUp(const GuiEvent& event)
{
   // A hidden or sleeping control reports the wheel as handled, which stops it from climbing
   // further. From a visible one it climbs until a parent takes it, and false at the top means
   // nobody did.
   if (!mVisible || !mAwake)
      return true;
   GuiControl* parent = getParent();
   return parent ? parent->onMouseWheelUp(event) : false;
}

bool GuiControl::onMouseWheelDown(const GuiEvent& event)
{
   if (!mVisible || !mAwake)
      return true;
   GuiControl* parent = getParent();
   return parent ? parent->onMouseWheelDown(event) : false;
}

bool GuiControl::onKeyDown(const GuiEvent& event)
{
   // Unlike the mouse handlers, keys climb without regard to whether the control is visible or
   // awake.
   GuiControl* parent = getParent();
   return parent ? parent->onKeyDown(event) : false;
}

bool GuiControl::onKeyUp(const GuiEvent& event)
{
   GuiControl* parent = getParent();
   return parent ? parent->onKeyUp(event) : false;
}

void GuiControl::mouseLock()
{
   if (GuiCanvas* root = getRoot())
      root->mouseLock(this);
}

void GuiControl::mouseLock(GuiControl* lockingControl)
{
   if (GuiCanvas* root = getRoot())
      root->mouseLock(lockingControl);
}

void GuiControl::mouseUnlock()
{
   if (GuiCanvas* root = getRoot())
      root->mouseUnlock(this);
}

bool GuiControl::isMouseLocked() const
{
   GuiCanvas* root = getRoot();
   return root && root->getMouseLockedControl() == this;
}

// ---------------------------------------------------------------------------------------------
// Keyboard focus and tabbing

void GuiControl::setFirstResponder()
{
   if (!mAwake || !mVisible || !mProfile || !mProfile->mCanKeyFocus)
      return;
   // The focus is recorded in the ancestors, so a control without a parent cannot take it.
   GuiControl* parent = getParent();
   if (!parent)
      return;
   parent->setChildFirstResponder(this);
   setUpdate();
}

void GuiControl::setChildFirstResponder(GuiControl* child)
{
   // The same child is passed on unchanged, so each ancestor up to the root names the focused
   // control itself, not the branch leading to it.
   if (child->mProfile && child->mProfile->mCanKeyFocus)
      mFirstResponder = child;
   if (GuiControl* parent = getParent())
      parent->setChildFirstResponder(child);
}

void GuiControl::makeFirstResponder(bool value)
{
   if (value)
      setFirstResponder();
   else
      clearFirstResponder();
}

void GuiControl::onLoseFirstResponder() { setUpdate(); }

void GuiControl::clearFirstResponder()
{
   // Stops at the first ancestor that names another control: if the parent still remembers this
   // one but the canvas has moved on, only the parent's entry is cleared and the current focus
   // survives.
   for (GuiControl* parent = getParent(); parent && parent->mFirstResponder == this; parent = parent->getParent())
      parent->mFirstResponder = nullptr;
}

bool GuiControl::isFirstResponder() const
{
   GuiCanvas* root = getRoot();
   return root && root->getFirstResponder() == this;
}

GuiControl* GuiControl::findFirstTabable()
{
   // Children are searched before the control itself, so a tabable container is chosen only when
   // nothing inside it qualifies. Each ancestor on the path also remembers the control found.
   for (U32 i = 0; i < size(); i++)
      if (GuiControl* found = childAt(i)->findFirstTabable())
      {
         mFirstResponder = found;
         return found;
      }
   if (mProfile && mProfile->mTabable && mAwake && mVisible)
      return this;
   return nullptr;
}

GuiControl* GuiControl::findLastTabable(bool firstCall)
{
   if (firstCall)
      sTabMarker = nullptr;
   // Each tabable control overwrites the marker as the walk passes, so the last one in tree order
   // remains. The marker is shared by the recursion, which is why only the outermost call may
   // clear it.
   if (mProfile && mProfile->mTabable)
      sTabMarker = this;
   for (U32 i = 0; i < size(); i++)
      childAt(i)->findLastTabable(false);
   mFirstResponder = sTabMarker;
   return sTabMarker;
}

GuiControl* GuiControl::findNextTabable(GuiControl* current, bool firstCall)
{
   if (firstCall)
      sTabMarker = nullptr;
   GuiControl* answer = nullptr;
   // The marker stays null until current is met; the first eligible control after it is the
   // answer. With A, B, C and current B, A is passed over and C returned; from C the result is
   // null, as the search does not wrap.
   if (current == this)
      sTabMarker = this;
   else if (sTabMarker && mProfile && mProfile->mTabable && mAwake && mVisible && mActive)
      answer = this;
   for (U32 i = 0; !answer && i < size(); i++)
      answer = childAt(i)->findNextTabable(current, false);
   // Written on each control visited, null included, so a branch searched without success forgets
   // the focus it remembered.
   mFirstResponder = answer;
   return answer;
}

GuiControl* GuiControl::findPrevTabable(GuiControl* current, bool firstCall)
{
   if (firstCall)
      sTabMarker = nullptr;
   GuiControl* answer = nullptr;
   // The marker holds the last eligible control passed before current. With A, B, C and current C
   // it is B; for current A it is still null, and so is the result.
   if (current == this)
      answer = sTabMarker;
   else
   {
      if (mProfile && mProfile->mTabable && mAwake && mVisible && mActive)
         sTabMarker = this;
      for (U32 i = 0; !answer && i < size(); i++)
         answer = childAt(i)->findPrevTabable(current, false);
   }
   mFirstResponder = answer;
   return answer;
}

// ---------------------------------------------------------------------------------------------
// Accelerators, actions and script values

void GuiControl::buildAcceleratorMap()
{
   // Keys are offered whatever the visible or active state; an inactive control is turned away
   // later, in onAction.
   addAcceleratorKey();
   for (U32 i = 0; i < size(); i++)
      childAt(i)->buildAcceleratorMap();
}

void GuiControl::addAcceleratorKey()
{
   if (!isSet(mAcceleratorKey))
      return;
   GuiCanvas* root = getRoot();
   EventDescriptor descriptor;
   // Text that does not parse, or that names something other than a key, is dropped without a
   // message.
   if (root && ActionMap::createEventDescriptor(mAcceleratorKey, &descriptor) &&
       descriptor.eventType == ActionMap::KeyEventType)
      root->addAcceleratorKey(this, 0, descriptor.eventCode, descriptor.flags);
}

void GuiControl::acceleratorKeyPress(U32) { onAction(); }

void GuiControl::onAction()
{
   if (!mActive)
      return;
   // The command may delete this control, for example by closing its dialog, so it is held until
   // the call returns.
   SimObjectUse use(this);
   // A Command replaces the script method: onAction runs only when no command is set. The command
   // finds the control's id in $ThisControl.
   if (isSet(mConsoleCommand))
   {
      Con::setIntVariable("$ThisControl", S32(getId()));
      Con::evaluate(mConsoleCommand, false);
   }
   else
      Con::executef(this, 1, "onAction");
}

void GuiControl::onDialogPush()
{
   if (isMethod("onDialogPush"))
      Con::executef(this, 1, "onDialogPush");
}

void GuiControl::onDialogPop()
{
   if (isMethod("onDialogPop"))
      Con::executef(this, 1, "onDialogPop");
}

void GuiControl::setVariable(const char* value)
{
   if (isSet(mConsoleVariable))
      Con::setVariable(mConsoleVariable, value);
}

void GuiControl::setIntVariable(S32 value)
{
   if (isSet(mConsoleVariable))
      Con::setIntVariable(mConsoleVariable, value);
}

void GuiControl::setFloatVariable(F32 value)
{
   if (!isSet(mConsoleVariable))
      return;
   char text[32];
   // %g keeps six significant digits: 0.1 is stored as 0.1, while 1234567 becomes 1.23457e+06.
   Platform::sprintf(text, sizeof(text), "%g", F64(value));
   Con::setVariable(mConsoleVariable, text);
}

LangTable* GuiControl::getLangTable()
{
   // The nearest control with a table or a table name decides, even when its lookup gives null.
   // The table is cached on the control that owns the name, not on the one asking, and onWake
   // drops it so that it is looked up afresh.
   for (GuiControl* control = this; control; control = control->getParent())
   {
      if (control->mLangTable)
         return control->mLangTable;
      if (isSet(control->mLangTableName))
      {
         control->mLangTable = Lang::getModLangTable(control->mLangTableName);
         return control->mLangTable;
      }
   }
   return nullptr;
}

const char* GuiControl::getLocalizedText(S32 id)
{
   LangTable* table = getLangTable();
   return table ? table->getString(id) : nullptr;
}

const char* GuiControl::getVariable() const
{
   // Null means that no variable is bound, which callers can tell apart from a variable with empty
   // text.
   return isSet(mConsoleVariable) ? Con::getVariable(mConsoleVariable) : nullptr;
}
