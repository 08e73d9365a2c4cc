// The residue manager: records, the frame's fade and release, applying, clearing.
#include "zph/zphResidueMgr.h"

#include "platform/platform.h"
#include "zph/ce/zphZodiac.h"
#include "zph/ce/zphZodiacMgr.h"
#include "zph/zephrane.h"
#include <algorithm>

// Plays leftover effects out frame by frame from timed records. The static add functions stamp a
// record with its times and put it in the current live list; update() splits that list into
// survivors and ended records, releases the ended ones and hands the rest to apply(). A release
// can run script that comes back into this class, so a record leaves its list before its subject
// is deleted. For a registered subject add() asks for one delete notification per record, and
// dropping the record withdraws it unless the deletion itself has used it up.
IMPLEMENT_CONOBJECT(zphResidueMgr);

namespace
{
/// Seconds as whole milliseconds, truncated; at most 2^31 - 1 so that signed differences of
/// the times stay meaningful, 0 for anything not above 0.
U32 millisecondsOf(F32 seconds)
{
   const F64 ms = F64(seconds) * 1000.0;
   // Written as a negation so that a NaN gives 0 as well.
   if (!(ms > 0.0))
      return 0;
   return ms < F64(0x7FFFFFFF) ? U32(ms) : 0x7FFFFFFFu;
}

/// a before b on the wrap-safe clock.
bool earlier(U32 a, U32 b)
{
   // With a = 0xFFFFFFF0 and b = 0x10 the difference is 0xFFFFFFE0, read as -32: a counts as
   // earlier although its number is larger.
   return S32(a - b) < 0;
}

/// Fades below this are not applied.
const F32 MinAppliedFade = 0.01f;
} // namespace

zphResidueMgr::zphResidueMgr() : mClock(Platform::getVirtualMilliseconds) {}

zphResidueMgr::~zphResidueMgr()
{
   clear();
}

// ---- Adding -----------------------------------------------------------------------------------------

bool zphResidueMgr::addObject(F32 residueTime, F32 fadeTime, GameBase* object)
{
   zphResidueMgr* manager = Zephrane::getResidueMgr();
   if (MaxLiveResidues == 0 || !(residueTime > 0.0f) || !manager || !object)
      return false;
   Residue* record = manager->newRecord(residueTime, fadeTime);
   record->kind = ObjectResidue;
   record->object = object;
   // Null for an object that cannot fade; apply() then leaves it alone and it stays at full
   // strength until it is deleted.
   record->fader = dynamic_cast<zphResidueObject*>(object);
   manager->add(record);
   return true;
}

bool zphResidueMgr::addZodiac(F32 residueTime, F32 fadeTime, zphZodiacData* dataBlock, const Point3F& position,
                              F32 radius, const ColorF& color, F32 angle)
{
   return addZodiacRecord(residueTime, fadeTime, dataBlock, position, radius, Point2F(0, 0), color, angle, true);
}

bool zphResidueMgr::addZodiac(F32 residueTime, F32 fadeTime, zphZodiacData* dataBlock, const Point3F& position,
                              F32 radius, const Point2F& range, const ColorF& color, F32 angle)
{
   return addZodiacRecord(residueTime, fadeTime, dataBlock, position, radius, range, color, angle, false);
}

bool zphResidueMgr::addZodiacRecord(F32 residueTime, F32 fadeTime, zphZodiacData* dataBlock, const Point3F& position,
                                    F32 radius, const Point2F& range, const ColorF& color, F32 angle, bool plain)
{
   zphResidueMgr* manager = Zephrane::getResidueMgr();
   // The negated comparison refuses a NaN too. Every refusal comes before a record is taken, so a
   // temporary copy still belongs to the caller.
   if (MaxLiveResidues == 0 || !(residueTime > 0.0f) || !manager || !dataBlock)
      return false;
   Residue* record = manager->newRecord(residueTime, fadeTime);
   record->kind = ZodiacResidue;
   record->zodiac = dataBlock;
   record->position = position;
   record->radius = radius;
   record->range = range;
   ColorF clamped = color;
   clamped.clamp();
   record->color = clamped.toColorI();
   record->angle = angle;
   record->plain = plain;
   manager->add(record);
   return true;
}

