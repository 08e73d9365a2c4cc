// Force datablocks (fields, wire, copies), the drag and gravity forces, the force registry and
// its identification, force sets' step counts and the set list.
#include "zph/ce/zphForce.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "platform/platform.h"

#include <cmath>

// Datablocks carry the parameters of drag and gravity and the name of a force set. identifyForce
// matches a datablock to a registered kind, whose create makes the force object; that force then
// takes its datablock through setDataBlock and, for drag, computes its constant in start. Forces
// are grouped by name in a zphForceSetList. A set turns frame time into a number of fixed steps
// with getStepCount, and integrate applies the sum of its forces over those steps to a velocity
// and an offset.
IMPLEMENT_CO_DATABLOCK(zphForceData);
IMPLEMENT_CO_DATABLOCK(zphF_DragData);
ConsoleDatablockType(zphF_DragData)
IMPLEMENT_CO_DATABLOCK(zphF_GravityData);
ConsoleDatablockType(zphF_GravityData)

namespace
{
/// A step below this or not finite counts as 1/30 s, so a set never loops on a zero step.
const F32 MinStep = 0.001f;
const F32 DefaultStep = 1.0f / 30.0f;
/// At most this many steps in one count.
const S32 MaxSteps = 1000;
/// Below this speed the drag direction is the velocity itself.
const F32 MinDragSpeed = 0.0001f;

// The result is either the datablock passed in or a new temporary copy, so a caller has to compare
// pointers before deleting it.
template <class T> T* cloneOf(T* data, const SimObject* owner, S32 index)
{
   if (!owner || data->getSubstitutionCount() == 0)
      return data;
   T* copy = new T(*data, true);
   data->performSubstitutions(copy, owner, index);
   return copy;
}

// T is a force class that also names its datablock type as Data, which lets one template supply
// both the type test and the factory.
template <class T> class zphForceKind : public zphForceDesc
{
public:
   bool testForceType(const SimDataBlock* data) const override
   {
      // Class reps are compared for identity, so a datablock of a class derived from Data is not
      // accepted.
      return data && data->getClassRep() == T::Data::getStaticClassRep();
   }
   zphForce* create() const override { return new T; }
};

struct DragKind : zphF_Drag
{
   typedef zphF_DragData Data;
};
struct GravityKind : zphF_Gravity
{
   typedef zphF_GravityData Data;
};
} // namespace

// ---- Datablocks --------------------------------------------------------------------------------

zphForceData::zphForceData(const zphForceData& source, bool clone)
   : GameBaseData(source, clone), forceSetName(source.forceSetName), forceDesc(source.forceDesc)
{
}

void zphForceData::registerFields()
{
   Parent::registerFields();
   addField("forceSetName", TypeString, Offset(forceSetName, zphForceData));
}

void zphForceData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // forceDesc is a local pointer and is not sent; a received datablock has no kind until
   // identifyForce runs on it.
   stream->writeString(forceSetName);
}

void zphForceData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   char text[BitStream::StringBufferSize];
   stream->readString(text);
   // Interning the name matters beyond storage: zphForceSetList::find compares names by pointer.
   forceSetName = StringTable->insert(text);
}

zphF_DragData::zphF_DragData(const zphF_DragData& source, bool clone)
   : zphForceData(source, clone), drag(source.drag), airDensity(source.airDensity),
     crossSectionalArea(source.crossSectionalArea)
{
}

void zphF_DragData::registerFields()
{
   Parent::registerFields();
   addField("drag", TypeF32, Offset(drag, zphF_DragData));
   addField("airDensity", TypeF32, Offset(airDensity, zphF_DragData));
   addField("crossSectionalArea", TypeF32, Offset(crossSectionalArea, zphF_DragData));
}

void zphF_DragData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(drag);
   stream->write(airDensity);
   stream->write(crossSectionalArea);
}

