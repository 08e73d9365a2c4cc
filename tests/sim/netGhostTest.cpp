/*
 * Drives both ends of a connection inside one process and checks which server objects turn up as
 * ghosts on the client, with which values and in which slots. A test puts objects in the scope
 * list or scopes them directly, changes their fields, pumps packets with run or runUntil, and
 * compares the server object with its copy. The copy is found through the ghost index, which the
 * server hands out and the client resolves to its own object. Tests that need objects in place
 * before ghosting starts, or that check its handshake, call connect and activateGhosting
 * themselves instead of connectAndGhost.
 */
#include "netTestPipe.h"
#include "sim/simpleNetObject.h"
#include "sim/testNetConnection.h"
#include <map>
#include <set>

class NetGhostTest : public NetScopedTest
{
protected:
   static TestGhost* makeGhostable()
   {
      TestGhost* object = new TestGhost;
      // A fatal ASSERT can't be used in a function that returns a value, so a failed registration
      // is recorded here and the object is still returned.
      EXPECT_TRUE(object->registerObject());
      return object;
   }

   /// The client's copy of a server object, or null.
   TestGhost* clientCopy(TestGhost* object)
   {
      // The server gives out an index before the client has the ghost, so null can mean "not
      // scoped" (negative index) as well as "scoped but not arrived yet". That is why callers poll
      // this with runUntil.
      const S32 index = mServer->getGhostIndex(object);
      return index < 0 ? nullptr : dynamic_cast<TestGhost*>(mClient->resolveGhost(index));
   }
};

TEST_F(NetGhostTest, AnObjectFollowsItsScopeThroughALossyLine)
{
   connectAndGhost();
   // Set after the connection is ghosting, so these rates apply to the object's updates and not to
   // the handshake.
   mPipe.loss = 0.3f;
   mPipe.duplicate = 0.1f;
   mPipe.reorder = 0.2f;

   TestGhost* object = makeGhostable();
   object->setPosition(11);
   object->setColor(22);
   mScope->visible.push_back(object);
   ASSERT_TRUE(runUntil([&] { return clientCopy(object) != nullptr; }));
   // The pointer is good only while the object stays in scope. After the list is cleared below,
   // the checks go through mClient instead.
   TestGhost* copy = clientCopy(object);
   EXPECT_TRUE(copy->isGhost());
   EXPECT_EQ(copy->getGroup(), mClient.getObject());
   EXPECT_EQ(mClient->getGhostsActive(), 1);

   // Each change reaches the client, whatever the line loses on the way.
   for (U32 step = 1; step <= 30; step++)
   {
      // Position and colour change in different steps: the last position is 129 at step 29 and the
      // last colour 230 at step 30. If the packet with 129 is lost, the colour update alone
      // doesn't repair it, so the lost field has to be sent again.
      if (step % 3)
         object->setPosition(100 + step);
      else
         object->setColor(200 + step);
      run(2);
   }
   ASSERT_TRUE(runUntil([&] { return copy->position == object->position && copy->color == object->color; }));

   // Out of scope: it goes once it has something to send again.
   mScope->visible.clear();
   object->setPosition(1);
   ASSERT_TRUE(runUntil([&] { return mClient->getGhostsActive() == 0; }));
   EXPECT_EQ(mClient->resolveGhost(0), nullptr);

   // Back in scope, then deleted on the server.
   mScope->visible.push_back(object);
   ASSERT_TRUE(runUntil([&] { return mClient->getGhostsActive() == 1; }));
   // Cleared before the delete, so the scope list no longer names the object when it goes.
   mScope->visible.clear();
   object->deleteObject();
   ASSERT_TRUE(runUntil([&] { return mClient->getGhostsActive() == 0; }));
   // The client drops its ghost before the server knows the kill arrived, and the record stays in
   // use until then. The extra packets give that news time to cross the lossy line.
   run(30);
   EXPECT_EQ(mServer->getGhostRecordsInUse(), 0) << "every record freed once its kill arrived";
   EXPECT_TRUE(mClient->errors.empty());
   EXPECT_TRUE(mServer->errors.empty());
}

TEST_F(NetGhostTest, OnlyChangedBitsTravel)
{
   connectAndGhost();
   TestGhost* object = makeGhostable();
   mScope->visible.push_back(object);
   run(10);
   TestGhost* copy = clientCopy(object);
   ASSERT_NE(copy, nullptr);
   // Taken after the first update has settled, so the later counts measure only what the test
   // itself changes.
   const U32 updates = copy->updates;
   run(10);
   EXPECT_EQ(copy->updates, updates) << "a clean object sends nothing";
   object->setColor(5);
   run(10);
   // Exactly one more over ten rounds: a change is not repeated in the packets that follow it.
   EXPECT_EQ(copy->updates, updates + 1);
   EXPECT_EQ(copy->color, 5u);
}

