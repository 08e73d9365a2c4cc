// InteriorResource: the resource of a ".dif" file (resource version 44): its detail levels
// (0 the most detailed), the interiors of its moving parts, and the records from which a placed
// instance makes triggers, moving parts, force fields, special nodes and game objects. The
// resource manager makes one with the ".dif" create function; it owns every record.
//
// The file is outside input and is read whole from memory: every count is checked against the
// bytes left before anything is sized by it, every index a record holds (a moving part's
// interior, its triggers, a trigger volume's edges) is checked, and a failure anywhere refuses
// the file with a console line naming the list that failed.
#pragma once

#include "collision/polyhedron.h"
#include "core/resManager.h"
#include "math/mPoint.h"
#include "math/mQuat.h"

class ForceField;
class Interior;
class Stream;
class TSReadCursor;

/// Name-value pairs that become fields of the object made from a record.
struct InteriorDict
{
   /// Each text keeps at most this many characters (longer ones are cut with a warning).
   static constexpr U32 MaxText = 31;

   struct Entry
   {
      char name[MaxText + 1];
      char value[MaxText + 1];
   };
   Vector<Entry> entries;

   bool read(TSReadCursor& cursor);
};

struct InteriorResTrigger
{
   char name[256];
   StringTableEntry datablock = nullptr;
   InteriorDict dictionary;
   Point3F offset;
   Polyhedron polyhedron;

   bool read(TSReadCursor& cursor);
};

struct InteriorPathFollower
{
   struct WayPoint
   {
      Point3F position;
      QuatF rotation;
      U32 msToNext;
      U32 smoothingType;
   };

   StringTableEntry name = nullptr;
   StringTableEntry datablock = nullptr;
   U32 interiorIndex = 0; ///< into the resource's sub-interiors
   U32 pathIndex = 0;     ///< not in the file
   Point3F offset;
   Vector<U32> triggerIds; ///< into the resource's triggers
   Vector<WayPoint> wayPoints;
   U32 totalMS = 0;
   InteriorDict dictionary;

   bool read(TSReadCursor& cursor);
};

struct InteriorResSpecialNode
{
   StringTableEntry name = nullptr;
   Point3F position;

   bool read(TSReadCursor& cursor);
};

struct InteriorResGameEntity
{
   StringTableEntry datablock = nullptr;
   StringTableEntry gameClass = nullptr;
   Point3F position;
   InteriorDict dictionary;

   bool read(TSReadCursor& cursor);
};

/// Anything a tool may attach to a resource; deleted with it.
class InteriorResourceExtra
{
public:
   virtual ~InteriorResourceExtra() {}
};

class InteriorResource : public ResourceInstance
{
public:
   static constexpr U32 FileVersion = 44;

   InteriorResource() {}
   ~InteriorResource() override;
   InteriorResource(const InteriorResource&) = delete;
   InteriorResource& operator=(const InteriorResource&) = delete;

   /// The ".dif" create function: the file read into memory and through read; null on failure.
   static ResourceInstance* create(Stream& stream);
   /// The whole file from the cursor; false (a console error naming the list) on failure.
   bool read(TSReadCursor& cursor);

   /// Takes a detail level assembled in memory (tools and tests); the resource owns it.
   void addDetailLevel(Interior* interior) { mDetailLevels.push_back(interior); }
   /// Takes a moving part's interior assembled in memory (tools and tests); the resource owns it.
   void addSubObject(Interior* interior) { mSubInteriors.push_back(interior); }

   U32 getNumDetailLevels() const { return mDetailLevels.size(); }
   Interior* getDetailLevel(U32 i) const { return mDetailLevels[i]; }
   U32 getNumSubObjects() const { return mSubInteriors.size(); }
   Interior* getSubObject(U32 i) const { return mSubInteriors[i]; }
   U32 getNumTriggers() const { return mTriggers.size(); }
   InteriorResTrigger* getTrigger(U32 i) const { return mTriggers[i]; }
   U32 getNumInteriorPathFollowers() const { return mPathFollowers.size(); }
   InteriorPathFollower* getInteriorPathFollower(U32 i) const { return mPathFollowers[i]; }
   U32 getNumForceFields() const { return mForceFields.size(); }
   ForceField* getForceField(U32 i) const { return mForceFields[i]; }
   U32 getNumSpecialNodes() const { return mSpecialNodes.size(); }
   InteriorResSpecialNode* getSpecialNode(U32 i) const { return mSpecialNodes[i]; }
   U32 getNumGameEntities() const { return mGameEntities.size(); }
   InteriorResGameEntity* getGameEntity(U32 i) const { return mGameEntities[i]; }

private:
   /// The records of one list, each made empty and read in turn; the first that fails ends it
   /// with the message (the element's index filled in).
   template <class T, class F> bool readRecords(TSReadCursor& cursor, Vector<T*>& list, U64 minBytes,
                                                 const char* message, F readOne);
   /// What records index in other lists.
   bool checkReferences() const;

   Vector<Interior*> mDetailLevels;
   Vector<Interior*> mSubInteriors;
   Vector<InteriorResTrigger*> mTriggers;
   Vector<InteriorPathFollower*> mPathFollowers;
   Vector<ForceField*> mForceFields;
   Vector<InteriorResSpecialNode*> mSpecialNodes;
   Vector<InteriorResGameEntity*> mGameEntities;
   InteriorResourceExtra* mExtraObject = nullptr;
};
