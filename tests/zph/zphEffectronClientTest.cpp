// An effectron seen by a client over a local connection: a client that was zoned in when the
// effectron started plays it, and one that arrives while it runs plays it only when the
// datablock's execOnNewClients allows, catching up with the server's elapsed time. The server
// and the client print into one console here, so each play is one more message.
#include "kitTest.h"

#include "zph/zphEffectron.h"

namespace
{
struct JoinCase
{
   const char* name;
   bool execOnNewClients;
   bool connectedFirst;
   size_t messages; ///< the server's and, when it played, the client's
};

class EffectronClientTest : public KitTest, public testing::WithParamInterface<JoinCase>
{
protected:
   zphEffectron* ghostOfServer(zphEffectron* server)
   {
      const S32 index = mServer->getGhostIndex(server);
      return index < 0 ? nullptr : dynamic_cast<zphEffectron*>(mClient->resolveGhost(index));
   }
};

TEST_P(EffectronClientTest, PlaysOnTheClientWhenItShould)
{
   run(std::string("datablock zphConsoleMessageData(JoinMsg) { message = \"joined\"; };"
                   "datablock zphEffectWrapperData(JoinWrap) { effect = JoinMsg; lifetime = 100; };"
                   "datablock zphEffectronData(JoinFx) { duration = -1; execOnNewClients = ") +
       (GetParam().execOnNewClients ? "true" : "false") + "; addEffect = JoinWrap; };");
   if (GetParam().connectedFirst)
   {
      connectLocally();
      exchange(4);
      Zephrane::notifyNewClient(mServer);
   }
   zphEffectron* server = dynamic_cast<zphEffectron*>(Sim::findObject(eval("startEffectron(JoinFx)").c_str()));
   ASSERT_NE(server, nullptr);
   Sim::advanceTime(0);
   server->processTick(nullptr);
   ASSERT_EQ(server->getState(), zphEffectron::Active);
   for (int tick = 0; tick < 10; tick++)
      server->processTick(nullptr);
   if (!GetParam().connectedFirst)
   {
      connectLocally();
      exchange(4);
      zphEffectron* ghost = ghostOfServer(server);
      ASSERT_NE(ghost, nullptr);
      EXPECT_EQ(ghost->getState(), zphEffectron::Late);
      Zephrane::notifyNewClient(mServer);
   }
   exchange(4);
   zphEffectron* ghost = ghostOfServer(server);
   ASSERT_NE(ghost, nullptr);
   for (int frame = 0; frame < 3; frame++)
      ghost->advanceTime(0.032f);
   EXPECT_EQ(countPrinted("ConsoleMessage: \"joined\""), GetParam().messages);
   if (GetParam().messages == 2 && !GetParam().connectedFirst)
   {
      EXPECT_GE(ghost->getElapsed(), server->getElapsed());
   }
   server->deleteObject();
}

const JoinCase sJoinCases[] = {
   {"LateWithExecOnNewClients", true, false, 2},
   {"LateWithoutExecOnNewClients", false, false, 1},
   {"ConnectedFirstWithExecOnNewClients", true, true, 2},
   {"ConnectedFirstWithoutExecOnNewClients", false, true, 2},
};

INSTANTIATE_TEST_SUITE_P(Joins, EffectronClientTest, testing::ValuesIn(sJoinCases),
                         [](const testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });
} // namespace
