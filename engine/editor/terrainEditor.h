// TerrainEditor: the 3D view through which a user edits one server terrain block. Presses,
// drags and releases over the terrain call the current action (terrainActions.h) on the mouse
// brush, and the action repeats every 30 ms of simulation time while the button is held; each
// stroke's points are kept, as they were before it, in an undo list of at most 19 sets, and
// undo and redo swap them with the terrain's current state. The editor draws its selection,
// its brush and the block's border, and offers script methods for brushes, actions,
// materials, empty squares under interiors and mirroring.
//
// Heights go to the server block, whose terrain file the local client's copy shares; material
// flags and names are read from and refreshed on that client copy. Without a client copy,
// material work does nothing. A block whose square size is 0 or less counts as not attached.
// Attaching and the block's deletion clear both lists and the pending set, so an old undo
// never writes into another block.
#pragma once

#include "editor/editTSCtrl.h"
#include "editor/terrainSelection.h"

class GuiCursor;
class TerrainAction;
class TerrainBlock;

class TerrainEditor : public EditTSCtrl
{
   typedef EditTSCtrl Parent;

public:
   static constexpr S32 MaxBrushDim = 40;
   static constexpr U32 UndoLimit = 20;
   static constexpr U32 ProcessActionMs = 30;
   static constexpr S32 MaxSoftSelectSquares = 256;

   /// The phases an action is called in.
   enum ActionPhase
   {
      PhaseBegin = 0,
      PhaseUpdate = 1,
      PhaseEnd = 2,
      PhaseProcess = 3,
   };

   TerrainEditor();
   ~TerrainEditor() override;
   DECLARE_CONOBJECT(TerrainEditor);
   static void registerFields();

   bool onAdd() override;
   void onDeleteNotify(SimObject* object) override;
   void getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) override;

   void updateGuiInfo() override;
   void renderScene(const RectI& updateRect) override;
   void on3DMouseUp(const Editor3DMouseEvent& event) override;
   void on3DMouseDown(const Editor3DMouseEvent& event) override;
   void on3DMouseMove(const Editor3DMouseEvent& event) override;
   void on3DMouseDragged(const Editor3DMouseEvent& event) override;

   // ---- Attaching ----------------------------------------------------------------------------

   /// The named block, or without a name the first block in "MissionGroup"; false with its
   /// console error, the editor then without a block.
   bool attachTerrain(const char* name);
   /// The attached block; null when none or its square size is 0 or less.
   TerrainBlock* getTerrainBlock() const;
   /// The local client's copy of the attached block, or null.
   TerrainBlock* clientGhostBlock() const;
   /// The block, or null after "TerrainEditor::<operation>: not attached to a terrain block!".
   TerrainBlock* requireBlock(const char* operation) const;

   // ---- Grid access --------------------------------------------------------------------------

   bool worldPointToGrid(const Point3F& point, Point2I& pos) const;
   bool gridPointToWorld(const Point2I& pos, Point3F& point) const;
   F32 gridHeight(const Point2I& pos) const;
   bool readGridInfo(const Point2I& pos, GridInfo& info) const;
   void writeGridHeight(const Point2I& pos, F32 height);
   void writeGridInfo(const GridInfo& info);
   void flushHeightChanges();
   void flushMaterialChanges();
   void rebuildEmptySquares();
   bool castMouseRay(const Editor3DMouseEvent& event, Point3F& point) const;

   // ---- Actions, brushes, undo ---------------------------------------------------------------

   static U32 getActionCount();
   TerrainAction* getAction(U32 index) const { return index < mActions.size() ? mActions[index] : nullptr; }
   /// The action of the name (any case), or null.
   TerrainAction* findAction(const char* name) const;
   TerrainAction* getCurrentAction() const { return mCurrentAction; }
   void setCurrentAction(TerrainAction* action);
   /// "box", "ellipse" or "selection" in any case; false for another text.
   bool setBrushType(const char* type);
   /// False with the brush-size error when a dimension lies outside 1..40.
   bool setBrushSize(S32 width, S32 height);
   Brush& getBrush() { return *mBrush; }
   const Point2I& getBrushSize() const { return mBrushSize; }
   Selection& getSelection() { return mSelection; }
   Selection* getPendingUndo() { return mPendingUndo; }
   /// Records the point's state into the pending set, once per position and stroke.
   void recordPoint(const GridInfo& info);
   /// Runs the action (the current one for null) once in the process phase.
   void processAction(TerrainAction* action);
   void undo() { applyUndoList(mUndoList, mRedoList, "undoAction"); }
   void redo() { applyUndoList(mRedoList, mUndoList, "redoAction"); }
   U32 undoCount() const { return mUndoList.size(); }
   U32 redoCount() const { return mRedoList.size(); }
   /// The repeat step of the 30 ms event with its serial.
   void processActionTick(S32 serial);
   /// Copies one half of the block onto the other (modes 0..7), with undo.
   void mirrorTerrain(S32 index);
   /// Marks the squares inside interiors' zones empty, printing "x y" for each.
   void markEmptySquares();
   /// The block's material names and base-material map onto the stack, and back from its top.
   void pushMaterialInfo();
   void popMaterialInfo();

   // ---- Settings the actions read ------------------------------------------------------------

   bool mIsDirty = false;
   bool mIsMissionDirty = false;
   bool mEnableSoftBrushes = false;
   bool mBrushLocked = false;
   F32 mAdjustHeightVal = 10.0f;
   F32 mSetHeightVal = 100.0f;
   F32 mScaleVal = 1.0f;
   F32 mSmoothFactor = 0.1f;
   S32 mMaterialGroup = 0;
   F32 mSoftSelectRadius = 50.0f;
   StringTableEntry mSoftSelectFilter;
   StringTableEntry mPaintMaterial;

