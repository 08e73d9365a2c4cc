// Forces that move effects physically. A force datablock (drag or gravity) names the force set
// it joins; a force (zphForce) evaluates to a vector for a position, velocity and mass; the
// force registry finds a datablock's kind (drag first, then gravity); a force set
// (zphForceSet) holds the forces of one name and counts the fixed steps its modifiers take,
// once per frame of the virtual clock; zphForceSetList is the list of sets a choreographer owns.
#pragma once

#include "core/vector.h"
#include "game/gameBase.h"
#include "math/mPoint.h"

class zphForce;
class zphForceDesc;

class zphForceData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   zphForceData() = default;
   zphForceData(const zphForceData& source, bool clone);
   DECLARE_CONOBJECT(zphForceData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   StringTableEntry forceSetName = nullptr;
   /// The kind identifyForce found; a copy keeps it.
   zphForceDesc* forceDesc = nullptr;
};

class zphF_DragData : public zphForceData
{
   typedef zphForceData Parent;

public:
   zphF_DragData() = default;
   zphF_DragData(const zphF_DragData& source, bool clone);
   DECLARE_CONOBJECT(zphF_DragData);
   static void registerFields();
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// This datablock without "$$" statements, else a temporary copy with them evaluated.
   zphF_DragData* cloneAndPerformSubstitutions(const SimObject* owner, S32 index);

   F32 drag = 1.0f;
   F32 airDensity = 1.225f;
   F32 crossSectionalArea = 0.75f;
};
DefineConsoleType(TypezphF_DragDataPtr)

class zphF_GravityData : public zphForceData
{
   typedef zphForceData Parent;

public:
   zphF_GravityData() = default;
   zphF_GravityData(const zphF_GravityData& source, bool clone);
   DECLARE_CONOBJECT(zphF_GravityData);
   static void registerFields();
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphF_GravityData* cloneAndPerformSubstitutions(const SimObject* owner, S32 index);

   F32 gravity = 9.807f; ///< per unit mass, along -z
};
DefineConsoleType(TypezphF_GravityDataPtr)

class zphForce
{
public:
   virtual ~zphForce() = default;
   virtual bool setDataBlock(zphForceData* data)
   {
      mData = data;
      return data != nullptr;
   }
   virtual void start() {}
   virtual void update(F32) {}
   virtual Point3F evaluate(const Point3F& position, const Point3F& velocity, F32 mass);

   zphForceData* getDataBlock() const { return mData; }
   F32 fadeFactor = 1.0f;

protected:
   zphForceData* mData = nullptr;
};

class zphF_Drag : public zphForce
{
public:
   bool setDataBlock(zphForceData* data) override;
   /// k = drag x 0.5 x airDensity x crossSectionalArea.
   void start() override;
   /// -k |v| along v, times the mass (0 at rest).
   Point3F evaluate(const Point3F& position, const Point3F& velocity, F32 mass) override;
   F32 getK() const { return mK; }

private:
   zphF_DragData* mDragData = nullptr;
   F32 mK = 1.0f;
};

class zphF_Gravity : public zphForce
{
public:
   bool setDataBlock(zphForceData* data) override;
   /// (0, 0, -gravity x mass).
   Point3F evaluate(const Point3F& position, const Point3F& velocity, F32 mass) override;

private:
   zphF_GravityData* mGravityData = nullptr;
};

/// One force kind in the registry.
class zphForceDesc
{
public:
   zphForceDesc();
   virtual ~zphForceDesc() = default;
   virtual bool testForceType(const SimDataBlock* data) const = 0;
   virtual zphForce* create() const = 0;

   /// Gives the datablock the first kind that accepts it; false with a console error otherwise.
   static bool identifyForce(zphForceData* data);
   static const Vector<zphForceDesc*>* getRegistry() { return smRegistry; }

private:
   static Vector<zphForceDesc*>* smRegistry;
};

class zphForceSet
{
public:
   /// The step before any modifier asked for one, seconds.
   static constexpr F32 InitialStep = 10.0f;

   explicit zphForceSet(StringTableEntry name) : mName(name) {}

   StringTableEntry getName() const { return mName; }
   Vector<zphForce*>& getForces() { return mForces; }
   F32 getStep() const { return mStep; }
   /// A set steps at the smallest step any of its modifiers asks for; a step below 1 ms or not
   /// finite asks for 1/30 s.
   void lowerStep(F32 step);
   F32 getAccumulated() const { return mAccumulated; }

   /// The steps due for dt, counted once per virtual-clock frame: every caller in the frame of
   /// the last count gets that count again, and dt is added only once. A step below 1 ms or not
   /// finite counts as 1/30 s; at most 1,000 steps are counted at once, the rest of the time
   /// dropped.
   S32 getStepCount(F32 dt);
   /// getStepCount at a given virtual time (ms).
   S32 getStepCount(F32 dt, U32 now);
   /// Integrates the set's forces over the steps: each step the forces (in list order) at
   /// position + offset give the acceleration (x inverse mass), velocity grows by it x the step
   /// and offset by the velocity itself, once per step (not times the step).
   void integrate(S32 steps, const Point3F& position, F32 mass, F32 inverseMass, Point3F& velocity,
                  Point3F& offset) const;

private:
   StringTableEntry mName;
   Vector<zphForce*> mForces;
   F32 mStep = InitialStep;
   F32 mAccumulated = 0.0f;
   U32 mLastTime = 0;
   bool mCounted = false;
   S32 mLastCount = 0;
};

/// The force sets of a choreographer, in creation order (owned).
class zphForceSetList
{
public:
   zphForceSetList() = default;
   zphForceSetList(const zphForceSetList&) = delete;
   zphForceSetList& operator=(const zphForceSetList&) = delete;
   ~zphForceSetList() { clear(); }

   zphForceSet* find(StringTableEntry name) const;
   /// Appends the force to the set of the name, made when missing; the set.
   zphForceSet* add(StringTableEntry name, zphForce* force);
   /// Removes the force's first occurrence from the set of the name; the set stays.
   void remove(StringTableEntry name, zphForce* force);
   void clear();
   U32 size() const { return mSets.size(); }

private:
   Vector<zphForceSet*> mSets;
};
