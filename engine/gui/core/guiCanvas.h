// GuiCanvas: the root control bound to the game window. Its children are the layers: child 0
// is the content (the current screen), the others dialogs pushed above it, kept sorted by
// layer number. The canvas turns platform input into GuiEvents: keys go to the control holding
// the keyboard focus (the canvas's first responder), then to Tab navigation and the
// accelerator keys of the top layer; mouse input goes to the control under the cursor, or to
// the control that locked the mouse. Once a frame renderFrame sizes the layers to the window,
// draws them, the hovered control's tooltip and the cursor, and presents the frame; the game's
// frame asks it to draw only a frame with something new (a control's update, input, the cursor,
// a tooltip due, a script run since the last frame drawn), so an unchanged screen costs no
// drawing.
//
// A canvas made by script without a window is a valid root: its controls wake, sleep, take
// layers and focus; with a zero window size nothing is drawn.
#pragma once

#include "gui/core/guiControl.h"

struct InputEvent;
struct MouseMoveEvent;

class GuiCanvas : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiCanvas();
   ~GuiCanvas() override;
   DECLARE_CONOBJECT(GuiCanvas);
   bool onAdd() override;
   void onRemove() override;

   // Mouse routing.
   virtual void findMouseControl(const GuiEvent& event);
   virtual void refreshMouseControl();

   // Drawing (guiCanvasRender.cpp).
   /// Prepares the frame (the layers fitted, their pre-render pass) and, unless preRenderOnly,
   /// draws and presents it; with onlyChanged, only when it has something new since the last
   /// frame drawn (lastFrameDrawn says whether it drew).
   virtual void renderFrame(bool preRenderOnly, bool bufferSwap = true, bool onlyChanged = false);
   bool lastFrameDrawn() const { return mLastFrameDrawn; }
   virtual void paint();
   virtual void addUpdateRegion(S32 x, S32 y, S32 width, S32 height);
   virtual void resetUpdateRegions();
   virtual void buildUpdateUnion(RectI* updateUnion);
   virtual void swapBuffers();
   void fitContent();

   // Layers.
   virtual void setContent(GuiControl* control);
   virtual GuiControl* getContent();
   virtual void pushDialog(GuiControl* control, S32 layer = 0);
   virtual void popDialog(GuiControl* control = nullptr);
   virtual void popLayer(S32 layer = 0);

   // Cursor.
   virtual void renderFront(bool front) { mRenderFront = front; }
   virtual void setCursor(GuiCursor* cursor) { mDefaultCursor = cursor; }
   GuiCursor* getDefaultCursor() const { return mDefaultCursor; }
   virtual bool isCursorON() { return mCursorEnabled; }
   virtual void setCursorON(bool on);
   virtual void setCursorPos(const Point2I& point);
   virtual Point2I getCursorPos() { return Point2I(S32(mCursorPt.x), S32(mCursorPt.y)); }
   virtual void showCursor(bool show) { mShowCursor = show; }
   virtual bool isCursorShown() { return mShowCursor; }

   // Input.
   virtual bool processInputEvent(const InputEvent* event);
   virtual void processMouseMoveEvent(const MouseMoveEvent* event);
   virtual void mouseLock(GuiControl* lockingControl);
   virtual void mouseUnlock(GuiControl* lockingControl);
   virtual GuiControl* getMouseControl() { return mMouseControl; }
   virtual GuiControl* getMouseLockedControl() { return mMouseCapturedControl; }
   virtual bool isMouseButtonDown() { return mLeftMouseLast; }
   virtual bool isRightMouseButtonDown() { return mRightMouseLast; }
   /// A control's press handler may let the press through: with the button's down state and the
   /// handled flag cleared, the canvas reports the press unhandled and the key bindings get it.
   void setMouseButtonDown(bool down) { mLeftMouseLast = down; }
   void setRightMouseButtonDown(bool down) { mRightMouseLast = down; }
   void setEventHandled(bool handled) { mEventHandled = handled; }
   /// Where the cursor was drawn in the last frame drawn; false when that frame drew none.
   bool getCursorDrawnPos(Point2I* position) const
   {
      *position = mCursorDrawnPt;
      return mCursorDrawn;
   }
   virtual void checkLockMouseMove(const GuiEvent& event);
   virtual void rootMouseUp(const GuiEvent& event);
   virtual void rootMouseDown(const GuiEvent& event);
   virtual void rootMouseMove(const GuiEvent& event);
   virtual void rootMouseDragged(const GuiEvent& event);
   virtual void rootRightMouseDown(const GuiEvent& event);
   virtual void rootRightMouseUp(const GuiEvent& event);
   virtual void rootRightMouseDragged(const GuiEvent& event);
   virtual void rootMiddleMouseDown(const GuiEvent& event);
   virtual void rootMiddleMouseUp(const GuiEvent& event);
   virtual void rootMiddleMouseDragged(const GuiEvent& event);
   virtual void rootMouseWheelUp(const GuiEvent& event);
   virtual void rootMouseWheelDown(const GuiEvent& event);
   virtual bool tabNext();
   virtual bool tabPrev();
   virtual void addAcceleratorKey(GuiControl* control, U32 index, U32 keyCode, U32 modifier);

   void setChildFirstResponder(GuiControl* child) override;

   /// The tooltip state, for the frame and the tests.
   bool isTooltipShown() const { return mTooltipShown; }
   const RectI& getUpdateRect(U32 index) const { return mOldUpdateRects[index]; }

