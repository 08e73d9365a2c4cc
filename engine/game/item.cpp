// Item and ItemData: the fields, the wire forms, the motion of one tick and the light.
#include "game/item.h"
#include "collision/abstractPolyList.h"
#include "collision/collision.h"
#include "collision/earlyOutPolyList.h"
#include "collision/extrudedPolyList.h"
#include "collision/polyhedron.h"
#include "collision/rayInfo.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleObject.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "game/ghostPoint.h"
#include "game/processList.h"
#include "math/mMathFn.h"
#include "math/mQuat.h"
#include "math/mathUtils.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include <cmath>
#include <cstdio>

// These two macros register the classes with the console, ItemData as a datablock and Item as a
// ghosted object, so script and the network layer can create them by name.
IMPLEMENT_CO_DATABLOCK(ItemData);
IMPLEMENT_CO_NETOBJECT(Item);

// A correction from the server worth more than sMinWarpTicks ticks of travel is spread over up to
// sMaxWarpTicks ticks; a smaller one is absorbed into the tick being drawn. See unpackUpdate for
// the numbers.
F32 Item::sMinWarpTicks = 0.5f;
S32 Item::sMaxWarpTicks = 3;

namespace
{
const char* const InvalidUpdate = "Invalid packet Item::unpackUpdate()";
constexpr F32 TickSec = F32(ProcessList::TickMs) / 1000.0f;

const EnumTable::Enums sLightTypeEnums[] = {
   {ItemData::NoLight, "NoLight"},
   {ItemData::ConstantLight, "ConstantLight"},
   {ItemData::PulsingLight, "PulsingLight"},
};
// The count stands apart from the array, so a light type added above needs it raised too.
const EnumTable sLightTypeTable(3, sLightTypeEnums);


// The text lives in a console return buffer, not on the stack, so the pointer can be handed back
// to script. Three %g numbers, two spaces and the terminator fit well within 96 bytes.
const char* pointText(const Point3F& p)
{
   char* buffer = Con::getReturnBuffer(96);
   std::snprintf(buffer, 96, "%g %g %g", p.x, p.y, p.z);
   return buffer;
}

/// The box placed at a position, with the object's scale.
Box3F boxAt(const Box3F& objectBox, const Point3F& scale, const Point3F& position)
{
   // The scale applies about the object's origin, before the move: x from -0.5 to 0.5 at scale 2,
   // placed at 10, spans 9 to 11. The object's turn plays no part.
   Box3F box(Point3F(objectBox.min.x * scale.x, objectBox.min.y * scale.y, objectBox.min.z * scale.z),
             Point3F(objectBox.max.x * scale.x, objectBox.max.y * scale.y, objectBox.max.z * scale.z));
   box.min += position;
   box.max += position;
   return box;
}
} // namespace

// ---- ItemData -----------------------------------------------------------------------------------------

ItemData::ItemData() : pickUpName(StringTable->insert("an item"))
{
   shadowEnable = true;
   shadowCanMove = true;
   shadowCanAnimate = true;
   drag = 0.5f;
   density = 2.0f;
   shadowFactor1 = 0.4f;
   shadowFactor2 = 0.01f;
}

void ItemData::registerFields()
{
   Parent::registerFields();
   addField("pickUpName", TypeString, Offset(pickUpName, ItemData));
   addField("friction", TypeF32, Offset(friction, ItemData));
   addField("elasticity", TypeF32, Offset(elasticity, ItemData));
   addField("sticky", TypeBool, Offset(sticky, ItemData));
   addField("gravityMod", TypeF32, Offset(gravityMod, ItemData));
   addField("maxVelocity", TypeF32, Offset(maxVelocity, ItemData));
   addField("useGravity", TypeBool, Offset(useGravity, ItemData));
   // The enum table lets script set and read the light type by its name instead of its number.
   addField("lightType", TypeEnum, Offset(lightType, ItemData), 1, &sLightTypeTable);
   addField("lightColor", TypeColorF, Offset(lightColor, ItemData));
   addField("lightTime", TypeS32, Offset(lightTime, ItemData));
   addField("lightRadius", TypeF32, Offset(lightRadius, ItemData));
   addField("lightOnlyStatic", TypeBool, Offset(lightOnlyStatic, ItemData));
}

// unpackData has no way to return an error, so it leaves mBadPacket behind and the datablock is
// refused here, with a message for the caller.
bool ItemData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "ItemData::unpackData: Invalid packet");
      return false;
   }
   return true;
}

