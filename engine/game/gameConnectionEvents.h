// The game's own net events, all sent from the server to a client, guaranteed and in order
// (a server connection refuses them on receipt):
// - SimDataBlockEvent: one datablock of the datablock transfer. The server packs the
//   datablock only when its modified key is newer than what the connection last sent; the
//   client builds a new datablock of the class named, registers it under the server's id (or
//   updates the datablock it already has with that id) and queues it for preload. Its delivery
//   notice keeps sixteen datablocks in flight.
// - Sim2DAudioEvent, Sim3DAudioEvent: play an audio profile on the client, without a position
//   or at a transform.
// - SetMissionCRCEvent: the mission's CRC for the client's connection.
// Datablocks and profiles travel as their id minus 3 in 13 bits.
#pragma once

#include "audio/audioDataBlock.h"
#include "math/mMatrix.h"
#include "sim/netEvent.h"

class GameConnection;
class SimDataBlock;

class SimDataBlockEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   enum
   {
      IndexBits = 13, // position in the transfer
      TotalBits = 14, // datablocks in the transfer
   };

   SimDataBlockEvent(SimDataBlock* dataBlock = nullptr, U32 index = 0, U32 total = 0, U32 missionSequence = 0);
   ~SimDataBlockEvent() override;
   DECLARE_CONOBJECT(SimDataBlockEvent);

   /// The wire form of one datablock as the connection sends it: a flag (the datablock is newer
   /// than the connection's last sent key) and, when set, its id, class, index, total and data.
   /// Raises the connection's max key. The datablock cache file holds the same form.
   static void packDataBlock(GameConnection* connection, BitStream* stream, SimDataBlock* dataBlock, U32 index,
                             U32 total);

   void write(NetConnection* connection, BitStream* stream) override;
   void pack(NetConnection* connection, BitStream* stream) override;
   void unpack(NetConnection* connection, BitStream* stream) override;
   void process(NetConnection* connection) override;
   void notifyDelivered(NetConnection* connection, bool madeIt) override;

   bool hasObject() const { return mHasObject; }
   SimDataBlock* getObject() const { return mObject; }
   U32 getIndex() const { return mIndex; }
   U32 getTotal() const { return mTotal; }

private:
   /// The fields after the flag.
   static void writeFields(GameConnection* connection, BitStream* stream, SimDataBlock* dataBlock, U32 index,
                           U32 total);
   /// Appends the bits the entry took, from start to the stream's position, to the
   /// connection's datablock cache while it records.
   void recordInCache(NetConnection* connection, BitStream* stream, S32 start);

   SimObjectId mObjectId;
   SimDataBlock* mObject = nullptr; // client: the received datablock, owned until processed
   U32 mIndex;
   U32 mTotal;
   U32 mMissionSequence;
   bool mHasObject = false;
};

class Sim2DAudioEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   explicit Sim2DAudioEvent(AudioProfile* profile = nullptr);
   DECLARE_CONOBJECT(Sim2DAudioEvent);

   void pack(NetConnection* connection, BitStream* stream) override;
   void unpack(NetConnection* connection, BitStream* stream) override;
   void process(NetConnection* connection) override;

   AudioProfile* getProfile() const { return mProfile; }

private:
   SimObjectId mProfileId; // server: sent even when the profile is deleted meanwhile (the
                           // client keeps its copy)
   SimObjectPtr<AudioProfile> mProfile; // client: none when the id named no profile
};

class Sim3DAudioEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   enum
   {
      RotationBits = 8, // each quaternion component
   };

   explicit Sim3DAudioEvent(AudioProfile* profile = nullptr, const MatrixF* transform = nullptr);
   DECLARE_CONOBJECT(Sim3DAudioEvent);

   void pack(NetConnection* connection, BitStream* stream) override;
   void unpack(NetConnection* connection, BitStream* stream) override;
   void process(NetConnection* connection) override;

   AudioProfile* getProfile() const { return mProfile; }
   const MatrixF& getTransform() const { return mTransform; }

private:
   SimObjectId mProfileId;
   SimObjectPtr<AudioProfile> mProfile;
   MatrixF mTransform;
};

class SetMissionCRCEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   explicit SetMissionCRCEvent(S32 crc = -1);
   DECLARE_CONOBJECT(SetMissionCRCEvent);

   void pack(NetConnection* connection, BitStream* stream) override;
   void unpack(NetConnection* connection, BitStream* stream) override;
   void process(NetConnection* connection) override;

private:
   S32 mCrc;
};
