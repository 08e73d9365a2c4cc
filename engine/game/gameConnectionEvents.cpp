/*
 * Sends datablocks, sounds and the mission CRC from server to client as guaranteed, ordered net
 * events, and holds the connection methods and script entry points that post the sounds and the
 * CRC. The sender's pack writes an event, the receiver's unpack rebuilds it into the event's
 * fields, and process then applies it. A received datablock is built and, if the cache is being
 * recorded, copied there bit for bit; process then updates a datablock of the same id and class in
 * place, or registers the new one and queues it for loading. Each pack and unpack pair must keep
 * the same field order and bit widths.
 */
#include "game/gameConnectionEvents.h"

#include "audio/audio.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "math/mMathFn.h"
#include "math/mQuat.h"
#include "platform/platform.h"

IMPLEMENT_CO_NETEVENT(SimDataBlockEvent, NetEvent::DirServerToClient);
IMPLEMENT_CO_NETEVENT(Sim2DAudioEvent, NetEvent::DirServerToClient);
IMPLEMENT_CO_NETEVENT(Sim3DAudioEvent, NetEvent::DirServerToClient);
IMPLEMENT_CO_NETEVENT(SetMissionCRCEvent, NetEvent::DirServerToClient);

namespace
{
// Thirteen bits hold 0 to 8191, so the highest id that fits is 8191 + 3 = 8194.
const U32 DataBlockIdBits = 13; // ids 3 .. 8194 as id - 3
const F32 PositionScale = 0.5f; // the compressed position of a 3D sound
const char* const InvalidDataBlockPacket = "Invalid packet in SimDataBlockEvent::unpack()";

/// A datablock or profile id as it travels; the id must lie in 3 .. 8194.
void writeDataBlockId(BitStream* stream, SimObjectId id)
{
   // Id 3 travels as 0 and id 8194 as 8191. Nothing is checked here, so the caller must pass an id
   // in that range.
   stream->writeInt(id - DataBlockObjectIdFirst, DataBlockIdBits);
}

SimObjectId readDataBlockId(BitStream* stream)
{
   // Whatever 13 bits arrive, the result lies in 3 .. 8194; whether an object has that id is left
   // to the caller's lookup.
   return SimObjectId(stream->readInt(DataBlockIdBits)) + DataBlockObjectIdFirst;
}

/// The profile an audio event names: the object of that id when it is an AudioProfile.
AudioProfile* readProfile(BitStream* stream)
{
   AudioProfile* profile = nullptr;
   Sim::findObject(readDataBlockId(stream), profile);
   return profile;
}

U32 dataBlockClassCount(NetConnection* connection)
{
   // Writing and reading a class id both take this count, so the two ends must agree on it for the
   // field to be read back correctly.
   return AbstractClassRep::getClassCount(connection->getNetClassGroup(), AbstractClassRep::ClassTypeDataBlock);
}

/// The prefix-string buffer of the packet is taken off the stream while a datablock is packed
/// or unpacked, so its strings never refer to earlier strings of the packet (the cache file
/// holds entries without their packets).
class StringBufferOff
{
public:
   // The buffer is saved in the initializer list, before the body clears it. Restoring it in the
   // destructor covers the early returns in unpack as well.
   explicit StringBufferOff(BitStream* stream) : mStream(stream), mBuffer(stream->getStringBuffer())
   {
      mStream->setStringBuffer(nullptr);
   }
   // The stream gets back the buffer it had: a demo's start block, written and read without
   // one, stays without one after its datablocks.
   ~StringBufferOff() { mStream->setStringBuffer(mBuffer); }
   // A copy would put the buffer back a second time, possibly while another guard still needs it
   // off.
   StringBufferOff(const StringBufferOff&) = delete;
   StringBufferOff& operator=(const StringBufferOff&) = delete;

private:
   BitStream* mStream;
   char* mBuffer;
};
} // namespace

// ---------------------------------------------------------------------------------------------
// SimDataBlockEvent

SimDataBlockEvent::SimDataBlockEvent(SimDataBlock* dataBlock, U32 index, U32 total, U32 missionSequence)
   : mObjectId(dataBlock ? dataBlock->getId() : 0), mIndex(index), mTotal(total), mMissionSequence(missionSequence)
{
   // Only the datablock's id is kept, not its pointer, so pack must look the object up again when
   // the event is actually sent.
   mGuaranteeType = GuaranteedOrdered;
}

