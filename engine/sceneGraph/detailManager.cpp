/*
 * Hands out, reuses and frees the records that hold a detail choice between choosing and drawing.
 * An instance and its record point at each other, and a choice is applied only while the record
 * still names that instance. A record sits in either the active or the free list. Choosing stamps
 * it with the current frame key, and the pass after submission moves records with another stamp to
 * the free list. The two functions at the end use the global manager when it exists and otherwise
 * work straight on the instance.
 */
#include "sceneGraph/detailManager.h"

#include "dgl/dgl.h"
#include "ts/tsShape.h"
#include "ts/tsPartInstance.h"
#include "ts/tsShapeInstance.h"

DetailManager* gDetailManager = nullptr;

DetailManager::~DetailManager()
{
   // The instances' pointers are cleared before the delete, so an instance that outlives the
   // manager holds no pointer to a freed record. Free records name no instance and need only the
   // delete.
   for (DetailRecord* record : mActiveRecords)
   {
      if (record->shapeInstance)
         record->shapeInstance->mDetailRecord = nullptr;
      if (record->partInstance)
         record->partInstance->mDetailRecord = nullptr;
      delete record;
   }
   for (DetailRecord* record : mFreeRecords)
      delete record;
}

void DetailManager::create()
{
   if (!gDetailManager)
      gDetailManager = new DetailManager;
}

void DetailManager::destroy()
{
   delete gDetailManager;
   gDetailManager = nullptr;
}

void DetailManager::beginPreRender()
{
   mFrameKey++;
   mInPrepRender = true;
}

DetailRecord* DetailManager::recordFor(DetailRecord*& slot, TSShapeInstance* shape, TSPartInstance* part)
{
   DetailRecord* record = slot;
   // The slot may hold a record that names another instance; that record is left as it is and a
   // different one is attached here.
   if (!record || record->shapeInstance != shape || record->partInstance != part)
   {
      if (mFreeRecords.empty())
         record = new DetailRecord;
      else
      {
         record = mFreeRecords.last();
         mFreeRecords.pop_back();
      }
      mActiveRecords.push_back(record);
      record->shapeInstance = shape;
      record->partInstance = part;
      slot = record;
   }
   // A reused record is stamped too; otherwise the next computePotentialDetails would take it from
   // an instance that was submitted this frame.
   record->frameKey = mFrameKey;
   return record;
}

S32 DetailManager::recordShapeChoice(TSShapeInstance* instance, S32 detail)
{
   // An instance that is not drawn gets no stamp, so a record left from an earlier frame is
   // recycled at the coming pass.
   if (detail < 0)
      return detail;
   DetailRecord* record = recordFor(instance->mDetailRecord, instance, nullptr);
   record->detail = detail;
   record->intraDetail = instance->getCurrentIntraDetail();
   return detail;
}

S32 DetailManager::selectPotentialDetails(TSShapeInstance* instance, F32 pixelSize, F32 scale,
                                          const DetailParameters&)
{
   return recordShapeChoice(instance, instance->selectCurrentDetailBySize(pixelSize * scale));
}

S32 DetailManager::selectShapeDetailLevel(TSShapeInstance* instance, F32 distance, F32 inverseScale)
{
   const TSShape* shape = instance->getShape();
   if (!shape)
      return -1;
   // An object scaled up looks as near as its distance divided by the scale.
   const F32 apparent = distance * inverseScale;
   if (instance->choosesByError())
      return recordShapeChoice(instance, instance->selectCurrentDetailExByDistance(apparent));
   // An object drawn at twice its size has an inverseScale of 0.5, so from 100 units away it is
   // sized as if at 50. The scale is thus already in the size, hence the 1.0 passed on.
   const F32 size = dglProjectRadius(apparent, shape->radius) * dglGetPixelScale() * TSShapeInstance::smDetailAdjust;
   return selectPotentialDetails(instance, size, 1.0f);
}

S32 DetailManager::selectPotentialDetails(TSPartInstance* instance, F32 pixelSize, F32 scale,
                                          const DetailParameters&)
{
   const S32 detail = instance->selectCurrentDetailBySize(pixelSize * scale);
   if (detail < 0)
      return detail;
   DetailRecord* record = recordFor(instance->mDetailRecord, nullptr, instance);
   record->detail = detail;
   record->intraDetail = instance->getCurrentIntraDetail();
   return detail;
}

bool DetailManager::selectCurrentDetail(TSShapeInstance* instance)
{
   const DetailRecord* record = instance->mDetailRecord;
   if (!record || record->shapeInstance != instance)
      return false;
   instance->setCurrentDetail(record->detail, record->intraDetail);
   return true;
}

bool DetailManager::selectCurrentDetail(TSPartInstance* instance)
{
   const DetailRecord* record = instance->mDetailRecord;
   if (!record || record->partInstance != instance)
      return false;
   instance->setCurrentDetail(record->detail, record->intraDetail);
   return true;
}

// The record must not be null; the caller tests that, as an instance without a detail choice has
// none.
void DetailManager::forgetInstance(DetailRecord* record, const TSShapeInstance* shape, const TSPartInstance* part)
{
   // The record may already serve another instance; only the instance's own is cleared.
   if (shape && record->shapeInstance == shape)
      record->shapeInstance = nullptr;
   if (part && record->partInstance == part)
      record->partInstance = nullptr;
   // The previous frame's key makes the record stale even if its instance registered this frame.
   // It stays in the active list until computePotentialDetails moves it.
   if (!record->shapeInstance && !record->partInstance)
      record->frameKey = mFrameKey - 1;
}

void DetailManager::computePotentialDetails()
{
   mInPrepRender = false;
   // Runs from the end, since erasing entry i can shift only entries that have already been
   // visited.
   for (S32 i = S32(mActiveRecords.size()) - 1; i >= 0; i--)
   {
      DetailRecord* record = mActiveRecords[i];
      if (record->frameKey == mFrameKey)
         continue;
      if (record->shapeInstance)
         record->shapeInstance->mDetailRecord = nullptr;
      if (record->partInstance)
         record->partInstance->mDetailRecord = nullptr;
      record->shapeInstance = nullptr;
      record->partInstance = nullptr;
      mActiveRecords.erase(U32(i));
      mFreeRecords.push_back(record);
   }
}

S32 selectShapeDetailLevel(TSShapeInstance* instance, F32 distance, F32 inverseScale)
{
   if (gDetailManager)
      return gDetailManager->selectShapeDetailLevel(instance, distance, inverseScale);
   const F32 size = dglProjectRadius(distance * inverseScale, instance->getShape()->radius) * dglGetPixelScale() *
                    TSShapeInstance::smDetailAdjust;
   return instance->selectCurrentDetailBySize(size);
}

S32 selectPartDetailLevel(TSPartInstance* instance, F32 distance, F32 inverseScale)
{
   const F32 size = dglProjectRadius(distance * inverseScale, instance->getRadius()) * dglGetPixelScale() *
                    TSShapeInstance::smDetailAdjust;
   if (gDetailManager)
      return gDetailManager->selectPotentialDetails(instance, size, 1.0f);
   return instance->selectCurrentDetailBySize(size);
}