// unpackData reads the same fields in the same order and with the same bit counts; a change to one
// needs the matching change in the other. Values at their default cost a single flag bit.
void ItemData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // The writers clamp: a script value outside the wire's range arrives at its end.
   stream->writeFloat(mClampF(friction, 0.0f, 1.0f), 10);
   stream->writeFloat(mClampF(elasticity, 0.0f, 1.0f), 10);
   stream->writeFlag(sticky);
   // The clamp also limits what clients get: a gravityMod of 2 arrives as 1, and a friction of 1.5
   // above arrives as 1.
   if (stream->writeFlag(gravityMod != 1.0f))
      stream->writeSignedFloat(mClampF(gravityMod, -1.0f, 1.0f), 11);
   // -1 stands for no speed limit. It travels as a clear flag, and any other value goes as a full
   // float without clamping.
   if (stream->writeFlag(maxVelocity != -1.0f))
      stream->write(maxVelocity);
   if (stream->writeFlag(lightType != NoLight))
   {
      // Two bits hold 0 to 3, while the table above names three types, so the reader still has to
      // check the value against NumLightTypes.
      stream->writeInt(U32(mClamp(lightType, 0, 3)), 2);
      stream->writeFloat(mClampF(lightColor.red, 0.0f, 1.0f), 7);
      stream->writeFloat(mClampF(lightColor.green, 0.0f, 1.0f), 7);
      stream->writeFloat(mClampF(lightColor.blue, 0.0f, 1.0f), 7);
      stream->writeFloat(mClampF(lightColor.alpha, 0.0f, 1.0f), 7);
      stream->write(lightTime);
      stream->write(lightRadius);
      stream->writeFlag(lightOnlyStatic);
   }
}

void ItemData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   friction = stream->readFloat(10);
   elasticity = stream->readFloat(10);
   sticky = stream->readFlag();
   // A clear flag means the default, which must be assigned here: otherwise a datablock unpacked a
   // second time would keep its earlier value.
   gravityMod = stream->readFlag() ? stream->readSignedFloat(11) : 1.0f;
   maxVelocity = -1.0f;
   if (stream->readFlag())
      stream->read(&maxVelocity);
   lightType = NoLight;
   if (stream->readFlag())
   {
      lightType = S32(stream->readInt(2));
      lightColor.red = stream->readFloat(7);
      lightColor.green = stream->readFloat(7);
      lightColor.blue = stream->readFloat(7);
      lightColor.alpha = stream->readFloat(7);
      stream->read(&lightTime);
      stream->read(&lightRadius);
      lightOnlyStatic = stream->readFlag();
   }
   // The raw floats can carry NaN or infinity, unlike those read from a fixed number of bits, so
   // they are tested here. The result is kept for preload to report.
   mBadPacket = !stream->isValid() || !std::isfinite(maxVelocity) || !std::isfinite(lightRadius) ||
                lightType >= NumLightTypes;
}

// ---- Item ---------------------------------------------------------------------------------------------

Item::Item()
{
   mNetFlags |= Ghostable;
   mTypeMask |= ItemObjectType;
   mConvex.setObject(this);
   // Both corners at -1e9 mark the query box as empty. updateWorkingCollisionSet tests min.x
   // against the same number, so the first moving tick gathers the nearby convexes.
   mWorkingQueryBox.min.set(-1e9f, -1e9f, -1e9f);
   mWorkingQueryBox.max.set(-1e9f, -1e9f, -1e9f);
}

Item::~Item()
{
   // buildConvex registers the boxes it allocates in this list, so they are released together with
   // the item.
   mConvexList.nukeList();
}

void Item::bindVariables()
{
   // The console works on the statics themselves, so a value set from script takes effect at the
   // next position update that a ghost unpacks.
   Con::addVariable("Item::minWarpTicks", TypeF32, &sMinWarpTicks);
   Con::addVariable("Item::maxWarpTicks", TypeS32, &sMaxWarpTicks);
}

void Item::registerFields()
{
   Parent::registerFields();
   addGroup("Misc");
   addField("collidable", TypeBool, Offset(mCollidable, Item));
   // A second spelling of the same field: both names write mCollidable, so if script sets both,
   // the later one wins.
   addField("collideable", TypeBool, Offset(mCollidable, Item));
   addField("static", TypeBool, Offset(mStatic, Item));
   addField("rotate", TypeBool, Offset(mRotate, Item));
   endGroup("Misc");
}

// The cast comes first, so a datablock of another class is refused before the parent sees it. On
// either failure mItemData is null, which onAdd and the light methods check for. The script
// callback runs once both steps have succeeded.
bool Item::onNewDataBlock(GameBaseData* dataBlock)
{
   mItemData = dynamic_cast<ItemData*>(dataBlock);
   if (!mItemData || !Parent::onNewDataBlock(dataBlock))
   {
      mItemData = nullptr;
      return false;
   }
   scriptOnNewDataBlock();
   return true;
}

bool Item::onAdd()
{
   if (!Parent::onAdd() || !mItemData)
      return false;
   // A static item starts at rest, so its ticks on the server end before any motion or collision
   // work.
   if (mStatic)
      mAtRest = true;
   // An item's container state starts empty: no drag until its first container update.
   mDrag = 0.0f;
   // Drawing and the warp arithmetic both start from mDelta.pos, so it has to match the real
   // position before the first tick or update.
   mDelta.pos = getPosition();
   mConvex.mCenter = mObjectBox.getCenter();
   // Centre and half size are kept unscaled, for example 0.5 for a side of 1. The scale is passed
   // in later, when the bounding box is transformed.
   mConvex.mHalfSize = (mObjectBox.max - mObjectBox.min) * 0.5f;
   mWorkingQueryBox.min.set(-1e9f, -1e9f, -1e9f);
   addToScene();
   if (isServerObject())
      scriptOnAdd();
   else if (mItemData->lightType != ItemData::NoLight)
   {
      // Lights belong to client objects. The pulse is timed from the moment this ghost is added,
      // so two clients may see the same item at different points of its pulse.
      Sim::getLightSet()->addObject(this);
      mPulseStartTime = Sim::getCurrentTime();
   }
   return true;
}

