// GuiControl: the base of every GUI element. A control is a rectangle inside its parent with a
// shared look (GuiControlProfile), sizing rules that re-place it when the parent changes size,
// flags for visibility, activity and wakefulness, script strings (command, variable,
// accelerator, tooltip) and an ordered list of children: it is a SimGroup, the members are the
// children, their order is the drawing order and the reverse of the hit-test order.
//
// Only a tree under the canvas is awake: woken children before their parent, put to sleep
// children before their parent. Positions are relative to the parent's top-left corner; the
// canvas's coordinates are window pixels, y downwards.
//
// Anything that runs script (a command, a callback) may delete this control, its parent or the
// whole dialog: code that goes on afterwards holds a use of the objects it touches and checks
// isRegistered first.
#pragma once

#include "console/simSet.h"
#include "gui/core/guiTypes.h"

class GuiCanvas;
class LangTable;
struct InputEvent;

class GuiControl : public SimGroup
{
   typedef SimGroup Parent;

public:
   enum HorizSizing
   {
      horizResizeRight = 0, ///< keeps its distance from the left edge
      horizResizeWidth,
      horizResizeLeft,
      horizResizeCenter,
      horizResizeRelative,
   };
   enum VertSizing
   {
      vertResizeBottom = 0,
      vertResizeHeight,
      vertResizeTop,
      vertResizeCenter,
      vertResizeRelative,
   };

   GuiControl();
   ~GuiControl() override;
   DECLARE_CONOBJECT(GuiControl);
   static void registerFields();

   // SimObject / SimGroup overrides.
   bool onAdd() override;
   void onRemove() override;
   void addObject(SimObject* object) override;
   void removeObject(SimObject* object) override;
   void beforeInspectorApply() override;
   void afterInspectorApply() override;
   void write(Stream& stream, U32 tabStop, U32 flags = 0) override;