TEST_F(NetGhostTest, ScopedAndDeletedBeforeItsFirstUpdate)
{
   connectAndGhost();
   TestGhost* object = makeGhostable();
   // Scoped directly, not through the scope list, so the record exists at once and no packet has
   // gone out yet.
   mServer->objectInScope(object);
   EXPECT_EQ(mServer->getGhostRecordsInUse(), 1);
   object->deleteObject(); // before any packet carried it
   // The counter is static and may already hold counts from elsewhere, so the test compares it
   // with a snapshot and not with zero.
   const S32 updatesRead = NetStats::ghostUpdates;
   run(20);
   EXPECT_EQ(mServer->getGhostRecordsInUse(), 0);
   EXPECT_EQ(NetStats::ghostUpdates, updatesRead) << "neither a create nor a kill travelled";
   EXPECT_EQ(mClient->getGhostsActive(), 0);
}

TEST_F(NetGhostTest, AScopeAlwaysObjectReachesALateClientFirst)
{
   SimpleNetObject* always = new SimpleNetObject;
   ASSERT_TRUE(always->registerObject());
   TestGhost* normal = makeGhostable();
   normal->setPosition(3);

   connect();
   TestScope* scope = new TestScope;
   ASSERT_TRUE(scope->registerObject());
   mScope = scope;
   scope->visible.push_back(normal);
   mServer->setScopeObject(scope);
   // Comes last: the scope object and both ghosts must be in place when ghosting starts, since the
   // test is about the order in which they then arrive.
   mServer->activateGhosting();

   // Whenever the normal ghost arrives, the ghost-always object is already there.
   bool alwaysFirst = true;
   // The order is checked inside the predicate, at the first moment the normal ghost is seen. A
   // check after the wait would only show that both had arrived.
   ASSERT_TRUE(runUntil([&] {
      if (clientCopy(normal) && !logContains("Got message: Hello World!"))
         alwaysFirst = false;
      return clientCopy(normal) != nullptr;
   }));
   EXPECT_TRUE(alwaysFirst);
   EXPECT_TRUE(logContains("Ghost Always objects received."));
   // This is the only ghost-always object, so it takes the highest index.
   NetObject* alwaysCopy = mClient->resolveGhost(NetConnection::MaxGhostCount - 1);
   ASSERT_NE(alwaysCopy, nullptr);
   EXPECT_TRUE(alwaysCopy->isRegistered());
   EXPECT_STREQ(alwaysCopy->getClassName(), "SimpleNetObject");
   always->deleteObject();
}

TEST_F(NetGhostTest, GhostAlwaysObjectsTakeTheHighestIndices)
{
   std::vector<SimpleNetObject*> objects;
   for (U32 i = 0; i < 10; i++)
   {
      objects.push_back(new SimpleNetObject);
      ASSERT_TRUE(objects.back()->registerObject());
   }
   connect();
   mServer->activateGhosting();
   // Indices are read before any packet is pumped, so they must be given out by activateGhosting
   // itself. A set ignores which object got which index, yet a duplicate or a -1 still makes it
   // differ from the expected one.
   std::set<S32> indices;
   for (SimpleNetObject* object : objects)
      indices.insert(mServer->getGhostIndex(object));
   std::set<S32> expected;
   // Ten objects counted down from 4095 end at 4095 - 9 = 4086.
   for (S32 i = 4086; i <= 4095; i++)
      expected.insert(i);
   EXPECT_EQ(indices, expected);

   // The server counts as ghosting only once the client's ready message is back, so by then the
   // ten ghosts must already be on the client.
   ASSERT_TRUE(runUntil([&] { return mServer->isGhosting(); }));
   EXPECT_EQ(mClient->getGhostsActive(), 10);
   for (SimpleNetObject* object : objects)
      object->deleteObject();
   ASSERT_TRUE(runUntil([&] { return mClient->getGhostsActive() == 0; }));
}