// The event owns the object that unpack built until process registers it and clears the pointer.
// After an in-place update, a refusal or a failed unpack the object is still here and is freed
// with the event.
SimDataBlockEvent::~SimDataBlockEvent()
{
   delete mObject;
}

// Writes everything after the leading presence flag, which the callers write themselves. unpack
// reads the id, class id, index and total in this same order before the datablock's own data.
void SimDataBlockEvent::writeFields(GameConnection* connection, BitStream* stream, SimDataBlock* dataBlock,
                                    U32 index, U32 total)
{
   writeDataBlockId(stream, dataBlock->getId());
   const U32 group = connection->getNetClassGroup();
   stream->writeClassId(U32(dataBlock->getClassRep()->getClassId(group)), dataBlockClassCount(connection));
   stream->writeInt(index, IndexBits);
   stream->writeInt(total, TotalBits);
   const BitStream::WriterScope writer(stream, dataBlock->getClassName(), "packData");
   dataBlock->packData(stream);
}

void SimDataBlockEvent::packDataBlock(GameConnection* connection, BitStream* stream, SimDataBlock* dataBlock,
                                      U32 index, U32 total)
{
   // The connection remembers the highest modified key it has sent. With that key at 10, a
   // datablock with key 10 costs one false bit, while one with key 12 is sent and raises the mark
   // to 12. Datablocks must therefore go out in ascending key order, or one with a lower key is
   // skipped.
   const bool newer = dataBlock && connection->getDataBlockModifiedKey() < dataBlock->getModifiedKey();
   if (!stream->writeFlag(newer))
      return;
   connection->raiseMaxDataBlockModifiedKey(dataBlock->getModifiedKey());
   writeFields(connection, stream, dataBlock, index, total);
}

void SimDataBlockEvent::pack(NetConnection* connection, BitStream* stream)
{
   // unpack holds the same guard: strings packed without the buffer must also be read without it.
   StringBufferOff off(stream);
   GameConnection* game = dynamic_cast<GameConnection*>(connection);
   SimDataBlock* dataBlock = nullptr;
   Sim::findObject(mObjectId, dataBlock);
   // A datablock deleted since the event was posted travels as nothing.
   if (!game)
      stream->writeFlag(false);
   else
      packDataBlock(game, stream, dataBlock, mIndex, mTotal);
}

// Writes the event again from the object it received, without the modified-key test that pack
// applies. Once process has registered the object, mObject is null and only a false flag is
// written.
void SimDataBlockEvent::write(NetConnection* connection, BitStream* stream)
{
   GameConnection* game = dynamic_cast<GameConnection*>(connection);
   StringBufferOff off(stream);
   if (stream->writeFlag(mHasObject && mObject && game))
      writeFields(game, stream, mObject, mIndex, mTotal);
}

void SimDataBlockEvent::unpack(NetConnection* connection, BitStream* stream)
{
   // Taken before the flag is read, so that a cached entry begins with its flag and can be
   // unpacked like a packet's event.
   const S32 start = stream->getBitPosition();
   StringBufferOff off(stream);
   if (!stream->readFlag())
      return;
   // Set before the class is known to be good, so this flag alone does not mean an object exists;
   // process and write test mObject too.
   mHasObject = true;
   mObjectId = readDataBlockId(stream);
   const U32 group = connection->getNetClassGroup();
   const S32 classId = stream->readClassId(dataBlockClassCount(connection));
   mIndex = stream->readInt(IndexBits);
   mTotal = stream->readInt(TotalBits);
   // Only a datablock class is built: the class is checked before anything is made.
   AbstractClassRep* rep = stream->isValid() && classId >= 0
                              ? AbstractClassRep::findClassRep(group, AbstractClassRep::ClassTypeDataBlock, U32(classId))
                              : nullptr;
   // A negative class id or an exhausted stream leaves rep null and ends here as well. The
   // static_cast below relies on this isClass test.
   if (!rep || !rep->isClass(SimDataBlock::getStaticClassRep()))
   {
      NetConnection::setLastError("%s", InvalidDataBlockPacket);
      return;
   }
   mObject = static_cast<SimDataBlock*>(rep->create());
   mObject->unpackData(stream);
   if (!stream->isValid())
   {
      NetConnection::setLastError("%s", InvalidDataBlockPacket);
      return;
   }
   // Reached only when the whole datablock was read, so a truncated one does not enter the cache.
   recordInCache(connection, stream, start);
}

