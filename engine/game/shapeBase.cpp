// ShapeBase: adding and removing, the datablock, damage and energy, the tick, mounting, the eye
// and camera, the control chain, the follow link, collision callbacks and the container.
#include "game/shapeBase.h"
#include "audio/audioDataBlock.h"
#include "collision/abstractPolyList.h"
#include "collision/convex.h"
#include "collision/rayInfo.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/scratchList.h"
#include "core/stringTable.h"
#include "game/fx/debris.h"
#include "game/fx/explosion.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "game/physicalZone.h"
#include "game/processList.h"
#include "math/mMathFn.h"
#include "math/mathUtils.h"
#include "sim/container.h"
#include "terrain/waterBlock.h"
#include "ts/tsDetailQueries.h"
#include "ts/tsPartInstance.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"
#include <cmath>
#include <cstdio>

// Runs the shared behaviour of shaped game objects: damage, energy, mounting, control, camera
// placement and collision reports. onNewDataBlock rebuilds the shape instance and resets damage
// and energy, and processTick then drives recharge, repair, threads, images and triggers. Mounted
// objects form a linked list that starts in the carrier, while control is a separate chain; both
// are kept free of loops and both influence the order in which objects tick. Server events reach
// script through scriptCallback, whose result says whether the object survived, so code that runs
// after a callback has to check it. Collisions are first recorded by queueCollision and later
// delivered by notifyCollision, which must run at the same simulation time.
IMPLEMENT_CO_NETOBJECT(ShapeBase);

// Both rates are subtracted once per tick in processTick, not per second. At 0.007 a full flash of
// 1.0 fades out in about 143 ticks.
F32 ShapeBase::sDamageFlashDec = 0.007f;
F32 ShapeBase::sWhiteOutDec = 0.007f;
bool ShapeBase::sUseEnvironmentMaps = true;

namespace
{
/// The field of view's limits without a datablock, in degrees.
const F32 MinFovDegrees = 1.0f;
// These limits keep a view angle strictly between 0 and 180 degrees when no datablock supplies its
// own range.
const F32 MaxFovDegrees = 179.0f;
const F32 DefaultFovDegrees = 90.0f;

/// How long a collision with one object is remembered, in milliseconds.
const SimTime CollisionTimeoutMs = 250;

/// One tick, in seconds.
const F32 TickSec = F32(ProcessList::TickMs) / 1000.0f;

// Indexed directly by DamageState, and setDamageState(name) casts a matching index back to the
// enum, so the order here must follow the enum's order.
const char* const DamageStateNames[ShapeBase::NumDamageStates] = {"Enabled", "Disabled", "Destroyed"};

/// A mount chain is followed at most this far (a deeper chain is refused as a cycle).
const S32 MaxMountDepth = 64;
} // namespace

// The console is handed the addresses of the statics, so changing a variable there changes the
// value the code reads, with no setter in between.
void ShapeBase::bindVariables()
{
   Con::addVariable("SB::DFDec", TypeF32, &sDamageFlashDec);
   Con::addVariable("SB::WODec", TypeF32, &sWhiteOutDec);
   Con::addVariable("pref::environmentMaps", TypeBool, &sUseEnvironmentMaps);
}

ShapeBase::ShapeBase() : mConvexList(new Convex)
{
   mTypeMask |= ShapeBaseObjectType;
}

// The list head is itself a Convex owned by this object: what hangs on it is released first, then
// the head. Deleting a null shape instance is harmless, which covers an object that never got a
// shape.
ShapeBase::~ShapeBase()
{
   mConvexList->nukeList();
   delete mConvexList;
   delete mShapeInstance;
}

TSShape* ShapeBase::getShape() const
{
   return mShapeData ? mShapeData->getShape() : nullptr;
}

// Calls a method on the datablock, passing this object's id first and then up to four arguments.
// The return value tells the caller whether it may go on using this object, not what the script
// returned. Ghosts and objects without a datablock run no script and just report whether they are
// alive.
bool ShapeBase::scriptCallback(const char* name, S32 argc, const char* a, const char* b, const char* c, const char* d)
{
   if (isGhost() || !mShapeData)
      return isAlive();
   // The own id is formatted here, not in the shared id buffer an argument may point into
   // (and without a heap copy of the arguments: collisions call back every few ticks).
   char self[16];
   std::snprintf(self, sizeof(self), "%d", S32(getId()));
   // Script may delete this object during the call. The tracked pointer then turns null, while a
   // bare this would dangle.
   SimObjectPtr<ShapeBase> alive(this);
   // The count given to executef includes the function name and the id, hence argc plus 2: two
   // arguments make a count of 4.
   switch (argc)
   {
   case 0: Con::executef(mShapeData, 2, name, self); break;
   case 1: Con::executef(mShapeData, 3, name, self, a); break;
   case 2: Con::executef(mShapeData, 4, name, self, a, b); break;
   case 3: Con::executef(mShapeData, 5, name, self, a, b, c); break;
   default: Con::executef(mShapeData, 6, name, self, a, b, c, d); break;
   }
   // The pointer is tested before isAlive(), because a deleted object must not be asked anything.
   return alive.getObject() && isAlive();
}

// ---- Adding and removing ----------------------------------------------------------------------------

bool ShapeBase::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Sounds and threads may have been set before the object was registered; they are brought up to
   // date now that the parent has accepted it.
   for (Sound& sound : mSoundThread)
      updateAudioState(sound);
   for (Thread& thread : mScriptThread)
      if (thread.thread)
         updateThread(thread);
   updateImageLightSet();
   // The cloak texture is only drawn, so a server object never loads it. Both a null and an empty
   // name mean that there is none.
   if (isClientObject() && mShapeData && mShapeData->cloakTexName && mShapeData->cloakTexName[0])
      mCloakTexture = TextureHandle(mShapeData->cloakTexName, TexMesh);
   return true;
}

// Cuts each link to other objects before the parent's removal runs, so that no mount, rider,
// controller or controlled object keeps pointing here.
void ShapeBase::onRemove()
{
   mConvexList->nukeList();
   unmount();
   // Whatever rides on this object gets off.
   while (mMount.list)
      unmountObject(mMount.list);
   // Both ends of the control chain are released: first the object this one controls, then whoever
   // controls this one. The second call goes through the controller, so that its own
   // mControlObject is cleared as well.
   setControlObject(nullptr);
   if (ShapeBase* controller = mControllingObject)
      controller->setControlObject(nullptr);
   // The images' sounds stop and their emitters fade out with the object; no script runs.
   for (MountedImage& image : mMountedImageList)
      resetImageSlot(image);
   Parent::onRemove();
   if (isGhost())
      for (Sound& sound : mSoundThread)
         if (sound.handle)
         {
            sound.play = false;
            updateAudioState(sound);
         }
}

