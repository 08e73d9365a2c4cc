// Physical zones: their fields and range checks, the force kinds, the excluded objects and
// the update.
#include "game/physicalZone.h"
#include "collision/convex.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "game/ghostTransform.h"
#include "game/trigger.h"
#include "math/mMathFn.h"
#include "math/mathTypes.h"
#include "sim/netConnection.h"
#include <cmath>

// Holds a zone's settings, turns them into a force on an object, and carries the zone from server
// to client. onAdd brings the fields into range, builds the clip planes from the polyhedron, and
// derives the magnitude that getForce reads for the radial kinds. Setters mark mask bits,
// packUpdate writes a flagged section for each group of state, and unpackUpdate reads the same
// sections in the same order. The clip planes depend on polyhedron, transform and scale together,
// so they are rebuilt whenever the polyhedron or the transform is set.
IMPLEMENT_CO_NETOBJECT(PhysicalZone);

namespace
{
const char* const InvalidUpdate = "Invalid packet PhysicalZone::unpackUpdate()";

// The two radial kinds each have two spellings, so scripts may write "spherical" or "sphere". The
// row count passed to sForceTypeTable has to match this list.
const EnumTable::Enums sForceTypeEnums[] = {
   {PhysicalZone::VectorForce, "vector"},
   {PhysicalZone::SphericalForce, "spherical"},
   {PhysicalZone::CylindricalForce, "cylindrical"},
   {PhysicalZone::SphericalForce, "sphere"},
   {PhysicalZone::CylindricalForce, "cylinder"},
};
const EnumTable sForceTypeTable(5, sForceTypeEnums);

const F32 ModLimit = 40.0f;
const F32 ForceLimit = 40000.0f;
// Four bits hold counts up to 15, which is MaxSentExcluded; raising one means raising the other.
const U32 ExcludedCountBits = 4;
// Thirteen bits hold ghost indices 0 to 8191.
const U32 ExcludedGhostBits = 13;

/// The vector normalised, unchanged when too short for it.
Point3F normalisedOrSame(const Point3F& v)
{
   // Below the threshold the division would blow up rounding noise or divide by zero. An object
   // exactly at the zone's centre gives a zero vector here, and so no radial push.
   const F32 length = v.len();
   return length > 0.0001f ? v / length : v;
}

bool finite(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

PhysicalZone::PhysicalZone() : mConvexList(new Convex)
{
   // ScopeAlways keeps the zone ghosted to clients wherever they are, which their own prediction
   // relies on.
   mNetFlags |= Ghostable | ScopeAlways;
   mTypeMask |= PhysicalZoneObjectType;
}

PhysicalZone::~PhysicalZone()
{
   // The zone owns the list head it allocated in the constructor; the entries are dropped earlier,
   // in onRemove.
   delete mConvexList;
}

void PhysicalZone::registerFields()
{
   Parent::registerFields();
   addGroup("Misc");
   addField("velocityMod", TypeF32, Offset(mVelocityMod, PhysicalZone));
   addField("gravityMod", TypeF32, Offset(mGravityMod, PhysicalZone));
   addField("appliedForce", TypePoint3F, Offset(mAppliedForce, PhysicalZone));
   // The polyhedron goes through a checking setter, unlike the plain fields, because it is parsed
   // from text.
   addProtectedField("polyhedron", TypeTriggerPolyhedron, Offset(mPolyhedron, PhysicalZone),
                     TriggerPolyhedron::checkFieldText);
   endGroup("Misc");
   addField("forceType", TypeEnum, Offset(mForceType, PhysicalZone), 1, &sForceTypeTable);
   addField("orientForce", TypeBool, Offset(mOrientForce, PhysicalZone));
}

bool PhysicalZone::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Clamping comes before updateMagnitude, so the magnitude is taken from the clamped force: an x
   // of 50000 becomes 40000 and the magnitude follows it.
   clampFields();
   // setPolyhedron assigns its argument to mPolyhedron, so it is given a copy and not a reference
   // to the member itself.
   const Polyhedron copy = mPolyhedron;
   setPolyhedron(copy);
   updateMagnitude();
   addToScene();
   return true;
}

void PhysicalZone::clampFields()
{
   if (mVelocityMod < -ModLimit || mVelocityMod > ModLimit)
   {
      Con::errorf("PhysicalZone: velocity mod out of range.  [-40, 40]");
      mVelocityMod = mClampF(mVelocityMod, -ModLimit, ModLimit);
   }
   if (mGravityMod < -ModLimit || mGravityMod > ModLimit)
   {
      Con::errorf("PhysicalZone: GravityMod out of range.  [-40, 40]");
      mGravityMod = mClampF(mGravityMod, -ModLimit, ModLimit);
   }
   static const char* const Axes[3] = {"x", "y", "z"};
   for (S32 axis = 0; axis < 3; axis++)
   {
      // A reference into the vector, so the clamp below writes straight back to that axis.
      F32& component = mAppliedForce[axis];
      if (component < -ForceLimit || component > ForceLimit)
      {
         Con::errorf("PhysicalZone: applied force: %s out of range.  [-40000, 40000]", Axes[axis]);
         component = mClampF(component, -ForceLimit, ForceLimit);
      }
   }
}

void PhysicalZone::onRemove()
{
   mConvexList->nukeList();
   removeFromScene();
   Parent::onRemove();
}

void PhysicalZone::onFieldModified(const char* fieldName)
{
   // A field set after the zone was added keeps the ranges that adding it keeps.
   if (isProperlyAdded())
      clampFields();
   // These two fields are the inputs of mMagnitude. Clamping has already run for an added zone, so
   // the magnitude uses the kept value.
   if (Platform::stricmp(fieldName, "appliedForce") == 0 || Platform::stricmp(fieldName, "forceType") == 0)
      updateMagnitude();
}

// Caches the strength of the radial kinds: the full length for spherical, the horizontal length
// for cylindrical. An applied force of (3, 4, 12) gives 13 and 5. The vector kind uses
// mAppliedForce directly and needs no magnitude.
void PhysicalZone::updateMagnitude()
{
   if (mForceType == SphericalForce)
      mMagnitude = mAppliedForce.len();
   else if (mForceType == CylindricalForce)
      mMagnitude = Point3F(mAppliedForce.x, mAppliedForce.y, 0.0f).len();
}

void PhysicalZone::setPolyhedron(const Polyhedron& polyhedron)
{
   mPolyhedron = polyhedron;
   TriggerPolyhedron::apply(mPolyhedron, mObjectBox, mClippedList);
   // Re-applies the present transform now that the object box has been handed to apply. Calling
   // the base version avoids marking MoveMask, as the zone has not moved.
   SceneObject::setTransform(getTransform());
   TriggerPolyhedron::setClipTransform(mClippedList, getWorldTransform(), getScale());
}

void PhysicalZone::setTransform(const MatrixF& transform)
{
   Parent::setTransform(transform);
   // The clip planes are tied to the world transform, so testObject would test the old place if
   // this were left out.
   TriggerPolyhedron::setClipTransform(mClippedList, getWorldTransform(), getScale());
   if (isServerObject())
      setMaskBits(MoveMask);
}

void PhysicalZone::buildConvex(const Box3F& box, Convex* convex)
{
   TriggerPolyhedron::buildConvex(this, *mConvexList, box, convex);
}

void PhysicalZone::activate()
{
   // Marks an update only on a real change. The flag itself is written in every update, so the bit
   // serves to make one happen.
   if (!mActive)
      setMaskBits(ActiveMask);
   mActive = true;
}

void PhysicalZone::deactivate()
{
   if (mActive)
      setMaskBits(ActiveMask);
   mActive = false;
}

bool PhysicalZone::testObject(SceneObject* object)
{
   // Takes both the polyhedron and the clip list, which setPolyhedron and setTransform keep in
   // step.
   return TriggerPolyhedron::testObject(mPolyhedron, mClippedList, getWorldBox(), object);
}

bool PhysicalZone::isExcluded(SceneObject* object) const
{
   for (const SimObjectPtr<SceneObject>& excluded : mExcluded)
      if (excluded.getObject() == object)
         return true;
   return false;
}

void PhysicalZone::addExcluded(SceneObject* object)
{
   // Null and duplicates are ignored, so each listed object has one entry and one delete
   // notification, which removeExcluded undoes.
   if (!object || isExcluded(object))
      return;
   mExcluded.push_back(object);
   deleteNotify(object);
   setMaskBits(ExclusionMask);
}

void PhysicalZone::removeExcluded(SceneObject* object)
{
   for (S32 i = 0; i < S32(mExcluded.size()); i++)
      if (mExcluded[i].getObject() == object)
      {
         mExcluded.erase(mExcluded.begin() + i);
         clearNotify(object);
         setMaskBits(ExclusionMask);
         return;
      }
}

void PhysicalZone::onDeleteNotify(SimObject* object)
{
   // A deleted object leaves the excluded list.
   for (S32 i = 0; i < S32(mExcluded.size()); i++)
      if (mExcluded[i].getObject() == object || !mExcluded[i].getObject())
      {
         mExcluded.erase(mExcluded.begin() + i);
         setMaskBits(ExclusionMask);
         break;
      }
   Parent::onDeleteNotify(object);
}

void PhysicalZone::setForceSettings(F32 velocityMod, F32 gravityMod, const Point3F& appliedForce, S32 forceType,
                                    bool orientForce)
{
   // Plain assignments with no clamping, magnitude or mask bits; onAdd does the first two, which
   // is why this belongs before registration.
   mVelocityMod = velocityMod;
   mGravityMod = gravityMod;
   mAppliedForce = appliedForce;
   mForceType = forceType;
   mOrientForce = orientForce;
}

void PhysicalZone::setFadeAmount(F32 fade)
{
   // A fade that is not finite becomes 0, as a clamp cannot be relied on to order a NaN.
   mFade = mClampF(std::isfinite(fade) ? fade : 0.0f, 0.0f, 1.0f);
   if (mFade < 1.0f)
      setMaskBits(FadeMask);
}

Point3F PhysicalZone::getForce(const SceneObject* object) const
{
   if (mForceType == VectorForce)
   {
      // Works on a copy, since mulV rotates in place; with orientForce the vector is given in the
      // zone's own axes and turned into world axes.
      Point3F force = mAppliedForce;
      if (mOrientForce)
         getTransform().mulV(force);
      return force * mFade;
   }
   // The radial kinds need a position to push away from, so no object means no force.
   if (!object)
      return Point3F(0.0f, 0.0f, 0.0f);
   Point3F d = object->getPosition() - getPosition();
   if (mForceType == SphericalForce)
      return normalisedOrSame(d) * (mFade * mMagnitude);
   if (!mOrientForce)
      return normalisedOrSame(Point3F(d.x, d.y, 0.0f)) * mMagnitude * mFade;
   // Brings the offset into zone space, so that "horizontal" means the zone's own x and y plane.
   // The applied z is then added along the zone's axis, and the sum is rotated back to world
   // space.
   getWorldTransform().mulV(d);
   Point3F force = normalisedOrSame(Point3F(d.x, d.y, 0.0f)) * mMagnitude;
   force.z = mAppliedForce.z;
   getTransform().mulV(force);
   return force * mFade;
}

U32 PhysicalZone::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag((mask & PolyhedronMask) != 0))
      TriggerPolyhedron::write(stream, mPolyhedron);
   if (stream->writeFlag((mask & MoveMask) != 0))
   {
      writeTransformAndScale(stream, getTransform(), mObjectScale);
   }
   if (stream->writeFlag((mask & SettingsMask) != 0))
   {
      stream->write(mVelocityMod);
      stream->write(mGravityMod);
      stream->write(mAppliedForce.x);
      stream->write(mAppliedForce.y);
      stream->write(mAppliedForce.z);
      stream->writeInt(U32(mForceType) & 3, 2);
      stream->writeFlag(mOrientForce);
   }
   // Truncates to a byte: a fade of 0.5 becomes 127 and is read back as about 0.498.
   if (stream->writeFlag((mask & FadeMask) != 0))
      stream->writeInt(U32(mClampF(mFade, 0.0f, 1.0f) * 255.0f), 8);
   if (stream->writeFlag((mask & ExclusionMask) != 0))
   {
      // Caps the count to what its four bits can hold: with 20 excluded objects, the first 15 are
      // sent.
      const U32 count = getMin(U32(mExcluded.size()), U32(MaxSentExcluded));
      stream->writeInt(count, ExcludedCountBits);
      for (U32 i = 0; i < count; i++)
      {
         SceneObject* excluded = mExcluded[i];
         // An object without a ghost on this connection still takes its place in the count, as a
         // single false flag, so the reader stays in step.
         const S32 ghost = excluded && connection ? connection->getGhostIndex(excluded) : -1;
         if (stream->writeFlag(ghost != -1))
            stream->writeInt(U32(ghost), ExcludedGhostBits);
      }
   }
   stream->writeFlag(mActive);
   return retMask;
}

