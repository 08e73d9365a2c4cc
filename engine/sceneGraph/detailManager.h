// DetailManager: carries each shape instance's level-of-detail choice from the moment the
// object is found visible (while it queues its render images) to the moment it is drawn. During
// submission an object asks selectPotentialDetails to choose and record a detail from its size
// on screen, or selectShapeDetailLevel from its distance (by screen error for shapes whose
// details carry their errors); while drawing it asks selectCurrentDetail to apply the recorded
// choice. One record
// per instance drawn in the frame; records of instances not submitted in a frame are recycled
// at that frame's budget pass. The manager does not cap the frame's polygon count.
//
// Per frame: beginPreRender, any number of selectPotentialDetails, computePotentialDetails, any
// number of selectCurrentDetail. One process-wide manager, gDetailManager.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class TSShapeInstance;
class TSPartInstance;

/// One instance's recorded choice.
struct DetailRecord
{
   U32 frameKey = 0;                    ///< the frame in which the instance last registered
   TSShapeInstance* shapeInstance = nullptr;
   TSPartInstance* partInstance = nullptr;
   S32 detail = -1;                     ///< negative: not drawn
   F32 intraDetail = 0;
};

/// The fallback parameters a shape passes along with its size; the manager does not read them.
struct DetailParameters
{
   S32 values[3] = {0, 0, 2};
};

class DetailManager
{
public:
   DetailManager() = default;
   ~DetailManager();
   DetailManager(const DetailManager&) = delete;
   DetailManager& operator=(const DetailManager&) = delete;

   static void create();
   static void destroy();

   void beginPreRender();
   /// Chooses the instance's detail for pixelSize x scale and records it; negative: not drawn
   /// and no record.
   S32 selectPotentialDetails(TSShapeInstance* instance, F32 pixelSize, F32 scale,
                              const DetailParameters& parameters = DetailParameters());
   S32 selectPotentialDetails(TSPartInstance* instance, F32 pixelSize, F32 scale,
                              const DetailParameters& parameters = DetailParameters());
   /// Chooses and records the detail of an instance seen from distance at a scale whose
   /// inverse is given: by the screen error for shapes whose details carry errors
   /// ($pref::TS::screenError), otherwise by projected size. Negative: not drawn.
   S32 selectShapeDetailLevel(TSShapeInstance* instance, F32 distance, F32 inverseScale);
   /// Applies the recorded choice; false when the instance has no record of its own.
   bool selectCurrentDetail(TSShapeInstance* instance);
   bool selectCurrentDetail(TSPartInstance* instance);
   /// The frame's budget pass: recycles the records of instances not submitted this frame.
   void computePotentialDetails();
   /// An instance going away: its record no longer names it and is recycled at the next pass.
   void forgetInstance(DetailRecord* record, const TSShapeInstance* shape, const TSPartInstance* part);

   U32 getFrameKey() const { return mFrameKey; }
   bool isInPrepRender() const { return mInPrepRender; }
   U32 getActiveCount() const { return mActiveRecords.size(); }
   U32 getFreeCount() const { return mFreeRecords.size(); }

private:
   /// The instance's own record, or a free or new one attached to it.
   DetailRecord* recordFor(DetailRecord*& slot, TSShapeInstance* shape, TSPartInstance* part);
   /// Records the instance's current choice when it is drawn at all; returns the detail.
   S32 recordShapeChoice(TSShapeInstance* instance, S32 detail);

   U32 mFrameKey = 0;
   bool mInPrepRender = false;
   Vector<DetailRecord*> mActiveRecords;
   Vector<DetailRecord*> mFreeRecords;
};

extern DetailManager* gDetailManager;

/// Records the detail of an instance seen at distance (world units) whose object scale makes it
/// look 1 / inverseScale as large: through the global manager when there is one, otherwise
/// straight on the instance by its projected size; negative: not drawn.
S32 selectShapeDetailLevel(TSShapeInstance* instance, F32 distance, F32 inverseScale);
/// The same for a part of a broken shape (debris), by its projected size.
S32 selectPartDetailLevel(TSPartInstance* instance, F32 distance, F32 inverseScale);