void ShapeBase::onSceneRemove()
{
   mConvexList->nukeList();
   Parent::onSceneRemove();
}

void ShapeBase::visitDataBlocks(DataBlockVisit visit, void* context)
{
   Parent::visitDataBlocks(visit, context);
   for (const MountedImage& image : mMountedImageList)
   {
      if (image.dataBlock)
         visit(image.dataBlock, context);
      // An image change that is still waiting counts too, as its datablock will be needed once the
      // change goes through.
      if (image.changePending && image.nextImage)
         visit(image.nextImage, context);
   }
   for (const Sound& sound : mSoundThread)
      if (sound.profile)
         visit(sound.profile, context);
}

// Reached for objects registered through deleteNotify, as mountObject does in both directions. The
// dying object may hold several roles at once, so each one is checked instead of stopping at the
// first match.
void ShapeBase::onDeleteNotify(SimObject* object)
{
   if (object == getProcessAfter())
      clearProcessAfter();
   if (object == mMount.object)
      unmount();
   // An object mounted on this one that goes away leaves the list.
   for (ShapeBase* walk = mMount.list; walk; walk = walk->mMount.link)
      if (walk == object)
      {
         // Unmounting changes the list that is being walked, so the loop must end here. An object
         // is on the list at most once, so nothing is missed.
         unmountObject(walk);
         break;
      }
   Parent::onDeleteNotify(object);
}

// ---- Datablock ----------------------------------------------------------------------------------------

bool ShapeBase::onNewDataBlock(GameBaseData* dataBlock)
{
   ShapeBaseData* shapeData = dynamic_cast<ShapeBaseData*>(dataBlock);
   // A datablock of the wrong kind, or one the parent refuses, returns before anything of this
   // class has changed.
   if (!shapeData || !Parent::onNewDataBlock(dataBlock))
      return false;
   mShapeData = shapeData;
   setMaskBits(DamageMask);
   // The damage and visibility threads and the script records' threads belong to the old
   // instance: they are dropped before it goes.
   mDamageThread = nullptr;
   mHulkThread = nullptr;
   // Remembers which records had a live thread, since the pointers are cleared below and the
   // restart needs to know.
   bool hadThread[MaxScriptThreads];
   for (U32 i = 0; i < U32(MaxScriptThreads); i++)
   {
      hadThread[i] = mScriptThread[i].thread != nullptr;
      mScriptThread[i].thread = nullptr;
   }
   // The convexes name the old shape's details and nodes.
   mConvexList->nukeList();
   delete mShapeInstance;
   // Cleared because the new datablock may have no shape; the later checks of mShapeInstance would
   // otherwise see a deleted instance.
   mShapeInstance = nullptr;

   if (TSShape* shape = shapeData->getShape())
   {
      // Textures are loaded on clients only, and each client copy may be re-skinned.
      mShapeInstance = new TSShapeInstance(shapeData->shape, isClientObject());
      if (isClientObject())
      {
         mShapeInstance->cloneMaterialList();
         if (!mSkinNameHandle.isNull())
         {
            mShapeInstance->reSkin(mSkinNameHandle);
            mSkinHash = StringTableImpl::hashString(mSkinNameHandle.getString());
         }
      }
      // The world box is derived from the object box, so it has to be recomputed whenever the
      // bounds change.
      mObjectBox = shape->bounds;
      resetWorldBox();
   }
   // A thread whose sequence the new shape lacks loses it; the others start again on it.
   TSShape* shape = shapeData->getShape();
   for (U32 i = 0; i < U32(MaxScriptThreads); i++)
   {
      Thread& thread = mScriptThread[i];
      if (thread.sequence < 0)
         continue;
      // The sequence is an index into the shape's list. With 5 sequences 0 to 4 are valid, so a
      // stored 5 is dropped.
      if (!shape || thread.sequence >= S32(shape->sequences.size()))
      {
         thread.sequence = -1;
         thread.state = Thread::Stop;
         continue;
      }
      const S32 sequence = thread.sequence;
      // Set to none first, so that setThreadSequence sees a change and not the sequence it already
      // holds.
      thread.sequence = -1;
      setThreadSequence(i, sequence, hadThread[i]);
   }
   if (mShapeInstance)
   {
      // A sequence index of -1 means the shape has none. The thread then stays null, and the
      // update methods below return early on it.
      if (shapeData->damageSequence != -1)
      {
         mDamageThread = mShapeInstance->addThread();
         mShapeInstance->setSequence(mDamageThread, shapeData->damageSequence, 0.0f);
      }
      if (shapeData->visibilitySequence != -1)
      {
         mHulkThread = mShapeInstance->addThread();
         mShapeInstance->setSequence(mHulkThread, shapeData->visibilitySequence, 0.0f);
      }
   }

   mEnergy = 0.0f;
   mDamage = 0.0f;
   mDamageState = Enabled;
   mRepairReserve = 0.0f;
   // These run after the resets and after the threads exist, so that mass and poses reflect the
   // new datablock and not the old damage.
   updateMass();
   updateDamageLevel();
   updateDamageState();
   mCameraFov = mClampF(shapeData->cameraDefaultFov, shapeData->cameraMinFov, shapeData->cameraMaxFov);
   return true;
}

// Recomputes the total from scratch instead of adjusting it, so mounting and unmounting images
// can't build up rounding errors. Must be called again whenever an image or the datablock changes.
void ShapeBase::updateMass()
{
   mMass = mShapeData ? mShapeData->mass : 1.0f;
   for (const MountedImage& image : mMountedImageList)
      if (image.dataBlock)
         mMass += image.dataBlock->mass;
   // Images may weigh less than nothing; the object never does.
   if (!(mMass > 0.0f) && mShapeData)
   {
      const F32 floor = mShapeData->getDefaultMass();
      if (isServerObject())
         Con::warnf("%s(%d)::updateMass: the mass with the mounted images, %g, must be above 0; using %g",
                    getClassName(), S32(getId()), mMass, floor);
      mMass = floor;
   }
   // The inverse is stored along with the mass and must match it; a zero mass gives 0 instead of a
   // division by zero.
   mOneOverMass = mMass != 0.0f ? 1.0f / mMass : 0.0f;
}

// ---- Damage and energy -----------------------------------------------------------------------------------

void ShapeBase::setEnergyLevel(F32 energy)
{
   if (!mShapeData)
      return;
   if (mShapeData->inheritEnergyFromMount)
   {
      if (ShapeBase* mount = mMount.object)
         mount->setEnergyLevel(energy);
      return;
   }
   // A disabled or destroyed object can't be charged. setDamageState has set its energy to 0, and
   // this keeps it there.
   if (mDamageState != Enabled)
      return;
   mEnergy = mClampF(energy, 0.0f, mShapeData->maxEnergy);
}

