// MissionAreaEditor: registration, wake, the map picture and transform, snapping, centring the
// world, drawing, the mouse and the console methods.
#include "editor/missionAreaEditor.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "game/game.h"
#include "game/gameConnection.h"
#include "game/missionArea.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiTSControl.h"
#include "gui/core/guiTypes.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "terrain/terrData.h"

#include <cmath>
#include <cstdio>
#include <unordered_set>

IMPLEMENT_CONOBJECT(MissionAreaEditor);

namespace
{
// The order must match the cursor enumerators, since grabCursors stores entry i in mCursors[i] and
// setCursorByIndex is called with enumerators.
const char* const CursorNames[MissionAreaEditor::CursorCount] = {
   "DefaultCursor",         "EditorHandCursor",      "EditorMoveCursor",     "EditorUpDownCursor",
   "EditorLeftRightCursor", "EditorDiagRightCursor", "EditorDiagLeftCursor",
};

/// Interiors, water, triggers, static shapes, players and vehicles.
const U32 MapObjectMask = 0x16038;

/// The margins to the parent's right and bottom edges, taken at the first parent resize of any
/// mission area editor and kept for all of them.
bool sMarginsKnown = false;
Point2I sMargins(0, 0);

/// The nearest whole number, halves away from 0.
S32 roundAway(F64 value) { return S32(value >= 0.0 ? std::floor(value + 0.5) : -std::floor(-value + 0.5)); }

/// The first object of the class in "GhostAlwaysSet".
template <class T> T* firstGhostAlways()
{
   SimSet* set = Sim::getGhostAlwaysSet();
   if (!set)
      return nullptr;
   for (SimObject* object : *set)
      if (T* found = dynamic_cast<T*>(object))
         return found;
   return nullptr;
}

// Leads from the server's block to the local client's ghost of it: the local connection supplies
// the ghost index and its remote end resolves it. The result is null without a local client, for a
// negative index or when the ghost is not a terrain block.
TerrainBlock* clientCopyOf(TerrainBlock* block)
{
   NetConnection* local = NetConnection::getLocalClientConnection();
   NetConnection* client = local ? local->getRemoteConnection() : nullptr;
   if (!client)
      return nullptr;
   const S32 index = local->getGhostIndex(block);
   return index < 0 ? nullptr : dynamic_cast<TerrainBlock*>(client->resolveGhost(index));
}
} // namespace

MissionAreaEditor::MissionAreaEditor() = default;

MissionAreaEditor::~MissionAreaEditor()
{
   delete[] mScratchHeights;
   delete[] mScratchBaseMaterials;
   delete[] mScratchMaterials;
   delete[] mScratchAlphas;
}

void MissionAreaEditor::registerFields()
{
   Parent::registerFields();
   addGroup("Mirror");
   addField("enableMirroring", TypeBool, Offset(mEnableMirroring, MissionAreaEditor));
   addField("mirrorIndex", TypeS32, Offset(mMirrorIndex, MissionAreaEditor));
   addField("mirrorLineColor", TypeColorI, Offset(mMirrorLineColor, MissionAreaEditor));
   addField("mirrorArrowColor", TypeColorI, Offset(mMirrorArrowColor, MissionAreaEditor));
   endGroup("Mirror");
   addGroup("Misc");
   addField("handleFrameColor", TypeColorI, Offset(mHandleFrameColor, MissionAreaEditor));
   addField("handleFillColor", TypeColorI, Offset(mHandleFillColor, MissionAreaEditor));
   addField("defaultObjectColor", TypeColorI, Offset(mDefaultObjectColor, MissionAreaEditor));
   addField("waterObjectColor", TypeColorI, Offset(mWaterObjectColor, MissionAreaEditor));
   addField("missionBoundsColor", TypeColorI, Offset(mMissionBoundsColor, MissionAreaEditor));
   addField("cameraColor", TypeColorI, Offset(mCameraColor, MissionAreaEditor));
   addField("squareBitmap", TypeBool, Offset(mSquareBitmap, MissionAreaEditor));
   addField("enableEditing", TypeBool, Offset(mEnableEditing, MissionAreaEditor));
   addField("renderCamera", TypeBool, Offset(mRenderCamera, MissionAreaEditor));
   endGroup("Misc");
}

// Stops at the first name that is missing or is not a cursor, and onAdd then fails, so the named
// cursors must exist before an editor is added.
bool MissionAreaEditor::grabCursors()
{
   for (U32 i = 0; i < CursorCount; i++)
   {
      SimObject* object = Sim::findObject(CursorNames[i]);
      if (!object)
      {
         Con::errorf("MissionAreaEditor::grabCursors: failed to find cursor '%s'.", CursorNames[i]);
         return false;
      }
      mCursors[i] = dynamic_cast<GuiCursor*>(object);
      if (!mCursors[i])
      {
         Con::errorf("MissionAreaEditor::grabCursors: object is not a cursor '%s'.", CursorNames[i]);
         return false;
      }
   }
   return true;
}