// The script callback runs while the item is still in the scene, and the parent's teardown comes
// last. The collision object is let go first, so no delete notification for it stays registered.
void Item::onRemove()
{
   mWorkingQueryBox.min.set(-1e9f, -1e9f, -1e9f);
   clearCollisionObject();
   scriptOnRemove();
   removeFromScene();
   Parent::onRemove();
}

// Undoes setCollisionTimeout: the delete notification is withdrawn before the pointer is dropped.
// Calling it with no object set just resets the timer.
void Item::clearCollisionObject()
{
   if (mCollisionObject)
      clearNotify(mCollisionObject);
   mCollisionObject = nullptr;
   mCollisionTimeout = 0;
}

void Item::onDeleteNotify(SimObject* object)
{
   // The object is already going away and its notification is being delivered, so the pointer is
   // dropped without a call to clearNotify.
   if (object == mCollisionObject)
   {
      mCollisionObject = nullptr;
      mCollisionTimeout = 0;
   }
   // The mount, the process order and the objects mounted on this one are ShapeBase's to
   // forget: an item carried by a deleted player must not keep pointing at it.
   Parent::onDeleteNotify(object);
}

// Makes the item ignore one shape for CollisionTimeoutTicks ticks, such as the player who threw
// it. Null or an object that is not a ShapeBase gives false and leaves the current one in place. A
// new shape replaces the old, and the mask bit carries the choice to the ghosts, where
// unpackUpdate calls this same method.
bool Item::setCollisionTimeout(SimObject* object)
{
   ShapeBase* shape = dynamic_cast<ShapeBase*>(object);
   if (!shape)
      return false;
   clearCollisionObject();
   mCollisionObject = shape;
   mCollisionTimeout = CollisionTimeoutTicks;
   deleteNotify(shape);
   setMaskBits(CollisionObjectMask);
   return true;
}

// A velocity with NaN or infinity becomes zero, since it would otherwise spread into the position
// on the next tick. Setting a velocity also wakes a resting item, even when the new velocity is
// zero.
void Item::setVelocity(const Point3F& velocity)
{
   mVelocity = isFinitePoint(velocity) ? velocity : Point3F(0.0f, 0.0f, 0.0f);
   setMaskBits(PositionMask);
   mAtRest = false;
   mAtRestCounter = 0;
}

// The point of impact is ignored, so an impulse gives no spin. With mass 2, an impulse of 0 0 10
// sets the velocity to 0 0 5.
void Item::applyImpulse(const Point3F&, const Point3F& impulse)
{
   // Not added to the velocity: the impulse replaces it. A massless shape takes none.
   setVelocity(mMass != 0.0f ? impulse / mMass : Point3F(0.0f, 0.0f, 0.0f));
}

// Keeps the position and at most the turn about z; any tilt is dropped, and a rotating item gets
// no rotation at all. packUpdate relies on this when it sends just an angle and a sign.
void Item::setTransform(const MatrixF& transform)
{
   MatrixF placed(true);
   if (!mRotate)
   {
      // Items turn about z only.
      const F32 angle = -std::atan2(-transform[1], transform[5]);
      placed.set(Point3F(0.0f, 0.0f, angle));
   }
   placed.setPosition(transform.getPosition());
   Parent::setTransform(placed);
   if (!mStatic)
   {
      mAtRest = false;
      mAtRestCounter = 0;
   }
   // SnapMask makes packUpdate clear its last flag, so ghosts jump to the new place instead of
   // gliding there over several ticks.
   setMaskBits(RotationMask | PositionMask | SnapMask);
}

// Gives the whole object box, transformed and scaled, whatever the shape's real outline and
// without clipping it to the query box.
bool Item::buildPolyList(AbstractPolyList* polyList, const Box3F&, const SphereF&)
{
   polyList->setTransform(&getTransform(), getScale());
   polyList->setCurrentObject(this);
   polyList->addBox(mObjectBox);
   return true;
}

void Item::buildConvex(const Box3F& box, Convex* convex)
{
   // The search in the working list keeps one item from being entered twice when queries repeat
   // while it is still listed.
   if (!mShapeInstance || !box.isOverlapped(getWorldBox()) || convex->findInWorkingList(this, Convex::BoxConvexType))
      return;
   BoxConvex* boxConvex = new BoxConvex;
   // The item's own list keeps the new box and the caller's working list refers to it, so the
   // caller does not delete it.
   mConvexList.registerConvex(boxConvex);
   convex->addToWorkingList(boxConvex);
   boxConvex->setObject(this);
   boxConvex->mCenter = mObjectBox.getCenter();
   boxConvex->mHalfSize = (mObjectBox.max - mObjectBox.min) * 0.5f;
}