F32 ShapeBase::getEnergyLevel() const
{
   if (mShapeData && mShapeData->inheritEnergyFromMount)
   {
      const ShapeBase* walk = mMount.object;
      // The walk skips carriers that inherit as well and stops at the first that doesn't. The
      // depth limit bounds it even if the chain were very long.
      for (S32 depth = 0; walk && depth < MaxMountDepth; depth++, walk = walk->mMount.object)
         if (!walk->mShapeData || !walk->mShapeData->inheritEnergyFromMount)
            return walk->mEnergy;
      return 0.0f;
   }
   return mEnergy;
}

F32 ShapeBase::getEnergyPercent() const
{
   if (!mShapeData)
      return 0.0f;
   // The percentage is measured against the direct mount's maximum, while the level may come from
   // further up the chain. With a level of 30 and a mount maximum of 60 the result is 0.5.
   if (mShapeData->inheritEnergyFromMount)
   {
      const ShapeBase* mount = mMount.object;
      if (!mount || !mount->mShapeData || mount->mShapeData->maxEnergy <= 0.0f)
         return 0.0f;
      return mount->getEnergyLevel() / mount->mShapeData->maxEnergy;
   }
   return mShapeData->maxEnergy > 0.0f ? mEnergy / mShapeData->maxEnergy : 0.0f;
}

F32 ShapeBase::getDamagePercent() const
{
   return mShapeData && mShapeData->maxDamage > 0.0f ? mDamage / mShapeData->maxDamage : 0.0f;
}

// Sets the damage within 0 and the datablock's maximum. NaN and infinity are refused, since a NaN
// would pass through later sums and comparisons. It changes the level only; moving to Disabled or
// Destroyed is up to setDamageState.
void ShapeBase::setDamageLevel(F32 damage)
{
   if (!mShapeData || mShapeData->isInvincible || !std::isfinite(damage))
      return;
   const F32 old = mDamage;
   mDamage = mClampF(damage, 0.0f, getMax(mShapeData->maxDamage, 0.0f));
   // A clamped value equal to the old one causes no network update and no callback, so hitting an
   // object already at its maximum damage is silent.
   if (mDamage == old)
      return;
   updateDamageLevel();
   if (isServerObject())
   {
      setMaskBits(DamageMask);
      char change[32];
      // Script receives the change actually made, not the amount asked for. With a maximum of 100
      // and damage at 90, applying 25 reports 10.
      std::snprintf(change, sizeof(change), "%g", mDamage - old);
      scriptCallback("onDamage", 1, change);
   }
}

void ShapeBase::applyDamage(F32 amount)
{
   if (amount > 0.0f)
      setDamageLevel(mDamage + amount);
}

// Puts repair in a reserve that processTick pays out gradually. The reserve never exceeds the
// current damage: at damage 30 with 20 in reserve, adding 25 gives 30, not 45.
void ShapeBase::applyRepair(F32 amount)
{
   if (amount > 0.0f)
      mRepairReserve = getMin(mRepairReserve + amount, mDamage);
}

const char* ShapeBase::getDamageStateName(DamageState state)
{
   return state >= Enabled && state < NumDamageStates ? DamageStateNames[state] : "";
}

const char* ShapeBase::getDamageStateName() const
{
   return getDamageStateName(mDamageState);
}

// Matches without regard to case and returns false for an unknown name, leaving the state as it
// was.
bool ShapeBase::setDamageState(const char* name)
{
   for (S32 i = 0; i < NumDamageStates; i++)
      if (Platform::stricmp(name, DamageStateNames[i]) == 0)
      {
         setDamageState(DamageState(i));
         return true;
      }
   return false;
}

// Changes the state, clears what a non-enabled object may not have, and then tells script. The
// callback names are chosen on the server only; a client just takes the state over and updates its
// threads.
void ShapeBase::setDamageState(DamageState state)
{
   if (state == mDamageState)
      return;
   const DamageState old = mDamageState;
   const char* callback = nullptr;
   if (isServerObject())
   {
      setMaskBits(DamageMask);
      switch (state)
      {
      case Enabled: callback = "onEnabled"; break;
      case Disabled:
         // Only a step down from Enabled is reported as onDisabled; coming back from Destroyed to
         // Disabled runs no callback.
         if (old == Enabled)
            callback = "onDisabled";
         break;
      case Destroyed:
         if (old == Enabled)
         {
            // Destroyed is reached through Disabled, with its callback.
            SimObjectPtr<ShapeBase> self(this);
            setDamageState(Disabled);
            // The nested call ran script, which may have deleted this object or already destroyed
            // it. Going on in the latter case would report onDestroyed twice.
            if (!self.getObject() || !isAlive() || mDamageState == Destroyed)
               return;
         }
         callback = "onDestroyed";
         break;
      default: break;
      }
   }
   // Stored before the callback, so that script asking for the state sees the new one.
   mDamageState = state;
   if (state != Enabled)
   {
      mRepairReserve = 0.0f;
      mEnergy = 0.0f;
   }
   // False means the object is gone, so the thread updates below must not touch it.
   if (callback && !scriptCallback(callback, 1, getDamageStateName(old)))
      return;
   updateDamageState();
   updateDamageLevel();
}

// Keeps mDamageDir a unit vector, as blowUp uses it to aim the explosion and the debris. A zero
// vector can't be normalized, so it is replaced by straight up, as are non-finite ones.
void ShapeBase::setDamageDir(const Point3F& direction)
{
   mDamageDir = direction;
   if (mDamageDir.isZero() || !std::isfinite(mDamageDir.x) || !std::isfinite(mDamageDir.y) ||
       !std::isfinite(mDamageDir.z))
      mDamageDir.set(0.0f, 0.0f, 1.0f);
   mDamageDir.normalize();
}

// Maps damage to a position on the damage thread. With destroyedLevel at 80, a damage of 20 gives
// 0.25; from 80 on the thread stays at its end, until the Destroyed state puts it back to 0. A
// destroyedLevel of 0 or less skips the division.
void ShapeBase::updateDamageLevel()
{
   if (!mDamageThread || !mShapeData)
      return;
   const F32 destroyed = mShapeData->destroyedLevel;
   if (mDamage < destroyed && destroyed > 0.0f)
   {
      // The thread is advanced by the difference, so that triggers on the way fire.
      mShapeInstance->setThreadPos(mDamageThread, mDamage / destroyed);
   }
   else
      mShapeInstance->setThreadPos(mDamageThread, mDamageState != Destroyed ? 1.0f : 0.0f);
}

