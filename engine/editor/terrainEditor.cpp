// TerrainEditor: fields, attaching, grid access, the mouse, processAction and the undo lists.
#include "editor/terrainEditor.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "editor/terrainActions.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiTypes.h"
#include "sim/netConnection.h"
#include "terrain/terrData.h"

#include <cmath>

// Connects mouse input and scripts to the terrain actions, and keeps the undo history. A press
// opens a pending undo set and starts a timer chain, drags and ticks apply the current action, and
// the release applies it a last time and files the set. processAction does all of this in one
// call. Writes go straight to the block but only widen an update rectangle, which a flush hands to
// the block and resets. Undo and redo use the same write and flush path, moving a set from one
// list to the other with the values swapped.
IMPLEMENT_CONOBJECT(TerrainEditor);

namespace
{
const char* const DefaultSoftSelectFilter = "1.000000 0.833333 0.666667 0.500000 0.333333 0.166667 0.000000";

/// The repeat of the current action while the button is held: a stale serial ends the chain.
class TerrainProcessActionEvent : public SimEvent
{
public:
   explicit TerrainProcessActionEvent(S32 serial) : mSerial(serial) {}
   // The cast holds because these events are posted only by the editor, to itself.
   void process(SimObject* object) override { static_cast<TerrainEditor*>(object)->processActionTick(mSerial); }

private:
   S32 mSerial;
};

/// The first TerrainBlock of the set and the sets below it, depth first.
TerrainBlock* firstBlockIn(SimSet* set)
{
   for (SimObject* object : *set)
   {
      if (TerrainBlock* block = dynamic_cast<TerrainBlock*>(object))
         return block;
      // An inner set is searched completely before the next object of the outer set, so a block
      // nested in an early group is found ahead of a later one at the top level.
      if (SimSet* inner = dynamic_cast<SimSet*>(object))
         if (TerrainBlock* block = firstBlockIn(inner))
            return block;
   }
   return nullptr;
}

/// Square (x, y) of the terrain file, wrapped.
U32 squareOf(const Point2I& pos) { return TerrainFile::squareIndex(pos.x, pos.y); }

// A block has 256 by 256 squares. Positions outside are still usable for reads and writes, which
// wrap them; this test only tells the caller that wrapping took place.
bool onBlock(const Point2I& pos) { return pos.x >= 0 && pos.x <= 255 && pos.y >= 0 && pos.y <= 255; }
} // namespace

TerrainEditor::TerrainEditor()
{
   mSoftSelectFilter = StringTable->insert(DefaultSoftSelectFilter);
   mSoftSelectDefaultFilter = mSoftSelectFilter;
   mPaintMaterial = StringTable->insert("");
   // The actions have to exist before the next line takes the first of them. They get the editor
   // while it is still being built, and their constructors do no more than store the pointer.
   createTerrainActions(this, mActions);
   mCurrentAction = mActions[0];
   mCurrentUsesBrush = mCurrentAction->usesMouseBrush();
   mBrush = new BoxBrush(this);
}

TerrainEditor::~TerrainEditor()
{
   // The editor owns its brush, actions, undo sets and material infos. The terrain block belongs
   // to the mission and is not deleted here.
   delete mBrush;
   for (TerrainAction* action : mActions)
      delete action;
   clearList(mUndoList);
   clearList(mRedoList);
   delete mPendingUndo;
   for (MaterialInfo* info : mMaterialInfos)
      delete info;
}