   // The control's own virtual operations.
   virtual void setVisible(bool value);
   virtual void getScrollLineSizes(U32* rowHeight, U32* columnWidth);
   virtual void getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event);
   virtual void resize(const Point2I& newPosition, const Point2I& newExtent);
   virtual void setPosition(const Point2I& point) { resize(point, mBounds.extent); }
   virtual void setExtent(const Point2I& extent) { resize(mBounds.point, extent); }
   virtual void setBounds(const RectI& rect) { resize(rect.point, rect.extent); }
   virtual void setLeft(S32 x) { resize(Point2I(x, mBounds.point.y), mBounds.extent); }
   virtual void setTop(S32 y) { resize(Point2I(mBounds.point.x, y), mBounds.extent); }
   virtual void setWidth(S32 w) { resize(mBounds.point, Point2I(w, mBounds.extent.y)); }
   virtual void setHeight(S32 h) { resize(mBounds.point, Point2I(mBounds.extent.x, h)); }
   virtual void childResized(GuiControl* child);
   virtual void parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent);
   virtual void onRender(Point2I offset, const RectI& updateRect);
   virtual bool renderTooltip(Point2I cursorPos, const char* text = nullptr);
   /// Whether the control has a tooltip text to show on hover.
   bool hasTooltip() const { return mTooltip && *mTooltip; }
   virtual void setUpdate();
   virtual bool onWake();
   virtual void onSleep();
   virtual void onPreRender() {}
   virtual void onChildRemoved(GuiControl*) {}
   virtual void onChildAdded(GuiControl*) {}
   virtual const char* getScriptValue() { return nullptr; }
   virtual void setScriptValue(const char*) {}
   /// The fade the control draws with (0 transparent .. 1 opaque), as effects set it.
   void setFadeValue(F32 fade) { mFadeValue = fade; }
   virtual bool pointInControl(const Point2I& parentCoordPoint);
   virtual GuiControl* findHitControl(const Point2I& point, S32 initialLayer = -1);
   /// Whether hit tests stop at this control: its profile's modal flag.
   virtual bool isModal() const;
   virtual bool onInputEvent(const InputEvent&) { return false; }
   virtual void onMouseUp(const GuiEvent&) {}
   virtual void onMouseDown(const GuiEvent&) {}
   virtual void onMouseMove(const GuiEvent& event);
   virtual void onMouseDragged(const GuiEvent&) {}
   virtual void onMouseEnter(const GuiEvent&) {}
   virtual void onMouseLeave(const GuiEvent&) {}
   virtual bool onMouseWheelUp(const GuiEvent& event);
   virtual bool onMouseWheelDown(const GuiEvent& event);
   virtual void onRightMouseDown(const GuiEvent&) {}
   virtual void onRightMouseUp(const GuiEvent&) {}
   virtual void onRightMouseDragged(const GuiEvent&) {}
   virtual void onMiddleMouseDown(const GuiEvent&) {}
   virtual void onMiddleMouseUp(const GuiEvent&) {}
   virtual void onMiddleMouseDragged(const GuiEvent&) {}
   virtual bool onMouseDownEditor(const GuiEvent&, Point2I) { return false; }
   virtual bool onMouseUpEditor(const GuiEvent&, Point2I) { return false; }
   virtual bool onRightMouseDownEditor(const GuiEvent&, Point2I) { return false; }
   virtual bool onMouseDraggedEditor(const GuiEvent&, Point2I) { return false; }
   virtual GuiControl* findFirstTabable();
   virtual GuiControl* findLastTabable(bool firstCall = true);
   virtual GuiControl* findPrevTabable(GuiControl* current, bool firstCall = true);
   virtual GuiControl* findNextTabable(GuiControl* current, bool firstCall = true);
   virtual bool controlIsChild(GuiControl* child);
   virtual void setFirstResponder();
   virtual void setChildFirstResponder(GuiControl* child);
   virtual void makeFirstResponder(bool value);
   virtual void onLoseFirstResponder();
   virtual void buildAcceleratorMap();
   virtual void acceleratorKeyPress(U32 index);
   virtual void acceleratorKeyRelease(U32) {}
   virtual bool onKeyDown(const GuiEvent& event);
   virtual bool onKeyUp(const GuiEvent& event);
   virtual bool onKeyRepeat(const GuiEvent& event) { return onKeyDown(event); }
   virtual void onAction();
   virtual void onMessage(GuiControl*, S32) {}
   virtual void onDialogPush();
   virtual void onDialogPop();

   // Other operations.
   GuiControl* getParent() const;
   GuiCanvas* getRoot() const;
   Point2I localToGlobalCoord(const Point2I& src) const;
   Point2I globalToLocalCoord(const Point2I& src) const;
   void setUpdateRegion(Point2I pos, Point2I ext);
   void awaken();
   void sleep();
   void preRender();
   void renderChildren(Point2I offset, const RectI& updateRect);
   /// Where a walk over the children goes on after calling the child found at index: past it
   /// when it is still a child, at the same index when it has left (its followers moved up),
   /// so a child deleted by the call never makes the walk skip its next sibling.
   U32 indexAfter(U32 index, const GuiControl* child) const;
   void setProfile(GuiControlProfile* profile);
   /// Gives every awake control of this tree that uses the profile, which is being deleted, the
   /// profile it would wake with (named after its class, else "GuiDefaultProfile"); the number
   /// of controls that changed.
   U32 replaceDeletedProfile(const GuiControlProfile* profile);
   void setActive(bool value);
   void clearFirstResponder();
   bool isFirstResponder() const;
   void mouseLock();
   void mouseLock(GuiControl* lockingControl);
   void mouseUnlock();
   bool isMouseLocked() const;
   void addAcceleratorKey();
   void messageSiblings(S32 message);
   void setVariable(const char* value);
   void setIntVariable(S32 value);
   void setFloatVariable(F32 value);
   const char* getVariable() const;
   void renderJustifiedText(Point2I offset, Point2I extent, const char* text);
   /// Plays one of the profile's sounds (&GuiControlProfile::mSoundButtonDown or
   /// mSoundButtonOver), not positioned: the GUI's sounds are 2D. Nothing without a profile,
   /// without that sound or without an audio device.
   void playProfileSound(AudioProfile* GuiControlProfile::*sound) const;
   /// The language table of the nearest control (this one first) that has one cached or names
   /// a module; the look-up's result is cached even when it found nothing.
   LangTable* getLangTable();
   /// The text of the id in that table; null without a table or text.
   const char* getLocalizedText(S32 id);

   bool isVisible() const { return mVisible; }
   bool isActive() const { return mActive; }
   bool isAwake() const { return mAwake; }
   bool canSave() const { return mCanSave; }
   void setCanSave(bool value) { mCanSave = value; }
   const Point2I& getPosition() const { return mBounds.point; }
   const Point2I& getExtent() const { return mBounds.extent; }
   const RectI& getBounds() const { return mBounds; }
   const Point2I& getMinExtent() const { return mMinExtent; }
   GuiControlProfile* getControlProfile() const { return mProfile; }
   GuiControl* getFirstResponder() const { return mFirstResponder; }
   S32 getLayer() const { return mLayer; }
   void setLayer(S32 layer) { mLayer = layer; }
   S32 getHoverTime() const { return mTipHoverTime; }
   StringTableEntry getCommand() const { return mConsoleCommand; }
   GuiControl* childAt(U32 index) const { return static_cast<GuiControl*>(at(index)); }

protected:
   /// Hands the child the canvas layer of this control when it is not the canvas.
   void inheritLayer();

   StringTableEntry mClassName;
   StringTableEntry mSuperClassName;
   SimObjectPtr<GuiControlProfile> mProfile;
   SimObjectPtr<GuiControlProfile> mTooltipProfile;
   S32 mTipHoverTime = 1000;
   bool mVisible = true;
   bool mActive = false;
   bool mAwake = false;
   bool mCanSave = true;
   bool mAspectRatio = false;
   S32 mLayer = 0;
   RectI mBounds;
   Point2I mMinExtent;
   StringTableEntry mLangTableName;
   SimObjectPtr<LangTable> mLangTable;
   SimObjectPtr<GuiControl> mFirstResponder;
   S32 mHorizSizing = horizResizeRight;
   S32 mVertSizing = vertResizeBottom;
   StringTableEntry mConsoleVariable;
   StringTableEntry mConsoleCommand;
   StringTableEntry mAltConsoleCommand;
   StringTableEntry mAcceleratorKey;
   StringTableEntry mTooltip;
   F32 mFadeValue = 1.0f;

private:
   /// Links superclass, class and name below the native class; the last link is the namespace.
   void linkNamespaces();
   void unlinkNamespaces();
   /// The profile named after the class ("GuiButtonCtrl" gives "GuiButtonProfile"), else
   /// "GuiDefaultProfile".
   GuiControlProfile* findDefaultProfile() const;
   /// onWake; a control that cannot wake is deleted with a console error.
   void wakeOrDelete();
   /// Whether this control and every ancestor may be saved.
   bool canSaveWithAncestors() const;
};
