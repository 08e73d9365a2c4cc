// A remote peer may add only so much to the string table: a server that sends 100,000 distinct
// names (as datablock and ghost readers intern the names they read) is dropped once it passes
// the limit, the table stops growing there, and the client's process goes on.
#include "netTestPipe.h"
#include "core/stringTable.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
/// Carries names that the receiver interns, as a datablock's file names are.
class TestNamesEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   enum
   {
      NamesPerEvent = 16,
   };
   DECLARE_CONOBJECT(TestNamesEvent);
   explicit TestNamesEvent(U32 first = 0) : mFirst(first) {}
   void pack(NetConnection*, BitStream* stream) override
   {
      for (U32 i = 0; i < NamesPerEvent; i++)
         stream->writeString(("peerName" + std::to_string(mFirst + i)).c_str());
   }
   void unpack(NetConnection*, BitStream* stream) override
   {
      for (U32 i = 0; i < NamesPerEvent; i++)
      {
         char name[BitStream::StringBufferSize];
         stream->readString(name);
         StringTable->insert(name);
      }
   }
   void process(NetConnection*) override {}

private:
   U32 mFirst;
};
} // namespace

IMPLEMENT_CO_NETEVENT(TestNamesEvent, NetEvent::DirAny);

TEST_F(NetTest, APeerThatSendsTooManyNewNamesIsDroppedAtTheLimit)
{
   connect();
   const U32 before = StringTable->getItemCount();
   const U32 names = 100000;
   for (U32 first = 0; first < names; first += TestNamesEvent::NamesPerEvent)
      mServer->postNetEvent(new TestNamesEvent(first));
   ASSERT_TRUE(runUntil([&] { return !mClient->errors.empty(); }, 20000));
   EXPECT_EQ(mClient->errors[0], "The peer sent too many new names.");
   EXPECT_TRUE(logContains("past the limit of 65536 strings or 4194304 bytes ($Pref::Net::MaxPeerStrings, "
                           "$Pref::Net::MaxPeerStringBytes)"));
   // The packet that passed the limit is the last one taken: the table holds at most one
   // packet's names beyond it.
   const U32 added = StringTable->getItemCount() - before;
   EXPECT_GT(added, 65536u);
   EXPECT_LT(added, 65536u + 64u * TestNamesEvent::NamesPerEvent);
   EXPECT_TRUE(StringTable->insert("the process goes on"));
}

// The same names through a local connection are not counted.
TEST_F(NetTest, ALocalPeerIsNotLimited)
{
   Con::setIntVariable("$Pref::Net::MaxPeerStrings", 10);
   PipeConnection* client = new PipeConnection;
   ASSERT_TRUE(client->registerObject());
   ASSERT_STREQ(client->connectLocal(), "");
   NetConnection* server = client->getRemoteConnection();
   for (U32 first = 0; first < 100; first += TestNamesEvent::NamesPerEvent)
      server->postNetEvent(new TestNamesEvent(200000 + first));
   for (U32 i = 0; i < 20; i++)
   {
      server->checkPacketSend(true);
      client->checkPacketSend(true);
   }
   EXPECT_TRUE(client->errors.empty());
   EXPECT_TRUE(StringTable->lookup("peerName200099"));
   Con::setIntVariable("$Pref::Net::MaxPeerStrings", 65536);
   client->deleteObject();
}
