// The effects kit's process-wide state: the constants and preferences script sees, the four
// registries (order after a removal, the errors, ids), scope ids and their wrap, the lighting
// model names, the byte-range types, the zone-in handshake over a local connection, and the
// clearing at the end of a mission and at shutdown, after which a new start-up begins clean.
#include "kitTest.h"
#include "game/gameConnection.h"
#include "zph/zphResidueMgr.h"
#include "zph/zphSelectron.h"
#include <string>
#include <vector>

namespace
{
// Exercises the kit's process-wide registries, counters and preferences from both sides: direct
// C++ calls, and script run through the fixture, whose printed lines are then compared. Registered
// choreographers log their ids in one shared static list, so a test can read who was notified and
// in what order. Each test depends on the fixture starting the kit before it and clearing it
// afterwards, which is why ids and scope ids can be expected to begin at 1. The last two tests do
// that clearing themselves and check what is left behind.
class ZephraneTest : public KitTest
{
};

/// A choreographer that notes each zone-in notification in one shared log.
class NotedChoreographer : public zphChoreographer
{
public:
   void notifyNewClient() override { sNotified.push_back(getId()); }
   // Static, so it outlives a test: a test that reads it empties it first, or ids from an earlier
   // test would be counted.
   static inline std::vector<SimObjectId> sNotified;
};

/// A selectron datablock with the selection keys, not registered with the simulation.
zphSelectronData* selectronData(U8 style, S32 mask)
{
   // Takes style then mask, the reverse of findSelectronData, which takes mask then style. The
   // caller owns the result and deletes it.
   zphSelectronData* data = new zphSelectronData;
   data->selectionTypeStyle = style;
   data->selectionTypeMask = mask;
   // Set by hand because this datablock never goes through the simulation's registration; the
   // clearing test relies on it being true beforehand so that its turning false shows.
   data->registered = true;
   Zephrane::registerSelectronData(data);
   return data;
}
} // namespace

TEST_F(ZephraneTest, ConstantsAndPreferencesReadAsScriptSeesThem)
{
   // Values are compared as the text script prints, so flags appear as signed decimals: 524288 is
   // bit 19, 134217728 is bit 27, and bit 31 alone reads as -2147483648. The small float prints in
   // exponent form.
   const struct
   {
      const char* variable;
      const char* text;
   } rows[] = {
      {"$ZPH::SERVER_AND_CLIENT", "16"},
      {"$ZPH::INFINITE_TIME", "-1"},
      {"$ZPH::INFINITE_REPEATS", "-1"},
      {"$ZPH::PLAYER_IDLE_C_TRIGGER", "524288"},
      {"$ZPH::FADE_OUT_TIME", "8"},
      {"$ZPH::IMPACTED_SOMETHING", "-2147483648"},
      {"$ZPH::CASTER_IN_WATER", "134217728"},
      {"$ZPH::PLAYER_JUMP_S_TRIGGER", "128"},
      {"$ZPH::TARGET_CHECK_ON_MOUSE_MOVE", "1"},
      {"$ZPH::ILLUM_ALL", "0"},
      {"$Pref::Server::ZPH::parameterFieldPrefix", "_"},
      {"$pref::ZPH::targetSelectionRange", "200"},
      {"$pref::ZPH::interiorZodiacZBias", "-2e-05"},
      {"$pref::ZPH::polysoupZodiacZBiasRange", "45"},
      {"$pref::ZPH::targetSelectionTimeoutMS", "500"},
      {"$pref::ZPH::clickToTargetSelf", "0"},
   };
   for (const auto& row : rows)
   {
      SCOPED_TRACE(row.variable);
      EXPECT_EQ(run(std::string("echo(") + row.variable + ");"), std::string(row.text) + "\n");
   }
   // The preference is the kit's own variable: what script sets, the kit reads.
   run("$Pref::Server::ZPH::parameterFieldPrefix = \"p_\";");
   EXPECT_STREQ(Zephrane::getParameterFieldPrefix(), "p_");
}

TEST_F(ZephraneTest, NewClientNotifyNamesWhatItCannotFind)
{
   run("zphNewClientNotify(424242);");
   EXPECT_TRUE(printed("zphNewClientNotify() -- failed to find client object [424242].", ConsoleLogEntry::Error));

   // A connection named by script is notified every time, zoned in or not.
   NotedChoreographer::sNotified.clear();
   NotedChoreographer* choreographer = serverChoreographer<NotedChoreographer>();
   GameConnection* connection = new GameConnection;
   ASSERT_TRUE(connection->registerObject());
   run("zphNewClientNotify(" + std::string(connection->getIdString()) + ");");
   EXPECT_TRUE(connection->isZonedIn());
   run("zphNewClientNotify(" + std::string(connection->getIdString()) + ");");
   // Two entries with the same id: the second call notifies again although the first had already
   // marked the connection as zoned in. The client's own announcement, tested further down, counts
   // once only.
   EXPECT_EQ(NotedChoreographer::sNotified, std::vector<SimObjectId>(2, choreographer->getId()));
}

