// ShapeBase on the wire: the ghost priority, scoping through the object's eye, the control
// object's packet data and the ghost update with its mask bits.
//
// The update, after GameBase's part: a flag for any ShapeBase bit; then damage (6-bit
// fraction of maxDamage, 2-bit state, 8-bit direction); the script threads; the sound slots;
// the image slots; the cloak, name, energy, invincibility and skin group; last the mount (its
// ghost index and node). A mount without a ghost on the connection yet keeps MountedMask
// dirty so the mount goes out once it has one.
#include "audio/audioDataBlock.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "core/crc.h"
#include "game/gameConnection.h"
#include "game/main.h"
#include "game/shapeBase.h"
#include "math/mMathFn.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "terrain/sky.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include <cmath>
#include <cstring>

namespace
{
const char* const InvalidUpdate = "Invalid packet ShapeBase::unpackUpdate()";
const char* const InvalidMount = "Invalid packet from server.";
const char* const InvalidImages = "Invalid packet (mounted images).";

const S32 NormalBits = 8;
/// How far a viewer sees into the world without a sky, in world units.
const F32 DefaultScopeDistance = 1000.0f;
const S32 EnergyBits = 5;
const S32 ThreadStateBits = 2;

/// Puts what the scene graph finds in scope for one connection.
class ConnectionScopeSink : public SceneScopeSink
{
public:
   explicit ConnectionScopeSink(NetConnection* connection) : mConnection(connection) {}
   void objectInScope(NetObject* object) override { mConnection->objectInScope(object); }

private:
   NetConnection* mConnection;
};

bool isFinite(F32 value)
{
   return std::isfinite(value);
}

/// A normal vector's encoding (17 bits for 8-bit normals), remembered for the last vector
/// written and the last bits read: most objects send (0, 0, 1) in every update, and the
/// encoding takes two arc tangents, the decoding four sines and cosines.
const S32 PackedNormalBits = 2 * NormalBits + 1;

/// Fields gathered in a register and written in one store when 32 bits are full: a stream
/// takes low bits first, so the gathered bits land exactly as the fields written one by one
/// would, without the stream's word stored and read back for every flag of an update. A write
/// past the stream's end fails at the store and marks the stream as a failed flag would.
class FieldBits
{
public:
   explicit FieldBits(BitStream* stream) : mStream(stream) {}
   ~FieldBits() { flush(); }
   FieldBits(const FieldBits&) = delete;
   FieldBits& operator=(const FieldBits&) = delete;

   bool flag(bool value)
   {
      put(value ? 1u : 0u, 1);
      return value;
   }
   /// The low count (1-32) bits of value.
   void put(U32 value, U32 count)
   {
      if (mCount + count > 32)
         store();
      mBits |= (U64(value) & (~U64(0) >> (64 - count))) << mCount;
      mCount += count;
   }
   /// Everything gathered into the stream, before a field the stream writes itself.
   BitStream* flush()
   {
      if (mCount)
         store();
      return mStream;
   }

private:
   void store()
   {
      // Up to 32 bits go out whole; a put that would pass 32 stores first.
      mStream->writeInt(U32(mBits), S32(mCount));
      mBits = 0;
      mCount = 0;
   }

   BitStream* mStream;
   U64 mBits = 0;
   U32 mCount = 0;
};

/// The 17 bits of a normal vector's encoding.
U32 normalBits(const Point3F& normal)
{
   static Point3F sLastNormal(0.0f, 0.0f, 0.0f);
   static U32 sLastBits = 0;
   static bool sValid = false;
   if (!sValid || normal.x != sLastNormal.x || normal.y != sLastNormal.y || normal.z != sLastNormal.z)
   {
      U8 scratch[8] = {};
      BitStream encoder(scratch, sizeof(scratch));
      encoder.writeNormalVector(normal, NormalBits);
      BitStream decoder(scratch, sizeof(scratch));
      sLastBits = decoder.readInt(PackedNormalBits);
      sLastNormal = normal;
      sValid = true;
   }
   return sLastBits;
}

Point3F readNormal(BitStream* stream)
{
   static U32 sLastBits = 0;
   static Point3F sLastNormal(0.0f, 0.0f, 0.0f);
   static bool sValid = false;
   const U32 bits = stream->readInt(PackedNormalBits);
   if (!sValid || bits != sLastBits)
   {
      U8 scratch[8] = {};
      BitStream encoder(scratch, sizeof(scratch));
      encoder.writeInt(bits, PackedNormalBits);
      BitStream decoder(scratch, sizeof(scratch));
      sLastNormal = decoder.readNormalVector(NormalBits);
      sLastBits = bits;
      sValid = true;
   }
   return sLastNormal;
}

/// A string handle; without a connection it travels as the empty one.
void packHandle(NetConnection* connection, FieldBits& bits, const NetStringHandle& handle)
{
   if (connection)
      connection->packStringHandle(bits.flush(), handle);
   else
      bits.flag(false);
}

/// The reader of packHandle; false for a handle that cannot be read here.
bool unpackHandle(NetConnection* connection, BitStream* stream, NetStringHandle* handle)
{
   if (connection)
   {
      *handle = connection->unpackStringHandle(stream);
      return stream->isValid();
   }
   if (stream->readFlag())
      return false;
   *handle = NetStringHandle();
   return true;
}
} // namespace