TEST_F(NetGhostTest, AStaleReadyMessageIsIgnored)
{
   connect();
   mServer->activateGhosting();
   // Nothing has been pumped since activateGhosting, so the client's own answer can't have turned
   // ghosting on. A sequence one above the current one stands for a message of another round, and
   // only the matching one below may take effect.
   mServer->handleConnectionMessage(NetConnection::ReadyForNormalGhosts, mServer->getGhostingSequence() + 1, 0);
   EXPECT_FALSE(mServer->isGhosting());
   mServer->handleConnectionMessage(NetConnection::ReadyForNormalGhosts, mServer->getGhostingSequence(), 0);
   EXPECT_TRUE(mServer->isGhosting());
}

TEST_F(NetGhostTest, ResetGhostingClearsTheClient)
{
   connectAndGhost();
   SimpleNetObject* always = new SimpleNetObject;
   ASSERT_TRUE(always->registerObject()); // joins a client already ghosting
   TestGhost* object = makeGhostable();
   mScope->visible.push_back(object);
   ASSERT_TRUE(runUntil([&] { return mClient->getGhostsActive() == 2; }));

   const U32 sequence = mServer->getGhostingSequence();
   mServer->resetGhosting();
   // The new sequence is what lets the server tell a ready message of the earlier round from one
   // of the next.
   EXPECT_EQ(mServer->getGhostingSequence(), sequence + 1);
   ASSERT_TRUE(runUntil([&] { return mClient->getGhostsActive() == 0; }));
   EXPECT_EQ(mServer->getGhostRecordsInUse(), 0);
   EXPECT_FALSE(mServer->isGhosting());

   mServer->activateGhosting();
   // Neither object was deleted or taken out of scope, so activating again must bring back both,
   // the ghost-always one and the scoped one, with no further call.
   ASSERT_TRUE(runUntil([&] { return mClient->getGhostsActive() == 2; }));
   always->deleteObject();
}

TEST_F(NetGhostTest, ALocalClientGetsGhostAlwaysObjectsWithoutEvents)
{
   SimpleNetObject* always = new SimpleNetObject;
   ASSERT_TRUE(always->registerObject());
   // Set before ghosting starts, so the copy has to carry the text from its creation.
   always->setMessage("local");

   PipeConnection* client = new PipeConnection;
   ASSERT_TRUE(client->registerObject());
   mClient = client;
   ASSERT_STREQ(client->connectLocal(), "");
   // connectLocal made the server end itself. The cast relies on that end having the same class as
   // the client.
   PipeConnection* server = static_cast<PipeConnection*>(NetConnection::getLocalClientConnection());
   mServer = server;

   server->activateGhosting();
   // No packet went anywhere, yet the object is on the client, mirroring its server object.
   NetObject* copy = client->resolveGhost(NetConnection::MaxGhostCount - 1);
   ASSERT_NE(copy, nullptr);
   EXPECT_EQ(copy->getServerObject(), always);
   EXPECT_STREQ(static_cast<SimpleNetObject*>(copy)->getMessage(), "local");
   EXPECT_EQ(client->packetsSent + server->packetsSent, 0u);

   // The handshake's messages still travel as events.
   client->checkPacketSend(true);
   // Packets are sent by hand here. The server's message has to reach the client before the
   // client's last packet can bring back the answer that turns ghosting on.
   server->checkPacketSend(true);
   client->checkPacketSend(true);
   EXPECT_TRUE(server->isGhosting());
   always->deleteObject();
}

TEST_F(NetGhostTest, AGhostDeletedByClientScriptLeavesItsSlot)
{
   connectAndGhost();
   TestGhost* object = makeGhostable();
   mScope->visible.push_back(object);
   ASSERT_TRUE(runUntil([&] { return clientCopy(object) != nullptr; }));
   // Read before the delete, because the slot is checked by index once the copy is gone.
   const S32 index = mServer->getGhostIndex(object);
   // Only the client's copy is deleted; the server object lives on. No packet is pumped before the
   // checks, so the delete itself must empty the slot and lower the count.
   clientCopy(object)->deleteObject();
   EXPECT_EQ(mClient->resolveGhost(index), nullptr);
   EXPECT_EQ(mClient->getGhostsActive(), 0);
}

TEST_F(NetGhostTest, ClearingPendingBitsTakesTheGhostOutOfThePacket)
{
   connectAndGhost();
   TestGhost* object = makeGhostable();
   mScope->visible.push_back(object);
   ASSERT_TRUE(runUntil([&] { return clientCopy(object) != nullptr; }));
   TestGhost* copy = clientCopy(object);
   const U32 updates = copy->updates;
   object->setColor(8);
   // Collects the colour change into the ghost's pending bits now, so that the clear below has
   // something to take away.
   NetObject::collectDirtyMasks();
   object->clearMaskBits(TestGhost::ColorMask);
   run(10);
   EXPECT_EQ(copy->updates, updates);
   object->setColor(9);
   run(10);
   // A ghost taken out of the packet must still be able to come back in: the next change sends one
   // update.
   EXPECT_EQ(copy->updates, updates + 1);
}