void ShapeBase::updateDamageState()
{
   if (!mHulkThread)
      return;
   const F32 position = mDamageState == Destroyed ? 1.0f : 0.0f;
   // Avoids moving the thread and animating the shape again when the pose is already right.
   if (mHulkThread->getPos() == position)
      return;
   mShapeInstance->setThreadPos(mHulkThread, position);
   if (isGhost())
      mShapeInstance->animate();
}

// Creates the explosion and then the debris, each only if the datablock has one. It doesn't change
// the damage state or remove the object.
void ShapeBase::blowUp()
{
   if (!mShapeData)
      return;
   Point3F center = getObjBox().getCenter() + getPosition();
   ExplosionData* explosionData = mShapeData->explosion;
   if (mShapeData->underwaterExplosion)
   {
      // The centre in any water block of this object's side picks the underwater explosion.
      Container& container = isGhost() ? gClientContainer : gServerContainer;
      struct Probe
      {
         Point3F point;
         bool inWater = false;
      } probe{center};
      // The box has no volume, so only water around the centre point is a candidate;
      // isPointSubmerged then decides for each one. The or keeps an earlier hit when a later block
      // says no.
      container.findObjectsInBox(Box3F(center, center), WaterObjectType,
                                 [](SceneObject* object, void* key) {
                                    Probe* p = static_cast<Probe*>(key);
                                    if (WaterBlock* water = dynamic_cast<WaterBlock*>(object))
                                       p->inWater = p->inWater || water->isPointSubmerged(p->point);
                                 },
                                 &probe);
      if (probe.inWater)
         explosionData = mShapeData->underwaterExplosion;
   }
   if (explosionData)
   {
      Explosion* explosion = new Explosion;
      explosion->setDataBlock(explosionData);
      explosion->setTransform(getTransform());
      explosion->setInitialState(center, mDamageDir, 1.0f);
      // Until registration succeeds the explosion belongs to this method, which therefore deletes
      // it on failure.
      if (!explosion->registerObject())
      {
         Con::errorf("ShapeBase(%s)::explode: couldn't register explosion", mShapeData->getName());
         delete explosion;
      }
   }
   if (!mShapeData->debrisShape.isNull())
   {
      breakIntoDebris(center);
      // The direction is used up by this blast. Putting it back to up keeps a later one from
      // reusing it.
      mDamageDir.set(0.0f, 0.0f, 1.0f);
   }
}

// Splits a fresh instance of the debris shape into parts and gives each part to its own Debris
// object. The instance is shared by them all, so it is counted per registered piece.
void ShapeBase::breakIntoDebris(const Point3F& center)
{
   TSShapeInstance* broken = new TSShapeInstance(mShapeData->debrisShape, true);
   Vector<TSPartInstance*> parts;
   TSPartInstance::breakShape(broken, 0, parts, nullptr, nullptr, 0);
   DebrisData* debrisData = mShapeData->getDebrisData();
   for (TSPartInstance* part : parts)
   {
      // Each piece flies off within 50 degrees of the direction the damage came from.
      Debris* debris = new Debris;
      debris->setPartInstance(part);
      debris->setDataBlock(debrisData);
      debris->setTransform(getTransform());
      debris->init(center, MathUtils::randomDir(mDamageDir, 0.0f, 50.0f));
      if (!debris->registerObject())
      {
         Con::warnf("Could not register debris for class: %s", mShapeData->getName());
         delete debris;
         continue;
      }
      // Counted only after registration worked; a piece that was deleted must not hold a share, or
      // the instance would never be freed.
      broken->incDebrisRefCount();
   }
   // The pieces that registered own the instance between them; without one nothing does.
   if (broken->getDebrisRefCount() == 0)
      delete broken;
}

// ---- The tick ---------------------------------------------------------------------------------------------

void ShapeBase::processTick(const Move* move)
{
   Parent::processTick(move);
   SimObjectPtr<ShapeBase> self(this);

   // Follow link: a deleted or removed target acts as no link.
   ShapeBase* follow = mFollowObject;
   // Following happens before the look-at step, so the direction below is measured from the new
   // position.
   if (follow && follow->isAlive() && follow->mDamageState != Destroyed)
      setPosition(follow->getPosition() + Point3F(0.0f, 0.0f, mFollowOffset));
   ShapeBase* lookAt = mLookAtObject;
   if (lookAt && lookAt->isAlive() && lookAt->mDamageState != Destroyed && mShapeData)
   {
      const Point3F target = lookAt->getPosition() + Point3F(0.0f, 0.0f, mFollowOffset);
      const Point3F position = getPosition();
      const Point3F d = target - position;
      const F32 length = d.len();
      const F32 yaw = -mAtan(d.x, d.y);
      const F32 pitch = mAtan(d.z, length);
      MatrixF yawMatrix(Point3F(0.0f, 0.0f, yaw));
      MatrixF pitchMatrix(Point3F(pitch, 0.0f, 0.0f));
      MatrixF rotation;
      rotation.mul(yawMatrix, pitchMatrix);
      rotation.setPosition(position);
      setTransform(rotation);
      // At least 1, so that standing on the target doesn't shrink the scale to nothing. With a
      // ratio of 0.05 and a target 20 units away, scale.y becomes 1.0.
      const F32 distance = getMax(length, 1.0f);
      const F32 ratio = mShapeData->distToScaleRatio;
      Point3F scale = getScale();
      if (ratio < 0.0f)
         scale.x = distance * ratio;
      else
         scale.y = distance * ratio;
      // A zero scale on one axis would flatten the shape, so it isn't applied; a ratio of 0 thus
      // leaves the scale as it was.
      if (scale.x != 0.0f && scale.y != 0.0f && scale.z != 0.0f)
         setScale(scale);
   }

   if (mShapeData)
   {
      if (mDamageState == Enabled && !mShapeData->inheritEnergyFromMount)
      {
         const F32 old = mEnergy;
         mEnergy = mClampF(mEnergy + mRechargeRate, 0.0f, getMax(mShapeData->maxEnergy, 0.0f));
         if (mEnergy != old)
            setEnergyLevel(mEnergy);
      }
      if (!mShapeData->isInvincible)
      {
         const F32 old = mDamage;
         // The steady repair comes first and the reserve is then cut down to the damage that is
         // left, so paying out of it can't push the damage below 0.
         mDamage = mClampF(mDamage - mRepairRate, 0.0f, getMax(mShapeData->maxDamage, 0.0f));
         mRepairReserve = getMin(mRepairReserve, mDamage);
         if (mRepairReserve > 0.0f)
         {
            // At damage 50 with a reserve of 10 and a repairRate of 3, this tick leaves 47 and 7,
            // the next 44 and 4.
            const F32 amount = getMin(mRepairReserve, mShapeData->repairRate);
            mDamage -= amount;
            mRepairReserve -= amount;
         }
         if (mDamage != old)
         {
            updateDamageLevel();
            if (isServerObject())
            {
               setMaskBits(DamageMask);
               char change[32];
               // Repair makes this difference negative, so onDamage receives for instance -3 when
               // an object heals.
               std::snprintf(change, sizeof(change), "%g", mDamage - old);
               if (!scriptCallback("onDamage", 1, change))
                  return;
            }
         }
      }
   }

   if (isServerObject())
   {
      // Server threads move with the tick, while on clients advanceTime moves them with the frame
      // time. Running both on one object would make its animations go too fast.
      advanceThreads(TickSec);
      if (!self.getObject() || !isAlive())
         return;
      updateServerAudio();
      // The first image slot counts as wet once more than 40 percent of the object's height is
      // under water.
      setImageWetState(0, mWaterCoverage > 0.4f);
      updateFade(TickSec);
   }
   for (U32 i = 0; i < U32(MaxMountedImages); i++)
      if (mMountedImageList[i].dataBlock)
      {
         updateImageState(i, TickSec);
         // An image state may run script, so survival is checked after each slot, before the next
         // one is read.
         if (!self.getObject() || !isAlive())
            return;
      }

   if (isServerObject() && move && mShapeData)
      for (S32 i = 0; i < MaxTriggerKeys; i++)
         if (move->trigger[i] != mTrigger[i])
         {
            mTrigger[i] = move->trigger[i];
            char index[8];
            std::snprintf(index, sizeof(index), "%d", i);
            if (!scriptCallback("onTrigger", 2, index, mTrigger[i] ? "1" : "0"))
               return;
         }

   if (mDamageFlash > 0.0f)
      mDamageFlash = getMax(mDamageFlash - sDamageFlashDec, 0.0f);
   if (mWhiteOut > 0.0f)
      mWhiteOut = getMax(mWhiteOut - sWhiteOutDec, 0.0f);
}