// ---- The tick -----------------------------------------------------------------------------------------

void Item::processTick(const Move* move)
{
   // The parent's tick may end with the item deleted. The guarded pointer turns null in that case,
   // so it is tested before any member is touched.
   SimObjectPtr<Item> self(this);
   Parent::processTick(move);
   if (!self.getObject() || !isAlive())
      return;

   if (mCollisionObject && --mCollisionTimeout <= 0)
      clearCollisionObject();

   if (mDelta.warpTicks > 0)
   {
      // The step's offset is added to the position and its negative goes into posVec, so drawing
      // glides from the old place to the new. With x at 10 and an offset of 0.2, pos is 10.2 and
      // posVec -0.2: delta 1 draws 10 and delta 0 draws 10.2.
      mDelta.warpTicks--;
      mDelta.pos = getPosition() + mDelta.warpOffset;
      MatrixF transform = getTransform();
      transform.setPosition(mDelta.pos);
      // The base version is called because Item::setTransform would wake the item and mark it for
      // a snap update.
      SceneObject::setTransform(transform);
      mDelta.posVec = -mDelta.warpOffset;
      return;
   }

   if (isServerObject() && mAtRest)
   {
      if (mStatic)
      {
         mDelta.posVec.set(0.0f, 0.0f, 0.0f);
         return;
      }
      // A resting item that is not sticky wakes once the counter passes RestWakeTicks and moves in
      // this same tick. If its support has gone it falls; if not, it comes to rest again. Sticky
      // items are not woken by the counter.
      if (!mItemData->sticky && ++mAtRestCounter > RestWakeTicks)
      {
         mAtRest = false;
         mAtRestCounter = 0;
         setMaskBits(PositionMask);
      }
   }
   if (mStatic || mAtRest || isHidden())
   {
      // A zero posVec holds the drawn item at mDelta.pos; a leftover value would make it slide
      // back and forth between ticks.
      mDelta.posVec.set(0.0f, 0.0f, 0.0f);
      return;
   }
   // The speed limit, buoyancy and drag are applied in updateVelocity too, so an item with
   // useGravity off gets none of them.
   if (mItemData->useGravity)
      updateVelocity(TickSec);
   // Must come before updatePos, whose sweep tests just the convexes gathered here.
   updateWorkingCollisionSet(TickSec);
   updatePos(TickSec);
}

void Item::updateVelocity(F32 dt)
{
   const F32 gravity = mItemData->gravityMod * Gravity;
   mVelocity.z += gravity * dt;
   const F32 maxVelocity = mItemData->maxVelocity;
   if (maxVelocity > 0.0f)
   {
      const F32 speed = mVelocity.len();
      // Speeds up to 5% over the limit are left alone. With a limit of 10 and a speed of 20, f is
      // 0.5 and the velocity loses 5%, leaving 19; at 10.4 nothing happens.
      if (speed > maxVelocity * 1.05f)
      {
         // A tenth of the excess goes each call.
         const F32 f = 1.0f - maxVelocity / speed;
         mVelocity -= mVelocity * f * 0.1f;
      }
   }
   // Buoyancy pushes against gravity: with mGravityMod and mBuoyancy both 1 it cancels the pull
   // added above. It comes after the speed limit, so its own push is not limited until the next
   // call.
   mVelocity.z -= gravity * mGravityMod * mBuoyancy * dt;
   mVelocity -= mVelocity * mDrag * dt;
}

void Item::updateWorkingCollisionSet(F32 dt)
{
   Box3F box = mConvex.getBoundingBoxTransformed(getTransform(), getScale());
   // The margin is the coming travel plus an allowance for speeding up. At speed 20 and a dt of
   // 0.03 it is (0.6 + 0.3) * 1.1 + 0.1 = 1.09.
   const F32 grow = ((mVelocity * dt).len() + 10.0f * dt) * 1.1f + 0.1f;
   const Point3F growBy(grow, grow, grow);
   box.min -= growBy;
   box.max += growBy;
   // While the needed box still lies inside the last query box, the old list is reused. The query
   // box gets twice the margin on top, so a slow item can go many ticks between queries.
   if (mWorkingQueryBox.min.x > -1e9f && mWorkingQueryBox.isContained(box))
      return;
   mWorkingQueryBox = box;
   mWorkingQueryBox.min -= growBy * 2.0f;
   mWorkingQueryBox.max += growBy * 2.0f;
   // Collision is switched off for the item and the shape it ignores, so neither is gathered into
   // the list. Both must be switched on again before returning.
   disableCollision();
   ShapeBase* ignored = mCollisionObject;
   if (ignored)
      ignored->disableCollision();
   mConvex.updateWorkingList(mWorkingQueryBox, CollisionMask);
   if (ignored)
      ignored->enableCollision();
   enableCollision();
}