void zphF_DragData::unpackData(BitStream* stream)
{
   // Reads must follow the order of packData exactly, parent first, because the values carry no
   // tags.
   Parent::unpackData(stream);
   stream->read(&drag);
   stream->read(&airDensity);
   stream->read(&crossSectionalArea);
}

zphF_DragData* zphF_DragData::cloneAndPerformSubstitutions(const SimObject* owner, S32 index)
{
   return cloneOf(this, owner, index);
}

zphF_GravityData::zphF_GravityData(const zphF_GravityData& source, bool clone)
   : zphForceData(source, clone), gravity(source.gravity)
{
}

void zphF_GravityData::registerFields()
{
   Parent::registerFields();
   addField("gravity", TypeF32, Offset(gravity, zphF_GravityData));
}

void zphF_GravityData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(gravity);
}

void zphF_GravityData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&gravity);
}

zphF_GravityData* zphF_GravityData::cloneAndPerformSubstitutions(const SimObject* owner, S32 index)
{
   return cloneOf(this, owner, index);
}

// ---- Forces ------------------------------------------------------------------------------------

Point3F zphForce::evaluate(const Point3F&, const Point3F&, F32)
{
   return Point3F(0, 0, 0);
}

bool zphF_Drag::setDataBlock(zphForceData* data)
{
   // Null or a datablock of another kind gives null here, and the call returns false without
   // reaching the base.
   mDragData = dynamic_cast<zphF_DragData*>(data);
   return mDragData && zphForce::setDataBlock(data);
}

void zphF_Drag::start()
{
   // The defaults give 1 x 0.5 x 1.225 x 0.75 = 0.459375. The value is cached, so later changes to
   // the datablock have no effect until start runs again.
   if (mDragData)
      mK = mDragData->drag * 0.5f * mDragData->airDensity * mDragData->crossSectionalArea;
}

Point3F zphF_Drag::evaluate(const Point3F&, const Point3F& velocity, F32 mass)
{
   const F32 speed = velocity.len();
   // Skipping the division near rest avoids dividing by zero; the force there is vanishingly small
   // anyway.
   const Point3F direction = speed > MinDragSpeed ? velocity / speed : velocity;
   // With k 0.5, velocity (4, 0, 0) and mass 2 the force is (-4, 0, 0). The mass factor cancels
   // against the inverse mass in integrate.
   return direction * (-(mK * speed)) * mass;
}

bool zphF_Gravity::setDataBlock(zphForceData* data)
{
   mGravityData = dynamic_cast<zphF_GravityData*>(data);
   return mGravityData && zphForce::setDataBlock(data);
}

Point3F zphF_Gravity::evaluate(const Point3F&, const Point3F&, F32 mass)
{
   return Point3F(0.0f, 0.0f, mGravityData ? -mGravityData->gravity * mass : 0.0f);
}

// ---- Registry ----------------------------------------------------------------------------------

Vector<zphForceDesc*>* zphForceDesc::smRegistry = nullptr;

zphForceDesc::zphForceDesc()
{
   // Kinds register from constructors of static objects, so the list is made on first use and does
   // not depend on initialization order.
   if (!smRegistry)
      smRegistry = new Vector<zphForceDesc*>;
   smRegistry->push_back(this);
}

bool zphForceDesc::identifyForce(zphForceData* data)
{
   if (!data)
   {
      Con::errorf("zphForceDesc::identifyForce() -- force datablock was not specified.");
      return false;
   }
   if (!smRegistry)
   {
      Con::errorf("zphForceDesc::identifyForce() -- force registration list has not been allocated.");
      return false;
   }
   if (smRegistry->empty())
   {
      Con::errorf("zphForceDesc::identifyForce() -- no forces have been registered.");
      return false;
   }
   for (zphForceDesc* desc : *smRegistry)
      if (desc->testForceType(data))
      {
         data->forceDesc = desc;
         return true;
      }
   Con::errorf("zphForceDesc::identifyForce() -- force %s has an undefined type. -- %d", data->getName() ? data->getName() : "",
               S32(smRegistry->size()));
   return false;
}