void ShapeBase::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
   advanceThreads(seconds);
   for (U32 i = 0; i < U32(MaxMountedImages); i++)
      updateImageAnimation(i, seconds);
   updateAudioPos();
   // Cloaking changes by 2 per second, so a full fade in or out takes half a second, and reversing
   // midway continues from the current level.
   mCloakLevel = mClampF(mCloakLevel + (mCloaked ? 2.0f : -2.0f) * seconds, 0.0f, 1.0f);
   updateFade(seconds);
   if (mInvincible.active)
      updateInvincibleEffect(seconds);
}

// ---- Mounting ---------------------------------------------------------------------------------------------

bool ShapeBase::onMountChain(const ShapeBase* object) const
{
   // True when the object is this one or this one already rides on it (directly or deeper).
   const ShapeBase* walk = this;
   for (S32 depth = 0; walk && depth < MaxMountDepth; depth++, walk = walk->mMount.object)
      if (walk == object)
         return true;
   // If the walk stopped at the depth limit with objects still left, the answer is true, so
   // mountObject refuses chains it can't check to the end.
   return walk != nullptr;
}

// Puts the object at the front of this one's list. The caller keeps ownership; the link only holds
// pointers, which the delete notifications registered below keep valid.
void ShapeBase::mountObject(ShapeBase* object, U32 node)
{
   if (!object)
      return;
   if (onMountChain(object))
   {
      // Mounting an object on itself or on what it carries would make the chain a loop.
      Con::errorf("ShapeBase::mountObject: %d is already on the mount chain of %d; not mounted", S32(object->getId()),
                  S32(getId()));
      return;
   }
   if (object->mMount.object)
      object->unmount();
   // Unmounting from the old carrier runs script, which may have removed either object or mounted
   // them the other way round, so the conditions are tested again before linking.
   if (!object->isAlive() || !isAlive() || onMountChain(object))
      return;
   object->mMount.object = this;
   object->mMount.node = node < U32(ShapeBaseData::NumMountPoints) ? S32(node) : 0;
   object->mMount.link = mMount.list;
   mMount.list = object;
   // A rider ticks after its carrier so that it sees the new position. If the rider controls this
   // object, the order is already the reverse, and adding this one would make the two wait on each
   // other.
   if (object != mControllingObject.getObject())
      object->processAfter(this);
   // Registered both ways, so whichever object is deleted first, the other drops the link in
   // onDeleteNotify.
   object->deleteNotify(this);
   deleteNotify(object);
   object->setMaskBits(MountedMask);
   object->onMount(this, S32(node));
}

bool ShapeBase::unmountObject(ShapeBase* object)
{
   if (!object || object->mMount.object != this)
      return false;
   // Walks the addresses of the links instead of the objects, so removing the first entry needs no
   // special case.
   for (ShapeBase** link = &mMount.list; *link; link = &(*link)->mMount.link)
      if (*link == object)
      {
         *link = object->mMount.link;
         break;
      }
   if (object != mControllingObject.getObject())
      object->clearProcessAfter();
   object->clearNotify(this);
   clearNotify(object);
   object->mMount.object = nullptr;
   object->mMount.link = nullptr;
   object->setMaskBits(MountedMask);
   // Called after the link is fully undone, so script may mount the object again at once. The node
   // is still stored and tells script where the object was.
   object->onUnmount(this, object->mMount.node);
   return true;
}

void ShapeBase::unmount()
{
   if (ShapeBase* mount = mMount.object)
      mount->unmountObject(this);
}

void ShapeBase::onMount(ShapeBase* mount, S32 node)
{
   char nodeText[16];
   std::snprintf(nodeText, sizeof(nodeText), "%d", node);
   scriptCallback("onMount", 2, mount->getIdString(), nodeText);
}

void ShapeBase::onUnmount(ShapeBase* mount, S32 node)
{
   char nodeText[16];
   std::snprintf(nodeText, sizeof(nodeText), "%d", node);
   scriptCallback("onUnmount", 2, mount->getIdString(), nodeText);
}

S32 ShapeBase::getMountedObjectCount() const
{
   S32 count = 0;
   for (ShapeBase* walk = mMount.list; walk; walk = walk->mMount.link)
      count++;
   return count;
}

// Index 0 is the object mounted last, because new ones go to the front; indices therefore shift
// when something is mounted or unmounted. A negative or too large index gives null.
ShapeBase* ShapeBase::getMountedObject(S32 index) const
{
   if (index < 0)
      return nullptr;
   ShapeBase* walk = mMount.list;
   for (; walk && index > 0; walk = walk->mMount.link)
      index--;
   return walk;
}

