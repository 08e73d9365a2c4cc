// The start-up and shutdown orders, run for real. Each sequence runs step by step in this
// process, and after every step the test records which of the services, variables and objects
// the sequence makes (or takes down) exist: each must appear in the sequence, none before it,
// and in the order the game's design gives them, whatever the steps are called.
#include "startedGame.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "console/telnetConsole.h"
#include "console/telnetDebugger.h"
#include "dgl/gTexManager.h"
#include "game/badWordFilter.h"
#include "game/processList.h"
#include "gui/core/guiCanvas.h"
#include "platform/platform.h"
#include "platform/platformProcessor.h"
#include "sceneGraph/detailManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/decalManager.h"
#include "sim/fxDecalManager.h"
#include "sim/netStringTable.h"
#include "sim/pathManager.h"
#include <functional>
#include <string>
#include <vector>

namespace
{
struct Probe
{
   const char* what;
   std::function<bool()> holds;
};

/// A console variable's text, "" while the console is down.
std::string variable(const char* name)
{
   return Con::isActive() ? std::string(Con::getVariable(name)) : std::string();
}

bool hasExtension(const char* extension)
{
   return ResourceManager && ResourceManager->getCreateFunction((std::string("probe") + extension).c_str());
}

SimObject* findNamed(const char* name)
{
   return Sim::getRootGroup() ? Sim::findObject(name) : nullptr;
}

/// The engine services, in the order they are started.
std::vector<Probe> engineServices()
{
   std::vector<Probe> probes = {
      {"the frame allocator's 8 MiB", [] { return FrameAllocator::getSize() == 8u * 1024u * 1024u; }},
      {"the string table", [] { return StringTable != nullptr; }},
      {"the texture manager", [] { return TextureManager::isCreated(); }},
      {"the resource manager", [] { return ResourceManager != nullptr; }},
   };
   for (const char* extension : {".jpg", ".png", ".gif", ".dbm", ".bmp", ".bm8", ".uft", ".dif", ".ter", ".dts", ".dml",
                                 ".map"})
      probes.push_back({extension, [extension] { return hasExtension(extension); }});
   const std::vector<Probe> rest = {
      {"the console", [] { return Con::isActive(); }},
      {"the network string table", [] { return gNetStringTable != nullptr; }},
      {"the telnet console", [] { return TelConsole != nullptr; }},
      {"the telnet debugger", [] { return TelDebugger != nullptr; }},
      {"the processor", [] { return Platform::gProcessorInfo.name != nullptr; }},
      {"the platform", [] { return variable("$platform") == "linux"; }},
      {"the shape-instance preferences", [] { return variable("$pref::TS::fogTexture") != ""; }},
      {"the platform preferences", [] { return variable("$pref::backgroundSleepTime") == "3000"; }},
   };
   probes.insert(probes.end(), rest.begin(), rest.end());
   return probes;
}

/// The game world, in the order it is built; the start-up text comes last.
std::vector<Probe> gameWorld()
{
   return {
      {"the video counters", [] { return variable("$Video::texResidentPercentage") == "-1"; }},
      {"timeScale", [] { return variable("$timeScale") == "1"; }},
      {"the first type mask", [] { return variable("$TypeMasks::StaticObjectType") == "1"; }},
      {"the last type mask", [] { return variable("$TypeMasks::InteriorMapObjectType") == "256"; }},
      {"Video::numTexelsLoaded", [] { return variable("$Video::numTexelsLoaded") != ""; }},
      {"the terrain renderer's variables", [] { return variable("$pref::Terrain::screenError") != ""; }},
      {"the game preferences", [] { return variable("$movementSpeed") == "1"; }},
      {"the shape viewer's variables", [] { return variable("$showPitch") != ""; }},
      {"the move variables", [] { return variable("$mvForwardAction") == "0"; }},
      {"the simulation", [] { return Sim::getRootGroup() != nullptr; }},
      {"GlobalActionMap", [] { return findNamed("GlobalActionMap") != nullptr; }},
      {"MaterialPropertyMap in the root group",
       [] {
          SimObject* map = findNamed("MaterialPropertyMap");
          return map && Sim::getRootGroup()->isMember(map);
       }},
      {"the lighting kit's preferences", [] { return variable("$pref::LightManager::qfMaxBestLights") == "10"; }},
      {"the client scene graph", [] { return gClientSceneGraph != nullptr; }},
      {"the server scene graph", [] { return gServerSceneGraph != nullptr; }},
      {"the decal manager", [] { return gDecalManager != nullptr; }},
      {"the effect decal manager", [] { return gFxDecalManager != nullptr; }},
      {"the detail manager", [] { return gDetailManager != nullptr; }},
      {"the server path manager", [] { return gServerPathManager != nullptr; }},
      {"the client path manager", [] { return gClientPathManager != nullptr; }},
      {"the chat word filter", [] { return gBadWordFilter != nullptr; }},
      {"the chunk files", [] { return hasExtension(".chunk"); }},
      {"the start-up text", [] { return variable("$isDedicated") == "0"; }},
      {"the mod's main.cs", [] { return variable("$modRan") == "1"; }},
      {"the mods' onStart", [] { return variable("$started") == "1"; }},
   };
}

/// The game world taken down, in order: each "gone" in turn.
std::vector<Probe> gameWorldGone()
{
   return {
      {"onExit ran", [] { return variable("$exited") == "1"; }},
      {"the chat word filter", [] { return gBadWordFilter == nullptr; }},
      {"the server path manager", [] { return gServerPathManager == nullptr; }},
      {"the client path manager", [] { return gClientPathManager == nullptr; }},
      {"the detail manager", [] { return gDetailManager == nullptr; }},
      {"the simulation", [] { return Sim::getRootGroup() == nullptr; }},
      {"the scene graphs", [] { return gClientSceneGraph == nullptr && gServerSceneGraph == nullptr; }},
      {"the decal managers", [] { return gDecalManager == nullptr && gFxDecalManager == nullptr; }},
   };
}

/// The engine services taken down, in order.
std::vector<Probe> engineServicesGone()
{
   return {
      {"the telnet debugger", [] { return TelDebugger == nullptr; }},
      {"the telnet console", [] { return TelConsole == nullptr; }},
      {"the network string table", [] { return gNetStringTable == nullptr; }},
      {"the console", [] { return !Con::isActive(); }},
      {"the resource manager", [] { return ResourceManager == nullptr; }},
      {"the texture manager", [] { return !TextureManager::isCreated(); }},
      {"the string table", [] { return StringTable == nullptr; }},
      {"the frame allocator", [] { return FrameAllocator::getSize() == 0; }},
   };
}

const GameSequence& sequenceNamed(const char* name)
{
   U32 count = 0;
   const GameSequence* sequences = getGameSequences(count);
   for (U32 i = 0; i < count; i++)
      if (std::string(sequences[i].name) == name)
         return sequences[i];
   ADD_FAILURE() << "no sequence " << name;
   return sequences[0];
}

/// Runs the sequence's steps one by one; after each, notes the probes that hold for the first
/// time. Each probe must be false before the sequence, hold after one of its steps, and the
/// probes must first hold in their listed order.
void runRecorded(const char* name, const std::vector<Probe>& probes)
{
   SCOPED_TRACE(name);
   const GameSequence& sequence = sequenceNamed(name);
   for (const Probe& probe : probes)
      EXPECT_FALSE(probe.holds()) << probe.what << " before the sequence";
   std::vector<S32> firstStep(probes.size(), -1);
   for (U32 s = 0; s < sequence.count; s++)
   {
      ASSERT_TRUE(sequence.steps[s].run()) << sequence.steps[s].name;
      for (U32 p = 0; p < probes.size(); p++)
         if (firstStep[p] < 0 && probes[p].holds())
            firstStep[p] = S32(s);
   }
   std::string order;
   for (U32 p = 0; p < probes.size(); p++)
      order += std::string("\n  ") + probes[p].what + ": " +
               (firstStep[p] < 0 ? std::string("never") : sequence.steps[firstStep[p]].name);
   for (U32 p = 0; p < probes.size(); p++)
   {
      EXPECT_GE(firstStep[p], 0) << probes[p].what << " never came about" << order;
      if (p > 0)
      {
         EXPECT_GE(firstStep[p], firstStep[p - 1]) << probes[p].what << " came before " << probes[p - 1].what
                                                   << order;
      }
   }
}

class GameSequenceTest : public StartedGameTest
{
};
} // namespace