// Copies the raw bits just consumed, from start to the current position, by rewinding the packet
// stream and reading them a second time.
void SimDataBlockEvent::recordInCache(NetConnection* connection, BitStream* stream, S32 start)
{
   GameConnection* game = dynamic_cast<GameConnection*>(connection);
   if (!game || !game->isRecordingDataBlockCache())
      return;
   // An event never exceeds one packet, so one packet-sized buffer holds the entry.
   U8 bits[1500];
   const S32 end = stream->getBitPosition();
   const S32 count = end - start;
   // The limit is in bits: 1500 bytes hold 12000. A longer entry is left out of the cache, while
   // the event itself is still processed.
   if (count <= 0 || count > S32(sizeof(bits) * 8))
      return;
   stream->setBitPosition(start);
   stream->readBits(count, bits);
   // The rest of the packet is read after this event, so the position must end up where unpack
   // left it.
   stream->setBitPosition(end);
   game->getDataBlockCacheStream()->writeBits(count, bits);
}

void SimDataBlockEvent::process(NetConnection* connection)
{
   if (!mHasObject || !mObject)
      return;
   // The script hears of the datablock before it is applied, so the callback also runs for one
   // that is refused further down.
   if (Con::isFunction("onDataBlockObjectReceived"))
   {
      // Sixteen characters are enough for the largest U32, 4294967295, which takes ten digits and
      // a terminator.
      char index[16], total[16];
      Platform::sprintf(index, sizeof(index), "%u", mIndex);
      Platform::sprintf(total, sizeof(total), "%u", mTotal);
      Con::executef(3, "onDataBlockObjectReceived", index, total);
   }

   if (SimObject* existing = Sim::findObject(mObjectId))
   {
      // Null when the id belongs to something other than a datablock. Such an object skips both
      // the in-place update and the in-use test and is replaced.
      SimDataBlock* existingBlock = dynamic_cast<SimDataBlock*>(existing);
      if (existingBlock && Platform::strcmp(existingBlock->getClassName(), mObject->getClassName()) == 0)
      {
         // The same class: the datablock the client has takes the new data in place.
         U8 buffer[2000];
         // The new data is packed into a local stream, rewound and unpacked into the old object.
         // The old object keeps its address, so pointers to it stay valid; mObject was only a
         // carrier and goes with the event.
         BitStream stream(buffer, sizeof(buffer));
         mObject->packData(&stream);
         stream.setBitPosition(0);
         existingBlock->unpackData(&stream);
         char error[256] = "";
         existingBlock->preload(false, error);
         return;
      }
      // Objects and datablocks hold datablocks by pointer: one still in use is kept, and the
      // connection ends, rather than leave its users pointing at a deleted object.
      if (existingBlock &&
          !findDataBlockUsers([existingBlock](SimObject* object) { return object == existingBlock; },
                              [existingBlock](SimDataBlock* held) { return held == existingBlock; })
              .empty())
      {
         Con::errorf("A '%s' datablock with id: %d is in use. The new '%s' datablock from server is refused.",
                     existing->getClassName(), S32(mObjectId), mObject->getClassName());
         NetConnection::setLastError("%s", InvalidDataBlockPacket);
         return;
      }
      Con::warnf("A '%s' datablock with id: %d already existed. Clobbering it with new '%s' datablock from server.",
                 existing->getClassName(), S32(mObjectId), mObject->getClassName());
      // The connection has to drop its own references while the old datablock still exists, hence
      // before deleteObject.
      if (GameConnection* game = dynamic_cast<GameConnection*>(connection); game && existingBlock)
         game->forgetDataBlock(existingBlock);
      // Also frees the id, which registerObject needs below.
      existing->deleteObject();
   }

   // Ownership leaves the event here. Without clearing mObject, the destructor would delete a
   // datablock that is already registered.
   SimDataBlock* dataBlock = mObject;
   mObject = nullptr;
   // On failure neither the event nor the simulation owns the object, so it is deleted by hand.
   if (!dataBlock->registerObject(mObjectId))
   {
      delete dataBlock;
      NetConnection::setLastError("%s", InvalidDataBlockPacket);
      return;
   }
   connection->addObject(dataBlock);
   // The datablock is not preloaded here; it waits on the load list, which readDemoDataBlocks, for
   // one, works off with loadNextDataBlock.
   if (GameConnection* game = dynamic_cast<GameConnection*>(connection))
      game->addDataBlockToLoadList(dataBlock);
}

