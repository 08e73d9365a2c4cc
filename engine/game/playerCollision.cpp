// Player: the working collision set, the contact test, the position update with its tries,
// steps and impacts, the mission area, and the player's answers to the scene's queries.
#include "game/player.h"

#include "collision/abstractPolyList.h"
#include "collision/clippedPolyList.h"
#include "collision/collision.h"
#include "collision/earlyOutPolyList.h"
#include "collision/extrudedPolyList.h"
#include "collision/polyhedron.h"
#include "collision/rayInfo.h"
#include "console/console.h"
#include "console/simManager.h"
#include "core/scratchList.h"
#include "game/cameraFXMgr.h"
#include "game/gameConnection.h"
#include "game/item.h"
#include "game/missionArea.h"
#include "game/physicalZone.h"
#include "game/processList.h"
#include "game/trigger.h"
#include "math/mMathFn.h"
#include "math/mathUtils.h"
#include "sim/container.h"
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr F32 TickSec = F32(ProcessList::TickMs) / 1000.0f;
// Each try is one sweep of the box, including a try spent climbing a step. An update that uses up
// all five without a free move is undone by updatePos.
constexpr S32 MoveRetryCount = 5;
constexpr F32 BackOffDistance = 0.01f;
// A normal whose z is below this leans less than about 10 degrees from horizontal, so the surface
// is close to a vertical wall.
constexpr F32 VerticalStepDot = 0.173f;
constexpr F32 StepClearance = 0.01f;
constexpr F32 NormalElasticity = 0.01f;
constexpr F32 HardLandingSpeed = 6.8f;
constexpr F32 HardLandingNormalZ = 0.7f;
constexpr F32 QueryBoxMargin = 0.1f;
// Half the height of the slab tested at the feet, which therefore spans 0.06 in all.
constexpr F32 TractionDistance = 0.03f;
constexpr S32 MaxDisplaceNesting = 16;

/// The lists the position updates of every player share, built on first use.
struct SharedLists
{
   Polyhedron boxPolyhedron;
   ExtrudedPolyList extrudedSolid;
   ExtrudedPolyList extrudedZones;
   EarlyOutPolyList earlyOut;
   ClippedPolyList contactList;
   ClippedPolyList stepList;
   CollisionList solidCollisions;
   CollisionList zoneCollisions;
};

// All callers get the same instance, so each use has to reset its list before filling it and must
// not expect the contents to outlast the next use.
SharedLists& sharedLists()
{
   static SharedLists lists;
   return lists;
}

/// The convexes of the working list whose object has one of the types and whose box meets
/// the box, gathered before any of them is asked for polygons.
void gatherConvexes(Convex& convex, U32 typeMask, const Box3F& box, std::vector<Convex*>& out)
{
   out.clear();
   CollisionWorkingList& head = convex.getWorkingList();
   // The list is a ring with the head as its sentinel, so arriving back at the head ends the walk,
   // and an empty list ends it at once.
   for (CollisionWorkingList* node = head.workingLink.next; node != &head; node = node->workingLink.next)
   {
      Convex* candidate = node->convex;
      SceneObject* object = candidate->getObject();
      if (object && (object->getType() & typeMask) && box.isOverlapped(candidate->getBoundingBox()))
         out.push_back(candidate);
   }
}

// Reused between gathers so its storage is kept. Each gather overwrites it, and step() gathers
// too, so updatePos has to finish reading it before it calls step().
thread_local std::vector<Convex*> sNearby;
} // namespace

// Refreshes the list of nearby convexes that findContact, updatePos and step read. The query box
// is made wider than one tick needs and kept, so the costly query is repeated only when the box
// around the player's reach leaves it.
void Player::updateWorkingCollisionSet()
{
   // The reach of one tick plus slack: a move of 0.5 gives (0.5 + 0.32) * 1.1 + 0.1 = 1.002 on
   // every side.
   const F32 l = ((mVelocity * TickSec).len() + 0.32f) * 1.1f + QueryBoxMargin;
   Box3F box = mConvex.getBoundingBoxTransformed(getTransform(), getScale());
   const Point3F grow(l, l, l);
   box.min -= grow;
   box.max += grow;
   // A stored minimum at or below -1e9 counts as no box yet and forces a query.
   if (mWorkingQueryBox.min.x > -1e9f && mWorkingQueryBox.isContained(box))
      return;
   mWorkingQueryBox = box;
   // The stored box grows by a further two reaches, three in all, which is what lets several ticks
   // pass before the next query.
   mWorkingQueryBox.min -= grow * 2.0f;
   mWorkingQueryBox.max += grow * 2.0f;
   // Collision is off during the query so the player does not enter its own working list. The two
   // calls must stay paired.
   disableCollision();
   mConvex.updateWorkingList(mWorkingQueryBox, isGhost() ? ClientCollisionMask : ServerCollisionMask);
   enableCollision();
}

