// VehicleBlocker: its box, its convex and its update.
#include "game/vehicles/vehicleBlocker.h"

#include "collision/boxConvex.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "game/ghostTransform.h"
#include "math/mMathFn.h"
#include "math/mathTypes.h"
#include "sim/netConnection.h"
#include <cmath>

// Keeps a box built from the dimensions, offers it to movers as a convex on request and mirrors it
// to clients. Loading, an inspector edit and a network update each rebuild the object box, which
// buildConvex then copies into the convex it hands out. On the server a move, a rescale or an edit
// sets StateMask; packUpdate then writes the whole state and unpackUpdate applies it.
IMPLEMENT_CO_NETOBJECT(VehicleBlocker);

namespace
{
const char* const InvalidUpdate = "Invalid packet VehicleBlocker::unpackUpdate()";
} // namespace

VehicleBlocker::VehicleBlocker() : mConvexList(new Convex)
{
   mTypeMask = VehicleBlockerObjectType;
   mNetFlags |= Ghostable | ScopeAlways;
}

VehicleBlocker::~VehicleBlocker()
{
   delete mConvexList;
   mConvexList = nullptr;
}

void VehicleBlocker::registerFields()
{
   Parent::registerFields();
   addField("dimensions", TypePoint3F, Offset(mDimensions, VehicleBlocker));
}

void VehicleBlocker::setBoxFromDimensions()
{
   const Point3F extent(mFabs(mDimensions.x), mFabs(mDimensions.y), mFabs(mDimensions.z));
   // The box stands on the origin: dimensions (4, -2, 5) give min (-4, -2, 0) and max (4, 2, 5),
   // so it is 8 by 4 and 5 high.
   mObjectBox.set(Point3F(-extent.x, -extent.y, 0.0f), extent);
}

bool VehicleBlocker::onAdd()
{
   if (!Parent::onAdd())
      return false;
   setBoxFromDimensions();
   resetWorldBox();
   setRenderTransform(mObjectToWorld);
   addToScene();
   return true;
}

void VehicleBlocker::onRemove()
{
   mConvexList->nukeList();
   removeFromScene();
   Parent::onRemove();
}

void VehicleBlocker::setTransform(const MatrixF& transform)
{
   Parent::setTransform(transform);
   // unpackUpdate also comes through here on a client, which has nothing to send.
   if (isServerObject())
      setMaskBits(StateMask);
}

void VehicleBlocker::setScale(const Point3F& scale)
{
   Parent::setScale(scale);
   if (isServerObject())
      setMaskBits(StateMask);
}

void VehicleBlocker::afterInspectorApply()
{
   setBoxFromDimensions();
   Parent::afterInspectorApply();
   if (isServerObject())
      setMaskBits(StateMask);
}

void VehicleBlocker::buildConvex(const Box3F& box, Convex* convex)
{
   mConvexList->collectGarbage();
   if (!box.isOverlapped(getWorldBox()))
      return;
   // A mover that still lists this blocker's box gets no second one.
   if (convex->findInWorkingList(this, Convex::BoxConvexType))
      return;
   BoxConvex* cp = new BoxConvex;
   mConvexList->registerConvex(cp);
   convex->addToWorkingList(cp);
   cp->setObject(this);
   // Both are in object space: dimensions (4, 2, 5) give centre (0, 0, 2.5) and half size (4, 2,
   // 2.5).
   cp->mCenter = (mObjectBox.min + mObjectBox.max) * 0.5f;
   cp->mHalfSize = (mObjectBox.max - mObjectBox.min) * 0.5f;
}

U32 VehicleBlocker::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   // The mask is not tested below, so the reader needs no flags; the only bits returned are the
   // parent's.
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   writeRawTransformAndScale(stream, mObjectToWorld, mObjectScale);
   stream->write(mDimensions.x);
   stream->write(mDimensions.y);
   stream->write(mDimensions.z);
   return retMask;
}

void VehicleBlocker::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   MatrixF transform;
   Point3F scale, dimensions;
   bool finite = readRawTransformAndScale(stream, &transform, &scale);
   for (U32 axis = 0; axis < 3; axis++)
   {
      stream->read(&dimensions[axis]);
      finite = finite && std::isfinite(dimensions[axis]);
   }
   // All values are read before this test, and a single bad one means none of them is applied.
   if (!finite || !stream->isValid())
   {
      NetConnection::setLastError(InvalidUpdate);
      return;
   }
   mDimensions = dimensions;
   setBoxFromDimensions();
   setScale(scale);
   setTransform(transform);
}
