// The game events and the datablock transfer between two game connections in one process,
// joined by an in-memory pipe that can hold back the client's datagrams: the window of sixteen
// datablocks in flight, DataBlocksDone and the server's callback, a later transfer that sends
// only what changed, the events' wire forms (the 3D sound's rotation, a datablock of a class
// the client must not build, a datablock that replaces one of another class), sounds on the
// null back end, the mission CRC, and a server refusing what only a server may send.
#include "../audioConfig.h"
#include "../console/simTestFixture.h"
#include "testShapeData.h"
#include "../printedLines.h"
#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "game/gameConnection.h"
#include "game/gameConnectionEvents.h"
#include "game/shapeBase.h"
#include "math/mQuat.h"
#include "sim/netEvent.h"
#include <deque>
#include <filesystem>
#include <fstream>

namespace
{
// Connects two game connections by a queue of copied datagrams and reads the outcome from what the
// script callbacks echo into sOut and from printed console lines. A send goes through the
// connection's sendPacket into the shared pipe, and GamePipe::deliver hands it to the other end;
// the fixture's tick moves the clocks, lets both ends send and then delivers. GameEventsTest holds
// that machinery. One fixture derived from it packs and unpacks single events without the pipe,
// and another works on the datablock cache files. Both ends live in one simulation, so a datablock
// id names the same object on either side.
class PipeGameConnection;

/// Datagrams between the two ends, delivered when the test says.
struct GamePipe
{
   struct Datagram
   {
      // The receiver is kept by id, not by pointer, so a datagram still queued when its receiver
      // is deleted finds nobody and is dropped in deliver.
      SimObjectId to;
      std::vector<U8> bytes;
   };
   // Both pointers read as null once their connection is deleted. The refusal tests take that as
   // the sign of a dropped client, and TearDown relies on it to delete nothing twice.
   SimObjectPtr<PipeGameConnection> client;
   SimObjectPtr<PipeGameConnection> server;
   // Nothing is stored while this is set, so clearing it brings no old datagram back; the client's
   // acknowledgements travel in the packets it sends afterwards.
   bool holdToServer = false; // the client's datagrams are dropped
   std::deque<Datagram> queue;

   void deliver();
};

class PipeGameConnection : public GameConnection
{
   typedef GameConnection Parent;

public:
   DECLARE_CONOBJECT(PipeGameConnection);
   void sendPacket(BitStream* stream) override
   {
      // A connection has no pipe until connect() gives it one; a packet sent before that simply
      // vanishes.
      if (!pipe)
         return;
      const bool toServer = isConnectionToServer();
      if (toServer && pipe->holdToServer)
         return;
      PipeGameConnection* to = toServer ? pipe->server.getObject() : pipe->client.getObject();
      // The bytes are copied because the stream belongs to the caller, and only up to the write
      // position, so unused buffer space does not travel. If the other end is already deleted,
      // nothing is queued.
      if (to)
         pipe->queue.push_back({to->getId(), std::vector<U8>(stream->getBuffer(),
                                                             stream->getBuffer() + stream->getPosition())});
   }
   // Not owned: it points at the fixture's mPipe, which both ends share.
   GamePipe* pipe = nullptr;
};

void GamePipe::deliver()
{
   // Runs until the queue is empty, so whatever sendPacket adds while a datagram is processed is
   // delivered in the same call.
   while (!queue.empty())
   {
      Datagram datagram = std::move(queue.front());
      queue.pop_front();
      PipeGameConnection* to = nullptr;
      // An earlier datagram in this same loop may have made the receiver end its connection, so
      // the id is looked up anew for each one.
      if (Sim::findObject(datagram.to, to))
      {
         BitStream stream(datagram.bytes.data(), S32(datagram.bytes.size()));
         to->processRawPacket(&stream);
      }
   }
}
} // namespace

// Having its own console class lets the scripts define PipeGameConnection::onDataBlocksDone
// without touching the GameConnection callback that the local connection test defines.
IMPLEMENT_CONOBJECT(PipeGameConnection);

/// A datablock class of the tests' own, so that the datablock class ids leave values unused.
class TestDataBlock : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   DECLARE_CONOBJECT(TestDataBlock);
};
IMPLEMENT_CO_DATABLOCK(TestDataBlock);

