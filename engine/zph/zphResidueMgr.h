// zphResidueMgr: what an ended effect leaves in the world for a while (a ground zodiac, an
// effect model) is kept here until its residue time has passed, then faded out over its fade
// time and released (the model deleted, the zodiac dropped). The kit has one manager, made at
// its start-up and updated once per client frame by the kit's hook after the zodiac lists were
// emptied, so zodiac residues are added to the zodiac manager afresh every frame; models fade
// through their own fade value.
//
// At most 256 residues live at once; a 257th releases the one that ends first. Records come
// from blocks of 256 recycled through a free list; the live list is rebuilt into a spare list
// each frame and the two swapped; the list is sorted by the datablock's or object's id (stable)
// after additions, so that zodiacs of one datablock follow one another. Times are U32
// milliseconds of virtual time compared by signed difference, so nothing breaks at the wrap.
//
// A kept model deleted by somebody else is dropped quietly; clearing (at the end of a mission
// and when the manager goes) forgets everything, deleting only the temporary zodiac datablock
// copies it owns. Main thread only.
#pragma once

#include "core/color.h"
#include "core/vector.h"
#include "game/gameBase.h"
#include "math/mPoint.h"

class zphZodiacData;

/// An object the residue manager can fade: it shows its fade value (1 full, 0 gone).
class zphResidueObject
{
public:
   virtual ~zphResidueObject() = default;
   virtual void setResidueFade(F32 fade) = 0;
};

class zphResidueMgr : public GameBase
{
   typedef GameBase Parent;

public:
   enum
   {
      MaxLiveResidues = 256, ///< 0 would turn residues off
      BlockSize = 256,       ///< records per block
   };
   enum Kind : S32
   {
      ZodiacResidue = 0,
      ObjectResidue = 1,
   };
   typedef U32 (*Clock)();

   zphResidueMgr();
   /// Clears: notifications withdrawn, owned zodiac copies deleted, blocks freed.
   ~zphResidueMgr() override;
   DECLARE_CONOBJECT(zphResidueMgr);

   // ---- Through the kit's manager (ignored without one, for a residue time not above 0) ----
   /// Keeps the object residueTime seconds, then fades it over fadeTime and deletes it. False
   /// when it was not taken (the caller still owns the object).
   static bool addObject(F32 residueTime, F32 fadeTime, GameBase* object);
   /// A zodiac residue on terrain. A datablock that is a temporary copy becomes the manager's.
   static bool addZodiac(F32 residueTime, F32 fadeTime, zphZodiacData* dataBlock, const Point3F& position,
                         F32 radius, const ColorF& color, F32 angle);
   /// A zodiac residue on interiors, reaching the vertical range below and above.
   static bool addZodiac(F32 residueTime, F32 fadeTime, zphZodiacData* dataBlock, const Point3F& position,
                         F32 radius, const Point2F& range, const ColorF& color, F32 angle);

   /// Fades, releases and applies the residues at the clock's time.
   void update();
   /// Forgets every residue; the clearing at the end of a mission.
   void clear();
   void onDeleteNotify(SimObject* object) override;

   /// The manager reads virtual milliseconds from this clock (the platform's by default).
   void setClock(Clock clock) { mClock = clock; }
   U32 getLiveCount() const { return mLive[mCurrent].size(); }
   /// The fade of the live residue of that subject (object or datablock); -1 when none.
   F32 getFadeOf(const SimObject* subject) const;

private:
   struct Residue
   {
      S32 kind;
      zphZodiacData* zodiac; ///< zodiac residues: owned when a temporary copy
      GameBase* object;      ///< object residues
      zphResidueObject* fader;
      Point3F position;
      F32 radius;
      Point2F range;
      ColorI color;
      F32 angle;             ///< degrees
      bool plain;            ///< added without a range: a terrain zodiac
      U32 fadeStart;         ///< virtual ms
      U32 end;               ///< virtual ms
      F32 fade;
      Residue* next;         ///< free list
   };

   /// A record from the free list (a new block when it is empty), timed from now.
   Residue* newRecord(F32 residueTime, F32 fadeTime);
   void freeRecord(Residue* record);
   /// Appends it (releasing the earliest-ending residue when the list is full), applies it once
   /// and asks for its subject's delete notification.
   void add(Residue* record);
   static bool addZodiacRecord(F32 residueTime, F32 fadeTime, zphZodiacData* dataBlock, const Point3F& position,
                               F32 radius, const Point2F& range, const ColorF& color, F32 angle, bool plain);
   /// Ends a record no list holds any more: its notification withdrawn, its object deleted
   /// (every other record of it dropped first) or its owned zodiac copy deleted.
   void release(Residue* record);
   /// Every record of the subject leaves the live list and the records being released, its
   /// notification withdrawn.
   void dropRecordsOf(SimObject* subject);
   void apply(const Residue& record) const;
   static SimObject* subjectOf(const Residue& record);

   Vector<Residue*> mLive[2];
   U32 mCurrent = 0;
   Vector<Residue*> mReleasing; ///< records of this update that have ended
   bool mNeedsSort = false;
   Vector<Residue*> mBlocks;
   Residue* mFree = nullptr;
   Clock mClock;
};
