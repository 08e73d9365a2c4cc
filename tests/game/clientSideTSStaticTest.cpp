// Client-side static shapes: made by script in the root group and the client's container, the
// add errors, the four thread slots, and timed moves brought to a simulation time as a render
// pass brings them (the window tests watch them drawn).
#include "shapeWorldTest.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "game/clientSideTSStatic.h"
#include "sim/container.h"
#include "ts/tsShape.h"
#include "ts/tsThread.h"
#include <cstdio>

namespace
{
class ClientSideTSStaticTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      copyShape("anim.dts");
      copyShape("node.dts");
   }

   /// Whether the first line was printed, and the second after it.
   static bool printedInOrder(const std::string& first, const std::string& second)
   {
      bool seenFirst = false;
      for (const PrintedLine& line : sLines)
      {
         if (seenFirst && line.text == second)
            return true;
         seenFirst = seenFirst || line.text == first;
      }
      return false;
   }

   /// The newest object of the root group, as a client-side static shape.
   static ClientSideTSStatic* newest()
   {
      SimGroup* root = Sim::getRootGroup();
      return root->size() ? dynamic_cast<ClientSideTSStatic*>(root->last()) : nullptr;
   }

   /// One made of the shape at position "0 0 0", named C.
   ClientSideTSStatic* make(const std::string& file)
   {
      EXPECT_EQ(eval("addClientSideTSStatic(\"" + at(file) + "\", \"0 0 0\", \"1 0 0 0\", \"1 1 1\")"), "1");
      ClientSideTSStatic* object = newest();
      if (object)
         object->assignName("C");
      return object;
   }
};
} // namespace

TEST_F(ClientSideTSStaticTest, IsMadeInTheRootGroupAndTheClientsWorld)
{
   EXPECT_EQ(eval("addClientSideTSStatic(\"" + at("node.dts") + "\", \"1 2 3\", \"0 0 1 1.5708\", \"2 2 2\")"), "1");
   ClientSideTSStatic* object = newest();
   ASSERT_NE(object, nullptr);
   EXPECT_EQ(object->getGroup(), Sim::getRootGroup());
   EXPECT_TRUE(object->isClientObject());
   EXPECT_FALSE(object->isGhostable());
   EXPECT_FALSE(object->isScopeAlways());
   EXPECT_EQ(object->getType() & (StaticShapeObjectType | StaticObjectType | StaticTSObjectType),
             StaticShapeObjectType | StaticObjectType | StaticTSObjectType);
   EXPECT_EQ(object->getContainer(), &gClientContainer);
   EXPECT_EQ(object->getPosition(), Point3F(1.0f, 2.0f, 3.0f));
   EXPECT_EQ(object->getScale(), Point3F(2.0f, 2.0f, 2.0f));
   RayInfo info;
   EXPECT_TRUE(gClientContainer.castRay(Point3F(1, 2, 10), Point3F(1, 2, -10), StaticTSObjectType, &info));
   EXPECT_EQ(info.object, object);
   EXPECT_FALSE(gServerContainer.castRay(Point3F(1, 2, 10), Point3F(1, 2, -10), StaticTSObjectType, &info));
}

TEST_F(ClientSideTSStaticTest, ARegistrationThatFailsSaysWhyAndLeavesNothing)
{
   const U32 before = Sim::getRootGroup()->size();
   EXPECT_EQ(eval("addClientSideTSStatic(\"\", \"0 0 0\", \"1 0 0 0\", \"1 1 1\")"), "0");
   EXPECT_TRUE(printedInOrder("TSStatic::onAdd: no shape name!", "Could not register a ClientSideTSStatic"));
   sLines.clear();
   EXPECT_EQ(eval("addClientSideTSStatic(\"gone.dts\", \"0 0 0\", \"1 0 0 0\", \"1 1 1\")"), "0");
   EXPECT_TRUE(printedInOrder("TSStatic::onAdd: unable to load shape: gone.dts", "Could not register a ClientSideTSStatic"));
   EXPECT_EQ(Sim::getRootGroup()->size(), before);
}

TEST_F(ClientSideTSStaticTest, ThreadSlotsTakeSequencesByNameAndChangeOnlyWhatDiffers)
{
   ASSERT_NE(make("anim.dts"), nullptr);
   EXPECT_EQ(eval("C.playThread(0, \"nope\")"), "0");
   EXPECT_EQ(eval("C.stopThread(1)"), "0");
   EXPECT_EQ(eval("C.playThread(0, \"slide\")"), "1");
   EXPECT_EQ(eval("C.setThreadDir(0, 1)"), "1");
   EXPECT_EQ(eval("C.playThread(0)"), "0");
   // Slots outside 0-3, and slots that never had a sequence.
   EXPECT_EQ(eval("C.playThread(4, \"slide\") @ C.pauseThread(-1) @ C.setThreadDir(2, 0)"), "000");
   EXPECT_EQ(eval("C.pauseThread(0) @ C.pauseThread(0) @ C.playThread(0)"), "101");
   EXPECT_EQ(eval("C.playThread(0, \"slide\")"), "1");
}