TEST_F(NetGhostTest, ScopeToClientFromScript)
{
   connectAndGhost();
   TestGhost* object = makeGhostable();
   // The ids are filled in here and the method name later, so one string serves both calls. With
   // ids 12 and 34 the first becomes "12.scopeToClient(34);".
   const std::string call = std::to_string(object->getId()) + ".%s(" + std::to_string(mServer->getId()) + ");";
   Con::evaluatef(call.c_str(), "scopeToClient");
   ASSERT_TRUE(runUntil([&] { return clientCopy(object) != nullptr; }));
   // Not in the scope object's list, yet it stays.
   object->setPosition(4);
   run(10);
   EXPECT_EQ(clientCopy(object)->position, 4u);
   Con::evaluatef(call.c_str(), "clearScopeToClient");
   object->setPosition(5);
   ASSERT_TRUE(runUntil([&] { return mClient->getGhostsActive() == 0; }));
}

TEST_F(NetGhostTest, TheBaseScopeSeesEveryGhostableObjectOfTheSimulation)
{
   connect();
   // A plain NetObject, so the sweep under test is the base class's own and not that of TestScope.
   NetObject* camera = new NetObject;
   ASSERT_TRUE(camera->registerObject());
   Sim::getRootGroup()->addObject(camera);
   TestGhost* inWorld = makeGhostable();
   Sim::getRootGroup()->addObject(inWorld);
   SimGroup* folder = new SimGroup;
   ASSERT_TRUE(folder->registerObject());
   Sim::getRootGroup()->addObject(folder);
   TestGhost* nested = makeGhostable();
   // Reachable only through the folder, so the sweep has to go down into nested groups.
   folder->addObject(nested);
   TestGhost* notGhostable = makeGhostable();
   notGhostable->setNetFlags(0);
   Sim::getRootGroup()->addObject(notGhostable);

   mServer->setScopeObject(camera);
   mServer->activateGhosting();
   ASSERT_TRUE(runUntil([&] { return mServer->isGhosting() && mClient->getGhostsActive() == 2; }));
   // The client's copies live in the same simulation as the server's objects. Further sweeps get
   // the chance to pick them up, which would raise the count above two.
   run(10);
   EXPECT_NE(clientCopy(inWorld), nullptr);
   EXPECT_NE(clientCopy(nested), nullptr);
   EXPECT_EQ(mServer->getGhostIndex(notGhostable), -1);
   EXPECT_EQ(mClient->getGhostsActive(), 2) << "ghosts on the client are never scoped again";
   // Takes nested with it, which is why nested has no delete of its own.
   folder->deleteObject();
   inWorld->deleteObject();
   notGhostable->deleteObject();
   camera->deleteObject();
}

TEST_F(NetGhostTest, ALocalClientTakesServerToClientEvents)
{
   // The test connection class ghosts from its server side as soon as it is established, with
   // no flag of its own for the client side: connecting locally makes that side the connection
   // to the server.
   SimpleNetObject* always = new SimpleNetObject;
   ASSERT_TRUE(always->registerObject());
   TestNetConnection::setAcceptedFromPeers(true);
   TestNetConnection* client = new TestNetConnection;
   ASSERT_TRUE(client->registerObject());
   // Becomes null if the connection is deleted while packets are processed, which the raw pointer
   // would not show.
   SimObjectPtr<TestNetConnection> clientPtr = client;
   ASSERT_STREQ(client->connectLocal(), "");
   EXPECT_TRUE(client->isConnectionToServer());
   SimObjectPtr<NetConnection> server = client->getRemoteConnection();
   for (U32 i = 0; i < 4 && !clientPtr.isNull(); i++)
   {
      server->checkPacketSend(true);
      // Asked again because the server's packet just before may have made the client drop the
      // connection.
      if (!clientPtr.isNull())
         client->checkPacketSend(true);
   }
   ASSERT_FALSE(clientPtr.isNull()) << "the client dropped its server";
   EXPECT_EQ(client->getGhostsActive(), 1);
   EXPECT_TRUE(server->isGhosting());
   client->deleteObject();
   always->deleteObject();
   // The setting is static and outlives the connection, so it is put back for the tests that
   // follow.
   TestNetConnection::setAcceptedFromPeers(false);
}

