// MissionAreaEditor: a top-down map of the terrain (a 256 x 256 grey picture of its heights,
// registered as the texture "maTerrain") with the outlines of the main world objects, the mission
// area's rectangle and its eight sizing handles, and the camera's view wedge. Dragging the
// rectangle or a handle changes the server's mission area; with editing off or mirroring on, a
// click moves the local client's control object there instead. Script reads and sets the area,
// centres the world on it and rebuilds the picture.
//
// The mission area and the terrain are the first of their class in "GhostAlwaysSet". Every area
// set is snapped to the terrain's squares: x and y to multiples of the square size, width and
// height to multiples of twice it (halves away from 0); a square size of 0 or less means no
// terrain, and nothing is snapped or drawn.
#pragma once

#include "console/simObject.h"
#include "dgl/gTexManager.h"
#include "gui/controls/guiBitmapCtrl.h"

class GuiCursor;
class MissionArea;
class TerrainBlock;

class MissionAreaEditor : public GuiBitmapCtrl
{
   typedef GuiBitmapCtrl Parent;

public:
   enum SizingFlags
   {
      SizeNone = 0,
      SizeLeft = 1,
      SizeRight = 2,
      SizeTop = 4,
      SizeBottom = 8,
      SizeMove = 16,
   };
   enum CursorIndex
   {
      DefaultCursor,
      HandCursor,
      MoveCursor,
      UpDownCursor,
      LeftRightCursor,
      DiagRightCursor,
      DiagLeftCursor,
      CursorCount,
   };

   MissionAreaEditor();
   ~MissionAreaEditor() override;
   DECLARE_CONOBJECT(MissionAreaEditor);
   static void registerFields();

   bool onAdd() override;
   bool onWake() override;
   void onSleep() override;
   void getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) override;
   void parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;

   MissionArea* getMissionArea() const;
   TerrainBlock* getTerrainBlock() const;
   /// Snaps the area to the terrain, sets it and calls "onUpdate"; nothing without a terrain.
   void setArea(const RectI& area);
   /// Moves the world so that the area's centre is the origin.
   void centerWorld();
   /// The map picture from the terrain's heights.
   bool updateTerrainBitmap();
   /// The sizing flags of a point (global pixels) against the area's rectangle on the map.
   U32 sizingFlagsAt(const Point2I& point) const;
   /// The area's rectangle on the screen for a control placed at offset.
   RectI areaOnScreen(Point2I offset) const;
   /// A world point on the screen, and back.
   Point2I worldToScreen(const Point2F& world, Point2I offset) const;
   Point2F screenToWorld(const Point2I& screen, Point2I offset) const;
   /// Moves the local client's control object to the world point, above the terrain.
   void setControlObjPos(const Point2F& pos);

   static RectI snapArea(const RectI& area, S32 squareSize);

private:
   bool grabCursors();
   void setCursorByIndex(S32 index);
   void setCursorForFlags(U32 flags);
   /// The map rectangle's size: the control's, square when squareBitmap is set.
   Point2I mapExtent() const;
   void renderObjects(Point2I offset);
   void renderCamera(Point2I offset);
   void renderMirror(Point2I offset);
   /// Calls "onUpdate" with the area; false when the call deleted the editor.
   bool notifyUpdate();

   bool mEnableMirroring = false;
   S32 mMirrorIndex = 0;
   ColorI mMirrorLineColor = ColorI(255, 0, 255, 128);
   ColorI mMirrorArrowColor = ColorI(255, 0, 255, 128);
   ColorI mHandleFrameColor = ColorI(255, 255, 255, 255);
   ColorI mHandleFillColor = ColorI(0, 0, 0, 255);
   ColorI mDefaultObjectColor = ColorI(0, 255, 0, 100);
   ColorI mWaterObjectColor = ColorI(0, 0, 255, 100);
   ColorI mMissionBoundsColor = ColorI(255, 0, 0, 255);
   ColorI mCameraColor = ColorI(255, 0, 0, 255);
   bool mSquareBitmap = true;
   bool mEnableEditing = true;
   bool mRenderCamera = true;

   SimObjectPtr<MissionArea> mMissionArea;
   SimObjectPtr<TerrainBlock> mTerrainBlock;
   TextureHandle mMapTexture;
   U32 mSizingFlags = SizeNone;
   Point2I mLastMousePoint{0, 0};
   GuiCursor* mCursors[CursorCount] = {};
   GuiCursor* mCurrentCursor = nullptr;

   /// centerWorld's scratch grids, made on first use.
   U16* mScratchHeights = nullptr;
   U8* mScratchBaseMaterials = nullptr;
   U16* mScratchMaterials = nullptr;
   U8* mScratchAlphas = nullptr;
};