// Drag registers first, then gravity (one translation unit: definition order).
static zphForceKind<DragKind> sDragDesc;
static zphForceKind<GravityKind> sGravityDesc;

// ---- Force sets --------------------------------------------------------------------------------

void zphForceSet::lowerStep(F32 step)
{
   if (!std::isfinite(step) || step < MinStep)
      step = DefaultStep;
   // The step only ever shrinks: requests for 0.05, 0.02 and 0.05 leave 0.02.
   if (step < mStep)
      mStep = step;
}

S32 zphForceSet::getStepCount(F32 dt)
{
   return getStepCount(dt, Platform::getVirtualMilliseconds());
}

S32 zphForceSet::getStepCount(F32 dt, U32 now)
{
   // mCounted tells a first call at time 0 from a repeat, since mLastTime also starts at 0.
   if (mCounted && now == mLastTime)
      return mLastCount;
   mCounted = true;
   mLastTime = now;
   if (std::isfinite(dt) && dt > 0.0f)
      mAccumulated += dt;
   // Time short of one step stays accumulated for later frames. A set still at its initial step of
   // 10 s takes no step until that much has built up.
   if (mStep > mAccumulated)
      mLastCount = 0;
   else if (F64(mAccumulated) / F64(mStep) > F64(MaxSteps))
   {
      // A long stall: the steps the update can afford, the rest of the time dropped.
      mLastCount = MaxSteps;
      mAccumulated = 0.0f;
   }
   else
   {
      // The limit above has already bounded the quotient, so the cast cannot overflow. With 0.11 s
      // accumulated and a step of 0.05, two steps are due and about 0.01 s is kept.
      mLastCount = S32(std::floor(mAccumulated / mStep));
      mAccumulated -= F32(mLastCount) * mStep;
      // The float remainder may land a hair outside [0, step).
      if (mAccumulated < 0.0f)
         mAccumulated = 0.0f;
      while (mAccumulated >= mStep)
      {
         mAccumulated -= mStep;
         mLastCount++;
      }
   }
   return mLastCount;
}

void zphForceSet::integrate(S32 steps, const Point3F& position, F32 mass, F32 inverseMass, Point3F& velocity,
                            Point3F& offset) const
{
   for (S32 i = 0; i < steps; i++)
   {
      Point3F force(0, 0, 0);
      // Every force in a step sees the same offset and velocity; both change only after the sum is
      // complete, so list order does not favour one force.
      for (zphForce* each : mForces)
         force += each->evaluate(position + offset, velocity, mass);
      // Velocity is updated before the offset uses it, so a force already moves the object in the
      // step where it first acts.
      velocity += force * inverseMass * mStep;
      offset += velocity;
   }
}

zphForceSet* zphForceSetList::find(StringTableEntry name) const
{
   // The comparison is by pointer, so the name must come from the string table; equal text held
   // elsewhere finds nothing.
   for (zphForceSet* set : mSets)
      if (set->getName() == name)
         return set;
   return nullptr;
}

zphForceSet* zphForceSetList::add(StringTableEntry name, zphForce* force)
{
   zphForceSet* set = find(name);
   if (!set)
   {
      set = new zphForceSet(name);
      mSets.push_back(set);
   }
   // Duplicates are not filtered: a force added twice is evaluated twice per step and needs two
   // calls to remove.
   set->getForces().push_back(force);
   return set;
}

void zphForceSetList::remove(StringTableEntry name, zphForce* force)
{
   zphForceSet* set = find(name);
   if (!set)
      return;
   Vector<zphForce*>& forces = set->getForces();
   for (U32 i = 0; i < forces.size(); i++)
      if (forces[i] == force)
      {
         forces.erase(i);
         return;
      }
}

void zphForceSetList::clear()
{
   // Only the sets are deleted. The forces in them are not owned here and must be freed by whoever
   // created them.
   for (zphForceSet* set : mSets)
      delete set;
   mSets.clear();
}
