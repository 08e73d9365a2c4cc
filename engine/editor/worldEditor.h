// WorldEditor: the world-editing 3D view. The user picks server objects with the mouse (a ray
// from the camera through the server container), gathers them in a selection, and moves,
// rotates and scales them by dragging the objects or the three axes of a gizmo drawn at the
// selection's centre. After every change the new transforms and scales are copied straight onto
// the objects' client copies on the local connection, so the view (which draws the client
// scene) follows at once. Script drives the rest: selection methods, undo and redo of
// transforms, copy and paste through an internal clipboard (texts evaluated only as object
// declarations), drops by seven rules, delete, hide, lock and a list of ignored classes.
//
// Objects deleted while in use: both selections are held by safe pointers (one deleted by
// script is made again, empty); walks that call script go over copies of ids and re-check the
// hit object after every callback.
#pragma once

#include "collision/rayInfo.h"
#include "dgl/gTexManager.h"
#include "editor/editTSCtrl.h"
#include "math/mMatrix.h"

#include <deque>
#include <vector>

class SceneObject;

class WorldEditor : public EditTSCtrl
{
   typedef EditTSCtrl Parent;

public:
   enum Mode
   {
      Move = 0,
      Rotate = 1,
      Scale = 2,
   };

   enum DropType
   {
      DropAtOrigin = 0,
      DropAtCamera,
      DropAtCameraWithRot,
      DropBelowCamera,
      DropAtScreenCenter,
      DropAtCentroid,
      DropToGround,
   };

   enum CursorIndex
   {
      HandCursor = 0,
      RotateCursor,
      ScaleCursor,
      MoveCursor,
      ArrowCursor,
      DefaultCursor,
      CursorCount,
   };

   static constexpr U32 ClipboardBlockSize = 2048;
   static constexpr U32 MaxObjectTextLength = 1023;

   /// A set of selected scene objects in insertion order, without duplicates. The main
   /// selection marks its members (and their client copies) selected; the drag selection of a
   /// rectangle does not. A member that is deleted leaves by itself.
   class Selection : public SimObject
   {
      typedef SimObject Parent;

   public:
      explicit Selection(bool autoSelect = false) : mAutoSelect(autoSelect) {}
      DECLARE_CONOBJECT(Selection);

      bool addObject(SceneObject* object);
      bool removeObject(SceneObject* object);
      void clear();
      bool contains(const SceneObject* object) const;
      U32 size() const { return mObjects.size(); }
      bool empty() const { return mObjects.empty(); }
      SceneObject* operator[](U32 index) const { return mObjects[index]; }
      /// Ids of the members, for walks that call script.
      Vector<SimObjectId> ids() const;

      /// Means of the members' positions and of their world-box centres, recomputed at every
      /// read (script and the inspector move members behind the editor's back).
      Point3F getCentroid() const;
      Point3F getBoxCentroid() const;

      /// Moves every member by delta; with $EditorMovementCollisionMask set, a member whose
      /// path hits an object of those types (other than itself) stays.
      void offset(const Point3F& delta);
      void orient(const MatrixF& rotation);
      void rotate(const Point3F& euler, const Point3F& centre);
      void scale(const Point3F& factors);
      void disableCollision();
      void enableCollision();

      void onRemove() override;
      void onDeleteNotify(SimObject* object) override;

   private:
      void markSelected(SceneObject* object, bool selected) const;

      Vector<SceneObject*> mObjects;
      bool mAutoSelect;
   };

   WorldEditor();
   ~WorldEditor() override;
   DECLARE_CONOBJECT(WorldEditor);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void onEditorEnable() override;