// ---- Priority and scope ------------------------------------------------------------------------------

F32 ShapeBase::computeGhostPriority(CameraScopeQuery* focus, U32 updateMask, S32 updateSkips)
{
   if (focus->camera == this)
      return 10.0f;
   if (ShapeBase* camera = dynamic_cast<ShapeBase*>(focus->camera))
      if (camera->mMount.object == this)
         return 10.0f;
   return Parent::computeGhostPriority(focus, updateMask, updateSkips);
}

void ShapeBase::scopeForCamera(NetConnection* connection, CameraScopeQuery* query)
{
   query->camera = this;
   F32 fov = 0.0f;
   if (GameConnection* game = dynamic_cast<GameConnection*>(connection))
      if (game->getControlCameraFov(&fov))
      {
         query->fov = mDegToRad(fov / 2.0f);
         query->sinFov = mSin(query->fov);
         query->cosFov = mCos(query->fov);
      }
   MatrixF eye;
   getEyeTransform(&eye);
   query->pos = eye.getPosition();
   eye.getColumn(1, &query->orientation);
   // The sky sets how far the view reaches; without one it is 1000, not the scene graph's own.
   SceneGraph* graph = gServerSceneGraph;
   const Sky* sky = graph ? graph->getCurrentSky() : nullptr;
   query->visibleDistance = sky ? sky->getVisibleDistance() : DefaultScopeDistance;

   // The scope object is always in its own scope, ghostable or not: a camera that is
   // ghosted to nobody else still reaches the client it belongs to.
   connection->objectInScope(this);
   if (ShapeBase* mount = mMount.object)
      if (mount->isGhostable())
         connection->objectInScope(mount);
   if (graph && getSceneGraph() == graph)
   {
      ConnectionScopeSink sink(connection);
      graph->scopeScene(query->pos, query->visibleDistance, sink);
      return;
   }
   gServerContainer.findObjectsInBox(
      Box3F(Point3F(-1e9f, -1e9f, -1e9f), Point3F(1e9f, 1e9f, 1e9f)), 0xFFFFFFFF,
      [](SceneObject* object, void* key) {
         if (object->isGhostable() && !object->isScopeAlways())
            static_cast<NetConnection*>(key)->objectInScope(object);
      },
      connection);
}

// ---- Control object packet data --------------------------------------------------------------------

void ShapeBase::writePacketData(GameConnection* connection, BitStream* stream)
{
   Parent::writePacketData(connection, stream);
   stream->write(getEnergyLevel());
   stream->write(mCameraFov);
}

void ShapeBase::readPacketData(GameConnection* connection, BitStream* stream)
{
   Parent::readPacketData(connection, stream);
   F32 energy = 0.0f;
   F32 fov = 0.0f;
   stream->read(&energy);
   stream->read(&fov);
   if (!isFinite(energy) || !isFinite(fov))
      return;
   setEnergyLevel(energy);
   mCameraFov = fov;
}

U32 ShapeBase::getPacketDataChecksum(GameConnection* connection)
{
   // The CRC covers exactly the bytes written, from a zeroed buffer.
   U8 buffer[1500];
   std::memset(buffer, 0, sizeof(buffer));
   BitStream stream(buffer, sizeof(buffer));
   writePacketData(connection, &stream);
   const U32 bytes = U32(stream.getPosition());
   const U32 crc = calculateCRC(buffer, bytes, 0xFFFFFFFF);
   std::memset(buffer, 0, sizeof(buffer));
   return crc;
}