// Clips nearby solids to a thin slab at the feet and takes the most upward-facing polygon as the
// ground. The result goes to the caller and into mContactInfo, where a ghost in the same process
// can read it. Triggers, corpses and items met on the way are reported at the end.
void Player::findContact(bool* runSurface, bool* jumpSurface, Point3F* contactNormal)
{
   *runSurface = false;
   *jumpSurface = false;
   contactNormal->set(0.0f, 0.0f, 0.0f);

   // A ghost of a player the server moves by itself (no client, or an AI) takes the server
   // object's contact when both live in this process.
   if (isGhost())
   {
      // Null when there is no server object here, in which case the ghost does its own test below.
      Player* serverPlayer = dynamic_cast<Player*>(getServerObject());
      if (serverPlayer)
      {
         GameConnection* client = serverPlayer->getControllingClient();
         if (!client || client->isAIControlled())
         {
            *runSurface = serverPlayer->mContactInfo.run;
            *jumpSurface = serverPlayer->mContactInfo.jump;
            *contactNormal = serverPlayer->mContactInfo.contactNormal;
            // Leaving here skips the slab test and also the trigger and touch reports.
            return;
         }
      }
   }

   const Point3F pos = getPosition();
   // With the feet at z = 10 the slab runs from 9.97 to 10.03, so ground slightly below or
   // slightly above the feet still counts as contact.
   Box3F wBox(Point3F(mScaledBox.min.x + pos.x, mScaledBox.min.y + pos.y, pos.z + mScaledBox.min.z - TractionDistance),
              Point3F(mScaledBox.max.x + pos.x, mScaledBox.max.y + pos.y, pos.z + mScaledBox.min.z + TractionDistance));
   ClippedPolyList& polyList = sharedLists().contactList;
   polyList.clear();
   polyList.mPlaneList.clear();
   polyList.mNormal.set(0.0f, 0.0f, -1.0f);
   addBoxPlanes(polyList.mPlaneList, wBox);

   const U32 mask = isGhost() ? ClientCollisionMask : ServerCollisionMask;
   const Box3F playerBox = getWorldBox();
   // Copied before any trigger is told, because script may change mVelocity and the touch reports
   // should carry the speed at the time of contact.
   const Point3F velocity = mVelocity;

   // Triggers, corpses and items are gathered during the walk and told afterwards, since
   // script they run may delete them, this player or other entries of the list.
   ScratchList<SimObjectPtr<Trigger>> triggerList;
   ScratchList<SimObjectPtr<ShapeBase>> touchedList;
   std::vector<SimObjectPtr<Trigger>>& triggers = *triggerList;
   std::vector<SimObjectPtr<ShapeBase>>& touched = *touchedList;
   CollisionWorkingList& head = mConvex.getWorkingList();
   for (CollisionWorkingList* node = head.workingLink.next; node != &head; node = node->workingLink.next)
   {
      Convex* candidate = node->convex;
      SceneObject* object = candidate->getObject();
      if (!object)
         continue;
      // The first matching branch wins, so an object handled as a trigger, corpse or item adds no
      // polygons to the ground test.
      const U32 type = object->getType();
      if (type & TriggerObjectType)
      {
         if (Trigger* trigger = dynamic_cast<Trigger*>(object))
            triggers.push_back(trigger);
      }
      else if (type & CorpseObjectType)
      {
         ShapeBase* corpse = dynamic_cast<ShapeBase*>(object);
         if (corpse && object->getWorldBox().isOverlapped(playerBox))
            touched.push_back(corpse);
      }
      else if (type & ItemObjectType)
      {
         Item* item = dynamic_cast<Item*>(object);
         // An item whose collision object is this player is not reported as touched.
         if (item && object->getWorldBox().isOverlapped(playerBox) && item->getCollisionObject() != this)
            touched.push_back(item);
      }
      else if ((type & mask) && !(type & PhysicalZoneObjectType))
      {
         if (wBox.isOverlapped(candidate->getBoundingBox()))
            candidate->getPolyList(&polyList);
      }
   }

   if (!polyList.mPolyList.empty())
   {
      S32 best = -1;
      F32 bestZ = -1.0f;
      for (S32 i = 0; i < S32(polyList.mPolyList.size()); i++)
      {
         const PlaneF& plane = polyList.mPolyList[i].plane;
         // The first polygon is taken whatever its slope, so best is a valid index after the loop.
         // On equal slopes the earlier one stays.
         if (best < 0 || plane.z > bestZ)
         {
            best = i;
            bestZ = plane.z;
         }
      }
      const PlaneF& plane = polyList.mPolyList[best].plane;
      // The normal is reported even when the surface is too steep to use. With a runSurfaceCos of
      // 0.7, a plane z of 0.8 can be run on and 0.6 cannot; a value equal to the limit does not
      // count.
      contactNormal->set(plane.x, plane.y, plane.z);
      *runSurface = mPlayerData->runSurfaceCos < plane.z;
      *jumpSurface = mPlayerData->jumpSurfaceCos < plane.z;
   }
   mContactInfo.contacted = !polyList.mPolyList.empty();
   mContactInfo.run = *runSurface;
   mContactInfo.jump = *jumpSurface;
   mContactInfo.contactNormal = *contactNormal;

   SimObjectPtr<Player> self(this);
   for (const SimObjectPtr<Trigger>& trigger : triggers)
   {
      // The pointer is tested first, since isAlive() may not be called on a deleted player. Dying
      // or vanishing here drops the remaining triggers and all touch reports.
      if (!self.getObject() || !isAlive())
         return;
      if (Trigger* live = trigger.getObject())
         live->potentialEnterObject(this);
   }
   for (const SimObjectPtr<ShapeBase>& shape : touched)
      if (ShapeBase* live = shape.getObject())
         if (self.getObject() && isAlive())
            queueCollision(live, velocity - live->getVelocity());
}

