// The terrain editor's seventeen actions.
#include "editor/terrainActions.h"

#include "editor/filterCurve.h"
#include "gui/core/guiCanvas.h"
#include "math/mMathFn.h"
#include "math/mPlane.h"
#include "platform/event.h"
#include "platform/platform.h"
#include "sim/missionEditor.h"
#include "terrain/terrData.h"

#include <cmath>

namespace
{
// Turns a set of terrain points and a mouse event into changes of heights, materials, square flags
// or the editor's selection. The editor calls apply() on the current action at a press, on a timer
// while the button is held, on a drag into another square and at release, or once for
// processAction. The changed flag is true for the press, a new square and processAction, and false
// for the timer and the release, so an action that tests it works once per square. Editing actions
// record a point before changing it, write it back, then flush once; selection actions skip those
// steps.
typedef TerrainEditor::ActionPhase Phase;

// Either key of a pair counts, because the masks are tested with a bitwise and against the event's
// modifier bits.
const U8 ShiftBits = LShiftModifier | RShiftModifier;
const U8 ControlBits = LCtrlModifier | RCtrlModifier;

/// One table row: the action's name and whether it shows the mouse brush.
class NamedAction : public TerrainAction
{
public:
   NamedAction(TerrainEditor* editor, const char* name, bool usesBrush = true)
      : TerrainAction(editor), mName(name), mUsesBrush(usesBrush)
   {
   }
   const char* getName() const override { return mName; }
   bool usesMouseBrush() const override { return mUsesBrush; }

protected:
   /// For each point: record it, change it, write it; then flush the heights once.
   template <class Change> void recordChangeWrite(Selection& points, Change change)
   {
      // Recording has to come before the change, since the undo set must receive the old values.
      // Later calls in the same stroke record the point again, but the set keeps its first entry,
      // so undo goes back to the state before the press.
      for (GridInfo& info : points)
      {
         mTerrainEditor->recordPoint(info);
         change(info);
         mTerrainEditor->writeGridInfo(info);
      }
      // One flush after the loop rebuilds the block once for the rectangle that all the writes
      // covered; an empty point set leaves that rectangle empty and the flush then updates
      // nothing.
      mTerrainEditor->flushHeightChanges();
   }

private:
   // Held as a pointer and not copied, so the name must outlive the action; createTerrainActions
   // passes string literals.
   const char* mName;
   bool mUsesBrush;
};

// Adds the brush's points to the editor's selection, or takes them out while a control key is
// held. It records no undo state, because the terrain itself does not change.
class SelectAction : public NamedAction
{
public:
   explicit SelectAction(TerrainEditor* editor) : NamedAction(editor, "select") {}
   void apply(Selection& points, const Editor3DMouseEvent& event, bool changed, Phase phase) override
   {
      Selection& selection = mTerrainEditor->getSelection();
      // The loop below inserts into and erases from the selection, so it must not run when the
      // points are the selection itself. Timer calls and the release come with changed false and
      // have nothing new to add.
      if (&points == &selection || phase == TerrainEditor::PhaseProcess || !changed)
         return;
      for (const GridInfo& info : points)
      {
         if (event.modifier & ControlBits)
         {
            selection.erase(info.gridPos);
            continue;
         }
         GridInfo held;
         if (selection.lookup(info.gridPos, held))
         {
            // A point that is already selected never loses by being brushed again: it stays
            // primary if it was, and keeps the larger weight. Held at 0.8 and brushed at 0.3, it
            // stays at 0.8.
            held.primarySelect = held.primarySelect || info.primarySelect;
            held.weight = info.weight > held.weight ? info.weight : held.weight;
            selection.replace(held);
         }
         else
            selection.insert(info);
      }
   }
};

// Selects the given points as primary and surrounds them with secondary points whose weight
// follows the filter curve by distance. Overlapping surroundings merge by the larger weight, so
// the order of the points does not decide the falloff.
class SoftSelectAction : public NamedAction
{
public:
   explicit SoftSelectAction(TerrainEditor* editor) : NamedAction(editor, "softSelect") {}
   void apply(Selection& points, const Editor3DMouseEvent&, bool changed, Phase phase) override
   {
      Selection& selection = mTerrainEditor->getSelection();
      // The selection grows while it is walked: work on a copy of it.
      Selection copy;
      Selection* source = &points;
      if (&points == &selection)
      {
         for (const GridInfo& info : points)
            copy.push_back(info);
         source = &copy;
      }
      // The curve is read from the filter string only at the start of a stroke or for
      // processAction, so the updates of one stroke share the same falloff.
      if (phase == TerrainEditor::PhaseBegin || phase == TerrainEditor::PhaseProcess)
         mCurve.set(mTerrainEditor->mSoftSelectFilter);
      const F32 radius = mTerrainEditor->mSoftSelectRadius;
      TerrainBlock* block = mTerrainEditor->getTerrainBlock();
      // A zero or non-finite radius would spoil the division d / radius and the square count
      // below, so the call then selects nothing at all.
      if (!changed || radius == 0.0f || !std::isfinite(radius) || !block)
         return;
      const S32 squareSize = block->getSquareSize();
      // At most 256 squares each way, however large the radius.
      const F32 reach = std::fabs(radius) / F32(squareSize);
      // The limit is tested on the float, before the conversion to S32, which is undefined for
      // values out of range. With a radius of 20 and squares of 8, reach is 2.5 and offset 3,
      // enough to cover each square within the radius.
      const S32 offset = reach >= F32(TerrainEditor::MaxSoftSelectSquares - 1) ? TerrainEditor::MaxSoftSelectSquares
                                                                                : S32(reach) + 1;
      for (GridInfo& p : *source)
      {
         p.primarySelect = true;
         p.weight = mCurve.getValue(0.0f);
         // replace() reports whether the point was already there, so a point that was secondary
         // becomes primary in place instead of being entered twice.
         if (!selection.replace(p))
            selection.insert(p);
         for (S32 x = p.gridPos.x - offset; x <= p.gridPos.x + offset; x++)
            for (S32 y = p.gridPos.y - offset; y <= p.gridPos.y + offset; y++)
            {
               const F32 dx = F32(x - p.gridPos.x), dy = F32(y - p.gridPos.y);
               const F32 d = std::sqrt(dx * dx + dy * dy) * F32(squareSize);
               // The loops walk a square area; this test cuts it to a circle. With a radius of 20
               // and squares of 8, a point two squares away lies at 16 and takes the curve at 0.8,
               // while one three squares away lies at 24 and is left out.
               if (d > radius)
                  continue;
               const F32 w = mCurve.getValue(d / radius);
               const Point2I q(x, y);
               GridInfo held;
               if (selection.lookup(q, held))
               {
                  // Primary points keep their weight, including the centre point just entered,
                  // which this loop meets again at distance 0. A secondary point only ever rises,
                  // so a nearer primary point wins.
                  if (!held.primarySelect && w > held.weight)
                  {
                     held.weight = w;
                     selection.replace(held);
                  }
                  continue;
               }
               GridInfo info;
               mTerrainEditor->readGridInfo(q, info);
               // readGridInfo fills in weight 1 and primary true, so both are overwritten after
               // the read and before the insert.
               info.weight = w;
               info.primarySelect = false;
               selection.insert(info);
            }
      }
   }

private:
   FilterCurve mCurve;
};

// Starts a new selection at the press: the old one is cleared unless a shift key is held. It does
// not show the brush, and it ignores the later phases.
class OutlineSelectAction : public NamedAction
{
public:
   explicit OutlineSelectAction(TerrainEditor* editor) : NamedAction(editor, "outlineSelect", false) {}
   void apply(Selection&, const Editor3DMouseEvent& event, bool, Phase phase) override
   {
      if (phase != TerrainEditor::PhaseBegin)
         return;
      if (!(event.modifier & ShiftBits))
         mTerrainEditor->getSelection().clear();
      mLastEvent = event;
   }

private:
   Editor3DMouseEvent mLastEvent;
};

// Raises the share of one material at each point and scales the other shares down to make room.
// Shares are bytes, with 255 as full cover.
class PaintMaterialAction : public NamedAction
{
public:
   explicit PaintMaterialAction(TerrainEditor* editor) : NamedAction(editor, "paintMaterial") {}
   void apply(Selection& points, const Editor3DMouseEvent&, bool changed, Phase) override
   {
      if (!changed)
         return;
      // The slot is looked up again on each call, because the paint material is a script field and
      // can change between calls.
      const S32 slot = materialSlot();
      if (slot < 0)
         return;
      const U32 m = U32(slot);
      for (GridInfo& info : points)
      {
         // The recorded copy carries the flag, so that undo and redo write its alphas back.
         info.materialChanged = true;
         mTerrainEditor->recordPoint(info);
         // The weight sets the wanted share, cut to a whole number: 0.5 gives 127. A point that
         // already has this much or more keeps its shares, so painting again with a weak brush
         // does not thin out a strong layer.
         const S32 target = S32(info.weight * 255.0f);
         if (info.materialAlpha[m] < target)
         {
            info.materialAlpha[m] = U8(target);
            S32 sum = 0, present = 0, smallest = -1;
            for (U32 j = 0; j < TerrainFile::MaterialGroups; j++)
            {
               present += info.materialAlpha[j] != 0;
               if (j == m)
                  continue;
               sum += info.materialAlpha[j];
               if (smallest < 0 || info.materialAlpha[j] < info.materialAlpha[smallest])
                  smallest = S32(j);
            }
            // At most four materials share a square: the weakest other one goes.
            if (present > 4)
            {
               sum -= info.materialAlpha[smallest];
               info.materialAlpha[smallest] = 0;
            }
            if (sum != 0)
            {
               // The others share what the target leaves, in their old proportions. With target
               // 127 and others of 200 and 55, the quotient is 128 / 255, giving 100 and 27.
               // Casting to U8 rounds down, so the total here is 254. A zero sum is excluded
               // above, as it would divide by zero.
               const F32 quotient = (255.0f - F32(target)) / F32(sum);
               for (U32 j = 0; j < TerrainFile::MaterialGroups; j++)
                  if (j != m)
                     info.materialAlpha[j] = U8(F32(info.materialAlpha[j]) * quotient);
            }
         }
         mTerrainEditor->writeGridInfo(info);
      }
      // This flush also does the height flush, which is needed because writeGridInfo writes the
      // height as well.
      mTerrainEditor->flushMaterialChanges();
   }

private:
   /// The client copy's slot of the editor's paint material; -1 without one.
   S32 materialSlot() const
   {
      // The names are compared without regard to case, in the terrain file of the client's copy of
      // the block. With no local client there is no such copy, the result is -1 and nothing is
      // painted.
      const char* name = mTerrainEditor->mPaintMaterial;
      TerrainBlock* client = mTerrainEditor->clientGhostBlock();
      if (!name || !*name || !client || !client->getTerrainFile())
         return -1;
      const TerrainFile* file = client->getTerrainFile();
      for (U32 i = 0; i < TerrainFile::MaterialGroups; i++)
         if (file->mMaterialFileName[i] && !Platform::stricmp(file->mMaterialFileName[i], name))
            return S32(i);
      return -1;
   }
};

/// "raiseHeight" (sign 1) and "lowerHeight" (sign -1): at most one step from the centre's height.
class AdjustByStepAction : public NamedAction
{
public:
   AdjustByStepAction(TerrainEditor* editor, const char* name, F32 sign) : NamedAction(editor, name), mSign(sign) {}
   void apply(Selection& points, const Editor3DMouseEvent&, bool, Phase) override
   {
      // The limit comes from the brush's centre, which a plain selection does not have, so
      // processAction on the selection changes nothing here.
      Brush* brush = dynamic_cast<Brush*>(&points);
      if (!brush)
         return;
      // Read once before the loop, so that writing the centre point does not move the limit for
      // the points after it. As apply() ignores the changed flag, each timer call takes a fresh
      // centre height and goes one step further.
      const F32 c = mTerrainEditor->gridHeight(brush->getPosition());
      const F32 step = mTerrainEditor->mAdjustHeightVal / 30.0f;
      F32 limit = c + mSign * step;
      if (limit < 0.0f)
         limit = 0.0f;
      // With the centre at 10 and a step of 1 the limit is 11: a point at 5 with weight 1 goes to
      // 6, one at 10.5 stops at 11, and one at 12 is left alone. Repeated calls thus level the
      // ground under the brush as it rises.
      recordChangeWrite(points, [&](GridInfo& info) {
         if (mSign > 0.0f && info.height < limit)
            info.height = getMin(info.height + step * info.weight, limit);
         else if (mSign < 0.0f && info.height > limit)
            info.height = getMax(info.height - step * info.weight, limit);
      });
   }

private:
   F32 mSign;
};

/// The point changes of the simple actions.
class PointAction : public NamedAction
{
public:
   // A plain function pointer is enough, because the lambdas in createTerrainActions capture
   // nothing; they get the editor as an argument and read its current field values.
   typedef void (*Change)(TerrainEditor& editor, GridInfo& info);
   PointAction(TerrainEditor* editor, const char* name, Change change, bool missionDirty = false)
      : NamedAction(editor, name), mChange(change), mMissionDirty(missionDirty)
   {
   }
   void apply(Selection& points, const Editor3DMouseEvent&, bool changed, Phase) override
   {
      // Without this test the timer would apply the change over and over: scaleHeight by 2 would
      // double the heights at each tick instead of once per press or new square.
      if (!changed)
         return;
      if (mMissionDirty)
         mTerrainEditor->mIsMissionDirty = true;
      TerrainEditor& editor = *mTerrainEditor;
      recordChangeWrite(points, [&](GridInfo& info) { mChange(editor, info); });
   }

private:
   Change mChange;
   bool mMissionDirty;
};

// Moves points towards the average height of the primary points only. Secondary points go part of
// the way by weight: with an average of 20, a point at 10 with weight 0.5 ends at 15.
class FlattenHeightAction : public NamedAction
{
public:
   explicit FlattenHeightAction(TerrainEditor* editor) : NamedAction(editor, "flattenHeight") {}
   void apply(Selection& points, const Editor3DMouseEvent&, bool changed, Phase) override
   {
      if (!changed || points.empty())
         return;
      F32 sum = 0.0f;
      U32 primaries = 0;
      for (const GridInfo& info : points)
         if (info.primarySelect)
         {
            sum += info.height;
            primaries++;
         }
      // Without a primary point there is no level to flatten to: the heights stay.
      if (primaries == 0)
         return;
      const F32 average = sum / F32(primaries);
      recordChangeWrite(points, [&](GridInfo& info) {
         info.height = info.primarySelect ? average : info.height + (average - info.height) * info.weight;
      });
   }
};

// Pulls each point towards the average height of the whole set, by the smooth factor times the
// point's weight.
class SmoothHeightAction : public NamedAction
{
public:
   explicit SmoothHeightAction(TerrainEditor* editor) : NamedAction(editor, "smoothHeight") {}
   void apply(Selection& points, const Editor3DMouseEvent&, bool changed, Phase) override
   {
      if (!changed || points.empty())
         return;
      F32 sum = 0.0f;
      for (const GridInfo& info : points)
      {
         // The average needs all the old heights, so recording is done in this first pass, ahead
         // of any change.
         mTerrainEditor->recordPoint(info);
         sum += info.height;
      }
      const F32 average = sum / F32(points.size());
      // A reference, so the clamped value is stored back in the editor's field and scripts read it
      // back within 0 to 1.
      F32& factor = mTerrainEditor->mSmoothFactor;
      factor = mClampF(factor, 0.0f, 1.0f);
      for (GridInfo& info : points)
      {
         // With an average of 10, a factor of 0.5 and weight 1, a point at 14 moves to 12.
         info.height += factor * (average - info.height) * info.weight;
         mTerrainEditor->writeGridInfo(info);
      }
      mTerrainEditor->flushHeightChanges();
   }
};

/// "brushAdjustHeight" drags the brush's points up and down with the mouse along the plane that
/// faces the camera through the first hit; "adjustHeight" does the same to the selection.
class BrushAdjustHeightAction : public NamedAction
{
public:
   BrushAdjustHeightAction(TerrainEditor* editor, const char* name = "brushAdjustHeight", bool usesBrush = true)
      : NamedAction(editor, name, usesBrush)
   {
   }
   void apply(Selection& points, const Editor3DMouseEvent& event, bool, Phase phase) override
   {
      switch (phase)
      {
      case TerrainEditor::PhaseBegin:
         begin(points, event);
         break;
      case TerrainEditor::PhaseUpdate:
         // Without a successful begin() there is no plane and no start height to work from.
         if (mActive)
            update(points, event);
         break;
      case TerrainEditor::PhaseEnd:
         end();
         break;
      default:
         break;
      }
   }

protected:
   void begin(Selection& points, const Editor3DMouseEvent& event)
   {
      mActive = false;
      TerrainBlock* block = mTerrainEditor->getTerrainBlock();
      Point3F hit;
      // A press whose ray misses the block has no plane to drag along: the stroke does nothing.
      if (!block || !mTerrainEditor->castMouseRay(event, hit))
         return;
      mActive = true;
      // The lock makes on3DMouseDragged return early, so the brush keeps its points during the
      // stroke. The updates then come from the timer, which passes the last mouse event.
      mTerrainEditor->mBrushLocked = true;
      mTerrainEditor->mouseLock();
      mStartPoint = event.mousePoint;
      mLastPoint = event.mousePoint;
      const Point3F cameraDir = gEditorCamera.transform.getColumn(1);
      mUp = block->getTransform().getColumn(2);
      Point3F cross = mCross(cameraDir, mUp);
      // Looking straight down the plane turns with the camera's own side axis.
      if (cross.len() == 0.0f)
         cross = gEditorCamera.transform.getColumn(0);
      cross.normalize();
      // Crossing again with the up axis removes the camera's pitch, so the plane always contains
      // the up axis. Looking along (0,1,0) with up (0,0,1), cross is (1,0,0) and the normal is
      // (0,1,0).
      const Point3F normal = mCross(mUp, cross);
      mPlane = PlaneF(hit, normal);
      mStartUp = mDot(mUp, hit);
      for (GridInfo& info : points)
      {
         mTerrainEditor->recordPoint(info);
         // Updates measure from this height and not from the last one, so moving the mouse back to
         // the start returns the points to where they were.
         info.startHeight = info.height;
      }
   }