TEST_F(ZephraneTest, ServerChoreographersTakeIdsFromOneAndLeaveByTheLastTakingTheirPlace)
{
   NotedChoreographer::sNotified.clear();
   NotedChoreographer* first = serverChoreographer<NotedChoreographer>();
   NotedChoreographer* middle = serverChoreographer<NotedChoreographer>();
   NotedChoreographer* last = serverChoreographer<NotedChoreographer>();
   EXPECT_EQ(first->getChoreographerId(), 1u);
   EXPECT_EQ(middle->getChoreographerId(), 2u);
   EXPECT_EQ(last->getChoreographerId(), 3u);

   middle->deleteObject();
   Zephrane::notifyNewClient(nullptr);
   // With the middle one of three gone, the walk gives first and then last, and the deleted object
   // is not called.
   EXPECT_EQ(NotedChoreographer::sNotified, (std::vector<SimObjectId>{first->getId(), last->getId()}));

   // Removing what no list holds says so; null changes nothing.
   zphChoreographer stranger;
   Zephrane::unregisterChoreographer(&stranger);
   EXPECT_TRUE(printed("Zephrane::unregisterChoreographer() -- failed to find choreographer in list.",
                       ConsoleLogEntry::Error));
   // The client list treats id 0 as not listed, so the stranger gets a non-zero id before its
   // removal is tried.
   stranger.setChoreographerId(7);
   Zephrane::unregisterClientChoreographer(&stranger);
   EXPECT_TRUE(printed("Zephrane::unregisterClientChoreographer() -- failed to find choreographer in list."));
   zphSelectronData unlisted;
   Zephrane::unregisterSelectronData(&unlisted);
   EXPECT_TRUE(printed("Zephrane::unregisterSelectronData() -- failed to find selectron in list."));
   // The three messages provoked above must go first, or the check that null prints nothing would
   // fail on them.
   sLines.clear();
   Zephrane::unregisterChoreographer(nullptr);
   Zephrane::unregisterSelectronData(nullptr);
   // 0 is never a valid id, since numbering starts at 1, so it can stand for "not registered".
   EXPECT_EQ(Zephrane::registerChoreographer(nullptr), 0u);
   EXPECT_TRUE(sLines.empty());
   stranger.setChoreographerId(0);
}

TEST_F(ZephraneTest, AClientChoreographerIsListedOnceAndOnlyWithAnId)
{
   zphChoreographer noId, ghost;
   Zephrane::registerClientChoreographer(&noId);
   ghost.setChoreographerId(12);
   Zephrane::registerClientChoreographer(&ghost);
   Zephrane::registerClientChoreographer(&ghost);
   // Three calls leave one entry: noId still has id 0 and is refused, and the second call for
   // ghost finds it already listed.
   EXPECT_EQ(Zephrane::getClientChoreographers().size(), 1u);
   EXPECT_EQ(Zephrane::findClientChoreographer(12), &ghost);
   EXPECT_EQ(Zephrane::findClientChoreographer(0), nullptr);
   Zephrane::unregisterClientChoreographer(&ghost);
   EXPECT_TRUE(Zephrane::getClientChoreographers().empty());
   ghost.setChoreographerId(0);
}

TEST_F(ZephraneTest, ScopeIdsRunOneTo16383AndTheLastObjectOfAnIdIsFound)
{
   TestShape* first = newTestShape();
   TestShape* second = newTestShape();
   EXPECT_EQ(first->acquireScopeId(), 1);
   // Every other id once: the counter starts at 1 again, never at 0.
   for (U16 id = 2; id <= 16383; id++)
      ASSERT_EQ(Zephrane::nextGhostIdentifier(), id);
   // The loop used up 2 to 16383, so the counter wraps to 1 while first still holds that id. Two
   // live objects now share it, which the lookups below depend on.
   EXPECT_EQ(second->acquireScopeId(), 1);

   Zephrane::addScopedObject(first);
   Zephrane::addScopedObject(second);
   EXPECT_TRUE(first->isInScopedList());
   // Of two listed objects with the same id the one added later wins; once it is removed the
   // earlier one is found again.
   EXPECT_EQ(Zephrane::findScopedObject(1), second);
   Zephrane::removeScopedObject(second);
   EXPECT_FALSE(second->isInScopedList());
   EXPECT_EQ(Zephrane::findScopedObject(1), first);
   EXPECT_EQ(Zephrane::findScopedObject(2), nullptr);
   // first is still listed here, and its destruction has to take it out, or the last lookup would
   // return a dangling pointer.
   delete first;
   delete second;
   EXPECT_EQ(Zephrane::findScopedObject(1), nullptr);
}