// Moves the player for dt seconds. Each try sweeps the box along the velocity for the time left; a
// hit moves the box up to the surface, bends the velocity along it and leaves the rest of the time
// to the next try. Returns false when the player barely moved, or when script killed or deleted
// it.
bool Player::updatePos(F32 dt)
{
   PlayerData* data = mPlayerData;
   const Point3F savedPos = getPosition();
   // Holds the old position for now; on a ghost it becomes an offset once the end position is
   // known.
   mDelta.posVec = savedPos;

   // A mounted player follows its mount, so there is no sweep and nothing is reported as hit.
   if (isMounted())
   {
      mVelocity = mMount.object->getVelocity();
      if (!mPuppet)
         setPosition(Point3F(0.0f, 0.0f, 0.0f), mRot);
      setMaskBits(MoveMask);
      return true;
   }

   const bool server = isServerObject();
   const F32 speed0 = mVelocity.len();
   Point3F start = savedPos;
   F32 totalMotion = 0.0f;
   F32 time = dt;
   SharedLists& lists = sharedLists();
   const Point3F& scale = getScale();
   const Box3F& box = mScaledBox;
   const Point3F boxSize = box.max - box.min;
   Point3F firstNormal(0.0f, 0.0f, 0.0f);
   // Every normal way out of the loop clears this, so if it is still set afterwards the player is
   // stuck.
   bool allTriesUsed = true;
   // Shapes hit are told after the loop: script may delete them or this player.
   ScratchList<std::pair<SimObjectPtr<ShapeBase>, Point3F>> hitList;
   std::vector<std::pair<SimObjectPtr<ShapeBase>, Point3F>>& hits = *hitList;

   for (S32 count = 0; count < MoveRetryCount; count++)
   {
      // A player without velocity still goes on when the death animation has horizontal movement
      // to add.
      if (mVelocity.len() == 0.0f && mDeath.posAdd.x == 0.0f && mDeath.posAdd.y == 0.0f)
      {
         allTriesUsed = false;
         break;
      }
      Point3F end = start + mVelocity * time;
      if (!mDeath.posAdd.isZero())
      {
         Point3F offset;
         getTransform().mulV(mDeath.posAdd, &offset);
         end += offset;
         // Cleared once used, so that later tries do not add the same offset again.
         mDeath.posAdd.set(0.0f, 0.0f, 0.0f);
      }
      const Point3F distance = end - start;

      // A short move first tests only the box at its end; nothing there ends the update.
      if (std::fabs(distance.x) < boxSize.x && std::fabs(distance.y) < boxSize.y &&
          std::fabs(distance.z) < boxSize.z)
      {
         // This shortcut relies on the move being shorter than the box on all three axes. With a
         // longer move a thin wall could lie wholly between the start and end boxes and go
         // unnoticed.
         Box3F endBox(box.min + end, box.max + end);
         EarlyOutPolyList& earlyOut = lists.earlyOut;
         earlyOut.clear();
         earlyOut.mNormal.set(0.0f, 0.0f, 0.0f);
         earlyOut.mPlaneList.clear();
         addBoxPlanes(earlyOut.mPlaneList, endBox);
         gatherConvexes(mConvex, MoveMaskTypes, endBox, sNearby);
         for (Convex* candidate : sNearby)
         {
            candidate->getPolyList(&earlyOut);
            // One polygon is enough to require the full sweep.
            if (!earlyOut.isEmpty())
               break;
         }
         if (earlyOut.isEmpty())
         {
            totalMotion += (end - start).len();
            start = end;
            allTriesUsed = false;
            break;
         }
      }

      // The swept box against solids and zones.
      MatrixF at(true);
      // Only the position is set, so the swept box stays aligned to the world axes however the
      // player is turned.
      at.setPosition(start);
      lists.boxPolyhedron.buildBox(at, box);
      const Point3F sweep = mVelocity * time;
      Box3F query(box.min + start, box.max + start);
      query.extend(box.min + start + sweep);
      query.extend(box.max + start + sweep);
      query.min -= Point3F(QueryBoxMargin, QueryBoxMargin, QueryBoxMargin);
      query.max += Point3F(QueryBoxMargin, QueryBoxMargin, QueryBoxMargin);
      CollisionList& collisionList = lists.solidCollisions;
      CollisionList& zoneList = lists.zoneCollisions;
      // The lists are shared, so hits from the previous try or another player have to be dropped
      // first.
      collisionList = CollisionList();
      zoneList = CollisionList();
      lists.extrudedSolid.extrude(lists.boxPolyhedron, sweep);
      lists.extrudedSolid.setVelocity(mVelocity);
      lists.extrudedSolid.setCollisionList(&collisionList);
      lists.extrudedZones.extrude(lists.boxPolyhedron, sweep);
      lists.extrudedZones.setVelocity(mVelocity);
      lists.extrudedZones.setCollisionList(&zoneList);
      gatherConvexes(mConvex, MoveMaskTypes, query, sNearby);
      for (Convex* candidate : sNearby)
      {
         if (candidate->getObject()->getType() & PhysicalZoneObjectType)
            candidate->getPolyList(&lists.extrudedZones);
         else
            candidate->getPolyList(&lists.extrudedSolid);
      }
      lists.extrudedSolid.adjustCollisionTime();
      lists.extrudedZones.adjustCollisionTime();

      // Active zones scale the velocity after the sweep. In a try without a solid hit the player
      // still reaches the end computed before, and the new velocity takes effect from the next
      // move.
      for (S32 i = 0; i < zoneList.count; i++)
         if (PhysicalZone* zone = dynamic_cast<PhysicalZone*>(zoneList.collision[i].object))
            if (zone->isActive())
               mVelocity *= zone->getVelocityMod();

      // t is the fraction of the sweep at which the first hit occurs, so 1 or more means nothing
      // was reached.
      if (collisionList.count == 0 || collisionList.t >= 1.0f)
      {
         totalMotion += (end - start).len();
         start = end;
         allTriesUsed = false;
         break;
      }

      // With 0.032 s left and t = 0.25, the box moves for 0.008 s and 0.024 s remain for the next
      // try.
      const F32 collisionTime = collisionList.t * time;
      start += mVelocity * collisionTime;
      time -= collisionTime;
      totalMotion += mVelocity.len() * collisionTime;
      mFalling = false;
      const F32 speed = mVelocity.len();
      if (speed > 0.0f)
      {
         // The gap left before the surface, expressed as time: at speed 5 it is 0.01 / 5 = 0.002
         // s. Capping it at the time just moved keeps the player from ending up behind where this
         // try began.
         F32 back = BackOffDistance / speed;
         if (back > collisionTime)
            back = collisionTime;
         start -= mVelocity * back;
         totalMotion -= speed * back;
      }

      // A wall lower than the step height is climbed; the next try starts up there.
      if (collisionList.maxHeight < start.z + data->maxStepHeight * scale.z)
      {
         for (S32 c = 0; c < collisionList.count; c++)
            if (std::fabs(collisionList.collision[c].normal.z) < VerticalStepDot)
            {
               F32 maxStep = data->maxStepHeight * scale.z;
               // On success the jump skips the impact and the bending of the velocity, so the next
               // try continues at full speed from the raised position.
               if (step(&start, &maxStep, time))
                  goto nextTry;
               // Only the first near-vertical hit is tried; if it cannot be climbed the try is
               // treated as an ordinary collision.
               break;
            }
      }

      {
         // The enclosing block ends the scope of these locals before nextTry, because C++ does not
         // allow a goto to jump past initialised variables that are still in scope at the label.
         S32 best = 0;
         for (S32 c = 1; c < collisionList.count; c++)
            if (collisionList.collision[c].faceDot > collisionList.collision[best].faceDot)
               best = c;
         const Collision& collision = collisionList.collision[best];
         // The speed into the surface. Velocity (3, 0, -8) against a floor normal of (0, 0, 1)
         // gives 8, while the sideways 3 plays no part.
         const F32 bd = -mDot(mVelocity, collision.normal);

         if (server && bd > HardLandingSpeed && collision.normal.z > HardLandingNormalZ)
         {
            mAnimFlags |= AnimHardLanding;
            setMaskBits(AnimFlagsMask);
         }
         // The shake runs just on the client whose own player this is.
         if (bd > data->groundImpactMinSpeed && isLocalControlObject())
         {
            CameraShake* shake = new CameraShake;
            shake->setDuration(data->groundImpactShakeDuration);
            shake->setFrequency(data->groundImpactShakeFreq);
            // With groundImpactMinSpeed 10, minImpactSpeed 20 and bd 15, the factor is 5 / 20 =
            // 0.25. The test avoids a division by zero.
            const F32 fall = data->minImpactSpeed != 0.0f
                                ? (bd - data->groundImpactMinSpeed) / data->minImpactSpeed
                                : 0.0f;
            shake->setAmplitude(data->groundImpactShakeAmp * fall);
            shake->setFalloff(data->groundImpactShakeFalloff);
            shake->init();
            gCamFXMgr.addFX(shake);
         }
         if (bd > data->minImpactSpeed && mSittingDelay == 0)
         {
            if (server)
            {
               SimObjectPtr<Player> self(this);
               // Adding zero keeps a negative zero out of the vector script prints.
               onImpact(collision.object, collision.normal * bd + Point3F(0.0f, 0.0f, 0.0f));
               // Returning here leaves before setPosition, so the movement made in this update is
               // not applied.
               if (!self.getObject() || !isAlive())
                  return false;
            }
            if (mDamageState == Enabled && mState != RecoverState)
            {
               const F32 value = bd - data->minImpactSpeed;
               // Recovery time grows with the excess speed. With minImpactSpeed 10 and
               // recoverDelay 20, a hit at 14.5 gives value 4.5 and range 9, so 1 + floor(20 * 4.5
               // / 9) = 11 ticks. From an excess of 9 upward the full 20 apply.
               const F32 range = data->minImpactSpeed * 0.9f;
               U32 ticks = U32(data->recoverDelay);
               if (value < range)
                  ticks = 1 + U32(std::floor(F32(data->recoverDelay) * value / range));
               setState(RecoverState, ticks);
            }
         }
         // The impact sound starts at a third of the speed that counts as a damaging-range impact,
         // so light hits are heard without causing onImpact.
         if (server && bd > data->minImpactSpeed / 3.0f)
         {
            mImpactSound = 1;
            setMaskBits(ImpactMask);
         }

         const Point3F before = mVelocity;
         // Removes the part of the velocity that goes into the surface and adds a slight push away
         // from it: (3, 0, -8) on a flat floor becomes (3, 0, 0.01).
         mVelocity += collision.normal * (bd + NormalElasticity);
         if (count == 0)
            firstNormal = collision.normal;
         else if (count == 1)
         {
            // Into a crease of two surfaces: slide along it.
            const Point3F dv = mVelocity - before;
            // True when the second surface pushes the player back into the first and the two
            // normals face against each other. If the first try climbed a step, firstNormal is
            // still zero, both products are 0 and this is skipped.
            if (mDot(dv, firstNormal) < 0.0f && mDot(collision.normal, firstNormal) < 0.0f)
            {
               Point3F c;
               mCross(collision.normal, firstNormal, &c);
               const F32 len = c.len();
               // Parallel surfaces have no common edge, so the velocity is left as it is.
               if (len != 0.0f)
               {
                  // The cross product points along the edge; scaling it keeps the speed. At speed
                  // 4 and length 0.8 the factor is 5. The sign is then chosen to follow the
                  // current motion.
                  c *= mVelocity.len() / len;
                  if (mDot(c, mVelocity) < 0.0f)
                     c = -c;
                  mVelocity = c;
               }
            }
         }
         if (server)
            if (ShapeBase* shape = dynamic_cast<ShapeBase*>(collision.object))
               hits.emplace_back(shape, mVelocity - shape->getVelocity());
      }
   // The label ends the loop body, so a climbed step still uses up one of the tries.
   nextTry:;
   }

   // No free path was found, so the player stops where the update began and does not stay at a
   // half-resolved position.
   if (allTriesUsed)
   {
      mVelocity.set(0.0f, 0.0f, 0.0f);
      start = savedPos;
   }

   if (isGhost())
   {
      mDelta.pos = start;
      // The offset points from the end back to the start: moving from 2 to 5 gives -3. With dt at
      // 1, pos + posVec * dt is the place the update began.
      mDelta.posVec = mDelta.posVec - start;
      mDelta.dt = 1.0f;
   }
   if (!mPuppet)
      setPosition(start, mRot);
   setMaskBits(MoveMask);
   updateContainer();

   if (server)
   {
      // Hits are reported after the position and container are updated, so script sees the player
      // at its final place. Both notifyCollision and the mission area callback can run script,
      // hence a check after each.
      SimObjectPtr<Player> self(this);
      for (const auto& hit : hits)
         if (ShapeBase* shape = hit.first.getObject())
            queueCollision(shape, hit.second);
      notifyCollision();
      if (!self.getObject() || !isAlive())
         return false;
      checkMissionArea();
      if (!self.getObject() || !isAlive())
         return false;
   }
   // At a starting speed of 5 the player must have covered at least 0.005. A player that started
   // at rest passes with no motion at all.
   return totalMotion >= 0.001f * speed0;
}