bool MissionAreaEditor::onAdd()
{
   if (!Parent::onAdd() || !grabCursors())
      return false;
   mCurrentCursor = mCursors[DefaultCursor];
   return true;
}

MissionArea* MissionAreaEditor::getMissionArea() const { return mMissionArea; }

// Hands out the block only when it has a positive square size and a terrain file. The map
// conversions divide by the tile's side and updateTerrainBitmap reads the file, so they go through
// this test instead of using mTerrainBlock directly.
TerrainBlock* MissionAreaEditor::getTerrainBlock() const
{
   TerrainBlock* block = mTerrainBlock;
   return block && block->getSquareSize() > 0 && block->getTerrainFile() ? block : nullptr;
}

bool MissionAreaEditor::onWake()
{
   if (!Parent::onWake())
      return false;
   mMissionArea = firstGhostAlways<MissionArea>();
   if (!mMissionArea)
   {
      Con::errorf("MissionAreaEditor::onWake: no MissionArea object.");
      return false;
   }
   mTerrainBlock = firstGhostAlways<TerrainBlock>();
   // A missing mission area refuses the wake, but a missing terrain lets the control wake without
   // being made active; onRender then draws a black cross in place of the map.
   if (!getTerrainBlock())
   {
      Con::errorf("MissionAreaEditor::onWake: no TerrainBlock object.");
      return true;
   }
   // setArea and notifyUpdate run the script's onUpdate, which may delete this control. The
   // guarded pointer turns null in that case and is tested before another member is touched.
   SimObjectPtr<MissionAreaEditor> self(this);
   updateTerrainBitmap();
   setArea(mMissionArea->getArea());
   if (!self || !notifyUpdate())
      return true;
   setActive(true);
   return true;
}

void MissionAreaEditor::onSleep()
{
   // Both handles refer to the map picture, so both are let go; the object pointers are looked up
   // afresh by the next onWake.
   mMapTexture = TextureHandle();
   setBitmapHandle(TextureHandle());
   mMissionArea = nullptr;
   mTerrainBlock = nullptr;
   Parent::onSleep();
}

void MissionAreaEditor::getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent&)
{
   cursor = mCurrentCursor;
   showCursor = true;
}

// Keeps the top-left corner and the right and bottom margins. With the control at (10, 10) sized
// 700 x 500 in an 800 x 600 parent the margins are 90 and 90, so a parent of 1000 x 700 makes it
// 900 x 600.
void MissionAreaEditor::parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent)
{
   if (!sMarginsKnown)
   {
      sMarginsKnown = true;
      sMargins = oldParentExtent - (mBounds.point + mBounds.extent);
   }
   resize(mBounds.point, newParentExtent - mBounds.point - sMargins);
}

// ---- The map ------------------------------------------------------------------------------------

bool MissionAreaEditor::updateTerrainBitmap()
{
   TerrainBlock* block = getTerrainBlock();
   if (!block)
      return false;
   const TerrainFile* file = block->getTerrainFile();
   const F32 lo = F32(block->getMinHeight()) * TerrainFile::HeightUnit;
   const F32 hi = F32(block->getMaxHeight()) * TerrainFile::HeightUnit;
   GBitmap* bitmap = new GBitmap(256, 256, false, GBitmap::RGB);
   for (S32 row = 0; row < 256; row++)
      for (S32 column = 0; column < 256; column++)
      {
         const F32 h = F32(file->getHeight(column, row)) * TerrainFile::HeightUnit;
         // The lowest height becomes 0 and the highest 255: between 50 and 250 a height of 150
         // gives 127.5, stored as 127. Flat terrain would divide by zero, so it is drawn black.
         const U8 v = hi == lo ? 0 : U8((h - lo) / (hi - lo) * 255.0f);
         U8* pixel = bitmap->getWritableBits() + (row * 256 + column) * 3;
         pixel[0] = pixel[1] = pixel[2] = v;
      }
   mMapTexture = TextureHandle("maTerrain", bitmap, TexBitmap, true);
   setBitmapHandle(mMapTexture);
   return true;
}

// The square map uses the shorter side and stays at the control's top-left corner. Drawing and
// both conversions take their size from here, which keeps clicks in line with the picture.
Point2I MissionAreaEditor::mapExtent() const
{
   Point2I extent = mBounds.extent;
   if (mSquareBitmap)
      extent.x = extent.y = getMin(extent.x, extent.y);
   return extent;
}