private:
   void applyUndoList(Vector<Selection*>& source, Vector<Selection*>& target, const char* operation);
   void pushUndo(Vector<Selection*>& list, Selection* set);
   static void clearList(Vector<Selection*>& list);
   /// Both lists and the pending set emptied; the block's notice dropped.
   void detach();
   /// The pending set pushed when it holds points, else deleted.
   void finishPending();
   void renderPoints(const Selection& points, bool filled);
   void renderBorder();

   TerrainBlock* mTerrainBlock = nullptr;
   Point2I mGridUpdateMin{255, 255};
   Point2I mGridUpdateMax{0, 0};
   S32 mProcessSerial = 0;
   Point3F mMousePos{0.0f, 0.0f, 0.0f};
   Brush* mBrush = nullptr;
   Point2I mBrushSize{1, 1};
   Vector<TerrainAction*> mActions;
   TerrainAction* mCurrentAction = nullptr;
   bool mCurrentUsesBrush = true;
   Selection mSelection;
   GuiCursor* mArrowCursor = nullptr;
   GuiCursor* mCurrentCursor = nullptr;
   bool mCursorVisible = true;
   bool mEmptyChanged = false;
   Selection* mPendingUndo = nullptr;
   Vector<Selection*> mUndoList; ///< most recent first
   Vector<Selection*> mRedoList;

   /// The block's eight material names and its base-material map.
   struct MaterialInfo
   {
      StringTableEntry names[TerrainFile::MaterialGroups];
      U8 baseMaterials[TerrainFile::SquareCount];
   };
   Vector<MaterialInfo*> mMaterialInfos; ///< most recent first

   bool mRenderBorder = true;
   F32 mBorderHeight = 10.0f;
   ColorI mBorderFillColor = ColorI(0, 255, 0, 20);
   ColorI mBorderFrameColor = ColorI(0, 255, 0, 128);
   bool mBorderLineMode = false;
   bool mSelectionHidden = false;
   bool mRenderVertexSelection = false;
   bool mProcessUsesBrush = false;
   StringTableEntry mSoftSelectDefaultFilter;
   F32 mAdjustHeightMouseScale = 0.1f;

   friend class TerrainEditorConsole;
};