TEST_F(ZephraneTest, SelectronDataMatchStyleAndTypeMaskAndMaskZeroMeansNoObject)
{
   const S32 player = 1 << 14, item = 1 << 15;
   zphSelectronData* none = selectronData(0, 0);
   zphSelectronData* players = selectronData(0, player);
   zphSelectronData* styled = selectronData(1, player | item);
   EXPECT_EQ(Zephrane::findSelectronData(0, 0), none);
   EXPECT_EQ(Zephrane::findSelectronData(U32(player), 0), players);
   // A shared bit is enough: the mask holds bits 14 and 15 and the query only bit 15. The same
   // query with style 0 finds nothing, because players lacks bit 15 and none has an empty mask.
   EXPECT_EQ(Zephrane::findSelectronData(U32(item), 1), styled);
   EXPECT_EQ(Zephrane::findSelectronData(U32(item), 0), nullptr);
   EXPECT_EQ(Zephrane::findSelectronData(0, 1), nullptr);
   // A listed datablock leaves the list when it goes.
   delete players;
   EXPECT_EQ(Zephrane::findSelectronData(U32(player), 0), nullptr);
   delete none;
   delete styled;
   EXPECT_FALSE(errorMentions("selectron"));
}

TEST_F(ZephraneTest, LightingModelNamesMapShortToLongByIdentity)
{
   const auto map = [](const char* name) {
      // Names are matched by pointer, so the text must be interned in the string table first; a
      // bare literal would not be recognised.
      return std::string(Zephrane::mapLightingModeName(StringTable->insert(name)));
   };
   EXPECT_EQ(map("Near Linear"), "QF - Near Linear (Glowmere)");
   EXPECT_EQ(map("Near Linear Fast Falloff"), "QF - Near Linear Fast Falloff (Glowmere)");
   EXPECT_EQ(map("Original Stock"), "QF - Original Stock (Glowmere)");
   EXPECT_EQ(map("QF - Inverse Square (Glowmere)"), "QF - Inverse Square (Glowmere)");
   EXPECT_EQ(map("Near"), "Near");
}

TEST_F(ZephraneTest, ByteRangesReadOneOrTwoNumbersEachKeptInEightBits)
{
   ByteRange range, range2;
   // The script variables are bound to these two locals and must not be used once the test
   // returns.
   Con::addVariable("$test::range", TypeByteRange, &range);
   Con::addVariable("$test::range2", TypeByteRange2, &range2);
   const struct
   {
      const char* text;
      const char* range;
      const char* range2;
   } rows[] = {
      {"10", "10 255", "10 10"},
      {"300 7", "44 7", "44 7"},
      {"3 4 5", "3 4", "3 4"},
      {"", "0 255", "0 0"},
      {"x", "0 255", "0 0"},
   };
   // With one number, the first type leaves high at 255 while the second copies low into high, so
   // "10" gives 10 255 and 10 10. Numbers keep their low eight bits: 300 - 256 = 44. A third
   // number is ignored, and text that is no number reads as 0.
   for (const auto& row : rows)
   {
      SCOPED_TRACE(row.text);
      run(std::string("$test::range = \"") + row.text + "\"; $test::range2 = \"" + row.text + "\";");
      EXPECT_EQ(run("echo($test::range);"), std::string(row.range) + "\n");
      EXPECT_EQ(run("echo($test::range2);"), std::string(row.range2) + "\n");
   }
   // Two texts at once are no byte range: the usage, and nothing changes.
   const char* two[] = {"1", "2"};
   // Gives the range known values that differ from both texts, so that a partial write by the
   // refused call would show.
   run("$test::range2 = \"3 4\";");
   Con::setData(TypeByteRange2, &range2, 0, 2, two);
   EXPECT_TRUE(printed("ByteRange must be set as \"low\" or \"low high\"", ConsoleLogEntry::Normal));
   EXPECT_EQ(range2.low, 3);
   EXPECT_EQ(range2.high, 4);
}

