// The kit's projectile datablock (fields, the launch position's definition, the wire) and the
// projectile (network flags, mission groups, the client-only end, the ghost's report, the launch).
#include "zph/zphProjectile.h"

#include "console/consoleTypes.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "game/shapeBase.h"
#include "math/mathTypes.h"
#include "zph/zphEffectron.h"

#include <cstdio>

IMPLEMENT_CO_DATABLOCK(zphProjectileData);
ConsoleDatablockType(zphProjectileData)
IMPLEMENT_CO_NETOBJECT(zphProjectile);

namespace
{
const EnumTable::Enums LaunchDirMethods[] = {
   {zphProjectileData::TowardPos2Constraint, "towardPos2Constraint"},
   {zphProjectileData::OrientConstraint, "orientConstraint"},
   {zphProjectileData::LaunchDirField, "launchDirField"},
};
// The count must match the rows above. A new method also has to fit in LaunchDirBits and move the
// upper bound, now LaunchDirField, used by packData() and unpackData().
const EnumTable LaunchDirMethodTable(3, LaunchDirMethods);

/// A bias component is sent when its square is above this (a bias of about 0.01).
constexpr F32 BiasSentSquare = 0.0001f;

/// Deletes the projectile it was posted to.
class zphProjectileDeleteEvent : public SimEvent
{
public:
   void process(SimObject* object) override { object->deleteObject(); }
};
} // namespace

// ---- Datablock ----------------------------------------------------------------------------------

zphProjectileData::zphProjectileData() : launchPosSpec(StringTable->insert("")) {}

// Members are copied one by one, so a field added to the class must be added here too, or a
// per-effect copy silently gets its default. The parsed launch position is carried over as it is,
// without parsing the spec again.
zphProjectileData::zphProjectileData(const zphProjectileData& other, bool clone)
   : ProjectileData(other, clone), networking(other.networking), launchPosSpec(other.launchPosSpec),
     launchDirBias(other.launchDirBias), ignoreSourceTimeout(other.ignoreSourceTimeout),
     dynamicCollisionMask(other.dynamicCollisionMask), staticCollisionMask(other.staticCollisionMask),
     overrideCollisionMasks(other.overrideCollisionMasks), launchDirMethod(other.launchDirMethod),
     mLaunchPosDef(other.mLaunchPosDef), mBadWire(other.mBadWire)
{
}

void zphProjectileData::registerFields()
{
   Parent::registerFields();
   addField("networking", TypeS8, Offset(networking, zphProjectileData));
   addField("launchPosSpec", TypeString, Offset(launchPosSpec, zphProjectileData));
   addField("launchDirBias", TypePoint3F, Offset(launchDirBias, zphProjectileData));
   addField("ignoreSourceTimeout", TypeBool, Offset(ignoreSourceTimeout, zphProjectileData));
   addField("dynamicCollisionMask", TypeS32, Offset(dynamicCollisionMask, zphProjectileData));
   addField("staticCollisionMask", TypeS32, Offset(staticCollisionMask, zphProjectileData));
   addField("overrideCollisionMasks", TypeBool, Offset(overrideCollisionMasks, zphProjectileData));
   addField("launchDirMethod", TypeEnum, Offset(launchDirMethod, zphProjectileData), 1, &LaunchDirMethodTable);
}

bool zphProjectileData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The two masks share the SERVER_AND_CLIENT bit, so a datablock with that bit has its spec
   // parsed for both sides. Going through U8 keeps a negative S8 from spreading its sign into the
   // upper bits.
   const U32 sides = U32(U8(networking));
   mLaunchPosDef.parseSpec(launchPosSpec, (sides & ServerMask) != 0, (sides & ClientMask) != 0);
   return true;
}

void zphProjectileData::gatherConstraintDefs(Vector<zphConstraintDef>& definitions)
{
   if (mLaunchPosDef.isDefined())
      definitions.push_back(mLaunchPosDef);
}

// The order and widths here must match unpackData() exactly, because the stream carries no field
// names.
void zphProjectileData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(U8(networking));
   stream->writeString(launchPosSpec);
   const Point3F& b = launchDirBias;
   // Squaring makes the test ignore the sign: -0.02 gives 0.0004 and is sent, 0.005 gives 0.000025
   // and is not. One component above the limit sends all three; otherwise the receiver uses a zero
   // bias.
   if (stream->writeFlag(b.x * b.x > BiasSentSquare || b.y * b.y > BiasSentSquare || b.z * b.z > BiasSentSquare))
   {
      stream->write(b.x);
      stream->write(b.y);
      stream->write(b.z);
   }
   stream->writeFlag(ignoreSourceTimeout);
   // Without the override the masks stay off the wire and the receiver holds 0 for both, whatever
   // the sender's fields say.
   if (stream->writeFlag(overrideCollisionMasks))
   {
      stream->write(U32(dynamicCollisionMask));
      stream->write(U32(staticCollisionMask));
   }
   // A field value of 7 is clamped to 2 before it is written, so the two bits hold a valid method.
   stream->writeInt(U32(mClamp(launchDirMethod, 0, S32(LaunchDirField))), LaunchDirBits);
}

