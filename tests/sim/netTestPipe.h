// Shared fixture of the connection tests: two connections in one process joined by a scripted
// pipe that can lose, duplicate and reorder datagrams, driven by a virtual clock that starts
// just short of the 32-bit wrap. The pipe's randomness is seeded, so every run sees the same
// sequence of faults.
#pragma once

#include "../console/simTestFixture.h"
#include "platform/platform.h"
#include "sim/netConnection.h"
#include "sim/netEvent.h"
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

class NetPipe;

/// A connection whose datagrams go through a NetPipe (or, without one, the base send: a local
/// connection, or nothing). It records the errors it reports and sets itself up as the game's
/// connections do when established: the initiator receives ghosts, the other side sends them.
class PipeConnection : public NetConnection
{
   typedef NetConnection Parent;

public:
   DECLARE_CONOBJECT(PipeConnection);

   bool canRemoteCreate() override { return true; }
   void sendPacket(BitStream* stream) override;
   void onConnectionEstablished(bool isInitiator) override
   {
      if (isInitiator)
      {
         setIsConnectionToServer();
         setGhostTo(true);
      }
      else
      {
         setGhostFrom(true);
         Sim::getClientGroup()->addObject(this);
      }
   }
   void connectionError(const char* errorString) override { errors.push_back(errorString); }
   void packetReceived(PacketNotify* note) override
   {
      notices++;
      Parent::packetReceived(note);
   }
   void packetDropped(PacketNotify* note) override
   {
      notices++;
      Parent::packetDropped(note);
   }

   NetPipe* pipe = nullptr;
   std::vector<std::string> errors;
   U32 packetsSent = 0; // datagrams handed to the pipe (or the base send)
   std::vector<U8> lastPacket; // the bytes of the last one
   U32 notices = 0;     // delivered or lost notices of sent data packets
};

/// One datagram on its way.
struct Datagram
{
   SimObjectId to; // found again on delivery: the receiver may be deleted meanwhile
   std::vector<U8> bytes;
};

class NetPipe
{
public:
   F32 loss = 0;      // chance that a datagram is dropped
   F32 duplicate = 0; // chance that a datagram arrives twice
   F32 reorder = 0;   // chance that a datagram swaps places with the one queued before it
   bool blockToServer = false; // drop everything the client sends
   bool blockToClient = false; // drop everything the server sends
   std::mt19937 random{12345};

   SimObjectPtr<PipeConnection> client;
   SimObjectPtr<PipeConnection> server;

   void send(PipeConnection* from, BitStream* stream)
   {
      PipeConnection* to = from == client.getObject() ? server.getObject() : client.getObject();
      if (!to || (to == server.getObject() && blockToServer) || (to == client.getObject() && blockToClient) ||
          chance(loss))
         return;
      Datagram datagram{to->getId(), std::vector<U8>(stream->getBuffer(), stream->getBuffer() + stream->getPosition())};
      const bool twice = chance(duplicate);
      mQueue.push_back(datagram);
      if (twice)
         mQueue.push_back(datagram);
      if (mQueue.size() >= 2 && chance(reorder))
         std::swap(mQueue[mQueue.size() - 1], mQueue[mQueue.size() - 2]);
   }

   /// Hands every queued datagram to its receiver, including those sent meanwhile.
   void deliver()
   {
      while (!mQueue.empty())
      {
         Datagram datagram = std::move(mQueue.front());
         mQueue.pop_front();
         PipeConnection* to = nullptr;
         if (Sim::findObject(datagram.to, to))
         {
            BitStream stream(datagram.bytes.data(), S32(datagram.bytes.size()));
            to->processRawPacket(&stream);
         }
      }
   }

   void clear() { mQueue.clear(); }
   size_t queued() const { return mQueue.size(); }

private:
   bool chance(F32 p) { return p > 0 && std::uniform_real_distribution<F32>(0, 1)(random) < p; }

   std::deque<Datagram> mQueue;
};

inline void PipeConnection::sendPacket(BitStream* stream)
{
   packetsSent++;
   lastPacket.assign(stream->getBuffer(), stream->getBuffer() + stream->getPosition());
   if (pipe)
      pipe->send(this, stream);
   else
      Parent::sendPacket(stream);
}

/// A ghostable object with two independent state words (mask bits 1 and 2). Each client copy
/// keeps what it was sent.
class TestGhost : public NetObject
{
   typedef NetObject Parent;

public:
   DECLARE_CONOBJECT(TestGhost);
   enum
   {
      PositionMask = 1,
      ColorMask = 2,
   };

   TestGhost() { mNetFlags = Ghostable; }

   void setPosition(U32 value)
   {
      position = value;
      setMaskBits(PositionMask);
   }
   void setColor(U32 value)
   {
      color = value;
      setMaskBits(ColorMask);
   }

   U32 packUpdate(NetConnection*, U32 mask, BitStream* stream) override
   {
      if (stream->writeFlag(mask & PositionMask))
         stream->write(position);
      if (stream->writeFlag(mask & ColorMask))
         stream->write(color);
      return 0;
   }
   void unpackUpdate(NetConnection*, BitStream* stream) override
   {
      updates++;
      if (stream->readFlag())
         stream->read(&position);
      if (stream->readFlag())
         stream->read(&color);
   }

   U32 position = 0;
   U32 color = 0;
   U32 updates = 0;
};