Point2I MissionAreaEditor::worldToScreen(const Point2F& world, Point2I offset) const
{
   TerrainBlock* block = getTerrainBlock();
   if (!block)
      return offset;
   // The map covers one terrain tile of 256 squares, and points outside it are neither wrapped nor
   // clamped. With squares of 8 the tile is 2048 wide; on a 512-pixel map with the terrain at
   // -1024, world x 0 falls 1024 * 0.25 = 256 pixels from the offset. The casts drop the fraction.
   const F32 side = F32(block->getSquareSize()) * 256.0f;
   const Point2I extent = mapExtent();
   const Point3F origin = block->getPosition();
   return Point2I(S32((world.x - origin.x) * (F32(extent.x) / side)) + offset.x,
                  S32((world.y - origin.y) * (F32(extent.y) / side)) + offset.y);
}

Point2F MissionAreaEditor::screenToWorld(const Point2I& screen, Point2I offset) const
{
   TerrainBlock* block = getTerrainBlock();
   if (!block)
      return Point2F(0.0f, 0.0f);
   const F32 side = F32(block->getSquareSize()) * 256.0f;
   const Point2I extent = mapExtent();
   const Point3F origin = block->getPosition();
   // The inverse of worldToScreen, without rounding: in the same setting pixel 256 gives 256 /
   // 0.25 - 1024 = 0, and one pixel is worth 4 world units.
   return Point2F(F32(screen.x - offset.x) / (F32(extent.x) / side) + origin.x,
                  F32(screen.y - offset.y) / (F32(extent.y) / side) + origin.y);
}

RectI MissionAreaEditor::areaOnScreen(Point2I offset) const
{
   if (!mMissionArea)
      return RectI(offset, Point2I(0, 0));
   const RectI& area = mMissionArea->getArea();
   const Point2I a = worldToScreen(Point2F(F32(area.point.x), F32(area.point.y)), offset);
   const Point2I b = worldToScreen(Point2F(F32(area.point.x + area.extent.x), F32(area.point.y + area.extent.y)), offset);
   return RectI(a, b - a);
}

// ---- The area -----------------------------------------------------------------------------------

RectI MissionAreaEditor::snapArea(const RectI& area, S32 squareSize)
{
   if (squareSize <= 0)
      return area;
   // The corner goes to the nearest multiple of the square size and the extent to the nearest
   // multiple of two squares. The centre then lies on a grid point too, which centerWorld needs to
   // shift terrain by whole squares. With squares of 8, a corner at 13 becomes 16, one at -12
   // becomes -16 and an extent of 100 becomes 96; an extent from 0 to 7 becomes 0.
   const F64 s = F64(squareSize), s2 = 2.0 * s;
   return RectI(roundAway(F64(area.point.x) / s) * squareSize, roundAway(F64(area.point.y) / s) * squareSize,
                roundAway(F64(area.extent.x) / s2) * 2 * squareSize, roundAway(F64(area.extent.y) / s2) * 2 * squareSize);
}

// Gives script the area as text and reports whether the control outlived the call; after false the
// caller must not touch a member. Without a mission area no script runs and the answer is true.
bool MissionAreaEditor::notifyUpdate()
{
   if (!mMissionArea)
      return true;
   SimObjectPtr<MissionAreaEditor> self(this);
   const RectI& area = mMissionArea->getArea();
   char text[64];
   std::snprintf(text, sizeof text, "%d %d %d %d", area.point.x, area.point.y, area.extent.x, area.extent.y);
   Con::executef(this, 2, "onUpdate", text);
   return bool(self);
}

void MissionAreaEditor::setArea(const RectI& area)
{
   TerrainBlock* block = getTerrainBlock();
   if (!mMissionArea || !block)
      return;
   // snapArea returns a new rectangle before applyArea is called, which matters when the argument
   // is the mission area's own rectangle, as in onWake. The script run by notifyUpdate may delete
   // the control, so callers that carry on have to check for that.
   mMissionArea->applyArea(snapArea(area, block->getSquareSize()));
   notifyUpdate();
}