void TerrainEditor::registerFields()
{
   Parent::registerFields();
   addGroup("Misc");
   addField("isDirty", TypeBool, Offset(mIsDirty, TerrainEditor));
   addField("isMissionDirty", TypeBool, Offset(mIsMissionDirty, TerrainEditor));
   addField("renderBorder", TypeBool, Offset(mRenderBorder, TerrainEditor));
   addField("borderHeight", TypeF32, Offset(mBorderHeight, TerrainEditor));
   addField("borderFillColor", TypeColorI, Offset(mBorderFillColor, TerrainEditor));
   addField("borderFrameColor", TypeColorI, Offset(mBorderFrameColor, TerrainEditor));
   addField("borderLineMode", TypeBool, Offset(mBorderLineMode, TerrainEditor));
   addField("selectionHidden", TypeBool, Offset(mSelectionHidden, TerrainEditor));
   addField("enableSoftBrushes", TypeBool, Offset(mEnableSoftBrushes, TerrainEditor));
   addField("renderVertexSelection", TypeBool, Offset(mRenderVertexSelection, TerrainEditor));
   addField("processUsesBrush", TypeBool, Offset(mProcessUsesBrush, TerrainEditor));
   addField("adjustHeightVal", TypeF32, Offset(mAdjustHeightVal, TerrainEditor));
   addField("setHeightVal", TypeF32, Offset(mSetHeightVal, TerrainEditor));
   addField("scaleVal", TypeF32, Offset(mScaleVal, TerrainEditor));
   addField("smoothFactor", TypeF32, Offset(mSmoothFactor, TerrainEditor));
   addField("materialGroup", TypeS32, Offset(mMaterialGroup, TerrainEditor));
   addField("softSelectRadius", TypeF32, Offset(mSoftSelectRadius, TerrainEditor));
   addField("softSelectFilter", TypeString, Offset(mSoftSelectFilter, TerrainEditor));
   addField("softSelectDefaultFilter", TypeString, Offset(mSoftSelectDefaultFilter, TerrainEditor));
   addField("adjustHeightMouseScale", TypeF32, Offset(mAdjustHeightMouseScale, TerrainEditor));
   addField("paintMaterial", TypeCaseString, Offset(mPaintMaterial, TerrainEditor));
   endGroup("Misc");
}

bool TerrainEditor::onAdd()
{
   if (!Parent::onAdd())
      return false;
   GuiCursor* cursor = nullptr;
   // The cursor has to be registered before the editor is added, or the add fails.
   if (!Sim::findObject("EditorArrowCursor", cursor))
   {
      Con::errorf("TerrainEditor::onAdd: failed to load cursor");
      return false;
   }
   mArrowCursor = cursor;
   mCurrentCursor = cursor;
   return true;
}

void TerrainEditor::onDeleteNotify(SimObject* object)
{
   if (object == mTerrainBlock)
   {
      // detach() reads mTerrainBlock to end the notification, so the pointer is cleared only
      // afterwards.
      detach();
      mTerrainBlock = nullptr;
   }
   Parent::onDeleteNotify(object);
}

void TerrainEditor::getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent&)
{
   cursor = mCurrentCursor;
   showCursor = mCursorVisible;
}

// ---- Attaching ------------------------------------------------------------------------------------

void TerrainEditor::detach()
{
   // The sets hold grid positions and values of the attached block; kept past this point, an undo
   // would write them into another block. The pending set goes for the same reason. mTerrainBlock
   // itself is left to the caller to reset.
   clearList(mUndoList);
   clearList(mRedoList);
   delete mPendingUndo;
   mPendingUndo = nullptr;
   mBrushLocked = false;
   // Ends the delete notification that attachTerrain asked for; there is none when nothing is
   // attached.
   if (mTerrainBlock)
      clearNotify(mTerrainBlock);
}

bool TerrainEditor::attachTerrain(const char* name)
{
   TerrainBlock* block = nullptr;
   // A name selects that object; a null or empty name takes the first block found in the mission
   // group.
   if (name && *name)
   {
      if (!Sim::findObject(name, block))
      {
         Con::errorf("TerrainEditor::attach: failed to attach to object '%s'", name);
         detach();
         mTerrainBlock = nullptr;
         return false;
      }
   }
   else
   {
      SimSet* missionGroup = nullptr;
      // This failure returns before any detach, so a block attached earlier stays attached with
      // its undo lists.
      if (!Sim::findObject("MissionGroup", missionGroup))
      {
         Con::errorf("TerrainEditor::attach: no mission group found");
         return false;
      }
      block = firstBlockIn(missionGroup);
      if (!block)
      {
         Con::errorf("TerrainEditor::attach: no TerrainBlock objects found!");
         detach();
         mTerrainBlock = nullptr;
         return false;
      }
   }
   // The old block is released before the new one is checked, so a refused client block leaves the
   // editor with none. Attaching the same block again also empties the undo lists.
   detach();
   mTerrainBlock = nullptr;
   if (block->isClientObject())
   {
      Con::errorf("TerrainEditor::attach: cannot attach to client TerrainBlock");
      return false;
   }
   mTerrainBlock = block;
   // Asks for onDeleteNotify when the block is deleted, which keeps mTerrainBlock from dangling.
   deleteNotify(block);
   return true;
}