   void update(Selection& points, const Editor3DMouseEvent& event)
   {
      const Point3F start = event.pos;
      const Point3F end = start + event.vec * 1000.0f;
      const F32 t = mPlane.intersect(start, end);
      const Point3F p = start + (end - start) * t;
      const F32 d = mDot(mUp, p) - mStartUp;
      // A ray that gives no usable crossing with the plane leaves the heights as they are until
      // the next update.
      if (!std::isfinite(d))
         return;
      for (GridInfo& info : points)
      {
         // The weight scales the travel: a point that started at 10 with weight 0.5 goes to 12
         // when the mouse has moved 4 up.
         info.height = mClampF(info.startHeight + d * info.weight, 0.0f, 2047.0f);
         // Only the height is written, as a drag has no reason to touch flags or materials.
         mTerrainEditor->writeGridHeight(info.gridPos, info.height);
      }
      mTerrainEditor->flushHeightChanges();
      mLastPoint = event.mousePoint;
   }

   void end()
   {
      if (!mActive)
         return;
      mActive = false;
      mTerrainEditor->mouseUnlock();
      // Puts the cursor back where the press happened; the canvas can be null when the editor is
      // not in a window tree.
      if (GuiCanvas* canvas = mTerrainEditor->getRoot())
         canvas->setCursorPos(mStartPoint);
   }

private:
   bool mActive = false;
   Point2I mStartPoint, mLastPoint;
   Point3F mUp{0.0f, 0.0f, 1.0f};
   PlaneF mPlane;
   F32 mStartUp = 0.0f;
};

class AdjustHeightAction : public BrushAdjustHeightAction
{
public:
   explicit AdjustHeightAction(TerrainEditor* editor) : BrushAdjustHeightAction(editor, "adjustHeight", false) {}
   void apply(Selection&, const Editor3DMouseEvent& event, bool changed, Phase phase) override
   {
      // Whatever points the mouse code passes are replaced by the selection, so the same points
      // are used in begin, update and end.
      BrushAdjustHeightAction::apply(mTerrainEditor->getSelection(), event, changed, phase);
   }
};

void setFlag(GridInfo& info, U8 flag, bool on)
{
   // The other flag bits are kept. The cast is needed because the bit operations yield an int.
   info.material.flags = U8(on ? info.material.flags | flag : info.material.flags & ~flag);
}
} // namespace