// Shifts the world by the mission area's centre: objects are moved by their transform, while a
// terrain block stays in place and has its grids scrolled by the same distance. The area itself
// moves last.
void MissionAreaEditor::centerWorld()
{
   if (!mMissionArea)
   {
      Con::errorf("MissionAreaEditor::cCenterWorld: no MissionArea obj!");
      return;
   }
   SimSet* missionGroup = dynamic_cast<SimSet*>(Sim::findObject("missionGroup"));
   if (!missionGroup)
   {
      Con::errorf("MissionAreaEditor::cCenterWorld: no mission group found!");
      return;
   }
   if (!mScratchHeights)
   {
      mScratchHeights = new U16[TerrainFile::SquareCount];
      mScratchBaseMaterials = new U8[TerrainFile::SquareCount];
      mScratchMaterials = new U16[TerrainFile::SquareCount];
      mScratchAlphas = new U8[TerrainFile::SquareCount];
   }
   SimObjectPtr<MissionAreaEditor> self(this);
   // Setting the area to itself snaps it, so the centre computed below is a whole number of
   // squares. Script runs here and may delete the control or put it to sleep, which clears
   // mMissionArea; both are tested.
   setArea(mMissionArea->getArea());
   if (!self || !mMissionArea)
      return;
   const RectI area = mMissionArea->getArea();
   const S32 cx = area.point.x + area.extent.x / 2, cy = area.point.y + area.extent.y / 2;
   if (cx == 0 || cy == 0)
      return;

   // Every object once, however many sets inside the group hold it.
   std::unordered_set<SimObjectId> moved;
   Vector<SimSet*> sets;
   sets.push_back(missionGroup);
   // The walk collects ids, and the loop after it looks them up again, so an object that has gone
   // by then is skipped instead of being reached through a stale pointer.
   Vector<SimObjectId> ids;
   while (!sets.empty())
   {
      SimSet* set = sets.last();
      sets.pop_back();
      for (SimObject* object : *set)
      {
         if (SimSet* inner = dynamic_cast<SimSet*>(object))
            sets.push_back(inner);
         if (dynamic_cast<SceneObject*>(object) && moved.insert(object->getId()).second)
            ids.push_back(object->getId());
      }
   }
   for (SimObjectId id : ids)
   {
      SceneObject* object = dynamic_cast<SceneObject*>(Sim::findObject(id));
      if (!object)
         continue;
      TerrainBlock* block = dynamic_cast<TerrainBlock*>(object);
      if (!block)
      {
         MatrixF transform = object->getTransform();
         Point3F position = transform.getPosition();
         position.x -= F32(cx);
         position.y -= F32(cy);
         transform.setPosition(position);
         object->setTransform(transform);
         continue;
      }
      if (block->getSquareSize() <= 0 || !block->getTerrainFile())
         continue;
      // The offset in squares is taken modulo the 256-square tile: with squares of 8, a centre at
      // 192 gives 24 and one at -64 gives -8 & 255 = 248, which reads the cells 8 to the left. A
      // shift by whole tiles changes nothing and is skipped.
      const S32 dx = (cx / block->getSquareSize()) & 255, dy = (cy / block->getSquareSize()) & 255;
      if (dx == 0 && dy == 0)
         continue;
      TerrainFile* file = block->getTerrainFile();
      // A cell takes the value dx and dy squares further on, which moves the ground by minus the
      // centre, like the objects. The sums run up to 510, so squareIndex has to wrap them. The
      // result is built in a scratch grid because writing in place would overwrite cells still to
      // be read.
      auto shift = [&](auto* grid, auto* scratch) {
         for (S32 row = 0; row < 256; row++)
            for (S32 column = 0; column < 256; column++)
               scratch[TerrainFile::squareIndex(column, row)] = grid[TerrainFile::squareIndex(column + dx, row + dy)];
         Platform::memcpy(grid, scratch, sizeof(*grid) * TerrainFile::SquareCount);
      };
      shift(file->mHeightMap, mScratchHeights);
      shift(file->mBaseMaterialMap, mScratchBaseMaterials);
      shift(reinterpret_cast<U16*>(file->mMaterialMap), mScratchMaterials);
      // The paint moves with the heights: a shifted terrain under fixed alphas would be saved wrong.
      for (U8* alphas : file->mMaterialAlphaMap)
         if (alphas)
            shift(alphas, mScratchAlphas);
      // These calls follow the last shift so that they work on the moved maps; the local client's
      // copy is refreshed after them.
      block->buildGridMap();
      block->updateGridEmptyFlags();
      block->packEmptySquares();
      if (TerrainBlock* client = clientCopyOf(block))
      {
         client->updateGridMaterials(Point2I(0, 0), Point2I(255, 255));
         client->relight(ColorF(0.8f, 0.8f, 0.8f, 1.0f), ColorF(0.35f, 0.35f, 0.35f, 1.0f), Point3F(0.5f, 0.5f, -0.5f));
         client->releaseBlendedLighting();
         client->flushTextureCache();
      }
      updateTerrainBitmap();
   }
   char text[96];
   // Script receives the distance the world was moved by, such as "-192 -96 -0" for a centre at
   // 192, 96.
   std::snprintf(text, sizeof text, "%g %g %g", -F64(cx), -F64(cy), -0.0);
   Con::executef(this, 2, "onWorldOffset", text);
   if (!self)
      return;
   // The rectangle copied before the shift is used, since onWorldOffset may have changed the area.
   // 64 32 256 128 becomes -128 -64 256 128, centred on 0 0.
   setArea(RectI(area.point.x - cx, area.point.y - cy, area.extent.x, area.extent.y));
}