   // The 3D view's operations.
   void updateGuiInfo() override;
   void renderScene(const RectI& updateRect) override;
   void on3DMouseUp(const Editor3DMouseEvent& event) override;
   void on3DMouseDown(const Editor3DMouseEvent& event) override;
   void on3DMouseMove(const Editor3DMouseEvent& event) override;
   void on3DMouseDragged(const Editor3DMouseEvent& event) override;
   void on3DMouseLeave(const Editor3DMouseEvent& event) override;
   void get3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent& event) override;

   Selection& selection();
   Selection& dragSelection();

   // ---- Selection from script and the mouse ----
   /// Unless the selection is locked: "onSelect" then add; remove then "onUnSelect".
   void selectObject(SceneObject* object);
   void unselectObject(SceneObject* object);
   /// Unless the selection is locked: "onClearSelection", then empty.
   void clearSelection();
   Mode getMode() const { return mMode; }
   void setMode(Mode mode) { mMode = mode; }

   // ---- Commands ----
   void updateClientTransforms();
   void addUndoState();
   void undo();
   void redo();
   U32 getUndoCount() const { return mUndoStack.size(); }
   U32 getRedoCount() const { return mRedoStack.size(); }
   void dropSelection();
   void deleteSelection();
   void copySelection();
   void pasteSelection();
   bool canPasteSelection() const { return !mClipboard.empty(); }
   void hideSelection(bool hide);
   void lockSelection(bool lock);
   void ignoreObjClass(const char* className);
   void clearIgnoreList();
   bool objClassIgnored(const SimObject* object) const;
   void redirectConsole(SimObjectId id) { mRedirectId = id; }

   // ---- Helpers the overlays and tests use ----
   static F32 snapFloat(F32 value, F32 step);
   Point3F snapPoint(const Point3F& point) const;
   /// The client copy of a server object on the local connection, or null.
   static SceneObject* getClientObj(SceneObject* object);
   /// The server side of the local connection's control object, or null.
   static SceneObject* localControlObject();
   /// The mean of the eight corners of the scaled object box carried through the transform.
   static Point3F getBoxCenter(const SceneObject* object);
   /// The nearest object the ray of the event hits in the server container, the local
   /// client's control object excepted.
   bool castRay(const Editor3DMouseEvent& event, RayInfo* info);
   /// Sets the gizmo's centre, axes and length from the selection and the camera.
   void updateAxisGizmo();
   /// Which gizmo axis the event's ray hits (the highlighted axis), or false.
   bool collideAxisGizmo(const Editor3DMouseEvent& event);
   S32 getGizmoAxis() const { return mGizmoAxis; }
   const Point3F& getGizmoCentre() const { return mGizmoCentre; }
   const Point3F& getGizmoAxisVector(S32 axis) const { return mGizmoAxes[axis]; }
   F32 getGizmoLength() const { return mGizmoLength; }
   /// Sets the gizmo directly (tests of the hit test).
   void setGizmo(const Point3F& centre, const Point3F axes[3], F32 length);
   /// Tests the gizmo against a ray from start along direction; the camera at start.
   bool collideGizmoRay(const Point3F& start, const Point3F& direction);
   /// A format with its $words$ replaced for the object, at most 1,023 characters.
   static void expandObjectText(const char* format, const SimObject* object, char* out, U32 size);
   /// The text the pop-up beside the mouse shows while a button is down (the selection's centre
   /// in a moving drag, the hit object's axis and angle in degrees when rotating, its scaled size
   /// when scaling); false when the mode shows none.
   bool mousePopupText(char* text, U32 size);

   /// Draws an object's box as six line loops in a colour (the overlays' box drawer).
   void renderObjectBox(const SceneObject* object, const ColorI& colour) const;

   SceneObject* getHitObject() const;
   S32 getCurrentCursor() const { return mCurrentCursor; }
   bool isDirty() const { return mIsDirty; }