bool Player::isLocalControlObject() const
{
   if (!isGhost())
      return false;
   GameConnection* connection = GameConnection::getServerConnection();
   return connection && connection->getControlObject() == this;
}

// Looks for a ledge in the box the player would occupy after the remaining time, extended upward
// by the step height. On success only the height of the position changes, and the caller's next
// sweep does the forward movement. On failure both arguments are left alone.
bool Player::step(Point3F* position, F32* maxStep, F32 time)
{
   const Point3F offset = *position + mVelocity * time;
   Box3F box(mObjectBox.min + offset, mObjectBox.max + offset);
   box.max.z += mPlayerData->maxStepHeight * getScale().z + StepClearance;

   ClippedPolyList& polyList = sharedLists().stepList;
   polyList.clear();
   polyList.mPlaneList.clear();
   polyList.mNormal.set(0.0f, 0.0f, 0.0f);
   addBoxPlanes(polyList.mPlaneList, box);
   // Only static objects can be climbed.
   gatherConvexes(mConvex, StaticObjectType, box, sNearby);
   for (Convex* candidate : sNearby)
      candidate->getPolyList(&polyList);

   // Starting just below the feet means that finding no vertex gives a negative rise and so a
   // failed step.
   F32 top = position->z - StepClearance;
   for (const ClippedPolyList::Poly& poly : polyList.mPolyList)
      for (U32 i = 0; i < poly.vertexCount; i++)
      {
         const F32 z = polyList.mVertexList[polyList.mIndexList[poly.vertexStart + i]].point.z + StepClearance;
         if (z > top)
            top = z;
      }
   // From z = 10, a ledge at 10.3 gives top 10.31 and a rise of 0.31. With 0.5 allowed the step
   // succeeds and 0.19 of it is left.
   const F32 rise = top - position->z;
   if (top > position->z && *maxStep > rise)
   {
      *maxStep -= rise;
      position->z = top;
      return true;
   }
   return false;
}