TEST_F(NetGhostTest, ClearingMoreBitsThanPendingKeepsTheRangesApart)
{
   connectAndGhost();
   TestGhost* quiet = makeGhostable();
   TestGhost* busy = makeGhostable();
   mScope->visible = {quiet, busy};
   ASSERT_TRUE(runUntil([&] { return clientCopy(quiet) && clientCopy(busy); }));
   // Lets the first updates settle before the count for the quiet ghost is taken.
   run(5);
   const U32 quietUpdates = clientCopy(quiet)->updates;

   busy->setColor(1);
   NetObject::collectDirtyMasks();
   // Only the colour bit is pending; the position bit is cleared as well though it was never set.
   // The position change that follows must still travel, and quiet, which has nothing pending,
   // must not be drawn in.
   busy->clearMaskBits(TestGhost::ColorMask | TestGhost::PositionMask); // more than was pending
   busy->setPosition(2);
   run(10);
   EXPECT_EQ(clientCopy(busy)->position, 2u);
   EXPECT_EQ(clientCopy(quiet)->updates, quietUpdates) << "a clean ghost was sent with nothing to say";
}

TEST_F(NetGhostTest, EachObjectKeepsItsOwnRecordWhateverOrderTheScopeSweepsIn)
{
   connectAndGhost();
   std::vector<TestGhost*> made;
   for (U32 i = 0; i < 6; i++)
      made.push_back(makeGhostable());
   TestGhost* const a = made[0];
   TestGhost* const b = made[1];
   TestGhost* const c = made[2];
   TestGhost* const d = made[3];
   TestGhost* const e = made[4];
   TestGhost* const f = made[5];

   // Each step is what the scope sweeps, in its order, packet after packet. An object a sweep
   // leaves out goes from the client once it has something to send; one that stays keeps the
   // ghost index it was given.
   struct Step
   {
      const char* name;
      std::vector<TestGhost*> visible;
   };
   // The steps run on one connection, each starting from the ghosts the one before left. In the
   // seventh, for example, a and d leave while c and f come in, so the count stays at four
   // although half the ghosts change.
   const Step steps[] = {
      {"first order", {a, b, c, d}},
      {"reversed", {d, c, b, a}},
      {"rotated", {b, c, d, a}},
      {"one left out", {b, d, a}},
      {"a newcomer where it was", {b, e, d, a}},
      {"scoped twice in one sweep", {b, e, e, d, a, b}},
      {"a newcomer first, two left out", {f, c, b, e}},
      {"the first order again", {a, b, c, d}},
   };
   // Holds the indices of the objects visible in the previous step only.
   std::map<TestGhost*, S32> indices;
   for (const Step& step : steps)
   {
      SCOPED_TRACE(step.name);
      mScope->visible.assign(step.visible.begin(), step.visible.end());
      // Drops repeats, so the six entries of "scoped twice in one sweep" count as four objects.
      const std::set<TestGhost*> visible(step.visible.begin(), step.visible.end());
      // Objects left out are changed too, since they go only when they have something to send. For
      // the visible ones, the new value shows that the copy was updated in this step.
      for (TestGhost* object : made)
         object->setPosition(object->position + 1);
      ASSERT_TRUE(runUntil([&] {
         // The count alone can't tell a swap from no change, so the loop below also looks for each
         // visible object's copy and its new position.
         if (mClient->getGhostsActive() != S32(visible.size()))
            return false;
         for (TestGhost* object : visible)
         {
            TestGhost* copy = clientCopy(object);
            if (!copy || copy->position != object->position)
               return false;
         }
         return true;
      }));
      for (TestGhost* object : made)
      {
         const S32 index = mServer->getGhostIndex(object);
         if (!visible.count(object))
         {
            EXPECT_EQ(index, -1) << object->getId() << " left out of the sweep";
         }
         else if (indices.count(object))
         {
            EXPECT_EQ(index, indices[object]) << object->getId() << " stayed in scope";
         }
      }
      // Rebuilt from this step alone, because an object that leaves and returns may be given
      // another index. c, back in the seventh step after three steps away, is therefore not
      // compared.
      indices.clear();
      for (TestGhost* object : visible)
         indices[object] = mServer->getGhostIndex(object);
   }
   // Gives the last kills time to be confirmed, so that the records of e and f are freed before
   // the count.
   run(30);
   EXPECT_EQ(mServer->getGhostRecordsInUse(), 4) << "one record for each object in scope";
   EXPECT_TRUE(mClient->errors.empty());
   EXPECT_TRUE(mServer->errors.empty());
}