void MissionAreaEditor::setControlObjPos(const Point2F& pos)
{
   GameConnection* connection = dynamic_cast<GameConnection*>(NetConnection::getLocalClientConnection());
   SceneObject* control = connection ? connection->getControlObject() : nullptr;
   if (!control)
   {
      Con::errorf("MissionAreaEditor::setControlObjPos: could not get a control object!");
      return;
   }
   MatrixF transform = control->getTransform();
   Point3F position = transform.getPosition();
   position.x = pos.x;
   position.y = pos.y;
   // The object keeps its height unless the terrain lies above it; then it is put 10 units over
   // the ground. With ground at 120, a height of 100 becomes 130 and one of 121 stays. If
   // getHeight fails the height stays too.
   F32 ground = 0.0f;
   TerrainBlock* block = getTerrainBlock();
   if (block)
   {
      Point3F local(pos.x, pos.y, 0.0f);
      block->getWorldTransform().mulP(local);
      if (block->getHeight(Point2F(local.x, local.y), &ground) && ground > position.z)
         position.z = ground + 10.0f;
   }
   transform.setPosition(position);
   control->setTransform(transform);
}

// ---- Mouse --------------------------------------------------------------------------------------

U32 MissionAreaEditor::sizingFlagsAt(const Point2I& point) const
{
   // Without editing, or while mirroring, nothing can be grabbed, and onMouseDown moves the
   // control object instead.
   if (!mEnableEditing || mEnableMirroring || !mMissionArea || !getTerrainBlock())
      return SizeNone;
   const RectI box = areaOnScreen(localToGlobalCoord(Point2I(0, 0)));
   const S32 left = box.point.x, top = box.point.y;
   // Rectangles end one pixel before point + extent, hence the - 1. onRender computes the same
   // eight centres for drawing, and the two must stay alike or the grab zones leave the visible
   // handles.
   const S32 right = box.point.x + box.extent.x - 1, bottom = box.point.y + box.extent.y - 1;
   const S32 midX = (left + right) / 2, midY = (top + bottom) / 2;
   const struct
   {
      S32 x, y;
      U32 flags;
   } handles[] = {
      {left, top, SizeLeft | SizeTop},       {midX, top, SizeTop},       {right, top, SizeRight | SizeTop},
      {left, bottom, SizeLeft | SizeBottom}, {midX, bottom, SizeBottom}, {right, bottom, SizeRight | SizeBottom},
      {left, midY, SizeLeft},                {right, midY, SizeRight},
   };
   // A handle answers within 3 pixels of its centre, the 7 x 7 square that is drawn. In a small
   // box the handles overlap and the first in the table wins, so the top-left corner goes before
   // the others.
   for (const auto& h : handles)
      if (std::abs(point.x - h.x) <= 3 && std::abs(point.y - h.y) <= 3)
         return h.flags;
   return box.pointInRect(point) ? U32(SizeMove) : U32(SizeNone);
}

void MissionAreaEditor::setCursorByIndex(S32 index) { mCurrentCursor = mCursors[index]; }

void MissionAreaEditor::setCursorForFlags(U32 flags)
{
   switch (flags)
   {
   case SizeLeft:
   case SizeRight:
      setCursorByIndex(LeftRightCursor);
      break;
   case SizeTop:
   case SizeBottom:
      setCursorByIndex(UpDownCursor);
      break;
   case SizeMove:
      setCursorByIndex(HandCursor);
      break;
   case SizeLeft | SizeTop:
   case SizeRight | SizeBottom:
      setCursorByIndex(DiagLeftCursor);
      break;
   case SizeRight | SizeTop:
   case SizeLeft | SizeBottom:
      setCursorByIndex(DiagRightCursor);
      break;
   default:
      setCursorByIndex(DefaultCursor);
   }
}

void MissionAreaEditor::onMouseMove(const GuiEvent& event)
{
   mSizingFlags = sizingFlagsAt(event.mousePoint);
   setCursorForFlags(mSizingFlags);
}