// ---- Ghost update ----------------------------------------------------------------------------------------

U32 ShapeBase::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   U32 retMask = Parent::packUpdate(connection, mask, stream);

   if (mask & InitialUpdateMask)
   {
      for (U32 i = 0; i < U32(MaxSoundThreads); i++)
         if (!mSoundThread[i].play)
            mask &= ~(SoundMaskN << i);
      for (U32 i = 0; i < U32(MaxScriptThreads); i++)
         if (mScriptThread[i].sequence == -1)
            mask &= ~(ThreadMaskN << i);
      for (U32 i = 0; i < U32(MaxMountedImages); i++)
         if (!mMountedImageList[i].dataBlock)
            mask &= ~(ImageMaskN << i);
   }

   FieldBits bits(stream);
   if (!bits.flag((mask & ShapeBaseUpdateMask) != 0))
      return retMask;

   if (bits.flag((mask & DamageMask) != 0))
   {
      const F32 maxDamage = mShapeData ? mShapeData->maxDamage : 0.0f;
      bits.flush()->writeFloat(maxDamage > 0.0f ? mClampF(mDamage / maxDamage, 0.0f, 1.0f) : 0.0f, DamageLevelBits);
      bits.put(U32(mDamageState), DamageStateBits);
      bits.put(normalBits(mDamageDir), PackedNormalBits);
   }

   if (bits.flag((mask & ThreadMask) != 0))
      for (U32 i = 0; i < U32(MaxScriptThreads); i++)
      {
         const Thread& thread = mScriptThread[i];
         if (bits.flag(thread.sequence != -1 && (mask & (ThreadMaskN << i)) != 0))
         {
            bits.put(U32(thread.sequence), ThreadSequenceBits);
            bits.put(thread.state, ThreadStateBits);
            bits.flag(thread.forward);
            bits.flag(thread.atEnd);
         }
      }

   if (bits.flag((mask & SoundMask) != 0))
      for (U32 i = 0; i < U32(MaxSoundThreads); i++)
      {
         const Sound& sound = mSoundThread[i];
         if (bits.flag((mask & (SoundMaskN << i)) != 0))
            if (bits.flag(sound.play && sound.profile))
               bits.put(sound.profile->getId() - DataBlockObjectIdFirst, DataBlockIdBits);
      }

   packImageRecords(connection, mask, bits.flush());

   if (bits.flag((mask & OtherMasks) != 0))
   {
      if (bits.flag((mask & CloakMask) != 0))
      {
         bits.flag(mCloaked);
         bits.flag(getControllingClient() != nullptr);
         if (bits.flag(mFading && mFadeElapsedTime >= mFadeDelay))
         {
            bits.flag(mFadeOut);
            bits.flush()->write(mFadeTime);
         }
         else
            bits.flag(mFadeVal == 1.0f);
      }
      if (bits.flag((mask & NameMask) != 0))
         packHandle(connection, bits, mShapeNameHandle);
      if (bits.flag((mask & EnergyMask) != 0))
      {
         bits.put(normalBits(mPackedNormal), PackedNormalBits);
         bits.flush()->writeFloat(mClampF(getEnergyPercent(), 0.0f, 1.0f), EnergyBits);
      }
      if (bits.flag((mask & InvincibleMask) != 0))
      {
         bits.flush()->write(mInvincible.sentTime);
         stream->write(mInvincible.sentSpeed);
      }
      if (bits.flag((mask & SkinMask) != 0))
         packHandle(connection, bits, mSkinNameHandle);
   }

   if (mask & MountedMask)
   {
      if (ShapeBase* mount = mMount.object)
      {
         const S32 ghostIndex = connection ? connection->getGhostIndex(mount) : -1;
         if (ghostIndex == -1)
         {
            bits.flag(false);
            retMask |= MountedMask;
         }
         else
         {
            bits.flag(true);
            bits.flag(true);
            bits.put(U32(ghostIndex), NetConnection::GhostIdBitSize);
            bits.put(U32(mMount.node), MountNodeBits);
         }
      }
      else if (mask & InitialUpdateMask)
         bits.flag(false);
      else
      {
         bits.flag(true);
         bits.flag(false);
      }
   }
   else
      bits.flag(false);
   return retMask;
}