zphResidueMgr::Residue* zphResidueMgr::newRecord(F32 residueTime, F32 fadeTime)
{
   if (!mFree)
   {
      Residue* block = new Residue[BlockSize];
      mBlocks.push_back(block);
      for (U32 i = 0; i < BlockSize; i++)
      {
         block[i].next = mFree;
         mFree = &block[i];
      }
   }
   Residue* record = mFree;
   // The link is read before the record is reset, which overwrites it.
   mFree = record->next;
   *record = Residue();
   const U32 now = mClock();
   record->fadeStart = now + millisecondsOf(residueTime);
   // Added at 10000 with 2 s and 1 s, a record starts to fade at 12000 and ends at 13000.
   record->end = record->fadeStart + millisecondsOf(fadeTime);
   record->fade = 1.0f;
   return record;
}

void zphResidueMgr::freeRecord(Residue* record)
{
   record->next = mFree;
   mFree = record;
}

void zphResidueMgr::add(Residue* record)
{
   Vector<Residue*>& live = mLive[mCurrent];
   if (live.size() >= MaxLiveResidues)
   {
      U32 first = 0;
      for (U32 i = 1; i < MaxLiveResidues; i++)
         if (earlier(live[i]->end, live[first]->end))
            first = i;
      Residue* evicted = live[first];
      // Off the list before the release: release() drops the object's other records from this list
      // and would otherwise free this one a second time.
      live.erase(first);
      release(evicted);
   }
   mLive[mCurrent].push_back(record);
   mNeedsSort = true;
   apply(*record);
   if (SimObject* subject = subjectOf(*record))
      if (subject->isProperlyAdded())
         deleteNotify(subject);
}

SimObject* zphResidueMgr::subjectOf(const Residue& record)
{
   if (record.kind == ObjectResidue)
      return record.object;
   return record.zodiac;
}

// ---- The frame --------------------------------------------------------------------------------------

void zphResidueMgr::update()
{
   const U32 now = mClock();
   Vector<Residue*>& current = mLive[mCurrent];
   Vector<Residue*>& spare = mLive[1 - mCurrent];
   spare.clear();
   mReleasing.clear();
   for (Residue* record : current)
   {
      // A record whose end equals now has ended.
      if (!earlier(now, record->end))
      {
         mReleasing.push_back(record);
         continue;
      }
      if (earlier(now, record->fadeStart))
         record->fade = 1.0f;
      else
         record->fade = 1.0f - F32(now - record->fadeStart) / F32(record->end - record->fadeStart);
      spare.push_back(record);
   }
   // The list that becomes the spare must hold nothing: clear() walks both lists and would handle
   // a leftover record twice.
   current.clear();
   // Swapped before the releases, because dropRecordsOf() and onDeleteNotify() look for records in
   // the current list and in mReleasing.
   mCurrent = 1 - mCurrent;

   // Releasing may run script (a model's removal) that deletes other kept objects: those leave
   // mReleasing through onDeleteNotify, so the list is read afresh each time.
   while (!mReleasing.empty())
   {
      Residue* record = mReleasing[0];
      mReleasing.erase(U32(0));
      release(record);
   }

   Vector<Residue*>& live = mLive[mCurrent];
   if (mNeedsSort)
   {
      // Runs after the releases, so only survivors are asked for their ids. The rebuild above
      // keeps the order, which is why only an addition calls for sorting.
      std::stable_sort(live.begin(), live.end(),
                       [](const Residue* a, const Residue* b) { return subjectOf(*a)->getId() < subjectOf(*b)->getId(); });
      mNeedsSort = false;
   }
   for (const Residue* record : live)
      apply(*record);
}