// The mission sequence is not among the fields written to the stream. It stays with the sender's
// event and is handed back here together with the index.
void SimDataBlockEvent::notifyDelivered(NetConnection* connection, bool)
{
   if (GameConnection* game = dynamic_cast<GameConnection*>(connection))
      game->dataBlockEventDelivered(mIndex, mMissionSequence);
}

// ---------------------------------------------------------------------------------------------
// Sim2DAudioEvent

Sim2DAudioEvent::Sim2DAudioEvent(AudioProfile* profile)
   : mProfileId(profile ? profile->getId() : DataBlockObjectIdFirst), mProfile(profile)
{
   // Without a profile the id falls back to the first datablock id, which keeps the subtraction in
   // writeDataBlockId from wrapping below zero.
   mGuaranteeType = GuaranteedOrdered;
}

void Sim2DAudioEvent::pack(NetConnection*, BitStream* stream)
{
   writeDataBlockId(stream, mProfileId);
}

void Sim2DAudioEvent::unpack(NetConnection*, BitStream* stream)
{
   mProfile = readProfile(stream);
}

void Sim2DAudioEvent::process(NetConnection*)
{
   // A profile id that finds no AudioProfile on this side gives silence, not a connection error.
   if (mProfile)
      alxPlayProfile(mProfile);
}

// ---------------------------------------------------------------------------------------------
// Sim3DAudioEvent

Sim3DAudioEvent::Sim3DAudioEvent(AudioProfile* profile, const MatrixF* transform)
   : mProfileId(profile ? profile->getId() : DataBlockObjectIdFirst), mProfile(profile)
{
   mGuaranteeType = GuaranteedOrdered;
   if (transform)
      mTransform = *transform;
   else
      mTransform.identity();
}

void Sim3DAudioEvent::pack(NetConnection*, BitStream* stream)
{
   writeDataBlockId(stream, mProfileId);
   // A sound with a cone needs its direction; one without is sent unrotated.
   const AudioSourceDescription* description = mProfile ? mProfile->getDescription() : nullptr;
   // A missing profile or description counts as having no cone, so the rotation is left out.
   const bool oriented =
      description && (description->mConeInsideAngle != 0 || description->mConeOutsideAngle != 0);
   if (stream->writeFlag(oriented))
   {
      QuatF rotation(mTransform);
      // Only x, y and z travel, and the receiver derives w from a squared length of 1, so the
      // quaternion must have unit length here.
      rotation.normalize();
      // Signed components: a rotation's x, y and z span -1..1.
      stream->writeSignedFloat(rotation.x, RotationBits);
      stream->writeSignedFloat(rotation.y, RotationBits);
      stream->writeSignedFloat(rotation.z, RotationBits);
      // The square root on the other side yields no negative value, so the sign of w needs its own
      // bit.
      stream->writeFlag(rotation.w < 0.0f);
   }
   stream->writeCompressedPoint(mTransform.getPosition(), PositionScale);
}

void Sim3DAudioEvent::unpack(NetConnection*, BitStream* stream)
{
   mProfile = readProfile(stream);
   if (stream->readFlag())
   {
      QuatF rotation;
      rotation.x = stream->readSignedFloat(RotationBits);
      rotation.y = stream->readSignedFloat(RotationBits);
      rotation.z = stream->readSignedFloat(RotationBits);
      const F32 squares = rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z;
      // With x = 0.6 and y = z = 0 the squares give 0.36 and w becomes 0.8, or -0.8 if the flag
      // follows. Rounding in the packed components can push the sum just past 1; the clamp keeps
      // the root's argument from going negative.
      rotation.w = mSqrt(1.0f - (squares < 1.0f ? squares : 1.0f));
      if (stream->readFlag())
         rotation.w = -rotation.w;
      rotation.setMatrix(&mTransform);
   }
   else
      mTransform.identity();
   // Set last, because both branches above overwrite the whole matrix, position included.
   mTransform.setPosition(stream->readCompressedPoint(PositionScale));
}