void ShapeBase::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   mLastRenderFrame = getRenderFrameCounter();
   if (NetConnection::hasLastError())
      return;
   if (!stream->readFlag())
      return;
   // Everything below reads the datablock.
   if (!mShapeData)
   {
      NetConnection::setLastError(InvalidUpdate);
      return;
   }

   if (stream->readFlag())
   {
      const F32 level = stream->readFloat(DamageLevelBits);
      const U32 state = stream->readInt(DamageStateBits);
      const Point3F direction = readNormal(stream);
      if (state >= U32(NumDamageStates) || !stream->isValid())
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      const F32 maxDamage = getMax(mShapeData->maxDamage, 0.0f);
      mDamage = mClampF(level * maxDamage, 0.0f, maxDamage);
      const DamageState old = mDamageState;
      mDamageState = DamageState(state);
      mDamageDir = direction;
      if (old != Destroyed && mDamageState == Destroyed && isProperlyAdded())
         blowUp();
      updateDamageLevel();
      updateDamageState();
   }

   if (stream->readFlag())
      for (U32 i = 0; i < U32(MaxScriptThreads); i++)
      {
         if (!stream->readFlag())
            continue;
         const S32 sequence = S32(stream->readInt(ThreadSequenceBits));
         const U32 state = stream->readInt(ThreadStateBits);
         const bool forward = stream->readFlag();
         const bool atEnd = stream->readFlag();
         TSShape* shape = getShape();
         const S32 count = shape ? S32(shape->sequences.size()) : 0;
         if (state > Thread::Pause || sequence >= count || !stream->isValid())
         {
            NetConnection::setLastError(InvalidUpdate);
            return;
         }
         Thread& thread = mScriptThread[i];
         thread.state = state;
         thread.forward = forward;
         thread.atEnd = atEnd;
         if (thread.sequence != sequence)
            setThreadSequence(i, sequence, false);
         else
            updateThread(thread);
      }

   if (stream->readFlag())
      for (U32 i = 0; i < U32(MaxSoundThreads); i++)
      {
         if (!stream->readFlag())
            continue;
         Sound& sound = mSoundThread[i];
         sound.play = stream->readFlag();
         sound.profileId = sound.play ? S32(stream->readInt(DataBlockIdBits) + DataBlockObjectIdFirst) : 0;
         sound.profile = nullptr;
         if (isProperlyAdded())
            updateAudioState(sound);
      }

   if (!unpackImageRecords(connection, stream))
      return;

   if (stream->readFlag())
   {
      if (stream->readFlag())
      {
         setCloakedState(stream->readFlag());
         mControlledByClient = stream->readFlag();
         if (stream->readFlag())
         {
            mFading = true;
            mFadeOut = stream->readFlag();
            F32 time = 0.0f;
            stream->read(&time);
            if (!isFinite(time))
            {
               NetConnection::setLastError(InvalidUpdate);
               return;
            }
            mFadeVal = mFadeOut ? 1.0f : 0.0f;
            mFadeTime = time;
            mFadeElapsedTime = 0.0f;
            mFadeDelay = 0.0f;
         }
         else
         {
            mFading = false;
            mFadeVal = stream->readFlag() ? 1.0f : 0.0f;
         }
      }
      if (stream->readFlag() && !unpackHandle(connection, stream, &mShapeNameHandle))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      if (stream->readFlag())
      {
         // Read and discarded: the normal never changes and the energy is the control object's.
         stream->readInt(PackedNormalBits);
         stream->readFloat(EnergyBits);
      }
      if (stream->readFlag())
      {
         F32 time = 0.0f;
         F32 speed = 0.0f;
         stream->read(&time);
         stream->read(&speed);
         if (!isFinite(time) || !isFinite(speed))
         {
            NetConnection::setLastError(InvalidUpdate);
            return;
         }
         setInvincibleMode(time, speed);
      }
      if (stream->readFlag())
      {
         NetStringHandle skin;
         if (!unpackHandle(connection, stream, &skin))
         {
            NetConnection::setLastError(InvalidUpdate);
            return;
         }
         if (skin != mSkinNameHandle)
         {
            mSkinNameHandle = skin;
            mSkinHash = skin.isNull() ? 0 : StringTableImpl::hashString(skin.getString());
            if (mShapeInstance)
               mShapeInstance->reSkin(mSkinNameHandle);
         }
      }
   }

   if (stream->readFlag())
   {
      if (stream->readFlag())
      {
         const S32 ghostIndex = S32(stream->readInt(NetConnection::GhostIdBitSize));
         const U32 node = stream->readInt(MountNodeBits);
         ShapeBase* mount = stream->isValid() && connection && node < U32(ShapeBaseData::NumMountPoints)
                               ? dynamic_cast<ShapeBase*>(connection->resolveGhost(ghostIndex))
                               : nullptr;
         // A mount that is this object or rides on it would close a loop.
         if (!mount || mount->onMountChain(this))
         {
            NetConnection::setLastError(InvalidMount);
            return;
         }
         mount->mountObject(this, node);
      }
      else
         unmount();
   }
}

