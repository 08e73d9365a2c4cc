// PhysicalZone: a convex volume (given like a trigger's) that changes the physics of the
// shapes inside it: it scales their gravity and pushes them with a force that is a fixed
// vector, radial from the zone's centre, or radial in the horizontal plane; players moving
// through it also have their velocity scaled. The shapes' container update asks each zone
// around an object whether it holds the object (testObject) and, for an active zone that
// does not exclude it, takes the zone's gravity factor and force.
//
// Zones are scoped to every client so that clients can apply them in their own prediction.
// The settings and the polyhedron travel in the initial update only; the transform, the fade,
// the excluded objects (the first 15) and the active flag whenever they change.
#pragma once

#include "collision/earlyOutPolyList.h"
#include "collision/polyhedron.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"
#include <vector>

class Convex;

class PhysicalZone : public SceneObject
{
   typedef SceneObject Parent;

public:

   enum ForceType
   {
      VectorForce = 0,
      SphericalForce = 1,
      CylindricalForce = 2,
   };

   enum Masks
   {
      ActiveMask = 1 << 1,
      SettingsMask = 1 << 2,
      FadeMask = 1 << 3,
      PolyhedronMask = 1 << 4,
      MoveMask = 1 << 5,
      ExclusionMask = 1 << 6,
   };

   enum
   {
      MaxSentExcluded = 15, ///< the excluded list travels with a 4-bit count
   };

   PhysicalZone();
   ~PhysicalZone() override;
   DECLARE_CONOBJECT(PhysicalZone);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void onFieldModified(const char* fieldName) override;
   void onDeleteNotify(SimObject* object) override;
   void setTransform(const MatrixF& transform) override;
   void buildConvex(const Box3F& box, Convex* convex) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;

   void activate();
   void deactivate();
   bool isActive() const { return mActive; }
   bool testObject(SceneObject* object);
   bool isExcluded(SceneObject* object) const;
   void addExcluded(SceneObject* object);
   void removeExcluded(SceneObject* object);
   /// The force on the object (none for the radial kinds without one).
   Point3F getForce(const SceneObject* object) const;
   void setPolyhedron(const Polyhedron& polyhedron);
   const Polyhedron& getPolyhedron() const { return mPolyhedron; }
   /// A factor on the whole force, 0..1; travels as a byte.
   void setFadeAmount(F32 fade);
   F32 getFadeAmount() const { return mFade; }

   /// Before registration: the settings the script fields hold (onAdd checks their ranges).
   void setForceSettings(F32 velocityMod, F32 gravityMod, const Point3F& appliedForce, S32 forceType, bool orientForce);
   F32 getVelocityMod() const { return mVelocityMod; }
   F32 getGravityMod() const { return mGravityMod; }
   const Point3F& getAppliedForce() const { return mAppliedForce; }
   S32 getForceType() const { return mForceType; }

private:
   void updateMagnitude();
   /// Keeps the modifiers within [-40, 40] and each axis of the applied force within
   /// [-40000, 40000], each with its console error.
   void clampFields();

   F32 mVelocityMod = 1.0f;
   F32 mGravityMod = 1.0f;
   Point3F mAppliedForce = Point3F(0.0f, 0.0f, 0.0f);
   Polyhedron mPolyhedron;
   S32 mForceType = VectorForce;
   bool mOrientForce = false;

   EarlyOutPolyList mClippedList;
   bool mActive = true;
   Convex* mConvexList;
   std::vector<SimObjectPtr<SceneObject>> mExcluded; // deletion-safe pointers never move as raw bytes
   F32 mMagnitude = 0.0f;
   F32 mFade = 1.0f;
};