TerrainBlock* TerrainEditor::getTerrainBlock() const
{
   // Callers rely on both conditions: they divide by the square size and use the terrain file
   // without testing them again. A block that is attached but has no file yet counts as not
   // attached.
   return mTerrainBlock && mTerrainBlock->getSquareSize() > 0 && mTerrainBlock->getTerrainFile() ? mTerrainBlock
                                                                                                 : nullptr;
}

TerrainBlock* TerrainEditor::requireBlock(const char* operation) const
{
   // For operations started by a user or script, where a missing block deserves a message; the
   // mouse handlers call getTerrainBlock and stay quiet.
   TerrainBlock* block = getTerrainBlock();
   if (!block)
      Con::errorf("TerrainEditor::%s: not attached to a terrain block!", operation);
   return block;
}

TerrainBlock* TerrainEditor::clientGhostBlock() const
{
   TerrainBlock* block = getTerrainBlock();
   NetConnection* local = NetConnection::getLocalClientConnection();
   NetConnection* client = local ? local->getRemoteConnection() : nullptr;
   if (!block || !client)
      return nullptr;
   // The index is asked from one end of the local connection and resolved at the other, which
   // leads from the server's block to the client's copy of it. A negative index means that the
   // block has no ghost there.
   const S32 index = local->getGhostIndex(block);
   return index < 0 ? nullptr : dynamic_cast<TerrainBlock*>(client->resolveGhost(index));
}

// ---- Grid access ----------------------------------------------------------------------------------

bool TerrainEditor::worldPointToGrid(const Point3F& point, Point2I& pos) const
{
   TerrainBlock* block = getTerrainBlock();
   if (!block)
      return false;
   const F32 s = F32(block->getSquareSize());
   const Point3F origin = block->getPosition();
   // Adding half a square before floor picks the nearest grid point. With squares of 8 and the
   // origin at 0, x = 11 gives 1 and x = 12 gives 2. A plain cast would turn -0.125 into 0 and
   // place a point at x = -5 on the block, where floor gives -1.
   pos.x = S32(std::floor((point.x - origin.x + s * 0.5f) / s));
   pos.y = S32(std::floor((point.y - origin.y + s * 0.5f) / s));
   // pos is filled in even when the result is false; only a missing block leaves it untouched.
   return onBlock(pos);
}

bool TerrainEditor::gridPointToWorld(const Point2I& pos, Point3F& point) const
{
   TerrainBlock* block = getTerrainBlock();
   if (!block)
      return false;
   const F32 s = F32(block->getSquareSize());
   const Point3F origin = block->getPosition();
   point.set(s * F32(pos.x) + origin.x, s * F32(pos.y) + origin.y, gridHeight(pos));
   return onBlock(pos);
}

F32 TerrainEditor::gridHeight(const Point2I& pos) const
{
   TerrainBlock* block = getTerrainBlock();
   // Heights are stored in units of 1/32, so a stored 320 reads as 10. Without a block the height
   // is 0.
   return block ? F32(block->getTerrainFile()->mHeightMap[squareOf(pos)]) * 0.03125f : 0.0f;
}

bool TerrainEditor::readGridInfo(const Point2I& pos, GridInfo& info) const
{
   TerrainBlock* block = getTerrainBlock();
   if (!block)
      return false;
   const TerrainFile* file = block->getTerrainFile();
   const U32 square = squareOf(pos);
   // The position is kept as given while the data come from the wrapped square. A position off the
   // block therefore gives a complete info together with a false result.
   info.gridPos = pos;
   info.material = file->mMaterialMap[square];
   info.height = F32(file->mHeightMap[square]) * 0.03125f;
   info.materialGroup = file->mBaseMaterialMap[square];
   // The mask wraps negative positions as well: -1 becomes 255 and 256 becomes 0.
   block->getMaterialAlphas(Point2I(pos.x & 255, pos.y & 255), info.materialAlpha);
   // These are defaults for a fully selected point that has not been painted; callers that need
   // other values set them after the read.
   info.weight = 1.0f;
   info.primarySelect = true;
   info.materialChanged = false;
   return onBlock(pos);
}

