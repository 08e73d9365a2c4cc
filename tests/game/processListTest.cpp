// The process lists: when server and client ticks fall (rounded down and up), move credit after
// the server's ticks, the client's interpolation and time advance, the re-sort by processAfter,
// controlled objects with and without moves, a backlogged client, and a tick whose objects
// delete and add objects.
#include "../console/simTestFixture.h"
#include "localGame.h"
#include "testShapeData.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "game/processList.h"
#include "sim/netStringTable.h"
#include <functional>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> sTicks; // "name" or "name+move", in tick order

/// A game object that notes its ticks, interpolations and time advances.
class TickProbe : public TestShape
{
   typedef TestShape Parent;

public:
   explicit TickProbe(const std::string& name = "") : mName(name) { setDataBlock(defaultTestShapeData()); }

   void processTick(const Move* move) override
   {
      Parent::processTick(move);
      sTicks.push_back(mName + (move ? "+move" : ""));
      if (onTick)
         onTick();
   }
   void interpolateBetweenTicks(F32 delta) override
   {
      Parent::interpolateBetweenTicks(delta);
      interpolations.push_back(delta);
   }
   void advanceTime(F32 seconds) override { advanced.push_back(seconds); }

   std::string mName;
   std::vector<F32> interpolations;
   std::vector<F32> advanced;
   std::function<void()> onTick;
};

class ProcessListTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      NetStringTable::create();
      MoveManager::init();
      sTicks.clear();
   }

   void TearDown() override
   {
      closeLocalGame(mClient, mServer);
      NetStringTable::destroy();
      SimTest::TearDown();
   }

   /// A registered probe in the root group, moved into the list.
   TickProbe* addProbe(ProcessList& list, const std::string& name)
   {
      TickProbe* probe = new TickProbe(name);
      EXPECT_TRUE(probe->registerObject());
      Sim::getRootGroup()->addObject(probe);
      probe->linkBeforeInProcessList(&list);
      return probe;
   }

   static std::vector<GameBase*> order(const ProcessList& list)
   {
      Vector<GameBase*> objects;
      list.getObjects(objects);
      return std::vector<GameBase*>(objects.begin(), objects.end());
   }

   /// A server-side game connection in the client group.
   GameConnection* addClient()
   {
      GameConnection* connection = new GameConnection;
      EXPECT_TRUE(connection->registerObject());
      Sim::getClientGroup()->addObject(connection);
      mServer = connection;
      return connection;
   }

   SimObjectPtr<GameConnection> mClient;
   SimObjectPtr<GameConnection> mServer;
   // The lists outlive the objects, which leave them when the simulation shuts down.
   ProcessList mServerList{true};
   ProcessList mClientList{false};
};

struct ServerStep
{
   U32 step;
   bool ticked;
   U32 credit; ///< of a client whose credit was spent
};
} // namespace

TEST_F(ProcessListTest, TheServerTicksWhenItsTimeRoundedDownPassesABoundaryAndThenCreditsItsClients)
{
   ProcessList& list = mServerList;
   addProbe(list, "a");
   GameConnection* client = addClient();
   // Spend the client's whole credit on thirty queued moves.
   for (U32 i = 0; i < GameConnection::MaxMoveCount; i++)
      client->pushMove(Move());
   Move* moves = nullptr;
   U32 count = 0;
   client->getMoveList(&moves, &count);
   ASSERT_EQ(client->getMoveCredit(), 0u);

   for (const ServerStep& s : {ServerStep{20, false, 0}, ServerStep{20, true, 1}, ServerStep{20, false, 1}})
   {
      EXPECT_EQ(list.advanceServerTime(s.step), s.ticked) << list.getTime();
      EXPECT_EQ(client->getMoveCredit(), s.credit) << list.getTime();
   }
   EXPECT_EQ(sTicks, std::vector<std::string>{"a"});
   EXPECT_EQ(list.getLastTick(), 32u);
   EXPECT_EQ(list.getTime(), 60u);
}

TEST_F(ProcessListTest, TheClientTicksAheadAndShowsItsObjectsTheFractionOfATickBack)
{
   ProcessList& list = mClientList;
   TickProbe* probe = addProbe(list, "a");
   EXPECT_TRUE(list.advanceClientTime(20));
   EXPECT_EQ(sTicks, std::vector<std::string>{"a"});
   EXPECT_EQ(list.getLastDelta(), 12u);
   // The first frame had nothing to take back.
   EXPECT_EQ(probe->interpolations, std::vector<F32>{0.375f});
   EXPECT_EQ(probe->advanced, std::vector<F32>{0.02f});

   // No tick is due before 32: only the fraction moves.
   EXPECT_FALSE(list.advanceClientTime(6));
   EXPECT_EQ(list.getLastDelta(), 6u);
   EXPECT_EQ(probe->interpolations, (std::vector<F32>{0.375f, 0.1875f}));

   // A step to exactly a multiple of 32: back to the last state, one tick, then delta 0.
   probe->interpolations.clear();
   EXPECT_TRUE(list.advanceClientTime(38));
   EXPECT_EQ(list.getLastDelta(), 0u);
   EXPECT_EQ(probe->interpolations, (std::vector<F32>{0.0f, 0.0f}));
   EXPECT_EQ(probe->getLastInterpDelta(), 0.0f);
   EXPECT_EQ(sTicks.size(), 2u);
}