TEST_F(ZephraneTest, AClientAnnouncesItselfOnceItHasAViewObjectAndOncePerConnection)
{
   NotedChoreographer::sNotified.clear();
   NotedChoreographer* choreographer = serverChoreographer<NotedChoreographer>();
   connectLocally();
   exchange(2);
   // The frame hook is what makes the client announce itself; without a view object it must leave
   // the connection untouched, so that a later frame can still do it.
   effectsKitFrameUpdate();
   exchange(2);
   EXPECT_FALSE(mClient->isZonedIn()) << "no view object yet";
   EXPECT_TRUE(NotedChoreographer::sNotified.empty());

   TestShape* camera = newTestShape();
   ASSERT_TRUE(camera->registerObject());
   mClient->setCameraObject(camera);
   ASSERT_NE(mClient->getViewObject(), nullptr);
   effectsKitFrameUpdate();
   EXPECT_TRUE(mClient->isZonedIn());
   // The client is marked as zoned in at once, before the server has heard of it, so this second
   // frame must not send another announcement.
   effectsKitFrameUpdate();
   exchange(4);
   EXPECT_TRUE(mServer->isZonedIn());
   EXPECT_EQ(NotedChoreographer::sNotified, std::vector<SimObjectId>(1, choreographer->getId()));

   // Another announcement on the same connection changes nothing.
   mClient->postNetEvent(new ClientZoneInEvent);
   // The server has already marked its side as zoned in, so the repeated event arrives and is
   // dropped without notifying.
   exchange(4);
   EXPECT_EQ(NotedChoreographer::sNotified.size(), 1u);
   EXPECT_EQ(ClientZoneInEvent::getStaticClassRep()->getEventDirection(), S32(NetEvent::DirClientToServer));
}

TEST_F(ZephraneTest, ClearingForgetsTheClientListsSoThatLaterRemovalsSayNothing)
{
   // The order matters: the end of a mission leaves the kit running, so the second pass can still
   // register objects, whereas shutdown does not.
   for (const char* clearing : {"zphEndMissionNotify();", ""})
   {
      SCOPED_TRACE(*clearing ? "end of mission" : "shutdown");
      zphChoreographer* ghost = new zphChoreographer;
      ghost->setNetFlags(NetObject::IsGhost);
      ghost->setChoreographerId(5);
      Zephrane::registerClientChoreographer(ghost);
      TestShape* shape = newTestShape();
      shape->acquireScopeId();
      Zephrane::addScopedObject(shape);
      zphSelectronData* selectron = selectronData(0, 0);
      sLines.clear();
      if (*clearing)
         run(clearing);
      else
         Zephrane::clearLists();
      // Clearing resets the marks on the objects as well as emptying the lists. The deletions
      // below then have nothing to look up and print no "failed to find" line.
      EXPECT_EQ(ghost->getChoreographerId(), 0u);
      EXPECT_FALSE(shape->isInScopedList());
      EXPECT_FALSE(selectron->registered);
      EXPECT_EQ(Zephrane::getResidueMgr() != nullptr, *clearing != 0);
      EXPECT_EQ(Zephrane::isShutDown(), *clearing == 0);
      delete ghost;
      delete shape;
      delete selectron;
      // The streamed text is evaluated only when the check fails, so the first element is not read
      // from an empty list.
      EXPECT_TRUE(sLines.empty()) << sLines[0].text;
   }
   // After shutdown the frame hook has no residues to run.
   effectsKitFrameUpdate();
}

TEST_F(ZephraneTest, ASecondStartUpBeginsClean)
{
   // Both preferences are moved off their defaults so that the final echo proves the second
   // start-up wrote them again.
   run("$pref::ZPH::targetSelectionRange = 5; $Pref::Server::ZPH::parameterFieldPrefix = \"\";");
   zphChoreographer* choreographer = serverChoreographer();
   EXPECT_EQ(choreographer->getChoreographerId(), 1u);
   // Uses up one scope id; otherwise getting 1 after the restart would not show that the counter
   // was reset.
   Zephrane::nextGhostIdentifier();
   Zephrane::clearLists();
   initEffectsKit();
   EXPECT_FALSE(Zephrane::isShutDown());
   EXPECT_NE(Zephrane::getResidueMgr(), nullptr);
   EXPECT_EQ(Zephrane::nextGhostIdentifier(), 1);
   // The first choreographer still exists but is no longer listed, so numbering starts again at 1
   // in spite of it.
   EXPECT_EQ(serverChoreographer()->getChoreographerId(), 1u);
   EXPECT_EQ(run("echo($pref::ZPH::targetSelectionRange, \"/\", $Pref::Server::ZPH::parameterFieldPrefix);"),
             "200/_\n");
}
