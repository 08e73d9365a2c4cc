/*
 * Tests the simple message event and the simple net object by the console lines they print. Both
 * ends run in one process and share one log. The networked tests connect, act through script, then
 * run frames, because the pipe delivers only in a tick.
 */
#include "netTestPipe.h"
#include "sim/simpleMessageEvent.h"
#include "sim/simpleNetObject.h"

class NetTestClassesTest : public NetTest
{
protected:
   // Compares whole lines, so a longer line that merely contains the text does not count.
   static size_t countLines(const std::string& text)
   {
      size_t count = 0;
      for (const std::string& line : logBufferTexts())
         if (line == text)
            count++;
      return count;
   }
};

TEST_F(NetTestClassesTest, MsgPrintsOnThePeer)
{
   connect();
   const std::string server = mServer->getIdString();
   // Sent on the client's connection, the event is processed at the server's end, hence that id in
   // the expected line.
   Con::evaluate(("msg(" + std::string(mClient->getIdString()) + ", \"hello %s there\");").c_str(), false, nullptr);
   run(5);
   EXPECT_EQ(countLines("RMSG " + server + "  hello %s there"), 1u);
}

TEST_F(NetTestClassesTest, MsgToAnObjectThatIsNoConnectionSendsNothing)
{
   connect();
   SimObject* plain = makeObject("plainThing");
   Con::evaluate("msg(plainThing, \"x\"); msg(noSuchThing, \"y\");", false, nullptr);
   run(5);
   EXPECT_FALSE(logContains("RMSG"));
   EXPECT_FALSE(mClient->hasUnackedSentEvents());
   plain->deleteObject();
}

TEST_F(NetTestClassesTest, EveryDeliveredChangePrintsOnceOnTheClient)
{
   SimpleNetObject* object = new SimpleNetObject;
   ASSERT_TRUE(object->registerObject("simple"));
   EXPECT_TRUE(object->isScopeAlways());
   EXPECT_TRUE(object->isGhostable());

   connect();
   mPipe.loss = 0.3f;
   mServer->activateGhosting();
   ASSERT_TRUE(runUntil([&] { return mServer->isGhosting(); }));
   EXPECT_EQ(countLines("Got message: Hello World!"), 1u);

   Con::evaluate("simple.setMessage(\"Changed\");", false, nullptr);
   ASSERT_TRUE(runUntil([&] { return countLines("Got message: Changed") > 0; }));
   // Another 60 frames of 32 ms, 1920 ms in all, give a duplicate print time to show up.
   run(60);
   EXPECT_EQ(countLines("Got message: Changed"), 1u);
   object->deleteObject();
}

TEST_F(NetTestClassesTest, SetMessageKeepsAtMost255Characters)
{
   SimpleNetObject object;
   object.setMessage(std::string(300, 'a').c_str());
   EXPECT_EQ(std::string(object.getMessage()), std::string(255, 'a'));
   EXPECT_EQ(object.getDirtyMask(), U32(SimpleNetObject::MessageMask));
}