TEST_F(ProcessListTest, AnObjectThatDoesNotTickIsOnlyAdvanced)
{
   ProcessList& list = mClientList;
   TickProbe* probe = addProbe(list, "still");
   probe->setTicking(false);
   EXPECT_TRUE(list.advanceClientTime(50));
   EXPECT_TRUE(sTicks.empty());
   EXPECT_TRUE(probe->interpolations.empty());
   EXPECT_EQ(probe->advanced, std::vector<F32>{0.05f});
}

TEST_F(ProcessListTest, TheNewestRelationOfTwoObjectsWins)
{
   // Through the server's own list, which the relation marks for a re-sort.
   ProcessList& list = gServerProcessList;
   TickProbe* b = addProbe(list, "b");
   TickProbe* a = addProbe(list, "a");
   a->processAfter(b);
   b->processAfter(a);
   EXPECT_EQ(a->getProcessAfter(), nullptr);
   EXPECT_EQ(b->getProcessAfter(), a);
   // The re-sort waits for the list's next advance.
   EXPECT_EQ(order(list), (std::vector<GameBase*>{b, a}));
   list.advanceServerTime(32);
   EXPECT_EQ(sTicks, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ProcessListTest, AChainOfAfterObjectsInsertedBackwardsRunsFromItsStart)
{
   ProcessList& list = mServerList;
   TickProbe* c = addProbe(list, "c");
   TickProbe* b = addProbe(list, "b");
   TickProbe* a = addProbe(list, "a");
   TickProbe* loose = addProbe(list, "loose");
   c->processAfter(b);
   b->processAfter(a);
   list.orderObjects();
   EXPECT_EQ(order(list), (std::vector<GameBase*>{a, b, c, loose}));
   Vector<GameBase*> followed;
   followed.push_back(a);
   followed.push_back(c);
   followed.push_back(b);
   EXPECT_EQ(list.findLastInOrder(followed), c);
   EXPECT_EQ(list.findLastInOrder(Vector<GameBase*>()), nullptr);

   // Clearing a relation keeps the order until another change asks for a re-sort.
   c->clearProcessAfter();
   list.advanceServerTime(32);
   EXPECT_EQ(sTicks, (std::vector<std::string>{"a", "b", "c", "loose"}));
}

TEST_F(ProcessListTest, ACycleOfAfterObjectsRunsTheObjectMetFirstLast)
{
   ProcessList& list = mServerList;
   TickProbe* x = addProbe(list, "x");
   TickProbe* y = addProbe(list, "y");
   TickProbe* z = addProbe(list, "z");
   x->processAfter(z);
   z->processAfter(y);
   y->processAfter(x);
   list.orderObjects();
   EXPECT_EQ(order(list), (std::vector<GameBase*>{y, z, x}));
}

TEST_F(ProcessListTest, AControlledObjectRunsItsMovesAndItsClientsOtherObjectTicksWithout)
{
   ProcessList& list = mServerList;
   TickProbe* player = addProbe(list, "player");
   TickProbe* camera = addProbe(list, "camera");
   GameConnection* client = addClient();
   client->setControlObject(camera);
   player->setControllingClient(client);
   client->pushMove(Move());
   client->pushMove(Move());
   list.advanceServerTime(32);
   EXPECT_EQ(sTicks, (std::vector<std::string>{"player", "camera+move", "camera+move"}));

   // Without moves the control object is not ticked at all.
   sTicks.clear();
   list.advanceServerTime(32);
   EXPECT_EQ(sTicks, std::vector<std::string>{"player"});
}

TEST_F(ProcessListTest, ABackloggedClientOnlyAdvancesItsClock)
{
   connectLocalGame(mClient, mServer);
   ProcessList& list = mClientList;
   TickProbe* probe = addProbe(list, "ghost");
   // Thirty moves built and run here, none acknowledged.
   for (U32 i = 0; i < GameConnection::MaxMoveCount; i++)
      mClient->pushMove(Move());
   mClient->clearMoves(GameConnection::MaxMoveCount);
   ASSERT_TRUE(mClient->isBacklogged());
   EXPECT_FALSE(list.advanceClientTime(100));
   EXPECT_EQ(list.getTime(), 100u);
   EXPECT_EQ(list.getLastTick(), 128u);
   EXPECT_TRUE(sTicks.empty());
   EXPECT_TRUE(probe->interpolations.empty());
   EXPECT_TRUE(probe->advanced.empty());
}

TEST_F(ProcessListTest, ObjectsDeletedDuringATickLeaveItAndObjectsAddedWaitForTheNext)
{
   ProcessList& list = mServerList;
   TickProbe* first = addProbe(list, "first");
   SimObjectPtr<TickProbe> second = addProbe(list, "second");
   addProbe(list, "third");
   SimObjectPtr<TickProbe> added;
   first->onTick = [&] {
      // Deletes the one behind it, itself, and adds a new one.
      second->deleteObject();
      added = addProbe(list, "added");
      first->deleteObject();
   };
   list.advanceServerTime(32);
   EXPECT_EQ(sTicks, (std::vector<std::string>{"first", "third"}));
   EXPECT_TRUE(second.isNull());
   ASSERT_FALSE(added.isNull());
   // The new object joined the list's end while the third still waited in the tick's ring, so
   // it stands before it from now on.
   sTicks.clear();
   list.advanceServerTime(32);
   EXPECT_EQ(sTicks, (std::vector<std::string>{"added", "third"}));
}
