// The server query's pieces that run on sim time: the heartbeat chain and the master list.
#include "../console/simTestFixture.h"
#include "game/net/serverQuery.h"
#include "platform/platformNet.h"

class ServerQueryTest : public SimTest
{
protected:
   static size_t logCount(const std::string& part)
   {
      size_t n = 0;
      for (const std::string& line : logBufferTexts())
         n += line.find(part) != std::string::npos;
      return n;
   }
};

// A second startHeartbeat ends the first chain: one beat at each call, then one every 120 s.
TEST_F(ServerQueryTest, HeartbeatsOnceEvery120SecondsAfterARestart)
{
   Con::setVariable("Pref::Master0", "2:IP:127.0.0.1:28002");
   SimTest::run("startHeartbeat(); startHeartbeat();");
   EXPECT_EQ(logCount("Sending heartbeat to master server [IP:127.0.0.1:28002]"), 2u);
   Sim::advanceTime(119999);
   EXPECT_EQ(logCount("Sending heartbeat"), 2u);
   Sim::advanceTime(1);
   EXPECT_EQ(logCount("Sending heartbeat"), 3u);
   Sim::advanceTime(120000);
   EXPECT_EQ(logCount("Sending heartbeat"), 4u);
   SimTest::run("stopHeartbeat();");
   Sim::advanceTime(240000);
   EXPECT_EQ(logCount("Sending heartbeat"), 4u);
   Con::setVariable("Pref::Master0", "");
}

TEST_F(ServerQueryTest, MasterListEntries)
{
   struct Case
   {
      const char* value;
      bool valid;
      U32 region;
      U16 port;
   };
   const Case cases[] = {
      {"2:IP:127.0.0.1:28005", true, 2, 28005},
      {":IP:127.0.0.1:28006", true, 1, 28006},
      {"0:IP:127.0.0.1:28007", false, 0, 0},
      {"nocolon", false, 0, 0},
   };
   for (const Case& c : cases)
   {
      Con::setVariable("Pref::Master3", c.value);
      Vector<ServerQuery::MasterInfo> list;
      ServerQuery::getMasterServerList(list);
      ASSERT_EQ(list.size(), c.valid ? 1u : 0u) << c.value;
      if (c.valid)
      {
         EXPECT_EQ(list[0].region, c.region) << c.value;
         EXPECT_EQ(list[0].address.port, c.port) << c.value;
      }
      else
      {
         EXPECT_TRUE(logContains(std::string("Bad master server address: ") + c.value)) << c.value;
         EXPECT_TRUE(logContains("No master servers found"));
      }
   }
   Con::setVariable("Pref::Master3", "");
}

// Stopping while pings are out lets the query go on without them; stopping again, with no
// pings left, cancels it; a cancelled query ignores another cancel.
TEST_F(ServerQueryTest, StopThenCancel)
{
   SimTest::run("queryLanServers(28000, 0, \"\", \"\", 0, 255, 255, 0, 0, 0, 0);");
   EXPECT_EQ(logCount("LAN server ping: IP:Broadcast:28000..."), 1u);
   SimTest::run("stopServerQuery();");
   EXPECT_EQ(logCount("Server query canceled."), 0u);
   SimTest::run("stopServerQuery();");
   EXPECT_EQ(logCount("Server query canceled."), 1u);
   SimTest::run("cancelServerQuery(); stopServerQuery();");
   EXPECT_EQ(logCount("Server query canceled."), 1u);
   EXPECT_EQ(eval("getServerCount()"), "0");
   EXPECT_EQ(eval("setServerInfo(0)"), "0");
}
