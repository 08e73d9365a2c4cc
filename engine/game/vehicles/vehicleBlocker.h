// VehicleBlocker: an invisible box placed in a mission to keep vehicles out of an area. It
// offers a box convex to the collision queries of movers whose collision mask holds
// VehicleBlockerObjectType (the vehicles; players and items leave it out and pass through),
// and no ray or polygon-list geometry, so line-of-sight tests and ray casts ignore it.
//
// Its box comes from dimensions: x and y are half-widths about the object's origin, z the full
// height upward from it. Every client has it (it is always in scope), and every update carries
// its whole state: transform, scale and dimensions.
#pragma once

#include "sim/objectTypes.h"
#include "sim/sceneObject.h"

class VehicleBlocker : public SceneObject
{
   typedef SceneObject Parent;

public:
   enum
   {
      StateMask = 1 << 0, ///< any change: the update carries everything
   };

   VehicleBlocker();
   ~VehicleBlocker() override;
   DECLARE_CONOBJECT(VehicleBlocker);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   /// Gives the mover's working list the blocker's box once while the query box meets it.
   void buildConvex(const Box3F& box, Convex* convex) override;

   /// The server sends the change to every client.
   void setTransform(const MatrixF& transform) override;
   void setScale(const Point3F& scale) override;
   void afterInspectorApply() override;

   const Point3F& getDimensions() const { return mDimensions; }

private:
   /// The object box from the dimensions (their magnitudes: a negative extent makes no box).
   void setBoxFromDimensions();

   Point3F mDimensions = Point3F(0.0f, 0.0f, 0.0f);
   Convex* mConvexList;
};