// ---- Image records ----------------------------------------------------------------------------------------

void ShapeBase::packImageRecords(NetConnection* connection, U32 mask, BitStream* stream)
{
   FieldBits bits(stream);
   if (!bits.flag((mask & ImageMask) != 0))
      return;
   for (U32 i = 0; i < U32(MaxMountedImages); i++)
   {
      const MountedImage& image = mMountedImageList[i];
      if (!bits.flag((mask & (ImageMaskN << i)) != 0))
         continue;
      if (bits.flag(image.dataBlock != nullptr))
         bits.put(image.dataBlock->getId() - DataBlockObjectIdFirst, DataBlockIdBits);
      packHandle(connection, bits, image.skinNameHandle);
      bits.put(U32(image.wet) | U32(image.ammo) << 1 | U32(image.loaded) << 2 | U32(image.target) << 3 |
                  U32(image.triggerDown) << 4,
               5);
      bits.put(image.fireCount & FireCountMask, FireCountBits);
      if (mask & InitialUpdateMask)
         bits.flag(isImageFiring(i));
   }
}

bool ShapeBase::unpackImageRecords(NetConnection* connection, BitStream* stream)
{
   if (!stream->readFlag())
      return true;
   for (U32 i = 0; i < U32(MaxMountedImages); i++)
   {
      if (!stream->readFlag())
         continue;
      ShapeBaseImageData* imageData = nullptr;
      if (stream->readFlag())
      {
         const SimObjectId id = SimObjectId(stream->readInt(DataBlockIdBits) + DataBlockObjectIdFirst);
         imageData = dynamic_cast<ShapeBaseImageData*>(Sim::findObject(id));
         if (!imageData || !stream->isValid())
         {
            NetConnection::setLastError(InvalidImages);
            return false;
         }
      }
      NetStringHandle skin;
      const bool handleRead = unpackHandle(connection, stream, &skin);
      const bool wet = stream->readFlag();
      const bool ammo = stream->readFlag();
      const bool loaded = stream->readFlag();
      const bool target = stream->readFlag();
      const bool triggerDown = stream->readFlag();
      const U32 fireCount = stream->readInt(FireCountBits);
      const bool added = isProperlyAdded();
      const bool firing = !added && stream->readFlag();
      if (!handleRead || !stream->isValid())
      {
         NetConnection::setLastError(InvalidUpdate);
         return false;
      }
      MountedImage& image = mMountedImageList[i];
      if (image.dataBlock != imageData || image.skinNameHandle != skin)
      {
         setImage(i, imageData, skin, loaded, ammo, triggerDown, false);
         if (isProperlyAdded())
            updateImageLightSet();
      }
      // The flags are the server's on every update.
      image.wet = wet;
      image.ammo = ammo;
      image.loaded = loaded;
      image.target = target;
      image.triggerDown = triggerDown;
      if (!image.dataBlock)
         continue;
      // A fire count means something only to an image with a fire state.
      const S32 fireState = image.dataBlock->fireState;
      if (added)
      {
         if (fireCount != image.fireCount)
         {
            image.fireCount = fireCount;
            if (fireState >= 0)
            {
               if (image.dataBlock->lightType == ShapeBaseImageData::WeaponFireLight)
                  image.lightStartTime = Sim::getCurrentTime();
               setImageState(i, U32(fireState), true);
            }
         }
         updateImageState(i, 0.0f);
      }
      else
      {
         image.fireCount = fireCount;
         if (firing && fireState >= 0)
            setImageState(i, U32(fireState), true);
      }
   }
   return true;
}