S32 ShapeBase::getMountedObjectNode(S32 index) const
{
   const ShapeBase* object = getMountedObject(index);
   return object ? object->mMount.node : -1;
}

ShapeBase* ShapeBase::getMountNodeObject(S32 node) const
{
   for (ShapeBase* walk = mMount.list; walk; walk = walk->mMount.link)
      if (walk->mMount.node == node)
         return walk;
   return nullptr;
}

namespace
{
/// The node's transform in object space in the instance's current pose, its translation
/// scaled; false without an instance or the node.
bool nodeTransform(TSShapeInstance* instance, S32 node, const Point3F& scale, MatrixF* out)
{
   if (!instance || node < 0 || node >= S32(instance->mNodeTransforms.size()))
      return false;
   // Only the sub-trees whose threads moved are walked again.
   instance->animateSubtrees(false);
   *out = instance->mNodeTransforms[node];
   // Node positions are stored unscaled, so the object's scale is applied here: a node at x 2 on
   // an object scaled by 1.5 lies at x 3. The rotation is left alone.
   Point3F position = out->getPosition();
   position.convolve(scale);
   out->setPosition(position);
   return true;
}
} // namespace

// Gives the mount point in world space from the tick position. Without a valid node, datablock or
// shape it falls back to the object's own transform, so the caller gets a usable result in each
// case.
void ShapeBase::getMountTransform(U32 node, MatrixF* transform)
{
   MatrixF local;
   if (node < U32(ShapeBaseData::NumMountPoints) && mShapeData &&
       nodeTransform(mShapeInstance, mShapeData->mountPointNode[node], getScale(), &local))
      transform->mul(getTransform(), local);
   else
      *transform = getTransform();
}

void ShapeBase::getRenderMountTransform(U32 node, MatrixF* transform)
{
   MatrixF local;
   if (node < U32(ShapeBaseData::NumMountPoints) && mShapeData &&
       nodeTransform(mShapeInstance, mShapeData->mountPointNode[node], getScale(), &local))
   {
      // The position was already scaled by nodeTransform. Scaling the three axes as well makes
      // what is drawn at the mount point take on the size of its carrier, which getMountTransform
      // doesn't do.
      const Point3F scale = getScale();
      for (S32 axis = 0; axis < 3; axis++)
      {
         Point3F column;
         local.getColumn(axis, &column);
         column.convolve(scale);
         local.setColumn(axis, column);
      }
      transform->mul(getRenderTransform(), local);
   }
   else
      *transform = getRenderTransform();
}

// ---- Eye and camera -----------------------------------------------------------------------------------------

void ShapeBase::getEyeTransform(MatrixF* transform)
{
   MatrixF local;
   // A unit scale is passed, so the eye's position doesn't move with the object's scale, unlike
   // the mount points.
   if (mShapeData && nodeTransform(mShapeInstance, mShapeData->eyeNode, Point3F(1.0f, 1.0f, 1.0f), &local))
      transform->mul(getTransform(), local);
   else
      *transform = getTransform();
}

void ShapeBase::getRenderEyeTransform(MatrixF* transform)
{
   MatrixF local;
   if (mShapeData && nodeTransform(mShapeInstance, mShapeData->eyeNode, Point3F(1.0f, 1.0f, 1.0f), &local))
      transform->mul(getRenderTransform(), local);
   else
      *transform = getRenderTransform();
}

void ShapeBase::getNodeTransform(const char* nodeName, MatrixF* transform)
{
   TSShape* shape = getShape();
   MatrixF local;
   if (shape && nodeTransform(mShapeInstance, shape->findNodeByName(nodeName), getScale(), &local))
      transform->mul(getTransform(), local);
   else
      *transform = getTransform();
}

void ShapeBase::getCameraParameters(F32* min, F32* max, Point3F* offset, MatrixF* rotation)
{
   *min = mShapeData ? mShapeData->cameraMinDist : 0.0f;
   *max = mShapeData ? mShapeData->cameraMaxDist : 0.0f;
   offset->set(0.0f, 0.0f, 0.0f);
   rotation->identity();
}

bool ShapeBase::beginChaseView(F32 position, bool hasDataBlock, ChaseView* view)
{
   // The server draws nothing, so its nodes are brought up to the current pose here before the eye
   // is read from them.
   if (isServerObject() && mShapeInstance)
      mShapeInstance->animate();
   // Position 0 is first person. False tells the caller to use the eye itself and leaves the view
   // unfilled.
   if (position == 0.0f || !hasDataBlock)
      return false;
   getCameraParameters(&view->min, &view->max, &view->offset, &view->rotation);
   getRenderEyeTransform(&view->eye);
   return true;
}

// Position runs from 0, the eye, towards 1, furthest out. The camera looks along the eye's
// direction turned by the extra rotation, and is then pulled back as far as obstacles allow.
void ShapeBase::getCameraTransform(F32* position, MatrixF* transform)
{
   ChaseView chase;
   if (!beginChaseView(*position, mShapeData != nullptr, &chase))
   {
      getRenderEyeTransform(transform);
      return;
   }
   MatrixF view;
   view.mul(chase.eye, chase.rotation);
   Point3F back;
   view.getColumn(1, &back);
   // Column 1 is the forward axis, so the negative factor points backwards. With distances from 2
   // to 10 and a position of 0.5, the camera goes 4 units back.
   back *= -((chase.max - chase.min) * *position);

   Point3F start = getRenderPosition();
   // The pull-back starts at the camera node if the shape has one, otherwise at the object's
   // origin.
   MatrixF camera;
   if (nodeTransform(mShapeInstance, mShapeData->cameraNode, getScale(), &camera))
      getRenderTransform().mulP(camera.getPosition(), &start);

   *transform = view;
   transform->setPosition(placeChaseCamera(start, back, chase.offset, view.getPosition(), mDot(back, back)));
}

Point3F ShapeBase::placeChaseCamera(const Point3F& start, const Point3F& back, const Point3F& offset,
                                    const Point3F& fallback, F32 backScale)
{
   // The ray starts inside this object and perhaps inside its mount, so both are taken out of
   // collision during the cast. Each disable is matched by an enable below, with no return in
   // between.
   disableCollision();
   if (ShapeBase* mount = mMount.object)
      mount->disableCollision();
   RayInfo hit;
   const Point3F end = start + back + offset;
   Point3F place = end;
   const U32 mask = ~(WaterObjectType | GameBaseObjectType);
   Container& container = isGhost() ? gClientContainer : gServerContainer;
   if (container.castRay(start, end, mask, &hit))
   {
      // Moves the hit back along the ray to stay 0.1 units off the surface. With back 4 units
      // long, backScale is 16; a wall met head-on at t 0.5 gives 0.5 - 0.1 * 4 / 16 = 0.475, which
      // is 1.9 units out instead of 2. If no room is left, the eye position is used.
      const F32 h = backScale > 0.0f ? hit.t - 0.1f * (-mDot(hit.normal, back) / backScale) : 0.0f;
      place = h > 0.0f ? start + offset + back * h : fallback;
   }
   if (ShapeBase* mount = mMount.object)
      mount->enableCollision();
   enableCollision();
   return place;
}