void TerrainEditor::writeGridHeight(const Point2I& pos, F32 height)
{
   TerrainBlock* block = getTerrainBlock();
   if (!block)
      return;
   // The update rectangle is kept in wrapped coordinates, so it stays within 0 to 255. Writes at x
   // = 255 and x = 256 wrap to 255 and 0, and the rectangle then spans the full width.
   const Point2I wrapped(pos.x & 255, pos.y & 255);
   mGridUpdateMin.x = getMin(mGridUpdateMin.x, wrapped.x);
   mGridUpdateMin.y = getMin(mGridUpdateMin.y, wrapped.y);
   mGridUpdateMax.x = getMax(mGridUpdateMax.x, wrapped.x);
   mGridUpdateMax.y = getMax(mGridUpdateMax.y, wrapped.y);
   // Stored as U16 in 1/32 units: the height is held to 0..65,535 / 32.
   block->setHeight(wrapped, mClampF(std::isfinite(height) ? height : 0.0f, 0.0f, 65535.0f / 32.0f));
}

void TerrainEditor::writeGridInfo(const GridInfo& info)
{
   TerrainBlock* block = getTerrainBlock();
   if (!block)
      return;
   // Going through writeGridHeight also widens the update rectangle, so that the material changes
   // below are covered by the same flush.
   writeGridHeight(info.gridPos, info.height);
   TerrainFile::Material& stored = block->getTerrainFile()->mMaterialMap[squareOf(info.gridPos)];
   // The comparison needs the old flags, so it must come before the assignment below. The
   // exclusive or leaves the bit set only where old and new differ, so writing an unchanged flag
   // causes no rebuild.
   if ((stored.flags ^ info.material.flags) & TerrainFile::EmptySquare)
      mEmptyChanged = true;
   stored = info.material;
   // The block keeps no per-square material group: that write is empty.
   if (info.materialChanged)
      block->setMaterialAlphas(Point2I(info.gridPos.x & 255, info.gridPos.y & 255), info.materialAlpha);
}

void TerrainEditor::flushHeightChanges()
{
   TerrainBlock* block = getTerrainBlock();
   // Before any write the minimum is 256 and the maximum 0, which marks the rectangle as empty.
   // Each write widens both axes, so testing x is enough.
   if (block && mGridUpdateMax.x >= mGridUpdateMin.x)
      block->updateGrid(mGridUpdateMin, mGridUpdateMax);
   // Reset even without a block, so that squares written earlier do not enter a later update.
   mGridUpdateMin.set(256, 256);
   mGridUpdateMax.set(0, 0);
}

void TerrainEditor::flushMaterialChanges()
{
   TerrainBlock* client = clientGhostBlock();
   // The client's copy is updated first, because flushHeightChanges resets the rectangle that both
   // need. Without a client copy only the block's own update runs.
   if (client && mGridUpdateMax.x >= mGridUpdateMin.x)
      client->updateGridMaterials(mGridUpdateMin, mGridUpdateMax);
   flushHeightChanges();
}

void TerrainEditor::rebuildEmptySquares()
{
   // Writes only set the flag; the rebuild waits for the end of the stroke, processAction or undo,
   // so it runs once however many squares changed.
   if (!mEmptyChanged)
      return;
   mEmptyChanged = false;
   if (TerrainBlock* block = getTerrainBlock())
   {
      block->updateGridEmptyFlags();
      block->packEmptySquares();
   }
}

bool TerrainEditor::castMouseRay(const Editor3DMouseEvent& event, Point3F& point) const
{
   TerrainBlock* block = getTerrainBlock();
   if (!block)
      return false;
   // The ray reaches 1000 times event.vec from the mouse position; terrain beyond that counts as a
   // miss.
   const Point3F start = event.pos, end = event.pos + event.vec * 1000.0f;
   Point3F localStart, localEnd;
   block->getWorldTransform().mulP(start, &localStart);
   block->getWorldTransform().mulP(end, &localEnd);
   RayInfo info;
   if (!block->castRay(localStart, localEnd, &info))
      return false;
   // castRay works on the transformed ends, but info.t is a fraction of the length, so it can be
   // applied to the ends before the transform and gives the point in world space.
   point = start + (end - start) * info.t;
   return true;
}

// ---- Actions and brushes --------------------------------------------------------------------------

