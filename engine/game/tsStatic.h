// TSStatic: scenery made from a shape file (rocks, props, buildings) that never moves by
// simulation, has no datablock, takes no damage and runs no script logic. The server creates
// it from the mission and ghosts it once to every client (it is always in scope); both sides
// load the shape, collide with it and answer line-of-sight rays against it; clients draw it
// with the lighting fields and a distance fade (alpha LOD).
//
// Collision uses the details whose names hold "collision-", one convex each (TSStaticConvex);
// rays use the line-of-sight details: per collision detail the detail named "LOS-<index + 9>"
// when the shape has one, else the collision detail itself, and every other detail whose name
// holds "los-". A client-only variant (ClientSideTSStatic) reuses all of it.
//
// Every update carries the transform, the scale and the shape name; the lighting fields, the
// fade settings and at most seven light ghosts travel under LightingMask, which moving the
// object marks too. A client reads the shape name only when its ghost is created.
#pragma once

#include "core/resManager.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"

class TSShape;
class TSShapeInstance;

class TSStatic : public SceneObject
{
   typedef SceneObject Parent;

public:
   enum TSStaticMasks
   {
      LightingMask = 1 << 1, ///< the lighting block; set by every move too
   };

   enum
   {
      /// The line-of-sight detail of collision detail i is named "LOS-<i + LOSNameOffset>".
      LOSNameOffset = 9,
   };

   /// Beyond this distance from the camera the shape draws with reduced textures.
   static constexpr F32 LowResDistance = 15.0f;

   TSStatic();
   ~TSStatic() override;
   DECLARE_CONOBJECT(TSStatic);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   /// On the server every state bit is sent again.
   void afterInspectorApply() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   /// Moves the object and its render transform, and marks LightingMask.
   void setTransform(const MatrixF& transform) override;
   /// On the server a scale component of 0 (or not finite) is raised to the smallest scale
   /// with a warning: the object's box and its convexes divide by it.
   void setScale(const Point3F& scale) override;

   void buildConvex(const Box3F& box, Convex* convex) override;
   bool buildPolyList(AbstractPolyList* polyList, const Box3F& box, const SphereF& sphere) override;
   /// Object space: the nearest hit over the line-of-sight details.
   bool castRay(const Point3F& start, const Point3F& end, RayInfo* info) override;

   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   /// The named node in the world: its current transform with the translation scaled, under
   /// the object transform; the object transform for a node the shape lacks.
   virtual void getNodeWorldTransform(const char* nodeName, MatrixF* out);

   TSShapeInstance* getShapeInstance() const { return mShapeInstance; }
   TSShape* getShape() const;
   StringTableEntry getShapeName() const { return mShapeName; }
   const Vector<S32>& getCollisionDetails() const { return mCollisionDetails; }
   const Vector<S32>& getLOSDetails() const { return mLOSDetails; }
   /// The fade of the last render pass (1: opaque).
   F32 getAlpha() const { return mAlpha; }
   /// The fade for a camera at distance; negative when the shape is not drawn there.
   F32 computeAlpha(F32 distance) const;

   /// The smallest scale a server object takes on any axis.
   static constexpr F32 MinScale = 0.001f;

protected:
   /// Loads the shape, sets the object box, makes the instance (with its textures when asked)
   /// and finds the collision and line-of-sight details; false, with the console error, when
   /// there is no name or no shape. losNameOffset names the line-of-sight detail of each
   /// collision detail.
   bool loadShape(bool loadMaterials, S32 losNameOffset);

   Convex* mConvexList;
   StringTableEntry mShapeName;
   U32 mShapeHash = 0; ///< the texture sort key of the render images
   ResourceHandle<TSShape> mShape;
   TSShapeInstance* mShapeInstance = nullptr;
   Vector<S32> mCollisionDetails;
   Vector<S32> mLOSDetails;
   F32 mAlphaLODStart = 100.0f;
   F32 mAlphaLODEnd = 150.0f;
   F32 mAlpha = 1.0f;
   bool mAlphaLODInverse = false;
};