// Changes v after a hit on a surface with normal n, where b is the approach speed, -v.n, and not
// negative. For v 3 0 -4, n 0 0 1, b 4, friction 0.5 and elasticity 0.25: the sliding part 3 0 0
// is cut to 2 0 0, the push is 5.002, and v becomes 1 0 1.002.
void Item::bounce(Point3F& v, const Point3F& n, F32 b) const
{
   Point3F sliding = v + n * b;
   const F32 slide = sliding.len();
   const F32 maxSlide = mItemData->friction * b;
   // Friction can take at most friction * b of the sliding speed. A slower slide is removed whole,
   // and the test for zero avoids a division by it.
   if (slide > maxSlide && slide > 0.0f)
      sliding *= maxSlide / slide;
   // The extra 0.002 leaves a little speed away from the surface even with no elasticity, so the
   // next pass does not count the same contact as an approach.
   v += n * ((mItemData->elasticity + 1.0f) * b + 0.002f);
   v -= sliding;
}

// Moves the item through one tick. A ray may first turn or stop the velocity, then the box is
// swept in a few passes, each using up part of the time. After that the new state is stored, and
// on the server the callbacks run last because they may delete the item.
void Item::updatePos(F32 dt)
{
   const Point3F start = getPosition();
   Point3F pos = start;
   Point3F v = mVelocity;
   F32 time = dt;
   bool contact = false;
   bool hitMoving = false;
   bool stuck = false;
   const bool server = isServerObject();
   // Queued collisions keep the velocity relative to the object hit.
   struct Hit
   {
      SimObjectPtr<ShapeBase> object;
      Point3F vector;
   };
   Vector<Hit> hits;

   const Point3F& scale = getScale();
   const Point3F center = mObjectBox.getCenter();
   // The ray runs from the middle of the box's top at the start to the middle of its bottom at the
   // end, so it covers the item's height as well as its travel.
   const Point3F top(center.x * scale.x, center.y * scale.y, mObjectBox.max.z * scale.z);
   const Point3F bottom(center.x * scale.x, center.y * scale.y, mObjectBox.min.z * scale.z);

   auto touch = [&](SceneObject* object, const Point3F& normal, F32 approach) {
      bounce(v, normal, approach);
      contact = true;
      if (!(object->getType() & StaticObjectType))
         hitMoving = true;
      if (server)
         if (ShapeBase* shape = dynamic_cast<ShapeBase*>(object))
            hits.push_back({shape, v - shape->getVelocity()});
   };
   // The position is restored further down; here the motion ends, and the point and normal are
   // kept for script to ask for.
   auto stick = [&](const Point3F& point, const Point3F& normal) {
      v.set(0.0f, 0.0f, 0.0f);
      mStickyCollisionPos = point;
      mStickyCollisionNormal = normal;
      mAtRest = true;
      mAtRestCounter = 0;
      stuck = true;
   };
   auto sticksTo = [&](const SceneObject* object) {
      return mItemData->sticky && (object->getType() & (TerrainObjectType | InteriorObjectType));
   };

   // The whole travel as one ray first, so a fast item cannot jump through a thin surface.
   ShapeBase* ignored = mCollisionObject;
   if (ignored)
      ignored->disableCollision();
   RayInfo info;
   Container* container = getContainer();
   const bool rayHit = container && container->castRay(pos + top, pos + v * dt + bottom, CollisionMask, &info);
   if (ignored)
      ignored->enableCollision();
   if (rayHit && info.object)
   {
      // A negative value means the item is already moving away from the surface, so the hit is
      // ignored. A hit changes just the velocity: the sweep below still begins at the start
      // position with the full time.
      const F32 b = -mDot(v, info.normal);
      if (b >= 0.0f)
      {
         if (sticksTo(info.object))
            stick(info.point, info.normal);
         else
            touch(info.object, info.normal, b);
      }
   }

   if (!stuck)
   {
      Polyhedron polyhedron;
      ExtrudedPolyList extrudePoly;
      EarlyOutPolyList earlyOut;
      CollisionList collisionList;
      U32 pass = 0;
      for (; pass < U32(MaxSweepPasses); pass++)
      {
         const Point3F end = pos + v * time;
         Box3F swept = boxAt(mObjectBox, scale, pos);
         swept.extend(boxAt(mObjectBox, scale, end));

         // The list is reused by each pass, so polygons and planes from the previous swept box
         // must be cleared first.
         earlyOut.clear();
         earlyOut.mNormal.set(0.0f, 0.0f, 0.0f);
         earlyOut.mPlaneList.clear();
         addBoxPlanes(earlyOut.mPlaneList, swept);

         // The convexes near the item: gathered first, since asking them for polygons may
         // refresh nothing here but must not walk a list that changes.
         Vector<Convex*> nearby;
         CollisionWorkingList& head = mConvex.getWorkingList();
         for (CollisionWorkingList* node = head.workingLink.next; node != &head; node = node->workingLink.next)
         {
            Convex* candidate = node->convex;
            if (candidate->getObject() && (candidate->getObject()->getType() & CollisionMask) &&
                swept.isOverlapped(candidate->getBoundingBox()))
               nearby.push_back(candidate);
         }
         // A cheap test before the exact one: a single polygon inside the swept box is enough to
         // stop looking. If there is none, the rest of the path is free and the move is complete.
         for (Convex* candidate : nearby)
         {
            candidate->getPolyList(&earlyOut);
            if (!earlyOut.isEmpty())
               break;
         }
         if (earlyOut.isEmpty())
         {
            pos = end;
            break;
         }

         MatrixF at(true);
         at.setPosition(pos);
         polyhedron.buildBox(at, Box3F(Point3F(mObjectBox.min.x * scale.x, mObjectBox.min.y * scale.y,
                                               mObjectBox.min.z * scale.z),
                                       Point3F(mObjectBox.max.x * scale.x, mObjectBox.max.y * scale.y,
                                               mObjectBox.max.z * scale.z)));
         // Starts empty in each pass; otherwise contacts and the time of the previous pass would
         // count again.
         collisionList = CollisionList();
         extrudePoly.extrude(polyhedron, end - pos);
         extrudePoly.setVelocity(v);
         extrudePoly.setCollisionList(&collisionList);
         for (Convex* candidate : nearby)
            candidate->getPolyList(&extrudePoly);
         extrudePoly.adjustCollisionTime();
         // t is the fraction of this pass's travel before contact, so 1 or more means nothing is
         // reached.
         if (collisionList.count == 0 || collisionList.t >= 1.0f)
         {
            pos = end;
            break;
         }

         // With 0.03 seconds left and t 0.4, the item moves for 0.012 and keeps 0.018 for the next
         // pass. The position must be advanced first, since the next line changes time.
         pos += v * (collisionList.t * time);
         time -= collisionList.t * time;
         // The contact the item approaches fastest.
         const Collision* best = nullptr;
         // Starting at zero leaves out contacts the item moves along or away from. If no contact
         // remains, the next pass goes on with the same velocity and the time left.
         F32 bestApproach = 0.0f;
         for (S32 i = 0; i < collisionList.count; i++)
         {
            const F32 approach = -mDot(collisionList.collision[i].normal, v);
            if (approach > bestApproach)
            {
               best = &collisionList.collision[i];
               bestApproach = approach;
            }
         }
         if (!best || !best->object)
            continue;
         if (sticksTo(best->object))
         {
            stick(best->point, best->normal);
            break;
         }
         touch(best->object, best->normal, bestApproach);
      }
      // Reached with this count when no pass broke out of the loop, either by finding a free path
      // or by sticking.
      if (pass == U32(MaxSweepPasses))
         v.set(0.0f, 0.0f, 0.0f); // no free path in three passes: the item stops where it is
   }
   // A stuck item stays where the tick began, even if earlier passes had moved it; the point of
   // contact is known from mStickyCollisionPos.
   if (stuck)
      pos = start;

   if (isClientObject())
   {
      // Drawing goes from start at delta 1 to pos at delta 0, so posVec points backwards along the
      // move.
      mDelta.pos = pos;
      mDelta.posVec = start - pos;
      mDelta.dt = 1.0f;
   }
   MatrixF transform = getTransform();
   transform.setPosition(pos);
   SceneObject::setTransform(transform);
   mVelocity = v;
   // Comes after the move, so the water coverage used below belongs to the new position.
   updateContainer();

   // A touch on something that can move sends the position again and rules out coming to rest by
   // speed in this tick. On static ground, an item slower than RestSpeed settles.
   if (contact)
   {
      if (hitMoving)
         setMaskBits(PositionMask);
      else if (mVelocity.len() < RestSpeed)
      {
         mAtRest = true;
         mVelocity.set(0.0f, 0.0f, 0.0f);
         mAtRestCounter = 0;
      }
   }
   // Sends the final position with the rest flag set, so ghosts stop at the same place.
   if (mAtRest)
      setMaskBits(PositionMask);

   if (!server)
      return;
   // The collision callbacks can delete this item or one of the shapes hit. Both are held by
   // guarded pointers and tested again before use.
   SimObjectPtr<Item> self(this);
   for (const Hit& hit : hits)
      if (ShapeBase* shape = hit.object.getObject())
         queueCollision(shape, hit.vector);
   notifyCollision();
   if (!self.getObject() || !isAlive())
      return;
   char id[16];
   std::snprintf(id, sizeof(id), "%d", S32(getId()));
   if (stuck)
   {
      // The number counts the callback's name and the arguments after it, so it must change along
      // with them.
      Con::executef(mItemData, 2, "onStickyCollision", id);
      if (!self.getObject() || !isAlive())
         return;
   }
   char coverage[32];
   char liquid[16];
   std::snprintf(coverage, sizeof(coverage), "%g", mWaterCoverage);
   std::snprintf(liquid, sizeof(liquid), "%d", mLiquidType);
   // mInLiquid remembers the last state, so each crossing calls script once and not on every tick.
   // It is set before the call because the script may delete the item.
   if (!mInLiquid && mWaterCoverage != 0.0f)
   {
      mInLiquid = true;
      Con::executef(mItemData, 4, "onEnterLiquid", id, coverage, liquid);
   }
   else if (mInLiquid && mWaterCoverage == 0.0f)
   {
      mInLiquid = false;
      Con::executef(mItemData, 3, "onLeaveLiquid", id, liquid);
   }
}