void MissionAreaEditor::onMouseUp(const GuiEvent& event)
{
   mouseUnlock();
   // The hover test runs again after the drag, which replaces the moving cursor by the one for the
   // place where the mouse now is.
   onMouseMove(event);
}

void MissionAreaEditor::onMouseEnter(const GuiEvent&)
{
   mSizingFlags = SizeNone;
   setCursorByIndex(DefaultCursor);
}

void MissionAreaEditor::onMouseLeave(const GuiEvent& event) { onMouseEnter(event); }

void MissionAreaEditor::onMouseDown(const GuiEvent& event)
{
   if (!mMissionArea || !getTerrainBlock())
      return;
   if (!mEnableEditing || mEnableMirroring)
   {
      setControlObjPos(screenToWorld(event.mousePoint, localToGlobalCoord(Point2I(0, 0))));
      return;
   }
   // The flags are taken anew at the press and then hold for the drag, which may carry the mouse
   // off the handle; the lock keeps drag events coming here when it leaves the control.
   mSizingFlags = sizingFlagsAt(event.mousePoint);
   if (mSizingFlags == SizeMove)
      setCursorByIndex(MoveCursor);
   mLastMousePoint = event.mousePoint;
   mouseLock();
}

void MissionAreaEditor::onMouseDragged(const GuiEvent& event)
{
   if (!mSizingFlags || !mMissionArea || !getTerrainBlock())
      return;
   const Point2I offset = localToGlobalCoord(Point2I(0, 0));
   RectI box = areaOnScreen(offset);
   S32 dx = event.mousePoint.x - mLastMousePoint.x, dy = event.mousePoint.y - mLastMousePoint.y;
   if (mSizingFlags & SizeMove)
   {
      box.point.x += dx;
      box.point.y += dy;
   }
   if (mSizingFlags & SizeLeft)
   {
      // The right edge stays put, and the step is limited so that one pixel of width is left: a
      // box at 100 with width 50 dragged by 60 moves by 49, to 149 with width 1.
      dx = getMin(dx, box.extent.x - 1);
      box.point.x += dx;
      box.extent.x -= dx;
   }
   else if (mSizingFlags & SizeRight)
      box.extent.x = getMax(box.extent.x + dx, 1);
   if (mSizingFlags & SizeTop)
   {
      dy = getMin(dy, box.extent.y - 1);
      box.point.y += dy;
      box.extent.y -= dy;
   }
   else if (mSizingFlags & SizeBottom)
      box.extent.y = getMax(box.extent.y + dy, 1);
   const Point2F a = screenToWorld(box.point, offset), b = screenToWorld(box.point + box.extent, offset);
   const S32 x0 = roundAway(a.x), y0 = roundAway(a.y), x1 = roundAway(b.x), y1 = roundAway(b.y);
   // Stored before setArea, because the script it runs may delete the control.
   mLastMousePoint = event.mousePoint;
   setArea(RectI(x0, y0, x1 - x0, y1 - y0));
}

// ---- Drawing ------------------------------------------------------------------------------------

void MissionAreaEditor::onRender(Point2I offset, const RectI& updateRect)
{
   setUpdate();
   if (!mMissionArea || !getTerrainBlock())
   {
      const Point2I far = offset + mBounds.extent - Point2I(1, 1);
      dglDrawLine(offset, far, ColorI(0, 0, 0, 255));
      dglDrawLine(Point2I(offset.x, far.y), Point2I(far.x, offset.y), ColorI(0, 0, 0, 255));
      renderChildren(offset, updateRect);
      return;
   }
   const RectI map(offset, mapExtent());
   // Objects, handles and camera lines can reach past the map, so drawing is clipped to it until
   // the update rectangle is set again for the children.
   dglSetClipRect(map);
   dglClearBitmapModulation();
   if (mMapTexture)
      dglDrawBitmapStretch(mMapTexture, map);
   renderObjects(offset);

   const RectI box = areaOnScreen(offset);
   dglDrawRect(box, mMissionBoundsColor);
   if (mEnableEditing && !mEnableMirroring)
   {
      const S32 left = box.point.x, top = box.point.y;
      const S32 right = left + box.extent.x - 1, bottom = top + box.extent.y - 1;
      const S32 midX = (left + right) / 2, midY = (top + bottom) / 2;
      const Point2I handles[] = {{left, top},     {midX, top},    {right, top},  {left, bottom},
                                 {midX, bottom},  {right, bottom}, {left, midY}, {right, midY}};
      for (const Point2I& h : handles)
      {
         dglDrawRect(RectI(h.x - 3, h.y - 3, 7, 7), mHandleFrameColor);
         dglDrawRectFill(RectI(h.x - 2, h.y - 2, 5, 5), mHandleFillColor);
      }
   }
   if (mRenderCamera)
      renderCamera(offset);
   if (mEnableMirroring)
      renderMirror(offset);
   dglSetClipRect(updateRect);
   renderChildren(offset, updateRect);
}