// Compares the position with the mission rectangle in x and y only, edges included, and calls
// script just when the answer changes. Without a mission area the stored state stays as it was.
void Player::checkMissionArea()
{
   MissionArea* area = MissionArea::findNamed();
   if (!area)
      return;
   const RectI& rect = area->getArea();
   const Point3F pos = getPosition();
   const bool inside = F32(rect.point.x) <= pos.x && pos.x <= F32(rect.point.x + rect.extent.x) &&
                       F32(rect.point.y) <= pos.y && pos.y <= F32(rect.point.y + rect.extent.y);
   if (inside == mInMissionArea)
      return;
   // Stored before the callback, so a check made from within that script does not report the same
   // crossing again.
   mInMissionArea = inside;
   char id[16];
   std::snprintf(id, sizeof(id), "%d", S32(getId()));
   Con::executef(mPlayerData, 2, inside ? "onEnterMissionArea" : "onLeaveMissionArea", id);
}

// Runs updatePos for as long as the current speed needs to cover the given length: 0.5 at speed 5
// is an update of 0.1 s. The direction comes from mVelocity, not from the displacement.
bool Player::displaceObject(const Point3F& displacement)
{
   const F32 speed = mVelocity.len();
   // Too low a speed would make the division below meaningless. The nesting limit ends chains in
   // which a displacement leads to another one; a refused call also stops the player.
   if (speed < 0.001f || sDisplaceNesting > MaxDisplaceNesting)
   {
      mVelocity.set(0.0f, 0.0f, 0.0f);
      return false;
   }
   sDisplaceNesting++;
   const bool moved = updatePos(displacement.len() / speed);
   sDisplaceNesting--;
   mDelta.pos = getPosition();
   // A zero offset keeps the displacement from being smoothed over as ordinary motion.
   mDelta.posVec.set(0.0f, 0.0f, 0.0f);
   return moved;
}

