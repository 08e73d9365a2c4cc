/*
 * Exercises NetObject's dirty list, scope ids, scope-always membership and script methods. The
 * dirty list is reached through static functions and shared by all objects, so a test that counts
 * entries first calls collectDirtyMasks to start from an empty list. The helpers walk it from
 * getDirtyList through getNextDirty, which lets a test check membership and length separately.
 * Most objects here live on the stack unregistered; those that need the simulation are created on
 * the heap, registered, and removed with deleteObject.
 */
#include "../console/simTestFixture.h"
#include "sim/netObject.h"

namespace
{
class CountingNetObject : public NetObject
{
public:
   void onScopeIdChanged() override { changes++; }
   // Replaces the whole flag word, so a caller must pass all the flags it wants; it also bypasses
   // the conditions that setScopeAlways applies.
   void setFlags(U32 flags) { mNetFlags = flags; }
   int changes = 0;
};

bool inDirtyList(const NetObject* object)
{
   for (NetObject* walk = NetObject::getDirtyList(); walk; walk = walk->getNextDirty())
      if (walk == object)
         return true;
   return false;
}

int dirtyListLength()
{
   int count = 0;
   for (NetObject* walk = NetObject::getDirtyList(); walk; walk = walk->getNextDirty())
      count++;
   return count;
}
} // namespace

class NetObjectTest : public SimTest
{
protected:
   void TearDown() override
   {
      // The list outlives a single test, so it is emptied before the base fixture takes the
      // simulation down.
      NetObject::collectDirtyMasks();
      SimTest::TearDown();
   }
};

TEST_F(NetObjectTest, SettingBitsTwiceLinksOnce)
{
   NetObject::collectDirtyMasks();
   NetObject a, b;
   a.setMaskBits(1);
   a.setMaskBits(4);
   b.setMaskBits(2);
   EXPECT_EQ(a.getDirtyMask(), 5u);
   EXPECT_EQ(dirtyListLength(), 2);
   EXPECT_EQ(NetObject::getDirtyList(), &b); // newest at the head

   // The object is already linked with mask 5; adding no bits must neither link it again nor
   // unlink it.
   a.setMaskBits(0);
   EXPECT_EQ(dirtyListLength(), 2);
}

TEST_F(NetObjectTest, ClearingTheLastBitsUnlinks)
{
   NetObject::collectDirtyMasks();
   NetObject a, b, c;
   a.setMaskBits(1);
   b.setMaskBits(3);
   c.setMaskBits(1);
   // New entries go to the head, so the list is c, b, a. Clearing bit 1 from mask 3 leaves 2,
   // which keeps b linked; clearing 2 brings it to 0 and takes b out from between its neighbours.
   b.clearMaskBits(1);
   EXPECT_EQ(b.getDirtyMask(), 2u);
   EXPECT_TRUE(inDirtyList(&b));
   b.clearMaskBits(2); // middle of the list
   EXPECT_FALSE(inDirtyList(&b));
   c.clearMaskBits(~0u); // head of the list
   EXPECT_EQ(NetObject::getDirtyList(), &a);
   EXPECT_EQ(dirtyListLength(), 1);
}

TEST_F(NetObjectTest, CollectingEmptiesTheListAndTheMasks)
{
   NetObject::collectDirtyMasks();
   NetObject a, b;
   a.setMaskBits(8);
   b.setMaskBits(16);
   NetObject::collectDirtyMasks();
   EXPECT_EQ(NetObject::getDirtyList(), nullptr);
   EXPECT_EQ(a.getDirtyMask(), 0u);
   EXPECT_EQ(b.getDirtyMask(), 0u);
   // Dirty again after the collection: linked again.
   a.setMaskBits(1);
   EXPECT_EQ(NetObject::getDirtyList(), &a);
}

TEST_F(NetObjectTest, DestroyingADirtyObjectUnlinksIt)
{
   NetObject::collectDirtyMasks();
   NetObject a;
   {
      // The inner object is marked first and so sits behind a. Its destructor must unlink it, or
      // the walk below would follow a pointer to a dead object.
      NetObject b;
      b.setMaskBits(1);
      a.setMaskBits(1);
   }
   EXPECT_EQ(NetObject::getDirtyList(), &a);
   EXPECT_EQ(dirtyListLength(), 1);
}