void MissionAreaEditor::renderObjects(Point2I offset)
{
   Vector<SceneObject*> objects;
   const F32 far = 1e9f;
   // The search box reaches 1e9 units each way, which leaves the selection to the type mask. The
   // callback receives the vector through its untyped key argument.
   gServerContainer.findObjectsInBox(
      Box3F(-far, -far, -far, far, far, far), MapObjectMask,
      [](SceneObject* object, void* key) { static_cast<Vector<SceneObject*>*>(key)->push_back(object); }, &objects);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glDisable(GL_TEXTURE_2D);
   for (SceneObject* object : objects)
   {
      const ColorI& c = (object->getType() & WaterObjectType) ? mWaterObjectColor : mDefaultObjectColor;
      glColor4ub(c.red, c.green, c.blue, c.alpha);
      const Box3F& box = object->getObjBox();
      const Point3F& scale = object->getScale();
      const MatrixF& transform = object->getTransform();
      // The six faces as (axis, side); a face is drawn when its outward normal points up.
      for (U32 axis = 0; axis < 3; axis++)
         for (S32 side = -1; side <= 1; side += 2)
         {
            // Dividing by the scale keeps the normal right for the scaled box, and a negative
            // scale swaps the two faces of its axis; a zero scale counts as 1 here. For an upright
            // box with positive scale just the top face passes the test below, so the translucent
            // colour is laid down once.
            Point3F normal(0.0f, 0.0f, 0.0f);
            (&normal.x)[axis] = F32(side) / ((&scale.x)[axis] != 0.0f ? (&scale.x)[axis] : 1.0f);
            transform.mulV(normal);
            if (normal.z <= 0.0f)
               continue;
            // u and v are the other two axes; for axis 2 they are 0 and 1. us and vs go round the
            // face as (min, min), (max, min), (max, max), (min, max), since a quad needs its
            // corners in ring order.
            const U32 u = (axis + 1) % 3, v = (axis + 2) % 3;
            const F32 fixed = side < 0 ? (&box.min.x)[axis] : (&box.max.x)[axis];
            const F32 us[4] = {(&box.min.x)[u], (&box.max.x)[u], (&box.max.x)[u], (&box.min.x)[u]};
            const F32 vs[4] = {(&box.min.x)[v], (&box.min.x)[v], (&box.max.x)[v], (&box.max.x)[v]};
            glBegin(GL_QUADS);
            for (U32 k = 0; k < 4; k++)
            {
               Point3F corner;
               (&corner.x)[axis] = fixed;
               (&corner.x)[u] = us[k];
               (&corner.x)[v] = vs[k];
               corner.convolve(scale);
               transform.mulP(corner);
               const Point2I p = worldToScreen(Point2F(corner.x, corner.y), offset);
               glVertex2i(p.x, p.y);
            }
            glEnd();
         }
   }
   glDisable(GL_BLEND);
}

void MissionAreaEditor::renderCamera(Point2I offset)
{
   CameraQuery query;
   if (!GameProcessCameraQuery(&query))
      return;
   const Point3F position = query.cameraMatrix.getPosition();
   const Point2I from = worldToScreen(Point2F(position.x, position.y), offset);
   for (F32 angle : {-30.0f, 30.0f})
   {
      const F32 a = mDegToRad(angle);
      // At 30 degrees the direction is about (250, 433, 0) in the camera's space, where y points
      // ahead. mulV turns it without moving it, and its z is dropped, so the lines shorten on the
      // map as the camera looks up or down.
      Point3F direction(std::sin(a) * 500.0f, std::cos(a) * 500.0f, 0.0f);
      query.cameraMatrix.mulV(direction);
      const Point2I to = worldToScreen(Point2F(position.x + direction.x, position.y + direction.y), offset);
      dglDrawLine(from, to, mCameraColor);
   }
}