F32 ShapeBase::getDefaultCameraFov() const
{
   return mShapeData ? mShapeData->cameraDefaultFov : DefaultFovDegrees;
}

bool ShapeBase::isValidCameraFov(F32 fov) const
{
   const F32 low = mShapeData ? mShapeData->cameraMinFov : MinFovDegrees;
   const F32 high = mShapeData ? mShapeData->cameraMaxFov : MaxFovDegrees;
   // A NaN fails both comparisons and so counts as invalid.
   return fov >= low && fov <= high;
}

void ShapeBase::setCameraFov(F32 fov)
{
   const F32 low = mShapeData ? mShapeData->cameraMinFov : MinFovDegrees;
   const F32 high = mShapeData ? mShapeData->cameraMaxFov : MaxFovDegrees;
   mCameraFov = mClampF(fov, low, high);
}

bool ShapeBase::isFirstPerson() const
{
   // The server has no view of its own, so it always answers true; a client needs to control this
   // very object with the camera fully in.
   if (isServerObject())
      return true;
   GameConnection* connection = GameConnection::getServerConnection();
   return connection && connection->getControlObject() == this && connection->getCameraPosition() == 0.0f;
}

// ---- Control chain --------------------------------------------------------------------------------------------

void ShapeBase::setControlObject(ShapeBase* object)
{
   ShapeBase* const old = mControlObject;
   if (old == object)
      return;
   // An object whose control chain holds this one would close a loop.
   for (ShapeBase* walk = object; walk; walk = walk->mControlObject)
      if (walk == this)
         return;
   // The old object is released only if it still names this one as its controller; it may have
   // been taken over by another.
   if (old && old->mControllingObject.getObject() == this)
      old->setControllingObject(nullptr);
   mControlObject = object;
   if (!object)
      return;
   ShapeBase* const previousController = object->mControllingObject;
   // The previous controller lets go through its own setControlObject, which clears both sides.
   // This has to come before the new controller is set, or it would be wiped again.
   if (previousController && previousController != this)
      previousController->setControlObject(nullptr);
   object->setControllingObject(this);
}

void ShapeBase::setControllingObject(ShapeBase* object)
{
   if (object)
   {
      // A controlled object ticks with its controller's moves, after it.
      setTicking(false);
      processAfter(object);
   }
   else
   {
      setTicking(true);
      clearProcessAfter();
      // A controller that rides on this object goes on ticking after it.
      ShapeBase* const previous = mControllingObject;
      // For example a rider steering its carrier: while it steers, the carrier ticks after the
      // rider. On release the order is turned round again, so that the rider follows the carrier's
      // movement.
      if (previous && previous->getObjectMount() == this)
         previous->processAfter(this);
   }
   // Assigned last, because the release branch still needs to read the previous controller.
   mControllingObject = object;
}

// ---- Follow link ------------------------------------------------------------------------------------------------

void ShapeBase::setFollowObject(ShapeBase* object, F32 offset, ShapeBase* lookAt)
{
   mFollowObject = object;
   mFollowOffset = offset;
   mLookAtObject = lookAt;
}

void ShapeBase::clearFollowObject()
{
   mFollowObject = nullptr;
   mFollowOffset = 0.0f;
   mLookAtObject = nullptr;
}

// ---- Levels sent to the controlling client -----------------------------------------------------------------------

void ShapeBase::setDamageFlash(F32 level)
{
   mDamageFlash = mClampF(level, 0.0f, 1.0f);
}

void ShapeBase::setWhiteOut(F32 level)
{
   mWhiteOut = mClampF(level, 0.0f, 1.5f);
}

// ---- Collisions --------------------------------------------------------------------------------------------------

void ShapeBase::queueCollision(ShapeBase* object, const Point3F& vector)
{
   if (!object)
      return;
   const SimTime now = Sim::getCurrentTime();
   const SimTime expiry = now + CollisionTimeoutMs;
   for (S32 i = 0; i < S32(mTimeoutList.size());)
   {
      CollisionTimeout& record = mTimeoutList[i];
      // Compared by id, because notifyCollision clears the pointer once the record is delivered
      // while the record must go on blocking repeats.
      if (record.objectId == object->getId())
      {
         if (record.expireTime > now)
            return;
         record.object = object;
         record.expireTime = expiry;
         record.vector = vector;
         return;
      }
      if (record.expireTime <= now)
      {
         mTimeoutList.erase(mTimeoutList.begin() + i);
         // Erasing moves the next record to this index, so the index must not advance.
         continue;
      }
      i++;
   }
   CollisionTimeout record;
   record.object = object;
   record.objectId = object->getId();
   record.expireTime = expiry;
   record.vector = vector;
   mTimeoutList.insert(mTimeoutList.begin(), record);
}

void ShapeBase::notifyCollision()
{
   SimObjectPtr<ShapeBase> self(this);
   // A record queued at this very time expires exactly now plus the timeout, so equality picks out
   // this tick's collisions. Called at a later simulation time, this would find none of them.
   const SimTime due = Sim::getCurrentTime() + CollisionTimeoutMs;
   // The records of this tick are gathered first: the callbacks may queue or delete anything.
   ScratchList<std::pair<SimObjectPtr<ShapeBase>, Point3F>> gathered;
   std::vector<std::pair<SimObjectPtr<ShapeBase>, Point3F>>& records = *gathered;
   for (CollisionTimeout& record : mTimeoutList)
      if (record.expireTime == due && record.object.getObject())
      {
         records.emplace_back(record.object, record.vector);
         // Clearing the pointer marks the record as delivered; a second call in the same tick
         // won't report it again.
         record.object = nullptr;
      }
   for (U32 i = 0; i < records.size(); i++)
   {
      SimObjectPtr<ShapeBase> other = records[i].first;
      const Point3F vector = records[i].second;
      if (!other.getObject() || !other->isAlive())
         continue;
      onCollision(other, vector);
      if (!self.getObject() || !isAlive())
         return;
      // Both objects are told, with the same vector, but the first callback may have deleted
      // either one, so each is checked again.
      if (other.getObject() && other->isAlive())
         other->onCollision(this, vector);
      if (!self.getObject() || !isAlive())
         return;
   }
}

