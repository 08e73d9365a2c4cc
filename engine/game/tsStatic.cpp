// TSStatic: its fields, adding and removal, the ghost update, node transforms and the
// collision queries (rays, polygon lists and convexes).
#include "game/tsStatic.h"

#include "collision/abstractPolyList.h"
#include "collision/convex.h"
#include "collision/rayInfo.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/gameConnection.h"
#include "game/ghostTransform.h"
#include "game/shapeBase.h"
#include "game/tsStaticConvex.h"
#include "math/mMathFn.h"
#include "sim/netConnection.h"
#include "ts/tsDetailQueries.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include <cmath>
#include <cstdio>
#include <cstring>

// Turns a shape name into a box, a shape instance and two lists of detail numbers, then answers
// collision queries from them. loadShape does this when the object is added, so mShapeName has to
// be set before that, by a field on the server or by unpackUpdate on a ghost. Rays go through the
// line-of-sight list, while polygon lists and convexes go through the collision list. The instance
// lasts from loadShape to onRemove, but the convex list lives as long as the object.
IMPLEMENT_CO_NETOBJECT(TSStatic);

namespace
{
const char* const InvalidUpdate = "Invalid packet TSStatic::unpackUpdate()";

/// The directory of a file name ("" when it has none).
void directoryOf(const char* fileName, char* path, U32 size)
{
   // A name too long for the buffer is cut but still terminated. "data/shapes/rock.dts" leaves
   // "data/shapes", without the slash.
   std::snprintf(path, size, "%s", fileName);
   if (char* slash = std::strrchr(path, '/'))
      *slash = 0;
   else
      path[0] = 0;
}
} // namespace

TSStatic::TSStatic() : mConvexList(new Convex), mShapeName(StringTable->insert(""))
{
   // mConvexList is made with the object and freed only by the destructor, so buildConvex and
   // onRemove use it without a null test.
   mNetFlags |= Ghostable | ScopeAlways;
   mTypeMask |= StaticObjectType | StaticTSObjectType | StaticRenderedObjectType | ScopeAlwaysObjectType;
   mLightFromGround = false;
}

TSStatic::~TSStatic()
{
   delete mConvexList;
   mConvexList = nullptr;
   // Already null after onRemove, which makes this delete a no-op; it matters for an object that
   // still holds an instance when it is destroyed.
   delete mShapeInstance;
   mShapeInstance = nullptr;
}

void TSStatic::registerFields()
{
   Parent::registerFields();
   addGroup("Media");
   // In this file only onAdd calls loadShape, so a name changed later would not by itself replace
   // the shape, the box or the detail lists.
   addProtectedField("shapeName", TypeFilename, Offset(mShapeName, TSStatic),
                     [](ConsoleObject* object, const char* data) { return setOnlyBeforeAdd(object, "shapeName", data); });
   endGroup("Media");
   addLightingFields();
   addGroup("AlphaLOD");
   addField("ALODStart", TypeF32, Offset(mAlphaLODStart, TSStatic));
   addField("ALODEnd", TypeF32, Offset(mAlphaLODEnd, TSStatic));
   addField("ALODInverse", TypeBool, Offset(mAlphaLODInverse, TSStatic));
   endGroup("AlphaLOD");
}

TSShape* TSStatic::getShape() const
{
   return mShape.getObject();
}

bool TSStatic::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The scale field may have been written directly, past setScale; sending it through once
   // applies the minimum before loadShape computes the world box.
   if (isServerObject())
      setScale(mObjectScale);
   return loadShape(isClientObject(), LOSNameOffset);
}