// delta runs from 1 at the start of the tick to 0 at its end: with pos 10 and posVec -0.4, a delta
// of 0.25 draws at 9.9. Just the render transform changes. The delta is kept because unpackUpdate
// needs the place last drawn.
void Item::interpolateBetweenTicks(F32 delta)
{
   Parent::interpolateBetweenTicks(delta);
   MatrixF transform = getTransform();
   transform.setPosition(mDelta.pos + mDelta.posVec * delta);
   setRenderTransform(transform);
   mDelta.dt = delta;
}

// ---- The light ----------------------------------------------------------------------------------------

F32 Item::getLightIntensity() const
{
   switch (mItemData ? mItemData->lightType : ItemData::NoLight)
   {
   case ItemData::ConstantLight:
      return mFadeVal;
   case ItemData::PulsingLight:
   {
      // A pulse of no length shines constantly.
      if (mItemData->lightTime <= 0)
         return mFadeVal;
      // The times are subtracted as integers first; as floats, large clock values would lose their
      // milliseconds.
      const F32 elapsed = F32(S32(Sim::getCurrentTime() - mPulseStartTime));
      // A full pulse takes twice lightTime, and the light never falls below 15% of the fade value.
      // With lightTime 1000 and no fading, it is 0.575 at 0 ms, 1 at 500 and 0.15 at 1500.
      const F32 wave = std::sin(M_PI_F * elapsed / F32(mItemData->lightTime)) * 0.5f + 0.5f;
      return (wave * 0.85f + 0.15f) * mFadeVal;
   }
   default:
      return 0.0f;
   }
}