void zphResidueMgr::release(Residue* record)
{
   // Read before the record is freed: a residue added by script during the deletion may take the
   // same record and overwrite it.
   SimObject* subject = subjectOf(*record);
   const bool isObject = record->kind == ObjectResidue;
   zphZodiacData* zodiac = record->zodiac;
   if (subject->isProperlyAdded())
      clearNotify(subject);
   freeRecord(record);
   if (isObject)
   {
      // Every record of the object goes with it, so that nothing names it once it is deleted.
      dropRecordsOf(subject);
      subject->deleteObject();
   }
   else if (zodiac->isTempClone())
      delete zodiac;
}

void zphResidueMgr::dropRecordsOf(SimObject* subject)
{
   for (Vector<Residue*>* list : {&mLive[mCurrent], &mReleasing})
      for (U32 i = 0; i < list->size();)
      {
         Residue* record = (*list)[i];
         if (subjectOf(*record) != subject)
         {
            i++;
            continue;
         }
         // The index stays where it is, as the next record has moved into this place.
         list->erase(i);
         if (subject->isProperlyAdded())
            clearNotify(subject);
         freeRecord(record);
      }
}

void zphResidueMgr::apply(const Residue& record) const
{
   // A zodiac is then left out of the frame; a model keeps the last fade value it was given.
   if (record.fade < MinAppliedFade)
      return;
   if (record.kind == ObjectResidue)
   {
      if (record.fader)
         record.fader->setResidueFade(record.fade);
      return;
   }
   ColorF color = record.color.toColorF();
   // Subtractive blending takes the colour itself away from the ground, so the colour has to
   // shrink along with alpha. At fade 0.5 a colour of (1, 0.5, 0) with alpha 1 becomes (0.5, 0.25,
   // 0) with alpha 0.5; other blends change alpha alone.
   if (record.zodiac->blend == zphZodiacData::BlendSubtractive)
   {
      color.red *= record.fade;
      color.green *= record.fade;
      color.blue *= record.fade;
   }
   color.alpha *= record.fade;
   if (record.plain)
      zphZodiacMgr::addTerrainZodiac(record.position, record.radius, color, record.angle, record.zodiac);
   else
      zphZodiacMgr::addInteriorZodiac(record.position, record.radius, record.range, color, record.angle,
                                      record.zodiac);
}

// ---- Deletion and clearing --------------------------------------------------------------------------

void zphResidueMgr::onDeleteNotify(SimObject* object)
{
   // The notification is used up with the deletion: the records are only dropped.
   for (Vector<Residue*>* list : {&mLive[mCurrent], &mReleasing})
      for (U32 i = 0; i < list->size();)
      {
         if (subjectOf(*(*list)[i]) != object)
         {
            i++;
            continue;
         }
         freeRecord((*list)[i]);
         list->erase(i);
      }
   Parent::onDeleteNotify(object);
}

void zphResidueMgr::clear()
{
   for (Vector<Residue*>* list : {&mLive[0], &mLive[1], &mReleasing})
   {
      for (Residue* record : *list)
      {
         SimObject* subject = subjectOf(*record);
         // Kept models are not deleted here, only their notifications are withdrawn.
         if (record->kind == ZodiacResidue && record->zodiac->isTempClone())
            delete record->zodiac;
         else if (subject->isProperlyAdded())
            clearNotify(subject);
      }
      list->clear();
   }
   for (Residue* block : mBlocks)
      delete[] block;
   mBlocks.clear();
   // The free list pointed into the blocks just deleted; the next newRecord() has to allocate a
   // new one.
   mFree = nullptr;
   mNeedsSort = false;
}

F32 zphResidueMgr::getFadeOf(const SimObject* subject) const
{
   // With several residues of one datablock the first in list order answers.
   for (const Residue* record : mLive[mCurrent])
      if (subjectOf(*record) == subject)
         return record->fade;
   return -1.0f;
}