bool Player::castRay(const Point3F& start, const Point3F& end, RayInfo* info)
{
   if (sCorpsesHiddenFromRayCast && mDamageState != Enabled)
      return false;
   F32 entry = 0.0f;
   F32 exit = 1.0f;
   const F32 s[3] = {start.x, start.y, start.z};
   const F32 e[3] = {end.x, end.y, end.z};
   const F32 lo[3] = {mObjectBox.min.x, mObjectBox.min.y, mObjectBox.min.z};
   const F32 hi[3] = {mObjectBox.max.x, mObjectBox.max.y, mObjectBox.max.z};
   for (U32 axis = 0; axis < 3; axis++)
   {
      const F32 d = e[axis] - s[axis];
      // The segment runs parallel to these faces, so it either misses altogether or this axis sets
      // no limit.
      if (d == 0.0f)
      {
         if (s[axis] < lo[axis] || s[axis] > hi[axis])
            return false;
         continue;
      }
      F32 t0 = (lo[axis] - s[axis]) / d;
      F32 t1 = (hi[axis] - s[axis]) / d;
      // When the segment runs toward negative values it meets the high face first.
      if (t0 > t1)
      {
         const F32 swap = t0;
         t0 = t1;
         t1 = swap;
      }
      if (t0 > entry)
         entry = t0;
      if (t1 < exit)
         exit = t1;
      if (exit < entry)
         return false;
   }
   // The reported normal points back along the ray and is not that of the face hit. A segment of
   // almost no length is not normalised, which avoids dividing by a near-zero length.
   Point3F normal = start - end;
   if (normal.len() > 0.0001f)
      normal.normalize();
   getTransform().mulV(normal, &info->normal);
   info->t = entry;
   info->object = this;
   info->point = start + (end - start) * entry;
   info->material = 0;
   return true;
}

