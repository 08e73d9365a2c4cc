// The start-up, main loop, frame and shutdown orders, and which of their steps still wait for
// a service. A change to an order, or a service that fills a waiting step, must show here.
#include "game/main.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct Expected
{
   const char* sequence;
   std::vector<std::string> steps;
   std::vector<std::string> pending;
};

const Expected sExpected[] = {
   {"engine start-up",
    {"Net::init", "PlatformAssert::create", "FrameAllocator::init", "StringTable::create", "TextureManager::create",
     "ResourceManager::create", "ResourceManager::registerExtension .jpg", "ResourceManager::registerExtension .png",
     "ResourceManager::registerExtension .gif", "ResourceManager::registerExtension .dbm",
     "ResourceManager::registerExtension .bmp", "ResourceManager::registerExtension .bm8",
     "ResourceManager::registerExtension .uft", "ResourceManager::registerExtension .dif",
     "ResourceManager::registerExtension .ter", "ResourceManager::registerExtension .dts",
     "ResourceManager::registerExtension .dml", "ResourceManager::registerExtension .map", "Con::init",
     "NetStringTable::create", "TelnetConsole::create", "TelnetDebugger::create", "Platform::initProcessor",
     "Math::init", "Platform::init", "InteriorLMManager::init", "TSShapeInstance preferences",
     "Platform::registerPrefs"},
    {"TextureManager::create", "ResourceManager::registerExtension .jpg",
     "ResourceManager::registerExtension .png", "ResourceManager::registerExtension .gif",
     "ResourceManager::registerExtension .dbm", "ResourceManager::registerExtension .bmp",
     "ResourceManager::registerExtension .bm8", "ResourceManager::registerExtension .uft",
     "ResourceManager::registerExtension .dif", "ResourceManager::registerExtension .ter",
     "ResourceManager::registerExtension .dts", "ResourceManager::registerExtension .dml",
     "ResourceManager::registerExtension .map", "InteriorLMManager::init", "TSShapeInstance preferences"}},
   {"game world start-up",
    {"video counters", "timeScale, timeAdvance, frameSkip", "$TypeMasks", "Video::numTexelsLoaded",
     "TerrainRender::init", "MasterServerAddress", "game preferences", "shape viewer variables", "move variables",
     "Sim::init", "GlobalActionMap", "MaterialPropertyMap", "client and server SceneGraph",
     "DecalManager and fxDecalManager", "initEffectsKit", "DetailManager", "server and client PathManager",
     "chat word filter", "ChunkFile::initChunkMappings", "runStartupScript"},
    {"Video::numTexelsLoaded", "TerrainRender::init", "MasterServerAddress", "game preferences",
     "shape viewer variables", "move variables", "GlobalActionMap", "MaterialPropertyMap",
     "client and server SceneGraph", "DecalManager and fxDecalManager", "initEffectsKit", "DetailManager",
     "server and client PathManager", "chat word filter"}},
   {"main loop pass",
    {"GameInterface::playJournalEvent", "Net::process", "Platform::process", "TelnetConsole::process",
     "TelnetDebugger::process", "Platform::postTimeEvent", "GameInterface::processEvents"},
    {}},
   {"frame",
    {"Platform::advanceTime", "tickServer", "NetInterface::sendToClients", "Sim::advanceTime", "tickClient",
     "NetInterface::sendToServer", "qfObjectShadows::purgeStaleShadows", "GuiCanvas::renderFrame",
     "NetInterface::checkTimeouts", "updateFrameRates", "Sim::Time"},
    {"qfObjectShadows::purgeStaleShadows", "GuiCanvas::renderFrame"}},
   {"server tick",
    {"ProcessList::advanceServerTime", "GameConnection::incMoveCredit"},
    {"ProcessList::advanceServerTime", "GameConnection::incMoveCredit"}},
   {"client tick",
    {"shape viewer advance", "effectsKitFrameUpdate", "ITickable::advanceGlobalTime", "ProcessList::advanceClientTime",
     "listener at the control camera", "player-centric listener", "connection lag check",
     "Audio::update and AudioEmitterManager::update"},
    {"shape viewer advance", "effectsKitFrameUpdate", "ProcessList::advanceClientTime",
     "listener at the control camera", "player-centric listener", "connection lag check",
     "Audio::update and AudioEmitterManager::update"}},
   {"game world shutdown",
    {"onExit", "chat word filter", "server and client PathManager", "DetailManager", "Zephrane::clearLists",
     "Sim::shutdown", "decal managers and scene roots leave their scenes",
     "scene roots, scene graphs and decal managers deleted", "TerrainRender::shutdown"},
    {"chat word filter", "server and client PathManager", "DetailManager", "Zephrane::clearLists",
     "decal managers and scene roots leave their scenes", "scene roots, scene graphs and decal managers deleted",
     "TerrainRender::shutdown"}},
   {"engine shutdown",
    {"ResourceManager::purge", "RedBookDevice::destroyAll", "TSShapeInstance shutdown", "InteriorLMManager::shutdown",
     "TextureManager::preDestroy", "shutdownShaderKit", "Platform::shutdown", "TelnetDebugger::destroy",
     "TelnetConsole::destroy", "NetStringTable::destroy", "Con::shutdown", "ResourceManager::destroy",
     "TextureManager::destroy", "StringTable::destroy", "FrameAllocator::destroy", "PlatformAssert::destroy",
     "Net::shutdown"},
    {"TSShapeInstance shutdown", "InteriorLMManager::shutdown",
     "TextureManager::preDestroy", "shutdownShaderKit", "TextureManager::destroy"}},
};
} // namespace

TEST(GameSequence, OrdersAndPendingStepsAreAsListed)
{
   U32 count = 0;
   const GameSequence* sequences = getGameSequences(count);
   ASSERT_EQ(count, sizeof(sExpected) / sizeof(sExpected[0]));
   for (U32 i = 0; i < count; i++)
   {
      SCOPED_TRACE(sExpected[i].sequence);
      EXPECT_STREQ(sequences[i].name, sExpected[i].sequence);
      std::vector<std::string> steps, pending;
      for (U32 s = 0; s < sequences[i].count; s++)
      {
         steps.push_back(sequences[i].steps[s].name);
         if (!sequences[i].steps[s].run)
            pending.push_back(sequences[i].steps[s].name);
      }
      EXPECT_EQ(steps, sExpected[i].steps);
      EXPECT_EQ(pending, sExpected[i].pending);
   }
}

// The frame lets the connections send after a tick ran: a side's tick runs whenever its time
// passes a multiple of 32 ms, however the steps fall.
TEST(GameSequence, TicksRunWhenTheTimePassesATickBoundary)
{
   // Align both sides' times to a boundary first.
   while (tickServer(1) == false)
   {
   }
   while (tickClient(1) == false)
   {
   }
   EXPECT_FALSE(tickServer(0));
   EXPECT_FALSE(tickServer(31));
   EXPECT_TRUE(tickServer(1));
   EXPECT_TRUE(tickServer(100));
   EXPECT_FALSE(tickClient(31));
   EXPECT_TRUE(tickClient(1));
}