TEST_F(GameSequenceTest, StartUpAndShutdownBuildAndTakeDownTheGameInOrder)
{
   enterGameDirectory("$modRan = 1;\n"
                      "function onStart() { $started = 1; }\n"
                      "function onExit() { $exited = 1; }\n");
   if (IsSkipped())
      return;
   runRecorded("engine start-up", engineServices());
   runRecorded("game world start-up", gameWorld());
   runRecorded("game world shutdown", gameWorldGone());
   runRecorded("engine shutdown", engineServicesGone());
}

// One frame's steps in order, by what each moves: the virtual clock, the server's ticks, the
// simulation's time, the client's ticks, the canvas, and Sim::Time last.
TEST_F(GameSequenceTest, AFrameMovesTheClocksAndTheCanvasInOrder)
{
   startGame("");
   if (IsSkipped())
      return;
   struct Canvas : GuiCanvas
   {
      void renderFrame(bool, bool, bool) override { calls++; }
      U32 calls = 0;
   };
   Canvas canvas;
   ::Canvas = &canvas;
   // The two frames come at once: without the frame cap the second reaches the canvas too.
   Con::setVariable("$pref::Video::maxFPS", "0");
   // A first frame sets the frame's times: each step of the next reads them.
   processFrame(32);
   const U32 virtualBefore = Platform::getVirtualMilliseconds();
   const U32 serverBefore = gServerProcessList.getTime();
   const U32 simBefore = Sim::getCurrentTime();
   const U32 clientBefore = gClientProcessList.getTime();
   const U32 canvasBefore = canvas.calls;
   const std::string simTimeBefore = variable("$Sim::Time");
   runRecorded("frame", {
      {"the virtual clock", [&] { return Platform::getVirtualMilliseconds() != virtualBefore; }},
      {"the server's ticks", [&] { return gServerProcessList.getTime() != serverBefore; }},
      {"the simulation's time", [&] { return Sim::getCurrentTime() != simBefore; }},
      {"the client's ticks", [&] { return gClientProcessList.getTime() != clientBefore; }},
      {"the canvas", [&] { return canvas.calls != canvasBefore; }},
      {"Sim::Time", [&] { return variable("$Sim::Time") != simTimeBefore; }},
   });
   ::Canvas = nullptr;
}