void Item::registerLights(LightManager* manager, bool lightingScene)
{
   // Adds nothing during a scene lighting pass, nor for a moving item whose datablock limits the
   // light to static ones.
   if (lightingScene || !mItemData || (mItemData->lightOnlyStatic && !mStatic))
      return;
   if (mItemData->lightType != ItemData::ConstantLight && mItemData->lightType != ItemData::PulsingLight)
      return;
   const F32 k = getLightIntensity();
   mLight.type = LightRecord::Point;
   mLight.position = getWorldBox().getCenter();
   mLight.radius = mItemData->lightRadius;
   mLight.colour = ColorF(mItemData->lightColor.red * k, mItemData->lightColor.green * k,
                         mItemData->lightColor.blue * k, mItemData->lightColor.alpha * k);
   mLight.colour.clamp();
   // The manager gets the address of a member, not of a local, so the record is still there after
   // this method returns. Each call rewrites it.
   manager->addLight(&mLight);
}

// ---- The ghost ----------------------------------------------------------------------------------------

U32 Item::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag((mask & InitialUpdateMask) != 0))
   {
      stream->writeFlag(mRotate);
      stream->writeFlag(mStatic);
      stream->writeFlag(mCollidable);
      const Point3F& scale = getScale();
      if (stream->writeFlag(scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f))
         writePoint(stream, scale);
   }
   // A ghost index has meaning for one connection. If this client has no ghost of the ignored
   // shape the index is -1, and the flag goes out clear.
   const S32 collisionIndex =
      (mask & CollisionObjectMask) && mCollisionObject && connection ? connection->getGhostIndex(mCollisionObject) : -1;
   if (stream->writeFlag(collisionIndex != -1))
      stream->writeInt(U32(collisionIndex), NetConnection::GhostIdBitSize);
   if (stream->writeFlag((mask & RotationMask) != 0 && !mRotate))
   {
      // Items turn about z only: the axis is 0 0 1 or 0 0 -1.
      const AngAxisF rotation(getTransform());
      stream->writeFlag(rotation.axis.z < 0.0f);
      stream->write(rotation.angle);
   }
   if (stream->writeFlag((mask & PositionMask) != 0))
   {
      writePoint(stream, getPosition());
      // A resting item sends no velocity; the reader fills in zero.
      if (!stream->writeFlag(mAtRest))
         writePoint(stream, mVelocity);
      // The flag is set when the ghost may warp to the position, and clear after setTransform,
      // when it must jump.
      stream->writeFlag(!(mask & SnapMask));
   }
   return retMask;
}