bool TSStatic::loadShape(bool loadMaterials, S32 losNameOffset)
{
   if (!mShapeName || !mShapeName[0])
   {
      Con::errorf("TSStatic::onAdd: no shape name!");
      return false;
   }
   mShapeHash = StringTableImpl::hashString(mShapeName);
   mShape = ResourceHandle<TSShape>(mShapeName);
   if (mShape.isNull())
   {
      Con::errorf("TSStatic::onAdd: unable to load shape: %s", mShapeName);
      return false;
   }
   // Every ghost tries to load its textures, but a failure refuses the object only when the
   // connection says files were downloaded. Otherwise the shape is added with textures missing.
   if (isGhost())
   {
      // After a download the textures must be there: the server made the client fetch them.
      char path[256];
      directoryOf(mShapeName, path, sizeof(path));
      const GameConnection* connection = GameConnection::getServerConnection();
      if (!mShape->loadMaterialTextures(path) && connection && connection->filesWereDownloaded())
         return false;
   }

   // The object box has to be set first, since the world box is derived from it.
   mObjectBox = mShape->bounds;
   resetWorldBox();
   setRenderTransform(mObjectToWorld);
   delete mShapeInstance;
   mShapeInstance = new TSShapeInstance(mShape, loadMaterials);

   // Both lists hold detail numbers of one particular shape, so entries from an earlier load would
   // index the wrong details.
   mCollisionDetails.clear();
   mLOSDetails.clear();
   TSDetailQueries::findCollisionDetails(*mShape, losNameOffset, &mCollisionDetails, &mLOSDetails);
   // The returned hulls are not used here. Asking now prepares them at load time, instead of in
   // the first collision query that needs them.
   for (const S32 detail : mCollisionDetails)
      mShape->getAccelerator(detail);
   addToScene();
   return true;
}

void TSStatic::onRemove()
{
   // Each convex made by buildConvex reaches the shape and its instance through this object, so
   // the convexes go first, while both still exist.
   mConvexList->nukeList();
   removeFromScene();
   delete mShapeInstance;
   mShapeInstance = nullptr;
   Parent::onRemove();
}

void TSStatic::afterInspectorApply()
{
   Parent::afterInspectorApply();
   if (isServerObject())
      setMaskBits(0xFFFFFFFF);
}

void TSStatic::setTransform(const MatrixF& transform)
{
   Parent::setTransform(transform);
   if (isServerObject())
      setMaskBits(LightingMask);
   // The render transform follows at once, as no tick interpolates toward the new place.
   setRenderTransform(transform);
}

void TSStatic::setScale(const Point3F& scale)
{
   Point3F usable = scale;
   // Only the server corrects the scale; a client takes the value it was sent, so both ends use
   // the same one. A scale of (0, -0.0002, 2) becomes (0.001, -0.001, 2): a mirrored axis keeps
   // its sign. NaN and infinity become +0.001 whatever their sign.
   if (isServerObject())
      for (U32 axis = 0; axis < 3; axis++)
         if (!std::isfinite(usable[axis]) || mFabs(usable[axis]) < MinScale)
            usable[axis] = std::signbit(usable[axis]) && std::isfinite(usable[axis]) ? -MinScale : MinScale;
   if (usable != scale)
      Con::warnf("TSStatic::setScale: scale (%g %g %g) of %s has an empty axis; using (%g %g %g)", scale.x, scale.y,
                 scale.z, getIdString(), usable.x, usable.y, usable.z);
   Parent::setScale(usable);
}

// ---- Networking ----------------------------------------------------------------------------------------

U32 TSStatic::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   // unpackUpdate reads in exactly this order. Transform, scale and name go out whatever the mask
   // holds; only the lighting block depends on a bit, and its flag tells the reader whether the
   // block follows.
   Parent::packUpdate(connection, mask, stream);
   writeRawTransformAndScale(stream, mObjectToWorld, mObjectScale);
   stream->writeString(mShapeName);
   if (stream->writeFlag((mask & LightingMask) != 0))
   {
      writeLightingFields(stream);
      stream->write(mAlphaLODStart);
      stream->write(mAlphaLODEnd);
      stream->write(U8(mAlphaLODInverse ? 1 : 0));
      writeLightGhosts(connection, stream);
   }
   // No mask bits are held back for a later update.
   return 0;
}

void TSStatic::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   MatrixF transform;
   Point3F scale;
   // A zero scale would make the object's box and its convexes divide by zero.
   const bool ok = readRawTransformAndScale(stream, &transform, &scale);
   char name[256];
   stream->readString(name);
   // The fixed part is read to its end before anything is applied, so a bad packet leaves the
   // placement and the name as they were.
   if (!ok || !stream->isValid())
   {
      NetConnection::setLastError(InvalidUpdate);
      return;
   }
   setScale(scale);
   setTransform(transform);
   mShapeName = StringTable->insert(name);

   if (stream->readFlag())
   {
      readLightingFields(stream);
      // The fade settings wait in locals until the block is read and both distances are known to
      // be finite, because computeAlpha compares and divides with them.
      F32 start = 0.0f, end = 0.0f;
      U8 inverse = 0;
      stream->read(&start);
      stream->read(&end);
      stream->read(&inverse);
      readLightGhosts(stream);
      if (!stream->isValid() || !std::isfinite(start) || !std::isfinite(end))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      mAlphaLODStart = start;
      mAlphaLODEnd = end;
      mAlphaLODInverse = inverse != 0;
   }
}