namespace
{
class GameEventsTest : public SimTest, protected PrintedLines
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      start();
      // The last network error is shared by all connections, so one left by an earlier test would
      // make the hasLastError checks here fail.
      NetConnection::clearLastError();
      Namespace::global()->addCommand(StringTable->insert("echo"), echoCb, "", 0, 0);
   }

   void TearDown() override
   {
      // Either end may already be gone, since some tests make the server drop its client. The
      // server's pointer is read only after the client has been deleted, so it is current even if
      // that deletion affected it.
      if (PipeGameConnection* client = mPipe.client)
         client->deleteObject();
      if (PipeGameConnection* server = mPipe.server)
         server->deleteObject();
      // Runs after every test, including those that never started the audio driver.
      Audio::shutdownDriver();
      stop();
      SimTest::TearDown();
   }

   // Sets both ends up by hand, with no handshake. The ids exist before the pipe is filled in,
   // because datagrams are addressed by id, and the pipe is complete before either end is told
   // that it is established, so a packet sent from then on finds its receiver.
   void connect()
   {
      PipeGameConnection* client = new PipeGameConnection;
      PipeGameConnection* server = new PipeGameConnection;
      ASSERT_TRUE(client->registerObject());
      ASSERT_TRUE(server->registerObject());
      client->pipe = server->pipe = &mPipe;
      mPipe.client = client;
      mPipe.server = server;
      // The argument tells each end which side it is: true for the client, whose connection leads
      // to the server. sendPacket picks the direction from that role.
      client->onConnectionEstablished(true);
      server->onConnectionEstablished(false);
      client->setEstablished();
      server->setEstablished();
   }

   // One frame of 32 ms on both the platform's and the simulation's clock. Both ends send before
   // anything is delivered, so the answer to a datagram normally leaves in the next tick, and a
   // round trip takes at least two.
   void tick()
   {
      Platform::advanceTime(32);
      Sim::advanceTime(32);
      if (PipeGameConnection* client = mPipe.client)
         client->checkPacketSend(false);
      if (PipeGameConnection* server = mPipe.server)
         server->checkPacketSend(false);
      mPipe.deliver();
   }

   /// Frames until what the script echoed contains text; true when it did.
   bool runUntilEchoed(const std::string& text, U32 limit = 500)
   {
      // The text is looked for before each tick, so text left from an earlier step ends the wait
      // at once; tests that repeat a transfer clear sOut first. The default limit of 500 ticks is
      // 16 seconds of virtual time.
      for (U32 i = 0; i < limit && sOut.find(text) == std::string::npos; i++)
         tick();
      return sOut.find(text) != std::string::npos;
   }

   /// The number of "received" lines the script echoed so far.
   static size_t receivedCount() { return countLines("received "); }

   // Counts every occurrence of the text in sOut, not only those at the start of a line. "received
   // 0/40" followed by "received 1/40" gives 2.
   static size_t countLines(const std::string& prefix)
   {
      size_t n = 0;
      for (size_t at = sOut.find(prefix); at != std::string::npos; at = sOut.find(prefix, at + 1))
         n++;
      return n;
   }

   /// Forty datablocks and the script callbacks of both ends. Each arrival is echoed, the end
   /// of a transfer on the server too.
   void declareDataBlocks()
   {
      // The loop makes Block0 to Block39. An arrival prints its index from zero and the total,
      // such as "received 7/40", and the end of a transfer prints the sequence number given to
      // transmitDataBlocks, such as "done 1". sOut is emptied afterwards so that counts start from
      // nothing.
      run("for ($i = 0; $i < 40; $i++) eval(\"datablock SimDataBlock(Block\" @ $i @ \") { internalName = x; };\");"
          "function onDataBlockObjectReceived(%i, %n) { echo(\"received \" @ %i @ \"/\" @ %n); }"
          "function PipeGameConnection::onDataBlocksDone(%this, %s) { echo(\"done \" @ %s); }");
      sOut.clear();
   }

   // Finds a fragment within a single printed line; the search is case-sensitive.
   static bool printedContaining(const std::string& text)
   {
      for (const PrintedLine& line : sLines)
         if (line.text.find(text) != std::string::npos)
            return true;
      return false;
   }

   // Null before connect() and again after the connection has been deleted, so loops that expect a
   // drop test it before each tick.
   PipeGameConnection* client() const { return mPipe.client; }
   PipeGameConnection* server() const { return mPipe.server; }

   GamePipe mPipe;
};

// A WAV file of 444 bytes: 16-bit mono PCM at 22050 Hz, hence 44100 bytes per second and 2 bytes
// per sample frame. The RIFF size is 436, the file less its first 8 bytes, and the 400 data bytes
// are 200 samples, about 9 ms of sound.
std::string wavBytes()
{
   // Writes the lowest byte first, as WAV requires: 22050 is 0x5622 and becomes 22 56 00 00.
   auto u32 = [](U32 v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
   auto u16 = [](U16 v) { return std::string{char(v), char(v >> 8)}; };
   return "RIFF" + u32(36 + 400) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(22050) + u32(44100) + u16(2) +
          u16(16) + "data" + u32(400) + std::string(400, '\x04');
}
} // namespace