void Sim3DAudioEvent::process(NetConnection*)
{
   if (mProfile)
      alxPlayProfile(mProfile, &mTransform);
}

// ---------------------------------------------------------------------------------------------
// SetMissionCRCEvent

SetMissionCRCEvent::SetMissionCRCEvent(S32 crc) : mCrc(crc)
{
   mGuaranteeType = GuaranteedOrdered;
}

void SetMissionCRCEvent::pack(NetConnection*, BitStream* stream)
{
   stream->write(mCrc);
}

void SetMissionCRCEvent::unpack(NetConnection*, BitStream* stream)
{
   stream->read(&mCrc);
}

void SetMissionCRCEvent::process(NetConnection* connection)
{
   // On any other kind of connection the value is dropped.
   if (GameConnection* game = dynamic_cast<GameConnection*>(connection))
      game->storeMissionCRC(mCrc);
}

// ---------------------------------------------------------------------------------------------
// The game connection's senders

namespace
{
/// Only a profile declared as a datablock has an id that travels (3 .. 8194).
bool isSendableProfile(const AudioProfile* profile)
{
   // A null profile is turned away silently, while one outside the id range is logged. Id 8195,
   // for example, would travel as 8192, which no longer fits in 13 bits.
   if (!profile)
      return false;
   if (profile->getId() >= DataBlockObjectIdFirst && profile->getId() <= DataBlockObjectIdLast)
      return true;
   Con::errorf("GameConnection::play - profile %d is no datablock; it cannot be sent", S32(profile->getId()));
   return false;
}
} // namespace

void GameConnection::play2D(AudioProfile* profile)
{
   if (isSendableProfile(profile))
      postNetEvent(new Sim2DAudioEvent(profile));
}

void GameConnection::play3D(AudioProfile* profile, const MatrixF* transform)
{
   if (!transform)
   {
      play2D(profile);
      return;
   }
   if (!isSendableProfile(profile))
      return;
   // A sound at or beyond its range from the player is not sent.
   const AudioSourceDescription* description = profile ? profile->getDescription() : nullptr;
   // Without a control object or a description there is no distance to judge, and the sound is
   // sent wherever it is.
   ShapeBase* control = getControlObject();
   if (description && control)
   {
      const Point3F offset = control->getPosition() - transform->getPosition();
      // With a maximum distance of 50, a sound exactly 50 units away is dropped and one at 49.9 is
      // sent.
      if (offset.len() >= description->mMaxDistance)
         return;
   }
   postNetEvent(new Sim3DAudioEvent(profile, transform));
}

void GameConnection::setMissionCRC(const char* crcText)
{
   // The CRC flows from server to client only, so the client's end of the connection does nothing.
   if (isConnectionToServer())
      return;
   // Text that does not start with a number converts to 0 and is still posted.
   postNetEvent(new SetMissionCRCEvent(Platform::atoi(crcText)));
}

// ---------------------------------------------------------------------------------------------
// Script interface

ConsoleMethod(GameConnection, play2D, bool, 3, 3)
{
   AudioProfile* profile = nullptr;
   if (!Sim::findObject(argv[2], profile))
      return false;
   object->play2D(profile);
   // True means that the profile was found. play2D may still decline to send it, for instance when
   // its id is outside the datablock range.
   return true;
}

ConsoleMethod(GameConnection, play3D, bool, 4, 4)
{
   AudioProfile* profile = nullptr;
   if (!Sim::findObject(argv[2], profile))
      return false;
   Point3F position(0.0f, 0.0f, 0.0f);
   // These defaults stay in place for whatever sscanf does not reach: "10 20 5" sets the position
   // alone and leaves a zero turn about the z axis.
   AngAxisF rotation(Point3F(0.0f, 0.0f, 1.0f), 0.0f);
   Platform::sscanf(argv[3], "%g %g %g %g %g %g %g", &position.x, &position.y, &position.z, &rotation.axis.x,
                    &rotation.axis.y, &rotation.axis.z, &rotation.angle);
   MatrixF transform;
   rotation.setMatrix(&transform);
   // Follows setMatrix, which fills the whole matrix and would wipe out an earlier position.
   transform.setPosition(position);
   object->play3D(profile, &transform);
   return true;
}

ConsoleMethod(GameConnection, setMissionCRC, void, 3, 3)
{
   object->setMissionCRC(argv[2]);
}