// The game's own preferences, as a started game has them before any script sets one.
TEST_F(GameSequenceTest, TheGamesPreferencesStartAtTheirDefaults)
{
   startGame("");
   if (IsSkipped())
      return;
   const struct
   {
      const char* name;
      const char* value;
   } preferences[] = {
      {"$movementSpeed", "1"},
      {"$pref::OpenGL::disableEXTPalettedTexture", "0"},
      {"$pref::OpenGL::disableEXTCompiledVertexArray", "0"},
      {"$pref::OpenGL::disableARBMultitexture", "0"},
      {"$pref::OpenGL::disableEXTTexEnvCombine", "0"},
      {"$pref::OpenGL::disableARBTextureCompression", "0"},
      {"$pref::OpenGL::noEnvColor", "0"},
      {"$pref::OpenGL::gammaCorrection", "0.5"},
      {"$pref::OpenGL::noDrawArraysAlpha", "0"},
      {"$EditorMovementCollisionMask", "0"},
      {"$pref::OpenGL::disableEXTFogCoord", "0"},
      {"$pref::TS::autoDetail", "1"},
      {"$pref::visibleDistanceMod", "1"},
      {"$cameraFov", "90"},
      {"$pref::Audio::usePlayerCentricListener", "0"},
   };
   for (const auto& preference : preferences)
      EXPECT_EQ(variable(preference.name), preference.value) << preference.name;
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