U32 TerrainEditor::getActionCount() { return 17; }

TerrainAction* TerrainEditor::findAction(const char* name) const
{
   for (TerrainAction* action : mActions)
      if (!Platform::stricmp(action->getName(), name))
         return action;
   return nullptr;
}

void TerrainEditor::setCurrentAction(TerrainAction* action)
{
   // Null keeps the present action, so mCurrentAction always points to one and the mouse handlers
   // can call it without a test.
   if (!action)
      return;
   mCurrentAction = action;
   mCurrentUsesBrush = action->usesMouseBrush();
}

bool TerrainEditor::setBrushType(const char* type)
{
   Brush* made = nullptr;
   if (!Platform::stricmp(type, "box"))
      made = new BoxBrush(this);
   else if (!Platform::stricmp(type, "ellipse"))
      made = new EllipseBrush(this);
   else if (!Platform::stricmp(type, "selection"))
      made = new SelectionBrush(this);
   if (!made)
      return false;
   // The old brush goes only once a new one exists, so an unknown type leaves the editor with a
   // working brush.
   delete mBrush;
   mBrush = made;
   return true;
}

bool TerrainEditor::setBrushSize(S32 width, S32 height)
{
   // A size out of range changes neither the stored size nor the brush.
   if (width < 1 || width > MaxBrushDim || height < 1 || height > MaxBrushDim)
   {
      Con::errorf("TerrainEditor::cSetBrushSize: invalid brush dimension. [1-%d].", MaxBrushDim);
      return false;
   }
   mBrushSize.set(width, height);
   mBrush->setBrushSize(mBrushSize);
   return true;
}

void TerrainEditor::recordPoint(const GridInfo& info)
{
   // insertIfAbsent keeps the first record of a position, which is its state before the stroke. A
   // point moved from 10 to 11 and then to 12 is restored to 10. Outside a stroke or processAction
   // there is no set and nothing is recorded.
   if (mPendingUndo)
      mPendingUndo->insertIfAbsent(info);
}

// ---- Mouse ----------------------------------------------------------------------------------------

void TerrainEditor::on3DMouseDown(const Editor3DMouseEvent& event)
{
   if (!getTerrainBlock())
      return;
   // A drag action from an earlier stroke may have left the brush locked; the action can lock it
   // again in its begin phase.
   mBrushLocked = false;
   mouseLock();
   // A tick still waiting from an earlier stroke now carries an old number and ends without
   // effect.
   mProcessSerial++;
   // A press while a set is pending (the release never came) drops that set first.
   delete mPendingUndo;
   mPendingUndo = new Selection;
   // The pending set has to exist before this call, or the points changed by the press itself
   // would not be recorded.
   mCurrentAction->apply(*mBrush, event, true, PhaseBegin);
   Sim::postEvent(this, new TerrainProcessActionEvent(mProcessSerial), Sim::getCurrentTime() + ProcessActionMs);
}

void TerrainEditor::processActionTick(S32 serial)
{
   // A press or release raises the number, so a tick already in the queue stops here and posts no
   // successor.
   if (serial != mProcessSerial || !getTerrainBlock())
      return;
   Sim::postEvent(this, new TerrainProcessActionEvent(serial), Sim::getCurrentTime() + ProcessActionMs);
   // With changed false, the actions that work once per square do nothing here. Raising and
   // lowering heights go on while the mouse rests, and the height drags follow the last mouse
   // event.
   mCurrentAction->apply(*mBrush, getLast3DEvent(), false, PhaseUpdate);
}

void TerrainEditor::on3DMouseMove(const Editor3DMouseEvent& event)
{
   if (!getTerrainBlock())
      return;
   Point3F hit;
   if (!castMouseRay(event, hit))
   {
      // Off the terrain there are no points to show, so the brush is emptied and the cursor comes
      // back.
      mBrush->clear();
      mCursorVisible = true;
      return;
   }
   if (mCurrentUsesBrush)
      mCursorVisible = false;
   mMousePos = hit;
   mBrush->setWorldPosition(hit);
}