/// The scope object of the ghosting tests: puts exactly the objects of its list in scope.
class TestScope : public NetObject
{
   typedef NetObject Parent;

public:
   DECLARE_CONOBJECT(TestScope);
   void scopeForCamera(NetConnection* connection, CameraScopeQuery*) override
   {
      for (NetObject* object : visible)
         connection->objectInScope(object);
   }
   std::vector<NetObject*> visible;
};

/// An event that records its value on arrival, with the guarantee given at construction.
class TestEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   DECLARE_CONOBJECT(TestEvent);
   explicit TestEvent(U32 value = 0, GuaranteeType guarantee = GuaranteedOrdered) : mValue(value)
   {
      mGuaranteeType = guarantee;
      sLive++;
   }
   ~TestEvent() override { sLive--; }
   void pack(NetConnection*, BitStream* stream) override
   {
      stream->writeInt(mGuaranteeType, 2);
      stream->write(mValue);
   }
   void unpack(NetConnection*, BitStream* stream) override
   {
      mGuaranteeType = GuaranteeType(stream->readInt(2));
      stream->read(&mValue);
   }
   void process(NetConnection* connection) override
   {
      sReceived.push_back(mValue);
      if (sOnProcess)
         sOnProcess(connection, mValue);
   }
   void notifyDelivered(NetConnection*, bool delivered) override
   {
      (delivered ? sDelivered : sLost).push_back(mValue);
   }

   static inline std::vector<U32> sReceived;
   static inline std::vector<U32> sDelivered;
   static inline std::vector<U32> sLost;
   static inline std::function<void(NetConnection*, U32)> sOnProcess;
   static inline S32 sLive = 0; // events in memory: none may outlive the connections

private:
   U32 mValue;
};

class NetTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      // Just short of the wrap: every timer of the test crosses it.
      Platform::advanceTime(U32(StartTime - Platform::getVirtualMilliseconds()));
      TestEvent::sReceived.clear();
      TestEvent::sDelivered.clear();
      TestEvent::sLost.clear();
      TestEvent::sOnProcess = nullptr;
      NetConnection::clearLastError();
   }

   void TearDown() override
   {
      mPipe.clear();
      if (PipeConnection* client = mClient)
         client->deleteObject();
      if (PipeConnection* server = mServer)
         server->deleteObject();
      EXPECT_EQ(TestEvent::sLive, 0);
      NetObject::collectDirtyMasks();
      SimTest::TearDown();
   }

   /// Two established connections joined by the pipe; the server ghosts to the client.
   void connect()
   {
      PipeConnection* client = new PipeConnection;
      PipeConnection* server = new PipeConnection;
      ASSERT_TRUE(client->registerObject());
      ASSERT_TRUE(server->registerObject());
      mClient = client;
      mServer = server;
      mPipe.client = client;
      mPipe.server = server;
      client->pipe = &mPipe;
      server->pipe = &mPipe;
      client->onConnectionEstablished(true);
      server->onConnectionEstablished(false);
      client->setEstablished();
      server->setEstablished();
   }

   /// One 32 ms frame: dirty bits collected, each side sends when its rate allows, the pipe
   /// delivers.
   void tick(U32 ms = 32)
   {
      Platform::advanceTime(ms);
      Sim::advanceTime(ms);
      NetObject::collectDirtyMasks();
      if (PipeConnection* client = mClient)
         client->checkPacketSend(false);
      if (PipeConnection* server = mServer)
         server->checkPacketSend(false);
      mPipe.deliver();
   }

   void run(U32 frames)
   {
      for (U32 i = 0; i < frames; i++)
         tick();
   }

   /// Frames until the condition holds, at most limit; true when it did.
   bool runUntil(const std::function<bool()>& done, U32 limit = 2000)
   {
      for (U32 i = 0; i < limit; i++)
      {
         if (done())
            return true;
         tick();
      }
      return done();
   }

   static constexpr U32 StartTime = 0xFFFFF000u; // 4096 ms before the wrap

   /// A data packet from one end whose body after the rate blocks the writer gives, handed to
   /// the other end at once.
   void sendRawBody(PipeConnection* from, const std::function<void(BitStream*)>& writeBody)
   {
      U8 buffer[BitStream::MaxPacketSize] = {};
      BitStream stream(buffer, sizeof(buffer));
      from->buildSendPacketHeader(&stream, ConnectionProtocol::DataPacket);
      stream.writeFlag(false);
      stream.writeFlag(false);
      writeBody(&stream);
      BitStream received(buffer, S32(stream.getPosition()));
      PipeConnection* to = from == mClient.getObject() ? mServer.getObject() : mClient.getObject();
      to->processRawPacket(&received);
   }

   NetPipe mPipe;
   SimObjectPtr<PipeConnection> mClient;
   SimObjectPtr<PipeConnection> mServer;
};

/// The ghosting tests' fixture: a connected pair whose server ghosts what its scope object lists.
class NetScopedTest : public NetTest
{
protected:
   void TearDown() override
   {
      if (TestScope* scope = mScope)
         scope->deleteObject();
      NetTest::TearDown();
   }

   /// Connects, gives the server a scope object and runs the ghosting handshake to its end.
   void connectAndGhost()
   {
      connect();
      TestScope* scope = new TestScope;
      ASSERT_TRUE(scope->registerObject());
      mScope = scope;
      mServer->setScopeObject(scope);
      mServer->activateGhosting();
      ASSERT_TRUE(runUntil([&] { return mServer->isGhosting(); }));
   }

   SimObjectPtr<TestScope> mScope;
};