// Adds the whole box whatever region is asked for. Only the position goes into the transform, so
// the box is not turned with the player.
bool Player::buildPolyList(AbstractPolyList* polyList, const Box3F&, const SphereF&)
{
   MatrixF transform(true);
   transform.setPosition(getPosition());
   polyList->setTransform(&transform, Point3F(1.0f, 1.0f, 1.0f));
   polyList->setCurrentObject(this);
   polyList->addBox(mObjectBox);
   return true;
}

void Player::buildConvex(const Box3F& box, Convex* convex)
{
   if (!mShapeInstance)
      return;
   // The query box in object space, unscaled.
   Box3F local;
   MatrixF worldToObject = getTransform();
   worldToObject.inverse();
   MathUtils::transformBoundingBox(box, worldToObject, Point3F(1.0f, 1.0f, 1.0f), local);
   const Point3F& scale = getScale();
   // Scale is applied before the transform on the way to the world, so here it is divided out
   // after the inverse: an extent of 4 at scale 2 becomes 2.
   local.min.set(local.min.x / scale.x, local.min.y / scale.y, local.min.z / scale.z);
   local.max.set(local.max.x / scale.x, local.max.y / scale.y, local.max.z / scale.z);
   // The second test keeps the player from being entered twice in one working list.
   if (!local.isOverlapped(mObjectBox) || convex->findInWorkingList(this, Convex::BoxConvexType))
      return;
   // One box convex serves every working list that names this player: made once, kept until
   // the player goes, and given the current box each time it is handed out.
   Convex* const kept = mPlayerConvexList.getNext();
   // An empty list returns its own head, which is not a box convex and must not be cast to one.
   OrthoBoxConvex* boxConvex = kept != &mPlayerConvexList ? static_cast<OrthoBoxConvex*>(kept) : nullptr;
   if (!boxConvex)
   {
      boxConvex = new OrthoBoxConvex;
      mPlayerConvexList.registerConvex(boxConvex);
      boxConvex->setObject(this);
   }
   convex->addToWorkingList(boxConvex);
   boxConvex->mCenter = mObjectBox.getCenter();
   boxConvex->mHalfSize = (mObjectBox.max - mObjectBox.min) * 0.5f;
}