private:
   struct AccKeyMap
   {
      SimObjectPtr<GuiControl> ctrl;
      U32 index;
      U32 keyCode;
      U32 modifier;
   };

   /// Empties the accelerator map and asks the layers from the top down, stopping after the
   /// first modal one (or after the top one when topOnly).
   void rebuildAcceleratorMap(bool topOnly);
   /// The first accelerator entry of the key and normalised modifier; null without one.
   AccKeyMap* findAccelerator(U32 keyCode, U32 modifier);
   bool processKeyEvent(const InputEvent& event);
   bool processMouseEvent(const InputEvent& event);
   /// Moves the cursor by delta, runs the dragged handler of the held button or the move.
   void moveCursor(const Point2F& to, bool clamp);
   /// The handler of the held button's drag, else the plain move.
   void dispatchMove();
   /// Counts a press as part of a multiple click by the button's rule.
   U8 countClick(U32 button);
   void renderTooltipOf(GuiControl* control, U32 now);
   /// Whether a frame drawn now would differ from the last one drawn: an update region (a
   /// control's setUpdate, a resize, input), the cursor moved, changed or shown, a hovered
   /// control's tooltip not shown yet, or a script ran since (it may have changed any control).
   bool hasNews(GuiCursor* cursor, const Point2I& cursorPos, bool cursorVisible) const;
   /// Clears the region (canvas coordinates) of the draw buffer to opaque black.
   static void clearRegion(const RectI& region);
   void renderCursor(GuiCursor* cursor, const RectI& updateUnion);

   RectI mOldUpdateRects[2];
   RectI mCurUpdateRect;
   bool mLastFrameDrawn = false;
   U32 mScriptRunsDrawn = 0; ///< Con::getScriptRuns when the last frame was drawn
   F32 mPixelsPerMickey = 1.0f;
   bool mCursorEnabled = true;
   bool mShowCursor = true;
   bool mRenderFront = false;
   Point2F mCursorPt;
   Point2I mLastCursorPt;
   SimObjectPtr<GuiCursor> mDefaultCursor;
   SimObjectPtr<GuiCursor> mLastCursor;
   bool mLastCursorEnabled = false;
   SimObjectPtr<GuiControl> mMouseCapturedControl;
   SimObjectPtr<GuiControl> mMouseControl;
   bool mMouseControlClicked = false;
   U32 mPrevMouseTime = 0;
   bool mLeftMouseLast = false;
   bool mRightMouseLast = false;
   bool mEventHandled = false; ///< the input event being processed was taken by a control
   bool mCursorDrawn = false;  ///< the last frame drawn drew the cursor, at mCursorDrawnPt
   Point2I mCursorDrawnPt = Point2I(0, 0);
   bool mMiddleMouseLast = false;
   GuiEvent mLastEvent;
   U8 mLastMouseClickCount = 0;
   U32 mLastMouseDownTime = 0;
   bool mLeftMouseClickWasLast = false;
   bool mMiddleMouseClickFlag = false;
   Vector<AccKeyMap> mAcceleratorMap;
   U32 mHoverStartTime;
   SimObjectPtr<GuiControl> mHoverControl;
   Point2I mHoverPosition;
   bool mTooltipShown = false;
   U32 mTooltipHideTime = 0;
};

/// The one canvas of the process, registered as "Canvas"; null until script makes one.
extern GuiCanvas* Canvas;