TEST_F(GameEventsTest, SixteenDatablocksStayInFlightUntilDelivered)
{
   declareDataBlocks();
   connect();
   // The client's acknowledgements are held back: only the first window can arrive.
   mPipe.holdToServer = true;
   server()->transmitDataBlocks(1);
   // Fewer frames than a packet window: neither end stops sending for want of acknowledgements.
   for (int i = 0; i < 10; i++)
      tick();
   // Indices start at zero, so the sixteenth and last datablock of the window is number 15, and
   // number 16 must not have arrived.
   EXPECT_EQ(receivedCount(), 16u) << sOut;
   EXPECT_NE(sOut.find("received 15/40"), std::string::npos);
   EXPECT_EQ(sOut.find("received 16/40"), std::string::npos);

   mPipe.holdToServer = false;
   ASSERT_TRUE(runUntilEchoed("done 1")) << sOut;
   EXPECT_EQ(receivedCount(), 40u);
   // In order, each once.
   size_t at = 0;
   // Together with the count of 40 above, finding all forty different lines shows that none came
   // twice. Each search starts from the beginning of the text, so a line out of order is found
   // before the previous one and fails the comparison.
   for (int i = 0; i < 40; i++)
   {
      const size_t next = sOut.find("received " + std::to_string(i) + "/40\n");
      ASSERT_NE(next, std::string::npos) << i;
      EXPECT_GE(next, at) << i;
      at = next;
   }
   EXPECT_EQ(client()->getDataBlockSequence(), 1u);
   EXPECT_EQ(client()->getDataBlockLoadListSize(), 0u);
}

TEST_F(GameEventsTest, ALaterTransferSendsOnlyWhatChanged)
{
   declareDataBlocks();
   connect();
   server()->transmitDataBlocks(1);
   ASSERT_TRUE(runUntilEchoed("done 1"));

   // Nothing new: DataBlocksDone at once.
   sOut.clear();
   server()->transmitDataBlocks(2);
   ASSERT_TRUE(runUntilEchoed("done 2"));
   EXPECT_EQ(receivedCount(), 0u) << sOut;

   // One changed datablock travels again; those after it cost one bit each and carry nothing.
   sOut.clear();
   // Assigning a field marks the datablock as modified after the last transfer, which is what
   // makes it travel again.
   run("Block7.internalName = changed;");
   sOut.clear();
   server()->transmitDataBlocks(3);
   ASSERT_TRUE(runUntilEchoed("done 3"));
   // Position 0 means that this is the very first thing echoed, so Block0 to Block6 did not arrive
   // ahead of it.
   EXPECT_EQ(sOut.find("received 7/40\n"), 0u) << sOut;
   EXPECT_EQ(receivedCount(), 1u) << sOut;
}

TEST_F(GameEventsTest, SoundsAndTheMissionCrcReachTheClient)
{
   useAudioConfig("alsoft-null.conf");
   // The temporary stream is closed at the end of this statement, so the whole file is on disk
   // before the mod path is set and the driver starts.
   std::ofstream(mScratch + "/beep.wav", std::ios::binary) << wavBytes();
   ResourceManager->setModPathsFromText(mScratch.c_str());
   ASSERT_TRUE(Audio::initDriver());
   run("datablock AudioDescription(Near) { is3D = true; maxDistance = 20; coneInsideAngle = 60; };"
       "datablock AudioProfile(Boom) { filename = \"" +
       mScratch + "/beep.wav\"; description = Near; };");
   AudioProfile* boom = nullptr;
   ASSERT_TRUE(Sim::findObject("Boom", boom));
   connect();

   server()->play2D(boom);
   MatrixF at(true);
   // About 8.8 units from the origin (the root of 16 + 25 + 36), well inside the description's
   // maxDistance of 20.
   at.setPosition(Point3F(4, 5, 6));
   server()->play3D(boom, &at);
   server()->setMissionCRC("777");
   client()->setMissionCRC("5"); // a client sends no CRC
   for (int i = 0; i < 20; i++)
      tick();
   EXPECT_EQ(client()->getMissionCRC(), 777);
   // Setting the CRC on the server sends it but leaves the server's own value at -1, and the
   // client's attempt to set one must not reach it either.
   EXPECT_EQ(server()->getMissionCRC(), -1);
   // One source for the 2D sound and one for the 3D sound, which shows that both events were
   // processed and played on the client.
   EXPECT_EQ(Audio::getSourceCount(), 2u);
   EXPECT_TRUE(client() && server()) << "neither end failed";
}

TEST_F(GameEventsTest, AServerRefusesTheGameEventsOfAClient)
{
   connect();
   // Posts the event directly, because setMissionCRC sends nothing from a client and would never
   // put the server's check to the test.
   client()->postNetEvent(new SetMissionCRCEvent(99));
   for (int i = 0; i < 10 && server(); i++)
      tick();
   EXPECT_EQ(server(), nullptr) << "the server dropped its client";
   EXPECT_TRUE(printedContaining("packet error: Invalid Packet."));
}

TEST_F(GameEventsTest, AServerRefusesTheEndOfATransferFromAClient)
{
   connect();
   client()->sendConnectionMessage(GameConnection::DataBlocksDone, 4);
   for (int i = 0; i < 10 && server(); i++)
      tick();
   EXPECT_EQ(server(), nullptr);
   // The small p in "packet." tells this refusal from the one in the test above, which prints
   // "Invalid Packet.".
   EXPECT_TRUE(printedContaining("packet error: Invalid packet."));
}