// Runs on the ghost. Raw numbers are tested before use, and a bad one sets the connection error
// and returns before the transform is applied.
void Item::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (NetConnection::hasLastError())
      return;
   if (stream->readFlag())
   {
      mRotate = stream->readFlag();
      mStatic = stream->readFlag();
      mCollidable = stream->readFlag();
      Point3F scale(1.0f, 1.0f, 1.0f);
      if (stream->readFlag())
         scale = readPoint(stream);
      if (!stream->isValid() || !isUsableScalePoint(scale))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      setScale(scale);
   }
   if (stream->readFlag())
   {
      const S32 index = S32(stream->readInt(NetConnection::GhostIdBitSize));
      // The shape may have no ghost here, in which case the item simply goes on without ignoring
      // anything new.
      if (connection)
         if (NetObject* object = connection->resolveGhost(index))
            setCollisionTimeout(object);
   }
   // Works on a copy: rotation and position are gathered in it and applied together at the end.
   MatrixF transform = getTransform();
   if (stream->readFlag())
   {
      const bool negative = stream->readFlag();
      F32 angle = 0.0f;
      stream->read(&angle);
      if (!stream->isValid() || !std::isfinite(angle))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      // The position is put aside because setMatrix writes the rotation into the same matrix.
      const Point3F position = transform.getPosition();
      const AngAxisF rotation(Point3F(0.0f, 0.0f, negative ? -1.0f : 1.0f), angle);
      rotation.setMatrix(&transform);
      transform.setPosition(position);
   }
   if (stream->readFlag())
   {
      const Point3F position = readPoint(stream);
      // Read before mVelocity is replaced below; the warp length uses the average of the old and
      // new speed.
      const F32 oldSpeed = mVelocity.len();
      const bool atRest = stream->readFlag();
      const Point3F velocity = atRest ? Point3F(0.0f, 0.0f, 0.0f) : readPoint(stream);
      const bool warp = stream->readFlag();
      if (!stream->isValid() || !isFinitePoint(position) || !isFinitePoint(velocity))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      mAtRest = atRest;
      mVelocity = velocity;
      if (warp && isProperlyAdded())
      {
         mDelta.warpOffset = position - mDelta.pos;
         // Measures the correction in ticks of travel. With dist 0.2, an offset of 0.5 is 2.5
         // ticks and becomes 3 warp steps; 1.0 is 5 ticks, capped at the default 3; 0.08 is 0.4
         // ticks, under the default 0.5, and is absorbed. An item hardly moving uses the maximum.
         const F32 dist = 0.5f * (mVelocity.len() + oldSpeed) * TickSec;
         const F32 ticks = dist > 0.00001f ? mDelta.warpOffset.len() / dist : F32(sMaxWarpTicks);
         // The lower limit of 1 matters when script reduces minWarpTicks: at 0.1, a correction of
         // 0.3 ticks would otherwise round to no step at all.
         mDelta.warpTicks = ticks > sMinWarpTicks ? getMax(S32(std::floor(ticks + 0.5f)), 1) : 0;
         if (mDelta.warpTicks > 0)
         {
            // The inner limit keeps the count at 1 or more even if script sets maxWarpTicks to 0,
            // since the next line divides by it.
            mDelta.warpTicks = getMin(mDelta.warpTicks, getMax(sMaxWarpTicks, 1));
            mDelta.warpOffset /= F32(mDelta.warpTicks);
            // The warp moves the item; only the rotation applies now.
            transform.setPosition(getPosition());
         }
         else
         {
            // Absorbed into the tick being drawn.
            const Point3F drawn = mDelta.pos + mDelta.posVec * mDelta.dt;
            // Keeps the item where it was last drawn and spreads the error over the rest of the
            // tick. With pos 10, posVec -0.4 and dt 0.5 it is drawn at 9.8; for a new position of
            // 10.1, posVec becomes -0.6 and the same delta still gives 9.8. The test also avoids
            // dividing by a zero dt.
            if (!(mDelta.posVec * mDelta.dt).isZero())
               mDelta.posVec = (drawn - position) / mDelta.dt;
            mDelta.pos = position;
            transform.setPosition(position);
         }
      }
      else
      {
         // A jump: any warp under way is dropped and nothing is left to interpolate, so the item
         // appears at the new place at once.
         mDelta.warpTicks = 0;
         mDelta.posVec.set(0.0f, 0.0f, 0.0f);
         mDelta.dt = 0.0f;
         mDelta.pos = position;
         transform.setPosition(position);
      }
   }
   // Item::setTransform would clear the rest state just read and flatten the rotation of a
   // rotating item, so the base version is called.
   SceneObject::setTransform(transform);
}

// ---- Script methods -----------------------------------------------------------------------------------

ConsoleMethod(Item, isStatic, bool, 2, 2)
{
   return object->isStatic();
}

ConsoleMethod(Item, isRotating, bool, 2, 2)
{
   return object->isRotating();
}

// An id or name that finds no object gives false, like an object that is not a shape.
ConsoleMethod(Item, setCollisionTimeout, bool, 3, 3)
{
   return object->setCollisionTimeout(Sim::findObject(argv[2]));
}

// A client object answers with zeros, even if its own motion has recorded a sticky contact.
ConsoleMethod(Item, getLastStickyPos, const char*, 2, 2)
{
   return object->isServerObject() ? pointText(object->getLastStickyPos()) : "0 0 0";
}

ConsoleMethod(Item, getLastStickyNormal, const char*, 2, 2)
{
   return object->isServerObject() ? pointText(object->getLastStickyNormal()) : "0 0 0";
}