TEST_F(ClientSideTSStaticTest, AOneWaySequenceHoldsAtItsEndAndPlaysBackAfterATurn)
{
   ClientSideTSStatic* c = make("anim.dts");
   ASSERT_NE(c, nullptr);
   U32 now = Sim::getCurrentTime();
   c->advanceTo(now);
   ASSERT_EQ(eval("C.playThread(0, \"slide\")"), "1");
   TSThread* thread = c->getThread(0).thread;
   ASSERT_NE(thread, nullptr);
   // 1.024 s of sequence: half of it after 512 ms.
   c->advanceTo(now += 512);
   EXPECT_FLOAT_EQ(thread->getPos(), 0.5f);
   for (S32 i = 0; i < 4; i++)
      c->advanceTo(now += 512);
   EXPECT_TRUE(c->getThread(0).atEnd);
   EXPECT_EQ(thread->getPos(), 1.0f);
   EXPECT_EQ(eval("C.setThreadDir(0, 0)"), "1");
   EXPECT_FALSE(c->getThread(0).atEnd);
   c->advanceTo(now += 256);
   EXPECT_FLOAT_EQ(thread->getPos(), 0.75f);
   for (S32 i = 0; i < 8; i++)
      c->advanceTo(now += 256);
   EXPECT_EQ(thread->getPos(), 0.0f);
   // Stopped, it goes back to the start and stays.
   EXPECT_EQ(eval("C.playThread(0, \"slide\") @ C.stopThread(0) @ C.stopThread(0)"), "110");
   c->advanceTo(now += 256);
   EXPECT_EQ(thread->getPos(), 0.0f);
}

TEST_F(ClientSideTSStaticTest, ATimedMoveIsHalfWayAtHalfTimeAndASetTransformEndsIt)
{
   ClientSideTSStatic* c = make("node.dts");
   ASSERT_NE(c, nullptr);
   const U32 start = Sim::getCurrentTime();
   run("C.setTransform2(\"10 0 0 0 0 1 0\", 1000);");
   EXPECT_TRUE(c->isMoving());
   c->advanceTo(start + 500);
   EXPECT_FLOAT_EQ(c->getPosition().x, 5.0f);
   EXPECT_EQ(c->getAmbientColor(), ColorF(0.0f, 0.0f, 0.0f, 1.0f));
   run("C.setTransform(\"3 0 0 0 0 1 0\");");
   EXPECT_FALSE(c->isMoving());
   c->advanceTo(start + 900);
   EXPECT_EQ(c->getPosition(), Point3F(3.0f, 0.0f, 0.0f));

   // Values the text leaves out keep the current ones; no time places it at once.
   run("C.setTransform2(\"7\", 0);");
   EXPECT_FALSE(c->isMoving());
   EXPECT_EQ(c->getPosition(), Point3F(7.0f, 0.0f, 0.0f));
}

// A move to a transform or a colour that is not finite is refused with an error, and the
// object stays where and as it is.
TEST_F(ClientSideTSStaticTest, AMoveWithANonFiniteValueIsRefused)
{
   ClientSideTSStatic* c = make("node.dts");
   ASSERT_NE(c, nullptr);
   run("C.setTransform(\"3 0 0 0 0 1 0\");");
   for (const char* move : {"C.setTransform2(\"nan 0 0 0 0 1 0\", 0);", "C.setTransform2(\"0 0 0 0 0 1 inf\", 100);",
                            "C.setTransform3(\"1e39 0 0 0 0 1 0\", 0);", "C.setTransform3(\"1 0 0 0 0 1 0\", 0, \"nan 0 0\");"})
   {
      run(move);
      EXPECT_FALSE(c->isMoving()) << move;
      EXPECT_EQ(c->getPosition(), Point3F(3.0f, 0.0f, 0.0f)) << move;
      EXPECT_EQ(c->getAmbientColor(), ColorF(0.0f, 0.0f, 0.0f, 1.0f)) << move;
      EXPECT_TRUE(errorMentions("is not finite; nothing changed")) << move;
   }
}

TEST_F(ClientSideTSStaticTest, AColourMoveFadesTheAmbientLightToTheColour)
{
   ClientSideTSStatic* c = make("node.dts");
   ASSERT_NE(c, nullptr);
   const U32 start = Sim::getCurrentTime();
   run("C.setTransform3(\"0 0 1 0 0 1 0\", 100, \"1 0.5 0\");");
   c->advanceTo(start + 50);
   EXPECT_EQ(c->getAmbientColor(), ColorF(0.5f, 0.25f, 0.0f, 1.0f));
   c->advanceTo(start + 100);
   EXPECT_FALSE(c->isMoving());
   EXPECT_EQ(eval("C.customAmbientLighting"), "1 0.5 0 1");
   EXPECT_EQ(c->getPosition(), Point3F(0.0f, 0.0f, 1.0f));
   // Without a colour the fade goes to black.
   run("C.setTransform3(\"0 0 2 0 0 1 0\", 10);");
   c->advanceTo(start + 200);
   EXPECT_EQ(eval("C.customAmbientLighting"), "0 0 0 1");
}