void PhysicalZone::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (stream->readFlag())
   {
      Polyhedron polyhedron;
      if (!TriggerPolyhedron::read(stream, polyhedron))
      {
         // Returning here leaves the later sections unread, because the stream position can no
         // longer be relied on.
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      setPolyhedron(polyhedron);
   }
   if (stream->readFlag())
   {
      MatrixF transform;
      Point3F scale;
      if (!readTransformAndScale(stream, &transform, &scale))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      // The scale goes first because setTransform rebuilds the clip planes with getScale().
      setScale(scale);
      setTransform(transform);
   }
   if (stream->readFlag())
   {
      stream->read(&mVelocityMod);
      stream->read(&mGravityMod);
      stream->read(&mAppliedForce.x);
      stream->read(&mAppliedForce.y);
      stream->read(&mAppliedForce.z);
      mForceType = S32(stream->readInt(2));
      mOrientForce = stream->readFlag();
      if (!std::isfinite(mVelocityMod) || !std::isfinite(mGravityMod) || !finite(mAppliedForce))
      {
         mVelocityMod = mGravityMod = 1.0f;
         mAppliedForce.set(0.0f, 0.0f, 0.0f);
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      // The magnitude is not sent; it is derived again from the force and kind just read.
      updateMagnitude();
   }
   mFade = stream->readFlag() ? F32(stream->readInt(8)) / 255.0f : 1.0f;
   if (stream->readFlag())
   {
      mExcluded.clear();
      const U32 count = stream->readInt(ExcludedCountBits);
      for (U32 i = 0; i < count; i++)
         if (stream->readFlag())
         {
            const S32 ghost = S32(stream->readInt(ExcludedGhostBits));
            // The cast drops a ghost that is not a scene object, and an unresolved one gives null;
            // neither enters the list.
            SceneObject* object = connection ? dynamic_cast<SceneObject*>(connection->resolveGhost(ghost)) : nullptr;
            if (object)
               mExcluded.push_back(object);
         }
   }
   mActive = stream->readFlag();
}

ConsoleMethod(PhysicalZone, activate, void, 2, 2)
{
   // Scripts can switch the server's zone only; clients receive the flag through unpackUpdate.
   if (object->isServerObject())
      object->activate();
}

ConsoleMethod(PhysicalZone, deactivate, void, 2, 2)
{
   if (object->isServerObject())
      object->deactivate();
}