void TerrainEditor::on3DMouseDragged(const Editor3DMouseEvent& event)
{
   // The brush is locked during a height drag, which has to keep the points it recorded at the
   // press.
   if (!getTerrainBlock() || !isMouseLocked() || mBrushLocked)
      return;
   Point3F hit;
   if (!castMouseRay(event, hit))
   {
      mBrush->clear();
      return;
   }
   Point2I before, after;
   // The old square must be worked out before mMousePos is overwritten below.
   worldPointToGrid(mMousePos, before);
   worldPointToGrid(hit, after);
   mMousePos = hit;
   mBrush->setWorldPosition(hit);
   // The brush follows each movement, but the action runs only on entering another square;
   // otherwise small movements would repeat a scale or a smooth on the same points.
   if (before != after)
      mCurrentAction->apply(*mBrush, event, true, PhaseUpdate);
}

void TerrainEditor::on3DMouseUp(const Editor3DMouseEvent& event)
{
   if (!getTerrainBlock() || !isMouseLocked())
      return;
   mouseUnlock();
   // Ends the timer chain of this stroke.
   mProcessSerial++;
   // The pending set is still open here, so points changed by the final call are part of the same
   // undo step. Filing the set first would lose them.
   mCurrentAction->apply(*mBrush, event, false, PhaseEnd);
   mCurrentCursor = mArrowCursor;
   finishPending();
   rebuildEmptySquares();
}

// ---- processAction and the undo lists ------------------------------------------------------------

void TerrainEditor::finishPending()
{
   Selection* set = mPendingUndo;
   mPendingUndo = nullptr;
   if (set && !set->empty())
   {
      // The list takes ownership of the set. A new edit makes the redo sets outdated, since they
      // hold values that followed from the state before it. A stroke that recorded nothing, such
      // as a selection, leaves both lists alone.
      pushUndo(mUndoList, set);
      clearList(mRedoList);
   }
   else
      delete set;
}

void TerrainEditor::processAction(TerrainAction* action)
{
   if (!requireBlock("processAction"))
      return;
   if (!action)
      action = mCurrentAction;
   // An empty selection gives the action nothing to work on, unless the brush supplies the points.
   if (mSelection.empty() && !mProcessUsesBrush)
      return;
   delete mPendingUndo;
   mPendingUndo = new Selection;
   // No mouse is involved, so the action gets a default event. Select, outline select and the
   // height drags do nothing in this phase.
   const Editor3DMouseEvent event;
   if (mProcessUsesBrush)
      action->apply(*mBrush, event, true, PhaseProcess);
   else
      action->apply(mSelection, event, true, PhaseProcess);
   rebuildEmptySquares();
   finishPending();
}

void TerrainEditor::clearList(Vector<Selection*>& list)
{
   for (Selection* set : list)
      delete set;
   list.clear();
}

void TerrainEditor::pushUndo(Vector<Selection*>& list, Selection* set)
{
   // The newest set is at the front, where applyUndoList takes it; the oldest is at the back and
   // is the one dropped when the list is full.
   list.push_front(set);
   if (list.size() >= UndoLimit)
   {
      delete list.last();
      list.pop_back();
   }
   // Undo and redo pass through here too, so they also mark the terrain as dirty.
   mIsDirty = true;
}

void TerrainEditor::applyUndoList(Vector<Selection*>& source, Vector<Selection*>& target, const char* operation)
{
   if (!requireBlock(operation) || source.empty())
      return;
   // Undo and redo are the same operation with the lists exchanged. If a point went from 10 to 12,
   // the set holds 10; undoing saves 12 in the new set and writes 10, and redoing does the
   // reverse.
   Selection* set = source[0];
   source.pop_front();
   Selection* current = new Selection;
   bool materials = false;
   for (const GridInfo& stored : *set)
   {
      GridInfo now;
      // The current state must be read before the write below replaces it, or the opposite step
      // would have nothing to return to.
      readGridInfo(stored.gridPos, now);
      // The restored state's alphas go back too when it or the point painted over it has them.
      now.materialChanged = stored.materialChanged;
      current->insertIfAbsent(now);
      writeGridInfo(stored);
      materials = materials || stored.materialChanged;
   }
   // One painted point is enough to need the material flush, which also covers the heights.
   if (materials)
      flushMaterialChanges();
   else
      flushHeightChanges();
   delete set;
   // The new set goes to the other list directly and not through finishPending, which would clear
   // the redo list and break the chain of steps.
   pushUndo(target, current);
   rebuildEmptySquares();
}