Point3F Player::getMomentum() const
{
   return mVelocity * getMass();
}

void Player::setMomentum(const Point3F& momentum)
{
   // Going through setVelocity applies its finite check and marks the move for sending.
   setVelocity(momentum / getMass());
}

void Player::setVelocity(const Point3F& velocity)
{
   // A non-finite velocity would spread into the position and the wire.
   if (std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z))
      mVelocity = velocity;
   else
      mVelocity.set(0.0f, 0.0f, 0.0f);
   setMaskBits(MoveMask);
}

// The point of application is ignored, so an impulse never turns the player. An impulse of 180 on
// mass 90 adds 2 to the velocity, while a mass of zero or less stops the player.
void Player::applyImpulse(const Point3F&, const Point3F& impulse)
{
   const F32 mass = getMass();
   setVelocity(mass > 0.0f ? mVelocity + impulse / mass : Point3F(0.0f, 0.0f, 0.0f));
}

void Player::onScaleChanged()
{
   const Point3F& scale = getScale();
   // Starting again from the unscaled box keeps successive scales from multiplying. findContact
   // and updatePos use this box, so it must follow each change of scale: a height of 2 at scale
   // 1.5 becomes 3.
   mScaledBox = mObjectBox;
   mScaledBox.min.convolve(scale);
   mScaledBox.max.convolve(scale);
   Parent::onScaleChanged();
}