TEST_F(GameEventsTest, ASoundOutOfThePlayersRangeIsNotSent)
{
   run("datablock AudioDescription(Near) { is3D = true; maxDistance = 20; };"
       "datablock AudioProfile(Boom) { filename = \"x.wav\"; description = Near; };");
   AudioProfile* boom = nullptr;
   ASSERT_TRUE(Sim::findObject("Boom", boom));
   connect();
   ShapeBase* player = newTestShape();
   ASSERT_TRUE(player->registerObject());
   MatrixF place(true);
   // The sound is first played at the origin, exactly 20 units away and equal to maxDistance.
   // Moving it to x = 0.5 makes the distance 19.5, which is in range.
   place.setPosition(Point3F(20, 0, 0));
   player->setTransform(place);
   server()->setControlObject(player);

   MatrixF at(true);
   // The test reads the server's queue of unacknowledged events and never ticks, so the queue has
   // to be empty beforehand for the later checks to mean anything.
   ASSERT_FALSE(server()->hasUnackedSentEvents());
   server()->play3D(boom, &at); // exactly at the range: not sent
   EXPECT_FALSE(server()->hasUnackedSentEvents());
   at.setPosition(Point3F(0.5f, 0, 0));
   server()->play3D(boom, &at);
   EXPECT_TRUE(server()->hasUnackedSentEvents());
   // The server lets go of the shape before it is deleted.
   server()->setControlObject(nullptr);
   player->deleteObject();
}

TEST_F(GameEventsTest, TheLocalClientTakesTheServersDatablocksInPlace)
{
   declareDataBlocks();
   // The local connection is a plain GameConnection, so the callback for PipeGameConnection from
   // declareDataBlocks would not be called for it.
   run("function GameConnection::onDataBlocksDone(%this, %s) { echo(\"local done \" @ %s); }");
   GameConnection* local = new GameConnection;
   ASSERT_TRUE(local->registerObject());
   ASSERT_STREQ(local->connectLocal(), "");
   // These locals hide the fixture's client() and server(), which are null here because connect()
   // is not called. They are object pointers so that the end of the test can see whether deleting
   // the client also took the server.
   SimObjectPtr<GameConnection> client = local;
   SimObjectPtr<GameConnection> server = dynamic_cast<GameConnection*>(local->getRemoteConnection());
   ASSERT_TRUE(server);

   // Nothing travels: every datablock is prepared at once, then the end of the transfer goes out.
   server->transmitDataBlocks(5);
   // No packet has been sent yet, so all forty callbacks ran inside transmitDataBlocks itself.
   EXPECT_EQ(receivedCount(), 40u);
   EXPECT_NE(sOut.find("received 39/40\n"), std::string::npos);
   // tick() would move nothing here, since it only drives the ends held in mPipe; both local ends
   // are made to send by hand.
   for (int i = 0; i < 20 && sOut.find("local done 5") == std::string::npos; i++)
   {
      Platform::advanceTime(32);
      client->checkPacketSend(true);
      server->checkPacketSend(true);
   }
   EXPECT_NE(sOut.find("local done 5"), std::string::npos) << sOut;
   EXPECT_EQ(server->getDataBlockModifiedKey(), Sim::dataBlockModifiedKey());

   // A second transfer prepares every datablock again: the local client shares them all.
   sOut.clear();
   server->transmitDataBlocks(6);
   EXPECT_EQ(receivedCount(), 40u);
   client->deleteObject();
   if (server)
      server->deleteObject();
}

// ---------------------------------------------------------------------------------------------
// Wire forms, packed and unpacked directly

class GameEventFormTest : public GameEventsTest
{
protected:
   // The connection is made here, so tests of this fixture must not call connect() again.
   void SetUp() override
   {
      GameEventsTest::SetUp();
      connect();
   }

   /// Packs the event as the server would and unpacks a fresh one of its class on the client.
   template <class T>
   T* roundTrip(T* event)
   {
      U8 buffer[1500] = {};
      BitStream stream(buffer, sizeof(buffer));
      // Takes over the event: this pair of calls releases it, so the caller must not use it
      // afterwards. The received event comes back holding one reference, which the caller gives up
      // with decRef, and it has been unpacked but not processed.
      event->incRef();
      event->pack(server(), &stream);
      event->decRef();
      // Taken before rewinding, as reading moves the position too; this is the exact size of the
      // packed form in bits.
      mBits = stream.getBitPosition();
      stream.setBitPosition(0);
      T* received = new T;
      received->incRef();
      received->unpack(client(), &stream);
      return received;
   }