void zphProjectileData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   U8 sides = 0;
   stream->read(&sides);
   networking = S8(sides);
   char text[BitStream::StringBufferSize];
   stream->readString(text);
   launchPosSpec = StringTable->insert(text);
   // Cleared first because an absent bias means zero, and an earlier unpack may have left values
   // here.
   launchDirBias.set(0.0f, 0.0f, 0.0f);
   if (stream->readFlag())
   {
      stream->read(&launchDirBias.x);
      stream->read(&launchDirBias.y);
      stream->read(&launchDirBias.z);
   }
   ignoreSourceTimeout = stream->readFlag();
   overrideCollisionMasks = stream->readFlag();
   dynamicCollisionMask = staticCollisionMask = 0;
   if (overrideCollisionMasks)
   {
      U32 mask = 0;
      stream->read(&mask);
      dynamicCollisionMask = S32(mask);
      stream->read(&mask);
      staticCollisionMask = S32(mask);
   }
   launchDirMethod = S32(stream->readInt(LaunchDirBits));
   // There is no return value to report a bad packet, so the result is kept for preload() to fail
   // on. Two bits can carry 3, one past LaunchDirField, which is why the method is checked here. A
   // NaN or infinite bias is refused as well, before it can reach a launch direction.
   mBadWire = !stream->isValid() || launchDirMethod > S32(LaunchDirField) || !std::isfinite(launchDirBias.x) ||
              !std::isfinite(launchDirBias.y) || !std::isfinite(launchDirBias.z);
}

bool zphProjectileData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   if (mBadWire)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet zphProjectileData::unpackData()");
      return false;
   }
   return true;
}

// ---- Projectile ---------------------------------------------------------------------------------

zphProjectile::zphProjectile() = default;

zphProjectile::zphProjectile(U32 networking, U32 choreographerId, StringTableEntry constraintName)
{
   mGhostSource.choreographerId = choreographerId;
   if (constraintName)
      mGhostSource.name = constraintName;
   // This call fills mNetFlags and its result decides mClientOnly. Both must be settled before
   // registration, since onAdd() chooses its branch by them.
   mClientOnly = zphNetFlagsForNetworking(networking, mNetFlags);
}

zphProjectile::~zphProjectile()
{
   // Projectile deletes the copy it took; one stored before registration it never took.
   GameBaseData* data = getDataBlock();
   // A null getProjectileData() beside a set datablock marks a projectile that never took its
   // copy. Without that test a registered projectile's copy would be deleted twice.
   if (!getProjectileData() && data && data->isTempClone())
      delete data;
}

bool zphProjectile::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The client-only case has to come first: such an object also counts as a ghost, so isGhost()
   // alone could not tell it from one sent by a server. A ghost sent by a server joins neither
   // group here.
   if (mClientOnly)
   {
      SimGroup* cleanup = nullptr;
      if (!Sim::findObject("ClientMissionCleanup", cleanup))
         return false;
      cleanup->addObject(this);
   }
   else if (!isGhost())
      addToMissionCleanup(this);
   return true;
}

U32 zphProjectile::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   // The ghost source follows the parent's data, and unpackUpdate() reads in that same order. The
   // flag tells pack() whether this is the ghost's initial update.
   mGhostSource.pack(stream, (mask & InitialUpdateMask) != 0);
   return retMask;
}

void zphProjectile::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   mGhostSource.unpack(stream);
}

void zphProjectile::processTick(const Move* move)
{
   // A server projectile may delete itself in Projectile's tick: nothing of it is read after.
   if (!mClientOnly)
   {
      Parent::processTick(move);
      return;
   }
   Parent::processTick(move);
   // With a lifetime of 100, the projectile goes in the tick that brings its count to 100. The
   // deletion is the last statement because no member may be touched after it.
   if (getProjectileData() && getCurrentTick() >= U32(getProjectileData()->lifetime))
      deleteObject();
}

void zphProjectile::interpolateBetweenTicks(F32 delta)
{
   if (!mClientOnly)
      Parent::interpolateBetweenTicks(delta);
}

void zphProjectile::advanceTime(F32 dt)
{
   Parent::advanceTime(dt);
   mGhostSource.report(this);
}

void zphProjectile::explode(const Point3F& position, const Point3F& normal, U32 collideType)
{
   // A call on a hidden projectile ends here, so it neither explodes again nor posts another
   // deletion.
   if (isHidden())
      return;
   Parent::explode(position, normal, collideType);
   // The deletion is posted instead of done here because explode() can run inside the parent's
   // tick, after which processTick() still reads this object. Ghosts sent by a server are left
   // out, as their removal belongs to the server.
   if (isGhost() && mClientOnly)
      Sim::postEvent(this, new zphProjectileDeleteEvent, Sim::getCurrentTime() + DeleteWaitMs);
}

void zphProjectile::setLaunchState(const Point3F& position, const Point3F& velocity, ShapeBase* source)
{
   mCurrPosition = position;
   mCurrVelocity = velocity;
   // Without a source, the source members keep the values they had.
   if (source)
   {
      setSourceObject(source);
      mSourceObjectId = S32(source->getId());
      mSourceObjectSlot = 0;
   }
   // The members set above feed the flight, while this call moves the object itself to the same
   // point.
   setPosition(position);
}