TEST_F(NetObjectTest, ScopeIdIsHeldByReferences)
{
   CountingNetObject object;
   const U16 id = object.acquireScopeId();
   EXPECT_GE(id, 1);
   EXPECT_LE(id, 16383);
   EXPECT_EQ(object.changes, 1);
   // The second acquire adds a reference but keeps the id, so the change hook stays at one call.
   // The first release leaves one reference and the id; the second drops the id to 0 and calls the
   // hook again.
   EXPECT_EQ(object.acquireScopeId(), id);
   EXPECT_EQ(object.changes, 1);
   object.releaseScopeId();
   EXPECT_EQ(object.getScopeId(), id);
   object.releaseScopeId();
   EXPECT_EQ(object.getScopeId(), 0);
   EXPECT_EQ(object.changes, 2);
   object.releaseScopeId(); // nothing held: nothing happens
   EXPECT_EQ(object.changes, 2);
   EXPECT_EQ(object.getScopeIdRefs(), 0);
}

TEST_F(NetObjectTest, ScopeIdsCountUpAndWrapToOne)
{
   U16 previous = Zephrane::nextGhostIdentifier();
   // The counter may start anywhere from 1 to 16383, so this many steps cover one full cycle and
   // cross the wrap exactly once. Zero must not be handed out, since getScopeId uses it for no id.
   for (int i = 0; i < 16383; i++)
   {
      const U16 next = Zephrane::nextGhostIdentifier();
      EXPECT_EQ(next, previous == 16383 ? 1 : previous + 1);
      ASSERT_NE(next, 0);
      previous = next;
   }
}

TEST_F(NetObjectTest, ScopeAlwaysNeedsAGhostableServerObject)
{
   CountingNetObject plain;
   plain.setScopeAlways();
   EXPECT_FALSE(plain.isScopeAlways());

   CountingNetObject ghost;
   // Being ghostable is not enough: an object that is itself a ghost is turned down too.
   ghost.setFlags(NetObject::Ghostable | NetObject::IsGhost);
   ghost.setScopeAlways();
   EXPECT_FALSE(ghost.isScopeAlways());

   CountingNetObject* server = new CountingNetObject;
   server->setFlags(NetObject::Ghostable);
   ASSERT_TRUE(server->registerObject());
   server->setScopeAlways();
   EXPECT_TRUE(server->isScopeAlways());
   EXPECT_TRUE(Sim::getGhostAlwaysSet()->isMember(server));
   server->clearScopeAlways();
   EXPECT_FALSE(server->isScopeAlways());
   EXPECT_FALSE(Sim::getGhostAlwaysSet()->isMember(server));
   server->deleteObject();
}

TEST_F(NetObjectTest, ScopeAlwaysFlagJoinsTheSetWhenAdded)
{
   CountingNetObject* object = new CountingNetObject;
   // The flag is set directly before registration, so joining the set has to come from
   // registerObject and not from setScopeAlways.
   object->setFlags(NetObject::Ghostable | NetObject::ScopeAlways);
   ASSERT_TRUE(object->registerObject());
   EXPECT_TRUE(Sim::getGhostAlwaysSet()->isMember(object));
   object->deleteObject();
   EXPECT_EQ(Sim::getGhostAlwaysSet()->size(), 0u);
}

TEST_F(NetObjectTest, ScriptMethods)
{
   NetObject* object = new NetObject;
   ASSERT_TRUE(object->registerObject("netThing"));
   EXPECT_EQ(eval("netThing.getGhostID()"), "-1");
   Con::evaluate("netThing.scopeToClient(12345);", false, nullptr);
   EXPECT_TRUE(logContains("NetObject::scopeToClient: Couldn't find connection 12345"));
   Con::evaluate("netThing.clearScopeToClient(conn);", false, nullptr);
   EXPECT_TRUE(logContains("NetObject::clearScopeToClient: Couldn't find connection conn"));
   object->deleteObject();
}

TEST(NetObjectClass, IsANetworkObjectClass)
{
   EXPECT_EQ(NetObject::getStaticClassRep()->getClassType(), AbstractClassRep::ClassTypeObject);
   EXPECT_EQ(NetObject::getStaticClassRep()->getClassGroupMask(), AbstractClassRep::ClassGroupGameMask);
}