// ---- Node transforms -------------------------------------------------------------------------------------

void TSStatic::getNodeWorldTransform(const char* nodeName, MatrixF* out)
{
   const TSShape* shape = getShape();
   const S32 node = shape ? shape->findNodeByName(nodeName) : -1;
   // Covers an object without an instance, an unknown node name and a node number beyond the
   // instance's transforms.
   if (!mShapeInstance || node < 0 || node >= S32(mShapeInstance->mNodeTransforms.size()))
   {
      *out = mObjectToWorld;
      return;
   }
   // Brings the node transforms up to date before one is read.
   mShapeInstance->animateSubtrees(false);
   MatrixF local = mShapeInstance->mNodeTransforms[U32(node)];
   // Only the translation is scaled, so the scale does not stretch the node's axes. A node at (1,
   // 0, 2) under scale (2, 2, 3) moves to (2, 0, 6) before the object transform is applied.
   Point3F position = local.getPosition();
   position.convolve(mObjectScale);
   local.setPosition(position);
   out->mul(mObjectToWorld, local);
}

ConsoleMethod(TSStatic, getNodeTransform, const char*, 3, 3)
{
   MatrixF transform(true);
   object->getNodeWorldTransform(argv[2], &transform);
   return transformScriptText(transform);
}

// ---- Collision -------------------------------------------------------------------------------------------

bool TSStatic::castRay(const Point3F& start, const Point3F& end, RayInfo* info)
{
   if (!TSDetailQueries::castRayNearest(mShapeInstance, mLOSDetails, start, end, info))
      return false;
   // A caller that only asks whether something was hit may pass null.
   if (info)
      info->object = this;
   return true;
}

bool TSStatic::buildPolyList(AbstractPolyList* polyList, const Box3F&, const SphereF&)
{
   if (!mShapeInstance)
      return false;
   // The instance supplies its polygons in object space; the list applies this transform and scale
   // as they are added.
   polyList->setTransform(&mObjectToWorld, mObjectScale);
   polyList->setCurrentObject(this);
   for (const S32 detail : mCollisionDetails)
      mShapeInstance->buildPolyList(polyList, detail);
   // True means that the shape has collision details, not that a polygon was added. The box and
   // sphere are not used to cull.
   return !mCollisionDetails.empty();
}

void TSStatic::buildConvex(const Box3F& box, Convex* convex)
{
   if (!mShapeInstance)
      return;
   // Drops convexes that no working list uses any more, before new ones are registered.
   mConvexList->collectGarbage();

   if (!meetsObjectBox(box))
      return;

   const CollisionWorkingList& working = convex->getWorkingList();
   for (U32 i = 0; i < mCollisionDetails.size(); i++)
   {
      const TSShape::ConvexHullAccelerator* accelerator = mShape->getAccelerator(mCollisionDetails[i]);
      if (!accelerator || accelerator->vertexList.empty())
         continue;
      bool listed = false;
      // Movers ask repeatedly, and without this search each call would add the same hull again.
      // The list is circular, so the walk ends on returning to its head. The type is tested before
      // the cast because getHullIndex exists only on TSStaticConvex.
      for (const CollisionWorkingList* node = working.workingLink.next; node != &working && !listed;
           node = node->workingLink.next)
         listed = node->convex->getObject() == this && node->convex->getType() == Convex::StaticShapeConvexType &&
                  static_cast<const TSStaticConvex*>(node->convex)->getHullIndex() == S32(i);
      if (listed)
         continue;
      // The index is the position in mCollisionDetails, not the detail number. With details {4,
      // 7}, hull 1 stands for detail 7.
      TSStaticConvex* hull = new TSStaticConvex(this, S32(i));
      // Registering puts the hull where collectGarbage and onRemove can find it.
      mConvexList->registerConvex(hull);
      convex->addToWorkingList(hull);
      hull->findNodeTransform();
   }
}