void MissionAreaEditor::renderMirror(Point2I offset)
{
   const Point2I extent = mapExtent();
   const F32 border[8][2] = {{0.5f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.5f}, {1.0f, 1.0f},
                             {0.5f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.5f}, {0.0f, 0.0f}};
   // The remainder of a negative number is negative or zero, so 8 is added before the second one:
   // -1 becomes -1 + 8 = 7.
   const S32 index = ((mMirrorIndex % 8) + 8) % 8;
   // The line joins the border points two places before and after the index. Index 0 gives points
   // 6 and 2, the middles of the left and right sides: a level line across the map.
   const U32 from = U32(index + 6) % 8, to = U32(index + 2) % 8;
   auto onMap = [&](F32 x, F32 y) {
      return Point2I(offset.x + S32(x * F32(extent.x)), offset.y + S32(y * F32(extent.y)));
   };
   dglDrawLine(onMap(border[from][0], border[from][1]), onMap(border[to][0], border[to][1]), mMirrorLineColor);

   const F32 outline[8][2] = {{-0.375f, 0.0f},   {0.0f, -0.375f},  {0.375f, 0.0f},  {0.125f, 0.0f},
                              {0.125f, 0.375f},  {-0.125f, 0.375f}, {-0.125f, 0.0f}, {-0.375f, 0.0f}};
   // Turns the arrow, outlined pointing up, so that its tip faces the border point of the index.
   // For index 0, from is 6, the angle is -270 degrees, s is 1 and c is 0, so the outline is used
   // as it stands and the tip lies at (0.5, 0.125) of the map.
   const F32 a = -F32(from) * F32(M_PI) / 4.0f, s = std::sin(a), c = std::cos(a);
   F32 points[8][2];
   for (U32 i = 0; i < 8; i++)
   {
      const F32 x = outline[i][0], y = outline[i][1];
      points[i][0] = F32(offset.x) + F32(extent.x) * (0.5f + (s * x - c * y));
      points[i][1] = F32(offset.y) + F32(extent.y) * (0.5f + (s * y + c * x));
   }
   // The outline has inward corners, so it is filled as five triangles, three for the head and two
   // for the shaft. Its last point repeats the first, which closes the line strip drawn over the
   // fill.
   const U32 triangles[5][3] = {{0, 1, 6}, {6, 1, 3}, {3, 1, 2}, {6, 3, 5}, {3, 4, 5}};
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glDisable(GL_TEXTURE_2D);
   glColor4ub(mMirrorArrowColor.red, mMirrorArrowColor.green, mMirrorArrowColor.blue, mMirrorArrowColor.alpha);
   glBegin(GL_TRIANGLES);
   for (const auto& t : triangles)
      for (U32 k : t)
         glVertex2f(points[k][0], points[k][1]);
   glEnd();
   glColor4ub(mMirrorArrowColor.red, mMirrorArrowColor.green, mMirrorArrowColor.blue, 255);
   glBegin(GL_LINE_STRIP);
   for (const auto& p : points)
      glVertex2f(p[0], p[1]);
   glEnd();
   glDisable(GL_BLEND);
}

// ---- Console methods ----------------------------------------------------------------------------

ConsoleMethod(MissionAreaEditor, getArea, const char*, 2, 2)
{
   MissionArea* area = object->getMissionArea();
   if (!area)
   {
      Con::errorf("MissionAreaEditor::cGetArea: no MissionArea obj!");
      return "";
   }
   const RectI& r = area->getArea();
   char* text = Con::getReturnBuffer(64);
   std::snprintf(text, 64, "%d %d %d %d", r.point.x, r.point.y, r.extent.x, r.extent.y);
   return text;
}

ConsoleMethod(MissionAreaEditor, setArea, void, 3, 6)
{
   RectI area;
   // The area comes either as one text of four numbers or as four arguments. Calls with two or
   // three values pass the registered range of 3 to 6 but leave read false, as does a text with
   // fewer than four numbers.
   bool read = false;
   if (argc == 3)
      read = std::sscanf(argv[2], "%d %d %d %d", &area.point.x, &area.point.y, &area.extent.x, &area.extent.y) == 4;
   else if (argc == 6)
   {
      area.set(Platform::atoi(argv[2]), Platform::atoi(argv[3]), Platform::atoi(argv[4]), Platform::atoi(argv[5]));
      read = true;
   }
   if (!read)
   {
      Con::errorf("MissionAreaEditor::cSetArea: invalid number of arguments!");
      return;
   }
   if (!object->getMissionArea())
   {
      Con::errorf("MissionAreaEditor::cSetArea: no MissionArea obj!");
      return;
   }
   object->setArea(area);
}

ConsoleMethod(MissionAreaEditor, centerWorld, void, 2, 2) { object->centerWorld(); }

// Heights changed while the control is awake show on the map once the picture is rebuilt, as it
// also is on wake and when centerWorld scrolls a terrain.
ConsoleMethod(MissionAreaEditor, updateTerrain, void, 2, 2)
{
   if (!object->updateTerrainBitmap())
      Con::errorf("MissionAreaEditor::cUpdateTerrain: no terrain found!");
}