// Registered native callbacks run first, then script. If one of them removes either object, the
// rest are skipped, script included.
void ShapeBase::onCollision(ShapeBase* object, const Point3F& vector)
{
   if (isGhost() || !object)
      return;
   SimObjectPtr<ShapeBase> other(object);
   SimObjectPtr<ShapeBase> self(this);
   for (S32 i = 0; i < S32(mCollisionCallbacks.size()); i++)
   {
      mCollisionCallbacks[i]->collisionNotify(this, object, vector);
      if (!self.getObject() || !isAlive() || !other.getObject() || !other->isAlive())
         return;
   }
   char vectorText[96];
   char lengthText[32];
   std::snprintf(vectorText, sizeof(vectorText), "%g %g %g", vector.x, vector.y, vector.z);
   std::snprintf(lengthText, sizeof(lengthText), "%g", vector.len());
   scriptCallback("onCollision", 3, object->getIdString(), vectorText, lengthText);
}

void ShapeBase::onImpact(const Point3F& vector)
{
   onImpact(nullptr, vector);
}

void ShapeBase::onImpact(SceneObject* object, const Point3F& vector)
{
   if (isGhost())
      return;
   char vectorText[96];
   char lengthText[32];
   std::snprintf(vectorText, sizeof(vectorText), "%g %g %g", vector.x, vector.y, vector.z);
   std::snprintf(lengthText, sizeof(lengthText), "%g", vector.len());
   // Script gets "0" as the id when nothing in particular was hit, which is the case for the
   // overload without an object.
   scriptCallback("onImpact", 3, object ? object->getIdString() : "0", vectorText, lengthText);
}

void ShapeBase::applyImpulse(const Point3F&, const Point3F&)
{
}

// Registering twice has no effect, so one unregister call is enough. The list stores the bare
// pointer and doesn't own it, so a callback must be unregistered before it is destroyed.
void ShapeBase::registerCollisionCallback(CollisionEventCallback* callback)
{
   for (CollisionEventCallback* present : mCollisionCallbacks)
      if (present == callback)
         return;
   mCollisionCallbacks.push_back(callback);
}

void ShapeBase::unregisterCollisionCallback(CollisionEventCallback* callback)
{
   for (S32 i = 0; i < S32(mCollisionCallbacks.size()); i++)
      if (mCollisionCallbacks[i] == callback)
      {
         mCollisionCallbacks.erase(i);
         return;
      }
}

// Returns false without a datablock or a hit. The hit object is filled in here, since the query
// works on the shape instance alone.
bool ShapeBase::castRay(const Point3F& start, const Point3F& end, RayInfo* info)
{
   // Rays see the line-of-sight details only, each in its current pose; the nearest hit wins.
   if (!mShapeData || !TSDetailQueries::castRayNearest(mShapeInstance, mShapeData->LOSDetails, start, end, info))
      return false;
   if (info)
      info->object = this;
   return true;
}

// Adds the polygons of each collision detail and ignores the box and sphere, leaving any culling
// to the list. The result says whether there are collision details, not whether polygons were
// added.
bool ShapeBase::buildPolyList(AbstractPolyList* polyList, const Box3F&, const SphereF&)
{
   if (!mShapeInstance || !mShapeData)
      return false;
   polyList->setTransform(&getTransform(), getScale());
   polyList->setCurrentObject(this);
   for (const S32 detail : mShapeData->collisionDetails)
      mShapeInstance->buildPolyList(polyList, detail);
   return !mShapeData->collisionDetails.empty();
}

// Works out what surrounds the object: drag, buoyancy, gravity factor, zone force and water
// coverage. The first four are reset at the start, so leaving a zone or the water needs no
// separate step.
void ShapeBase::updateContainer()
{
   mDrag = mShapeData ? mShapeData->drag : 0.0f;
   mBuoyancy = 0.0f;
   mGravityMod = 1.0f;
   mAppliedForce.set(0.0f, 0.0f, 0.0f);
   Container* container = getContainer();
   if (!container)
      return;
   // Most places hold neither water nor zones: their bins say so without a search.
   if (!container->binsMayHold(getWorldBox(), WaterObjectType | PhysicalZoneObjectType))
   {
      mWaterCoverage = 0.0f;
      return;
   }
   // The objects around are gathered first: the zones' tests build this object's polygons.
   Vector<SceneObject*> found;
   container->findObjectsInBox(getWorldBox(), WaterObjectType | PhysicalZoneObjectType,
                               [](SceneObject* object, void* key) {
                                  static_cast<Vector<SceneObject*>*>(key)->push_back(object);
                               },
                               &found);
   F32 coverage = 0.0f;
   const WaterBlock* water = nullptr;
   for (SceneObject* object : found)
   {
      if (PhysicalZone* zone = dynamic_cast<PhysicalZone*>(object))
      {
         if (zone->testObject(this) && zone->isActive() && !zone->isExcluded(this))
         {
            // Zones combine: two with a gravity factor of 0.5 leave 0.25 of normal gravity, while
            // their forces add up.
            mGravityMod *= zone->getGravityMod();
            mAppliedForce += zone->getForce(this);
         }
         continue;
      }
      if (!(object->getType() & WaterObjectType))
         continue;
      WaterBlock* block = dynamic_cast<WaterBlock*>(object);
      if (!block)
      {
         coverage = 0.0f;
         continue;
      }
      // The object's origin has to be under water; a box that merely dips in doesn't count.
      if (!block->isPointSubmerged(getPosition()))
         continue;
      const Box3F& box = getWorldBox();
      const F32 top = block->getWorldBox().max.z;
      const F32 height = box.max.z - box.min.z;
      // The share of the box's height below the surface. A box from 0 to 2 in water reaching 1.5
      // gives 0.75; a box entirely below the top gives 1. If several blocks hold the object, the
      // last one found counts.
      coverage = box.max.z > top && height > 0.0f ? (top - box.min.z) / height : 1.0f;
      water = block;
   }
   mWaterCoverage = mClampF(coverage, 0.0f, 1.0f);
   if (water)
   {
      mLiquidType = water->getLiquidType();
      mLiquidHeight = water->getSurfaceHeight();
      // Below a tenth of coverage the object keeps its dry drag and gets no lift.
      if (mWaterCoverage >= 0.1f && mShapeData)
      {
         mDrag = mWaterCoverage * mShapeData->drag * water->getViscosity();
         // With 0.75 coverage, water of density 1 and an object of density 2, buoyancy is 0.375. A
         // density of 0 or less gives none instead of dividing by it.
         mBuoyancy = mShapeData->density > 0.0f ? mWaterCoverage * water->getDensity() / mShapeData->density : 0.0f;
      }
   }
}