private:
   struct UndoRecord
   {
      MatrixF transform;
      Point3F scale;
      SimObjectId objectId;
      U32 reserved;
   };
   typedef std::vector<UndoRecord> UndoState;
   typedef std::deque<UndoState> UndoStack; ///< newest first

   struct ClassInfo
   {
      StringTableEntry name = nullptr;
      bool ignore = false;
      TextureHandle defaultHandle, selectHandle, lockedHandle;
   };

   bool grabCursors();
   void setCursor(S32 index) { mCurrentCursor = index; }
   void setModeFromModifier(U8 modifier);
   /// The object under the mouse for hover, press and release: not ignored, or null.
   SceneObject* pickUnignored(const Editor3DMouseEvent& event, RayInfo* info);
   /// Calls a one-id callback on the redirect object when it exists, else on the editor.
   void callRedirected(const char* method, SimObjectId id);
   void callEditor(const char* method, SimObjectId id);
   /// The editor or a redirect object that has the method.
   SimObject* callbackTarget() const;
   bool editorHasMethod(const char* method) const;
   void recordPress(const Editor3DMouseEvent& event);
   bool selectionHasLocked() const;
   Point3F selectionCentre() const;

   void dragMove(const Editor3DMouseEvent& event);
   void dragRotate(const Editor3DMouseEvent& event);
   void dragScale(const Editor3DMouseEvent& event);
   void scaleFace(const Editor3DMouseEvent& event);

   UndoState takeUndoState() const;
   void pushUndoState(UndoStack& stack, UndoState state);
   void applyUndoState(UndoStack& from, UndoStack& to);
   void clampUndoStacks();

   const ClassInfo* findClassInfo(const SimObject* object) const;
   const TextureHandle& handleFor(const SimObject* object) const;

   // Overlays.
   void renderScaleFace(const SceneObject* object);
   void renderSelectionBox() const;
   void renderPlane(const Point3F& centre) const;
   void renderAxisGizmo() const;
   void renderAxisGizmoText();
   void renderPaths();
   void renderObjectHandles();
   void renderObjectHandle(SceneObject* object, const Point2I& point);
   void renderMousePopupInfo();

   // ---- Fields, in their script order ----
   bool mIsDirty = false;
   bool mPlanarMovement = true;
   S32 mUndoLimit = 40;
   S32 mDropType = DropAtScreenCenter;
   F32 mProjectDistance = 2000.0f;
   bool mBoundingBoxCollision = true;
   bool mRenderPlane = true;
   bool mRenderPlaneHashes = true;
   ColorI mGridColor = ColorI(255, 255, 255, 20);
   F32 mPlaneDim = 500.0f;
   Point3F mGridSize = Point3F(10.0f, 10.0f, 10.0f);
   bool mRenderPopupBackground = true;
   ColorI mPopupBackgroundColor = ColorI(100, 100, 100, 255);
   ColorI mPopupTextColor = ColorI(255, 255, 0, 255);
   StringTableEntry mSelectHandle;
   StringTableEntry mDefaultHandle;
   StringTableEntry mLockedHandle;
   ColorI mObjectTextColor = ColorI(255, 255, 255, 255);
   bool mObjectsUseBoxCenter = true;
   S32 mAxisGizmoMaxScreenLen = 200;
   bool mAxisGizmoActive = true;
   F32 mMouseMoveScale = 0.2f;
   F32 mMouseRotateScale = 0.01f;
   F32 mMouseScaleScale = 0.01f;
   F32 mMinScaleFactor = 0.1f;
   F32 mMaxScaleFactor = 4000.0f;
   ColorI mObjSelectColor = ColorI(255, 0, 0, 255);
   ColorI mObjMouseOverSelectColor = ColorI(0, 0, 255, 255);
   ColorI mObjMouseOverColor = ColorI(0, 255, 0, 255);
   bool mShowMousePopupInfo = true;
   ColorI mDragRectColor = ColorI(255, 255, 0, 255);
   bool mRenderObjText = true;
   bool mRenderObjHandle = true;
   StringTableEntry mObjTextFormat;
   ColorI mFaceSelectColor = ColorI(0, 0, 100, 100);
   bool mRenderSelectionBox = true;
   ColorI mSelectionBoxColor = ColorI(255, 255, 0, 255);
   bool mSelectionLocked = false;
   bool mSnapToGrid = false;
   bool mSnapRotations = false;
   F32 mRotationSnap = 15.0f;
   bool mToggleIgnoreList = false;
   bool mRenderNav = false;

   // ---- State ----
   SimObjectPtr<Selection> mSelected;
   SimObjectPtr<Selection> mDragSelected;
   Mode mMode = Move;
   RayInfo mHitInfo;
   SimObjectPtr<SceneObject> mHitObject;

   Point3F mGizmoCentre = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mGizmoAxes[3] = {Point3F(1, 0, 0), Point3F(0, 1, 0), Point3F(0, 0, 1)};
   F32 mGizmoLength = 0.0f;
   S32 mGizmoAxis = -1;
   bool mUsingAxisGizmo = false;

   bool mMouseDown = false;
   bool mNoMouseDrag = false; ///< the press changed the selection: no drag until the next press
   bool mMouseDragged = false;
   bool mControlHeldAtPress = false;
   Point2I mPressPoint;
   Point3F mPressCentroid = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mPressRotation = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mGrabOffset = Point3F(0.0f, 0.0f, 0.0f);
   F32 mLastRotation = 0.0f;

   bool mDragRectActive = false;
   Point2I mDragStart;
   RectI mDragRect;
   Editor3DMouseEvent mLastMouseEvent;

   SimObjectPtr<GuiCursor> mCursors[CursorCount];
   S32 mCurrentCursor = DefaultCursor;

   UndoStack mUndoStack;
   UndoStack mRedoStack;
   Vector<char*> mClipboard;     ///< blocks of ClipboardBlockSize bytes
   Vector<ClassInfo*> mClassInfo;
   ClassInfo mDefaultClassInfo;
   SimObjectId mRedirectId = 0;
};