   /// Receives the datablock's wire form under another datablock's id, as a server would send
   /// it, and processes it on the client.
   void receiveUnderId(SimDataBlock* sent, SimObjectId id)
   {
      U8 buffer[256] = {};
      BitStream stream(buffer, sizeof(buffer));
      // The fields follow the order in which unpack reads them: a flag that a datablock is
      // present, its id counted from the first datablock id, its class, its index, the total, and
      // then its own data.
      stream.writeFlag(true);
      stream.writeInt(id - DataBlockObjectIdFirst, 13);
      const U32 group = client()->getNetClassGroup();
      // The width of a class id depends on the number of datablock classes in the group, so writer
      // and reader must use the same group and count.
      stream.writeClassId(U32(sent->getClassRep()->getClassId(group)),
                          AbstractClassRep::getClassCount(group, AbstractClassRep::ClassTypeDataBlock));
      stream.writeInt(0, 13);
      // The total takes one bit more than the index: 13 bits hold indices up to 8191, and the
      // total of 8192 that goes with that last index needs 14.
      stream.writeInt(1, 14);
      sent->packData(&stream);
      stream.setBitPosition(0);

      SimDataBlockEvent* event = new SimDataBlockEvent;
      event->incRef();
      event->unpack(client(), &stream);
      ASSERT_FALSE(NetConnection::hasLastError()) << NetConnection::getLastError();
      // Only the unpacking has to succeed here. An error raised while processing stays set for the
      // caller to check, as the test with a datablock in use does.
      event->process(client());
      event->decRef();
   }

   S32 mBits = 0;
};

TEST_F(GameEventFormTest, ThreeDimensionalSoundsKeepTheirRotation)
{
   run("datablock AudioDescription(Cone) { is3D = true; coneInsideAngle = 90; coneOutsideAngle = 180; };"
       "datablock AudioDescription(Round) { is3D = true; coneInsideAngle = 0; coneOutsideAngle = 0; };"
       "datablock AudioProfile(Coned) { filename = \"x.wav\"; description = Cone; };"
       "datablock AudioProfile(Plain) { filename = \"x.wav\"; description = Round; };");
   AudioProfile *coned = nullptr, *plain = nullptr;
   ASSERT_TRUE(Sim::findObject("Coned", coned) && Sim::findObject("Plain", plain));

   // A rotation with negative components.
   MatrixF transform;
   // A unit quaternion, since four times 0.25 is 1, so it describes a pure rotation.
   QuatF(-0.5f, 0.5f, -0.5f, 0.5f).setMatrix(&transform);
   transform.setPosition(Point3F(10.0f, -20.0f, 3.0f));
   Sim3DAudioEvent* received = roundTrip(new Sim3DAudioEvent(coned, &transform));
   EXPECT_EQ(received->getProfile(), coned);
   // Elements 3, 7 and 11 hold the position, which is sent more coarsely than the rotation and
   // gets a tolerance of 0.5 instead of 0.02.
   for (U32 i = 0; i < 16; i++)
      EXPECT_NEAR(received->getTransform()[i], transform[i], i % 4 == 3 ? 0.5f : 0.02f) << i;
   received->decRef();

   // Without a cone the sound goes unrotated.
   received = roundTrip(new Sim3DAudioEvent(plain, &transform));
   MatrixF expected(true);
   // The expected matrix borrows the received position, so the exact comparison below is about the
   // rotation alone; the position is checked separately with its own tolerance.
   expected.setPosition(received->getTransform().getPosition());
   for (U32 i = 0; i < 16; i++)
      EXPECT_EQ(received->getTransform()[i], expected[i]) << i;
   EXPECT_NEAR(received->getTransform().getPosition().x, 10.0f, 0.5f);
   received->decRef();

   // An id that names no profile plays nothing.
   run("datablock SimDataBlock(NotASound) { internalName = x; };");
   SimDataBlock* notASound = nullptr;
   ASSERT_TRUE(Sim::findObject("NotASound", notASound));
   U8 buffer[8] = {};
   BitStream stream(buffer, sizeof(buffer));
   // The id is valid and names an existing datablock, but one that is no AudioProfile, so unpack
   // has to check the type as well as the id.
   stream.writeInt(notASound->getId() - DataBlockObjectIdFirst, 13);
   stream.setBitPosition(0);
   Sim2DAudioEvent event;
   event.unpack(client(), &stream);
   EXPECT_EQ(event.getProfile(), nullptr);
}

TEST_F(GameEventFormTest, AnUnchangedDatablockCostsOneBit)
{
   run("datablock SimDataBlock(Old) { internalName = x; };");
   SimDataBlock* old = nullptr;
   ASSERT_TRUE(Sim::findObject("Old", old));
   server()->transmitDataBlocks(1);
   // Waits until the server counts the datablock as delivered, which is when its key has caught up
   // with the datablock's. The loop can also stop at its limit, hence the assertion after it.
   for (int i = 0; i < 100 && server()->getDataBlockModifiedKey() < old->getModifiedKey(); i++)
      tick();
   ASSERT_GE(server()->getDataBlockModifiedKey(), old->getModifiedKey());

   SimDataBlockEvent* received = roundTrip(new SimDataBlockEvent(old, 0, 1, 1));
   // The single bit is the flag saying that no datablock follows. Processing such an empty event
   // has to work too.
   EXPECT_EQ(mBits, 1);
   EXPECT_FALSE(received->hasObject());
   received->process(client());
   received->decRef();
}

