// GuiEditCtrl: edits a GUI tree with the mouse. The editor scripts lay it over the GUI being
// edited (the root); it selects the root's controls, moves them, sizes them by eight knobs,
// selects by a dragged rectangle, aligns and spaces several, changes their drawing order,
// deletes them and copies them through a clipboard file. Every change of the selection is
// reported to script ("onClearSelected", "onAddSelected", "onRemoveSelected", "onSelect",
// "onDelete"), which may delete anything, the editor included: the selection, the add set (the
// control whose children are edited) and the root are safe pointers, walks go over copies and
// re-check the editor after each callback.
//
// While awake the editor is the program's published GUI editor (getActive), so tab books and
// pages under it select their pages in it. Editing happens only while the control is active;
// inactive, every input goes to the plain control handling.
//
// GuiEditorRuler: a ruler along the edge of a scrolled view, following the scroll position of
// the GuiScrollCtrl named by its refCtrl field.
#pragma once

#include "gui/core/guiControl.h"
#include <string>
#include <vector>

class GuiEditCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   enum MouseMode
   {
      MouseNone = 0,
      MouseMoving,
      MouseSizing,
      MouseSelecting,
   };
   /// Knob codes are edge bits: a corner knob holds two.
   enum KnobBits
   {
      KnobLeft = 1,
      KnobRight = 2,
      KnobTop = 4,
      KnobBottom = 8,
   };
   /// How far from a knob (each axis, pixels) a point still hits it.
   static constexpr S32 KnobReach = 3;
   /// A shift-drag no farther than this from its start on an axis stays on the other one.
   static constexpr S32 AxisLockReach = 9;

   GuiEditCtrl();
   DECLARE_CONOBJECT(GuiEditCtrl);

   /// The awake editor, null when no editor is awake.
   static GuiEditCtrl* getActive() { return smActiveEditor; }

   bool onWake() override;
   void onSleep() override;
   void getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onRightMouseDown(const GuiEvent& event) override;
   bool onKeyDown(const GuiEvent& event) override;

   // The operations the console methods call.
   void setRoot(GuiControl* root);
   GuiControl* getRootControl() const { return mRoot; }
   void addNewCtrl(GuiControl* control);
   void addSelection(GuiControl* control);
   void removeSelection(GuiControl* control);
   void clearSelection() { mSelection.clear(); }
   /// Selects the control alone; the root only becomes the add set. Script's select reports
   /// nothing but the clearing; tab books and pages ask for the report of the added control too.
   void select(GuiControl* control, bool reportAdded = true);
   void setCurrentAddSet(GuiControl* addSet);
   /// The add set, the root when none was set.
   GuiControl* getCurrentAddSet();
   void toggle();
   void justify(U32 mode);
   void bringToFront();
   void pushToBack();
   void deleteSelection();
   void moveSelection(const Point2I& delta);
   void saveSelection(const char* fileName);
   void loadSelection(const char* fileName);
   /// Runs a clipboard file's text (declarations only) and takes the "guiClipboard" set it made.
   void loadSelectionText(const char* text);
   void selectAll();
   /// The selected controls' ids, each followed by a space; "" for an empty selection.
   std::string getSelectedText();
   /// The live selection, in selection order (deleted controls dropped).
   const std::vector<SimObjectPtr<GuiControl>>& selection();
   MouseMode getMouseMode() const { return mMouseMode; }

   /// The knob code (0 for none) of the canvas point for a control's canvas rectangle, trying
   /// the knobs in order: top-left, top, top-right, bottom-left, bottom, bottom-right, left, right.
   static U32 knobAt(const RectI& canvasRect, const Point2I& point);

private:
   /// Runs a callback on the editor with the control's id (none without one); whether the
   /// editor is still there afterwards.
   bool report(const char* callback, const GuiControl* control = nullptr);
   /// "onClearSelected" and an empty selection; whether the editor is still there.
   bool clearReported();
   /// Appends the control and reports it with "onAddSelected"; whether the editor is still there.
   bool addReported(GuiControl* control);
   bool isSelected(const GuiControl* control);
   /// The single selected control, null unless exactly one is selected.
   GuiControl* singleSelected();
   /// The root's deepest control under a canvas point, searched from a layer.
   GuiControl* controlUnder(const Point2I& canvasPoint, S32 layer);
   RectI canvasRectOf(const GuiControl* control) const;
   void sizeSelected(const Point2I& canvasPoint);
   void dragSelected(const Point2I& localPoint, U8 modifier);
   void selectInRectangle();
   /// Whether deleting the control would take the root or this editor with it.
   bool holdsEditor(GuiControl* control);
   void findCursors();
   void renderSelection(GuiControl* control, bool several);

   static SimObjectPtr<GuiEditCtrl> smActiveEditor;

   std::vector<SimObjectPtr<GuiControl>> mSelection;
   SimObjectPtr<GuiControl> mAddSet;
   SimObjectPtr<GuiControl> mRoot;
   Point2I mLastPoint;     ///< editor coordinates
   Point2I mSelectionCorner; ///< editor coordinates
   Point2I mDragStart;     ///< canvas coordinates, -1 -1 when no drag
   std::vector<Point2I> mDragPositions;
   MouseMode mMouseMode = MouseNone;
   U32 mSizingKnob = 0;

   enum CursorIndex
   {
      CursorMove = 0,
      CursorUpDown,
      CursorLeftRight,
      CursorDefault,
      CursorNESW,
      CursorNWSE,
      CursorCount,
   };
   SimObjectPtr<GuiCursor> mCursors[CursorCount];
};

class GuiEditorRuler : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiEditorRuler);
   static void registerFields();
   void onRender(Point2I offset, const RectI& updateRect) override;

private:
   StringTableEntry mRefCtrl = nullptr;
};