void createTerrainActions(TerrainEditor* editor, Vector<TerrainAction*>& actions)
{
   // The editor takes the first entry as its starting action and deletes all entries in its
   // destructor. getActionCount returns a literal 17, so adding or removing an entry here means
   // changing that number too.
   actions.push_back(new SelectAction(editor));
   actions.push_back(new SoftSelectAction(editor));
   actions.push_back(new OutlineSelectAction(editor));
   actions.push_back(new PaintMaterialAction(editor));
   actions.push_back(new AdjustByStepAction(editor, "raiseHeight", 1.0f));
   actions.push_back(new AdjustByStepAction(editor, "lowerHeight", -1.0f));
   actions.push_back(new PointAction(editor, "setHeight", [](TerrainEditor& e, GridInfo& i) { i.height = e.mSetHeightVal; }));
   // The last argument marks the mission as dirty, in addition to the terrain change; only the two
   // empty-square actions pass it.
   actions.push_back(new PointAction(
      editor, "setEmpty", [](TerrainEditor&, GridInfo& i) { setFlag(i, TerrainFile::EmptySquare, true); }, true));
   actions.push_back(new PointAction(
      editor, "clearEmpty", [](TerrainEditor&, GridInfo& i) { setFlag(i, TerrainFile::EmptySquare, false); }, true));
   actions.push_back(new PointAction(editor, "scaleHeight", [](TerrainEditor& e, GridInfo& i) { i.height *= e.mScaleVal; }));
   actions.push_back(new BrushAdjustHeightAction(editor));
   actions.push_back(new AdjustHeightAction(editor));
   actions.push_back(new FlattenHeightAction(editor));
   actions.push_back(new SmoothHeightAction(editor));
   actions.push_back(new PointAction(editor, "setMaterialGroup", [](TerrainEditor& e, GridInfo& i) {
      setFlag(i, TerrainFile::Modified, true);
      i.materialGroup = U8(e.mMaterialGroup & 0xFF);
   }));
   actions.push_back(
      new PointAction(editor, "setModified", [](TerrainEditor&, GridInfo& i) { setFlag(i, TerrainFile::Modified, true); }));
   actions.push_back(
      new PointAction(editor, "clearModified", [](TerrainEditor&, GridInfo& i) { setFlag(i, TerrainFile::Modified, false); }));
}