TEST_F(GameEventFormTest, OnlyDatablockClassesAreBuilt)
{
   // The id, then a class id past every datablock class (the test's own class makes the ids
   // take three bits, of which five are used).
   const U32 group = client()->getNetClassGroup();
   const U32 count = AbstractClassRep::getClassCount(group, AbstractClassRep::ClassTypeDataBlock);
   const U32 bits = U32(BitStream::getClassIdBitSize(count));
   // If the classes filled every value of those bits there would be no unused id to send. With
   // five classes in three bits, the id written below is 7, while the valid ones are 0 to 4.
   ASSERT_LT(count, 1u << bits);
   U8 buffer[64] = {};
   BitStream stream(buffer, sizeof(buffer));
   stream.writeFlag(true);
   stream.writeInt(100, 13);
   stream.writeInt((1u << bits) - 1, S32(bits));
   stream.writeInt(0, 13);
   stream.writeInt(1, 14);
   stream.setBitPosition(0);
   SimDataBlockEvent event;
   event.unpack(client(), &stream);
   EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet in SimDataBlockEvent::unpack()");
   EXPECT_EQ(event.getObject(), nullptr);
   NetConnection::clearLastError();
}

TEST_F(GameEventFormTest, ADatablockOfAnotherClassReplacesTheOneWithItsId)
{
   run("datablock SimDataBlock(Old) { internalName = x; };"
       "datablock AudioDescription(Sound) { volume = 0.25; };");
   SimDataBlock* old = nullptr;
   AudioDescription* sound = nullptr;
   ASSERT_TRUE(Sim::findObject("Old", old) && Sim::findObject("Sound", sound));
   // Copied now because the old datablock is deleted when it is replaced, and the pointer must not
   // be used after that.
   const SimObjectId oldId = old->getId();

   // The description's wire form under the plain datablock's id.
   receiveUnderId(sound, oldId);
   EXPECT_TRUE(printed("A 'SimDataBlock' datablock with id: " + std::to_string(oldId) +
                       " already existed. Clobbering it with new 'AudioDescription' datablock from server."));
   AudioDescription* replacement = dynamic_cast<AudioDescription*>(Sim::findObject(oldId));
   ASSERT_NE(replacement, nullptr);
   // The new datablock belongs to the client's connection, as its group shows.
   EXPECT_EQ(replacement->getGroup(), static_cast<SimGroup*>(client()));
   // The volume is sent with limited precision, so it comes back only close to 0.25.
   EXPECT_NEAR(replacement->mDescription.mVolume, 0.25f, 0.02f);
   EXPECT_EQ(client()->getDataBlockLoadListSize(), 0u) << "preloaded at once";
}

TEST_F(GameEventFormTest, ADatablockInUseIsNotReplacedByOneOfAnotherClass)
{
   // The profile holds the description by pointer: deleting the description would leave the
   // profile pointing at a freed object.
   run("datablock AudioDescription(HeldQuiet) { volume = 0.25; };"
       "datablock AudioProfile(HoldingSound) { description = HeldQuiet; };"
       "datablock SimDataBlock(Stranger) { internalName = x; };");
   AudioDescription* held = nullptr;
   AudioProfile* holder = nullptr;
   SimDataBlock* stranger = nullptr;
   ASSERT_TRUE(Sim::findObject("HeldQuiet", held) && Sim::findObject("HoldingSound", holder) &&
               Sim::findObject("Stranger", stranger));
   const SimObjectId heldId = held->getId();

   receiveUnderId(stranger, heldId);
   EXPECT_TRUE(printed("A 'AudioDescription' datablock with id: " + std::to_string(heldId) +
                       " is in use. The new 'SimDataBlock' datablock from server is refused."));
   EXPECT_TRUE(NetConnection::hasLastError()) << "the connection ends";
   NetConnection::clearLastError();
   // The refusal must leave everything as it was: the id still finds the old description, and the
   // profile still points to it.
   EXPECT_EQ(Sim::findObject(heldId), static_cast<SimObject*>(held));
   EXPECT_EQ(holder->getDescriptionObject(), held);
}

// ---------------------------------------------------------------------------------------------
// The datablock cache files

namespace
{
// Gives an empty string when the file cannot be opened, so callers check the size before reading
// from the result.
std::string fileBytes(const std::string& path)
{
   std::ifstream in(path, std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

U32 wordAt(const std::string& bytes, size_t at)
{
   // Each byte goes through U8 first, or a byte of 0x80 and above could be sign-extended and spoil
   // the higher bits. The caller must make sure that four bytes are there.
   return U32(U8(bytes[at])) | U32(U8(bytes[at + 1])) << 8 | U32(U8(bytes[at + 2])) << 16 | U32(U8(bytes[at + 3])) << 24;
}

std::string word(U32 v)
{
   return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

class DataBlockCacheTest : public GameEventsTest
{
protected:
   void SetUp() override
   {
      GameEventsTest::SetUp();
      mClientFile = mScratch + "/cache/client.dbc";
      mServerFile = mScratch + "/cache/server.dbc";
      Con::setBoolVariable("pref::Client::EnableDatablockCache", true);
      Con::setVariable("pref::Client::DatablockCacheFilename", mClientFile.c_str());
      Con::setBoolVariable("Pref::Server::EnableDatablockCache", true);
      Con::setVariable("Pref::Server::DatablockCacheFilename", mServerFile.c_str());
      // The saved flag and the CRC belong to the class, not to one connection, and would otherwise
      // carry over from the previous test.
      GameConnection::resetDatablockCache();
   }

   void TearDown() override
   {
      // Console variables outlive the fixture, so the cache is switched off again to keep later
      // tests from writing files.
      Con::setBoolVariable("pref::Client::EnableDatablockCache", false);
      Con::setVariable("pref::Client::DatablockCacheFilename", "");
      Con::setBoolVariable("Pref::Server::EnableDatablockCache", false);
      Con::setVariable("Pref::Server::DatablockCacheFilename", "");
      GameEventsTest::TearDown();
   }

   /// A transfer of the forty datablocks, which the client records and writes.
   void transfer()
   {
      declareDataBlocks();
      connect();
      server()->transmitDataBlocks(1);
      ASSERT_TRUE(runUntilEchoed("done 1"));
   }

   /// Loads the client file on the client's connection; the datablocks it processed.
   size_t loadClientFile()
   {
      sOut.clear();
      // Continue is called until it returns false. When Begin refuses the file nothing is
      // processed and the result is 0.
      if (client()->loadDatablockCache_Begin())
         while (client()->loadDatablockCache_Continue())
         {
         }
      return receivedCount();
   }

   std::string mClientFile;
   std::string mServerFile;
};
} // namespace

TEST_F(DataBlockCacheTest, TheClientWritesWhatItReceivedAndLoadsItBack)
{
   transfer();
   const std::string bytes = fileBytes(mClientFile);
   ASSERT_GT(bytes.size(), 128u);
   EXPECT_EQ(wordAt(bytes, 0), 0x48158Eu);
   // The second word is the size of the entries without the 16 header bytes or the padding to a
   // multiple of four. A size of 201 gives 201 + 16 + 3 = 220 bytes; a size of 200 needs no
   // padding and gives 216.
   EXPECT_EQ(wordAt(bytes, 4) + 16 + (4 - wordAt(bytes, 4) % 4) % 4, bytes.size());
   // The third word is the CRC. None was given, so it holds -1, which the reader below returns as
   // such.
   EXPECT_EQ(wordAt(bytes, 8), 0xFFFFFFFFu);
   EXPECT_EQ(wordAt(bytes, 12), 0x48158Eu);
   EXPECT_EQ(U8(bytes[16]) & 1, 1) << "the first entry carries a datablock";
   EXPECT_EQ(GameConnection::extractDatablockCacheCRC(mClientFile.c_str()), -1);

   EXPECT_EQ(loadClientFile(), 40u) << sOut;
   EXPECT_EQ(sOut.find("received 0/40\n"), 0u) << sOut;
   EXPECT_FALSE(client()->loadDatablockCache_Continue()) << "the loaded cache is gone once read";

   // Loading records nothing: the stream holds nothing to write, and the file stays.
   client()->saveDatablockCache(false);
   EXPECT_EQ(fileBytes(mClientFile), bytes);
}

TEST_F(DataBlockCacheTest, TheClientFileCarriesTheCrcItWasGiven)
{
   declareDataBlocks();
   connect();
   // Set before the transfer, because the client writes its file when the transfer ends.
   run("setDatablockCacheCRC(123456);");
   server()->transmitDataBlocks(1);
   ASSERT_TRUE(runUntilEchoed("done 1"));
   EXPECT_EQ(GameConnection::extractDatablockCacheCRC(mClientFile.c_str()), 123456);
   EXPECT_EQ(run("echo(extractDatablockCacheCRC(\"" + mClientFile + "\"));"), "123456\n");
}

TEST_F(DataBlockCacheTest, WithoutAFileNameNothingIsWritten)
{
   Con::setVariable("pref::Client::DatablockCacheFilename", "");
   transfer();
   EXPECT_FALSE(std::filesystem::exists(mClientFile));
   // The datablocks still arrive, but without a file name the client does not even record them.
   EXPECT_EQ(client()->getDataBlockCacheStream()->getPosition(), 0u);
   EXPECT_FALSE(client()->loadDatablockCache_Begin());
   EXPECT_TRUE(printed("No filename was specified for the client datablock cache."));
}

TEST_F(DataBlockCacheTest, TheServerWritesItsFileOnceAndKeepsItsCrc)
{
   declareDataBlocks();
   connect();
   EXPECT_EQ(run("echo(isDatablockCacheSaved() SPC getDatablockCacheCRC());"), "0 -1\n");
   // The connection has no name in the script, so the method is called on its id.
   run(std::string("") + std::to_string(server()->getId()) + ".saveDatablockCache();");
   const std::string bytes = fileBytes(mServerFile);
   ASSERT_FALSE(bytes.empty());
   EXPECT_EQ(bytes.size() % 4, 0u);
   EXPECT_EQ(U8(bytes[0]) & 1, 1) << "no header: the first entry starts the file";
   U32 crc = 0;
   ASSERT_TRUE(ResourceManager->getCrc(mServerFile.c_str(), crc));
   // The script prints the CRC as a signed number: 0xFFFFFFFE would appear as -2.
   EXPECT_EQ(run("echo(isDatablockCacheSaved() SPC getDatablockCacheCRC());"), "1 " + std::to_string(S32(crc)) + "\n");

   // Saved once: a second call writes nothing until the cache is reset.
   std::filesystem::remove(mServerFile);
   run(std::to_string(server()->getId()) + ".saveDatablockCache();");
   EXPECT_FALSE(std::filesystem::exists(mServerFile));
   run("resetDatablockCache();" + std::to_string(server()->getId()) + ".saveDatablockCache();");
   EXPECT_TRUE(std::filesystem::exists(mServerFile));
}

struct BadCacheCase
{
   // Also becomes part of the test's name, so it must be unique and made of letters and digits
   // only.
   const char* name;
   std::string bytes; // empty: there is no file
   const char* error; // %s stands for the file name
};

// GoogleTest calls this to show the parameter; without it a failure would print the raw bytes of
// the struct.
void PrintTo(const BadCacheCase& c, std::ostream* out)
{
   *out << c.name;
}

class BadCacheFileTest : public DataBlockCacheTest, public ::testing::WithParamInterface<BadCacheCase>
{
};

TEST_P(BadCacheFileTest, IsRefusedWithAConsoleError)
{
   connect();
   const BadCacheCase& c = GetParam();
   // The directory is made for the missing file too, so that case fails for want of the file and
   // not of its directory.
   std::filesystem::create_directories(mScratch + "/cache");
   if (!c.bytes.empty())
      std::ofstream(mClientFile, std::ios::binary) << c.bytes;
   std::string error = c.error;
   // Every error text must contain %s, since replacing at a position that was not found would
   // throw.
   error.replace(error.find("%s"), 2, mClientFile);
   const bool begun = client()->loadDatablockCache_Begin();
   if (begun)
      while (client()->loadDatablockCache_Continue())
      {
      }
   EXPECT_TRUE(printed(error)) << error;
   EXPECT_EQ(receivedCount(), 0u);
   // Unpacking a broken entry sets the shared network error, so the loader has to clear it again;
   // left set, it would count against the connection.
   EXPECT_FALSE(NetConnection::hasLastError());
   EXPECT_TRUE(client() != nullptr) << "a bad file does not end the connection";
}

// A header alone is 16 bytes and already too small. The next two cases have 20 bytes and differ
// only in their version words: first unequal to each other, then equal but of another version. The
// last promises 4 bytes of entries and holds 3, so its header passes and the error comes from
// reading the entry.
INSTANTIATE_TEST_SUITE_P(
   Files, BadCacheFileTest,
   ::testing::Values(
      BadCacheCase{"missing", "", "Failed to open file '%s'."},
      BadCacheCase{"exactlyAHeader", word(0x48158E) + word(0) + word(0) + word(0x48158E),
                   "File '%s' is too small to be a valid datablock cache."},
      BadCacheCase{"versionWordsDiffer", word(0x48158E) + word(4) + word(0) + word(0x48158F) + word(1),
                   "File '%s' is not a valid datablock cache."},
      BadCacheCase{"otherVersion", word(0x48158F) + word(4) + word(0) + word(0x48158F) + word(1),
                   "Version of datablock cache file '%s' does not match version of running software."},
      BadCacheCase{"entryCutShort", word(0x48158E) + word(4) + word(0) + word(0x48158E) + std::string("\xff\xff\x01", 3),
                   "GameConnection::loadDatablockCache_Continue - Invalid packet in SimDataBlockEvent::unpack() in "
                   "file '%s'."}),
   [](const ::testing::TestParamInfo<BadCacheCase>& info) { return std::string(info.param.name); });

TEST_F(DataBlockCacheTest, TheCrcIsReadOnlyFromAFileOfAtLeast128Bytes)
{
   std::filesystem::create_directories(mScratch + "/cache");
   const std::string header = word(0x48158E) + word(200) + word(77) + word(0x48158E);
   // 16 header bytes and 111 more make 127, one short of the limit; the second file has exactly
   // 128. The header claims 200 bytes of entries in both, yet the second one yields its CRC of 77,
   // so that size plays no part here.
   std::ofstream(mClientFile, std::ios::binary) << header + std::string(111, '\0');
   EXPECT_EQ(GameConnection::extractDatablockCacheCRC(mClientFile.c_str()), -1);
   // A file without a CRC also gives -1, so the printed error is what shows that this one was
   // refused.
   EXPECT_TRUE(printed("File '" + mClientFile + "' is not a valid datablock cache."));
   std::ofstream(mClientFile, std::ios::binary) << header + std::string(112, '\0');
   EXPECT_EQ(GameConnection::extractDatablockCacheCRC(mClientFile.c_str()), 77);
}
