// Engine start-up and shutdown, the game world, the main loop and the game object's handlers.
#include "game/main.h"
#include "audio/audio.h"
#include "console/console.h"
#include "console/telnetConsole.h"
#include "console/telnetDebugger.h"
#include "core/chunkFile.h"
#include "console/consoleTypes.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/frameAllocator.h"
#include "core/tickable.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/gFont.h"
#include "dgl/gTexManager.h"
#include "dgl/materialList.h"
#include "dgl/materialPropertyMap.h"
#include "game/audioEmitter.h"
#include "game/badWordFilter.h"
#include "game/collisionTest.h"
#include "game/effectGenerators.h"
#include "game/game.h"
#include "game/gameCameraFov.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "game/net/banList.h"
#include "game/processList.h"
#include "game/showTSShape.h"
#include "game/net/tcpObject.h"
#include "interior/interiorLMManager.h"
#include "Lumenforge/shaderKit.h"
#include "lightingSystem/lightManager.h"
#include "lightingSystem/qfLightingModel.h"
#include "lightingSystem/qfObjectShadows.h"
#include "lightingSystem/sceneLighting.h"
#include "gui/core/guiTSControl.h"
#include "gui/core/guiCanvas.h"
#include "math/mathInit.h"
#include "platform/platform.h"
#include "platform/platformAssert.h"
#include "platform/platformInputManager.h"
#include "platform/platformNet.h"
#include "platform/platformProcessor.h"
#include "platform/platformRedBook.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "sim/actionMap.h"
#include "sceneGraph/detailManager.h"
#include "sceneGraph/sceneGraph.h"
#include "game/net/serverQuery.h"
#include "sim/netInterface.h"
#include "interior/interiorMapResource.h"
#include "interior/interiorResource.h"
#include "sim/netStringTable.h"
#include "sim/objectTypes.h"
#include "sim/pathManager.h"
#include "sim/remoteCommandEvent.h"
#include "sim/container.h"
#include "sim/decalManager.h"
#include "sim/fxDecalManager.h"
#include "terrain/terrFile.h"
#include "terrain/terrRender.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "zph/zephrane.h"
#include <cmath>

namespace
{
/// The object type constants as script globals, set in this order (the last one last).
struct TypeMask
{
   // The full script name with its $TypeMasks:: prefix, since setTypeMasks passes it to
   // Con::setIntVariable exactly as it stands here.
   const char* name;
   U32 mask;
};
// A script sees only the types that have a row here, so a new object type constant stays unknown
// to scripts until it gets one. Nothing else depends on the length of the table, because
// setTypeMasks walks it by range.
const TypeMask sTypeMasks[] = {
   {"$TypeMasks::StaticObjectType", StaticObjectType},
   {"$TypeMasks::EnvironmentObjectType", EnvironmentObjectType},
   {"$TypeMasks::TerrainObjectType", TerrainObjectType},
   {"$TypeMasks::InteriorObjectType", InteriorObjectType},
   {"$TypeMasks::WaterObjectType", WaterObjectType},
   {"$TypeMasks::TriggerObjectType", TriggerObjectType},
   {"$TypeMasks::MarkerObjectType", MarkerObjectType},
   {"$TypeMasks::GameBaseObjectType", GameBaseObjectType},
   {"$TypeMasks::ShapeBaseObjectType", ShapeBaseObjectType},
   {"$TypeMasks::CameraObjectType", CameraObjectType},
   {"$TypeMasks::StaticShapeObjectType", StaticShapeObjectType},
   {"$TypeMasks::PlayerObjectType", PlayerObjectType},
   {"$TypeMasks::ItemObjectType", ItemObjectType},
   {"$TypeMasks::VehicleObjectType", VehicleObjectType},
   {"$TypeMasks::VehicleBlockerObjectType", VehicleBlockerObjectType},
   {"$TypeMasks::ProjectileObjectType", ProjectileObjectType},
   {"$TypeMasks::ExplosionObjectType", ExplosionObjectType},
   {"$TypeMasks::CorpseObjectType", CorpseObjectType},
   {"$TypeMasks::DebrisObjectType", DebrisObjectType},
   {"$TypeMasks::PhysicalZoneObjectType", PhysicalZoneObjectType},
   {"$TypeMasks::StaticTSObjectType", StaticTSObjectType},
   {"$TypeMasks::StaticRenderedObjectType", StaticRenderedObjectType},
   {"$TypeMasks::DamagableItemObjectType", DamagableItemObjectType},
   {"$TypeMasks::InteriorMapObjectType", InteriorMapObjectType},
};

/// The built-in start-up text: the default mods, then each mod's main.cs from the last name of
/// the list to the first, then the mods' onStart.
const char sStartupScript[] =
   "$isDedicated = false;"
   "$userMods = \"Shaders;QMV\";"
   "function onStart(){}"
   "function onExit(){}"
   "setLogMode(6);"
   "setModPaths($userMods);"
   "nextToken($userMods, currentMod, \";\");"
   "function loadDir(%dir){setModPaths(pushback($userMods, %dir, \";\"));exec(%dir @ \"/main.cs\");}"
   "echo(\"--------- Loading Game ---------\");"
   "function loadMods(%modPath){%modPath = nextToken(%modPath, token, \";\");if (%modPath !$= \"\")"
   "loadMods(%modPath);if (exec(%token @ \"/main.cs\") != true)error(\"Error: Unable to find specified mod: \" @ "
   "%token);}"
   "loadMods($userMods);"
   "echo(\"\");"
   "setRandomSeed();"
   "onStart();"
   "echo(\"Engine initialized...\");";

/// The command line as runStartupScript receives it.
S32 sArgc = 0;
// Borrowed from the caller of initGameWorld and not copied. The array must stay valid until the
// last game world start-up step, runStartupScript, has read it.
const char** sArgv = nullptr;

/// The frame being run: its clamped elapsed time and its simulation step, in ms, and whether a
/// server and a client tick ran in it.
struct FrameState
{
   // Real time after the clamp, before gTimeScale or gTimeAdvance is applied.
   // Platform::advanceTime gets this value, while the server, the event queue and the client get
   // step.
   U32 elapsed;
   U32 step;
   bool serverTicked;
   bool clientTicked;
};
// The steps are plain functions without parameters, so what one step of a frame must tell another
// passes through this record. processFrame fills elapsed and step before the sequence starts, and
// the two flags are written by the tick steps.
FrameState sFrame = {0, 0, false, false};
FrameRates sFrameRates;

/// The longest elapsed time one frame catches up on, in ms.
const U32 MaxFrameElapsed = 1024;
// Counts skipped frames as well as full ones, because the modulo in renderCanvasFrame needs a
// number for each frame that the cap let through.
U32 sFrameCounter = 0;       // frames that reached the canvas, for frameSkip
U32 sRenderFrameCounter = 0; // incremented just before each call of the canvas

/// The client tick being run: its step in ms, whether the process list ticked, and the
/// real-time ms of the last audio update.
struct ClientTickState
{
   // Written by tickClient before its sequence runs. The steps read it from here because they take
   // no arguments.
   U32 step;
   bool ticked;
   U32 lastAudioUpdate;
   // Written by updateAudio and read by updateAudioEmitters, which therefore has to come later in
   // sClientTick; in the reverse order the emitters would follow the decision of the previous
   // tick.
   bool audioUpdated; // this tick ran the audio update
};
ClientTickState sClientTickState = {0, false, 0, false};
/// The least real time between two audio updates, in ms.
const U32 AudioUpdateInterval = 125;
/// A player-centric listener stands this far above the control object.
const F32 ListenerHeight = 2.0f;

/// The wall clock of the frame: the platform's, or a test's own.
U32 (*sRealClock)() = Platform::getRealMilliseconds;

const S32 DefaultMaxFPS = 60;
/// The canvas's pace, and whether its last call drew (what was new is likely still moving).
FramePace sCanvasPace;
// Starts true so that gamePassWait takes the canvas's pace into account before the first frame has
// been drawn.
bool sCanvasDrew = true;

/// The ms between two canvas calls at $pref::Video::maxFPS (default 60); 0 without a cap (0 or
/// less).
F64 canvasInterval()
{
   // Read again at each call, so a script that changes the preference alters the pace from the
   // next frame on without any notification.
   const S32 maxFPS = Con::getIntVariable("$pref::Video::maxFPS", DefaultMaxFPS);
   // The result stays fractional: 60 frames per second give 16.67 ms. A whole number of
   // milliseconds would turn that into 16 or 17 and drift away from the requested rate.
   return maxFPS > 0 ? 1000.0 / F64(maxFPS) : 0.0;
}

/// Draws the canvas when it exists, rendering is on and the cap lets a frame through, and the
/// frame has something new; with frameSkip N (read unsigned) only every Nth frame in full, the
/// others run the controls' pre-render pass only.
void renderCanvasFrame()
{
   // This test comes before the pace is asked. A frame refused here leaves sCanvasPace untouched
   // and uses up no turn.
   if (!Canvas || !GameRenderingActive)
      return;
   // take() moves the next due time forward when it grants a turn, so it may be called just once
   // for each possible frame.
   if (!sCanvasPace.take(F64(sRealClock()), canvasInterval()))
      return;
   // With gFrameSkip 3 the counter values 0, 3 and 6 are drawn in full and 1, 2, 4 and 5 are
   // skipped. The zero test comes first because a modulo by zero is undefined. Read unsigned, -1
   // becomes 4294967295, so after frame 0 practically all frames are skipped.
   const bool skip = gFrameSkip != 0 && sFrameCounter % U32(gFrameSkip) != 0;
   // Raised before the call, so code that runs inside renderFrame and asks getRenderFrameCounter
   // gets the number of the frame being made.
   sRenderFrameCounter++;
   Canvas->renderFrame(skip, true, true);
   // gamePassWait uses this to choose whether the next pass is timed by the canvas or left to the
   // ticks and events.
   sCanvasDrew = Canvas->lastFrameDrawn();
   sFrameCounter++;
}

/// The listener follows the camera, or, with a player-centric listener, the control object
/// two units up.
bool placeListener()
{
   MatrixF camera;
   Point3F velocity;
   // Asked for before the listener mode is known, though only the camera mode uses the result.
   // Without a server connection it is false and the listener stays where it was last put.
   const bool haveCamera = GameGetControlCamera(&camera, &velocity);
   if (!GameUsesPlayerCentricListener())
   {
      if (haveCamera)
         alxSetListenerTransform(camera);
      return true;
   }
   GameConnection* connection = GameConnection::getServerConnection();
   // The control object may be absent even with a connection. The listener then keeps its last
   // transform and the step still reports success, so the rest of the client tick runs.
   if (ShapeBase* control = connection ? connection->getControlObject() : nullptr)
   {
      // A copy, so raising the position moves the listener and not the object. The orientation
      // stays that of the control object.
      MatrixF transform = control->getTransform();
      transform.setPosition(transform.getPosition() + Point3F(0.0f, 0.0f, ListenerHeight));
      alxSetListenerTransform(transform);
   }
   return true;
}

/// The collision test tool queries the world around the camera, when there is one.
bool collideAroundCamera()
{
   MatrixF camera;
   Point3F velocity;
   // Both outputs have to be fetched for the test to succeed, although the velocity itself is not
   // used here.
   if (GameGetControlCamera(&camera, &velocity))
      gCollisionTest.collide(camera);
   return true;
}

/// The audio update, at most every 125 ms of real time.
bool updateAudio()
{
   const U32 now = sRealClock();
   // The unsigned difference stays right when the millisecond counter wraps: a last update at
   // 4294967290 and a current time of 130 give 136, which is enough for an update.
   sClientTickState.audioUpdated = now - sClientTickState.lastAudioUpdate >= AudioUpdateInterval;
   if (sClientTickState.audioUpdated)
   {
      Audio::update();
      // Set to the present time and not advanced by 125, so updates missed during a long frame are
      // dropped instead of being made up in a burst.
      sClientTickState.lastAudioUpdate = now;
   }
   return true;
}

/// The audio emitters' volumes, with the audio update.
bool updateAudioEmitters()
{
   if (sClientTickState.audioUpdated)
      AudioEmitterManager::update();
   return true;
}

bool initNetwork()
{
   // This is the first start-up step, and its false ends the sequence before any other service is
   // created. DemoGame::main then returns at once.
   if (Net::init())
      return true;
   Platform::AlertOK("Network Error", "Unable to initialize the network... aborting.");
   return false;
}

/// The texture statistics read before any texture exists: -1, not yet measured.
bool initVideoCounters()
{
   Con::setFloatVariable("Video::texResidentPercentage", -1.0f);
   // Con::init belongs to the engine start-up, so the console already exists when this game world
   // step sets its variables.
   Con::setIntVariable("Video::textureCacheMisses", -1);
   return true;
}

bool bindFrameVariables()
{
   // The console gets the addresses of the globals, so a script's assignment changes them directly
   // and processFrame sees it at the next frame. The declared console types must match the C++
   // types of the variables.
   Con::addVariable("timeScale", TypeF32, &gTimeScale);
   Con::addVariable("timeAdvance", TypeS32, &gTimeAdvance);
   Con::addVariable("frameSkip", TypeS32, &gFrameSkip);
   return true;
}

bool setTypeMasks()
{
   // The console's integers are signed, so a mask with bit 31 set would show as a negative number
   // in script. The bits are the same, and bitwise tests still work.
   for (const TypeMask& mask : sTypeMasks)
      Con::setIntVariable(mask.name, S32(mask.mask));
   return true;
}

/// The global material property map, named so that addMaterialMapping finds it.
bool createMaterialPropertyMap()
{
   MaterialPropertyMap* map = new MaterialPropertyMap;
   // Needs Sim::init to have run, as the root group is used here. If registration fails the map is
   // deleted at once and start-up goes on without it, because the step still returns true.
   if (map->registerObject("MaterialPropertyMap"))
      Sim::getRootGroup()->addObject(map);
   else
   {
      delete map;
      Con::errorf("initGameWorld - could not register the MaterialPropertyMap");
   }
   return true;
}

/// The client's two decal managers, each in the client container and then the client scene
/// graph (never registered as simulation objects).
bool createDecalManagers()
{
   // Has to follow the step that creates the scene graphs, since gClientSceneGraph is used without
   // a test. removeDecalManagers undoes the two additions in the reverse order.
   gDecalManager = new DecalManager;
   gClientContainer.addObject(gDecalManager);
   gClientSceneGraph->addObjectToScene(gDecalManager);
   gFxDecalManager = new fxDecalManager;
   gClientContainer.addObject(gFxDecalManager);
   gClientSceneGraph->addObjectToScene(gFxDecalManager);
   return true;
}

/// Shutdown: each decal manager leaves the client scene graph and the client container.
bool removeDecalManagers()
{
   // The casts give both pointers one type, which the braced list needs. A null pointer stays null
   // through the cast, so the test in the loop works when start-up ended before the managers were
   // made.
   for (SceneObject* manager : {static_cast<SceneObject*>(gDecalManager), static_cast<SceneObject*>(gFxDecalManager)})
   {
      if (!manager)
         continue;
      // The scene graph may be missing after an incomplete start-up. The container is a global
      // object and needs no such test.
      if (gClientSceneGraph)
         gClientSceneGraph->removeObjectFromScene(manager);
      gClientContainer.removeObject(manager);
   }
   return true;
}

bool deleteDecalManagers()
{
   // Runs after removeDecalManagers, so neither the container nor a scene graph still names the
   // objects when they go. Deleting a null pointer does nothing, and clearing the globals
   // afterwards makes a second call harmless.
   delete gDecalManager;
   delete gFxDecalManager;
   gDecalManager = nullptr;
   gFxDecalManager = nullptr;
   return true;
}

// The sequences. Each step calls one function of its subsystem; a subsystem joins its
// sequences when it is built.
const GameStep sEngineStartup[] = {
   {"Net::init", initNetwork},
   {"PlatformAssert::create", [] { PlatformAssert::create(); return true; }},
   {"FrameAllocator::init", [] { FrameAllocator::init(FrameAllocator::DefaultSize); return true; }},
   {"StringTable::create", [] { StringTableImpl::create(); return true; }},
   {"TextureManager::create", [] { TextureManager::create(); return true; }},
   {"ResourceManager::create", [] { ResourceManagerImpl::create(); return true; }},
   {"ResourceManager::registerExtension .jpg",
    [] { ResourceManager->registerExtension(".jpg", constructBitmapJPEG); return true; }},
   {"ResourceManager::registerExtension .png",
    [] { ResourceManager->registerExtension(".png", constructBitmapPNG); return true; }},
   {"ResourceManager::registerExtension .gif",
    [] { ResourceManager->registerExtension(".gif", constructBitmapGIF); return true; }},
   {"ResourceManager::registerExtension .dbm",
    [] { ResourceManager->registerExtension(".dbm", constructBitmapDBM); return true; }},
   {"ResourceManager::registerExtension .bmp",
    [] { ResourceManager->registerExtension(".bmp", constructBitmapBMP); return true; }},
   {"ResourceManager::registerExtension .bm8",
    [] { ResourceManager->registerExtension(".bm8", constructBitmapBM8); return true; }},
   {"ResourceManager::registerExtension .uft",
    [] { ResourceManager->registerExtension(".uft", GFont::createFromStream); return true; }},
   {"ResourceManager::registerExtension .dif",
    [] { ResourceManager->registerExtension(".dif", InteriorResource::create); return true; }},
   {"ResourceManager::registerExtension .ter",
    [] { ResourceManager->registerExtension(".ter", constructTerrainFile); return true; }},
   {"ResourceManager::registerExtension .dts",
    [] { ResourceManager->registerExtension(".dts", TSShape::createFromStream); return true; }},
   {"ResourceManager::registerExtension .dml",
    [] { ResourceManager->registerExtension(".dml", MaterialList::createFromDml); return true; }},
   {"ResourceManager::registerExtension .map",
    [] { ResourceManager->registerExtension(".map", InteriorMapResource::create); return true; }},
   {"Con::init", [] { Con::init(); return true; }},
   {"NetStringTable::create", [] { NetStringTable::create(); return true; }},
   {"BanList::create", [] { BanList::create(); return true; }},
   {"TelnetConsole::create", [] { TelnetConsole::create(); return true; }},
   {"TelnetDebugger::create", [] { TelnetDebugger::create(); return true; }},
   {"Platform::initProcessor", [] { Platform::initProcessor(); return true; }},
   {"Math::init", [] { Math::init(0); return true; }},
   {"Platform::init", [] { Platform::init(); return true; }},
   {"Video::setActivationHooks",
    [] {
       // Hands over this file's two display functions as callbacks, so the video code can suspend
       // and resume input and drawing without knowing about the canvas.
       Video::setActivationHooks(suspendGameDisplay, resumeGameDisplay);
       return true;
    }},
   {"InteriorLMManager::init", [] { gInteriorLMManager.init(); return true; }},
   {"TSShapeInstance::init", [] { TSShapeInstance::init(); return true; }},
   {"Platform::registerPrefs", [] { Platform::registerPrefs(); return true; }},
};

// The order carries dependencies: Sim::init comes before the property map joins the root group,
// and the scene graphs come before the decal managers. The start-up script runs last, so the type
// masks, preferences and bound variables are in place when the mods' main.cs files execute.
const GameStep sGameWorldStartup[] = {
   {"video counters", initVideoCounters},
   {"timeScale, timeAdvance, frameSkip", bindFrameVariables},
   {"$TypeMasks", setTypeMasks},
   {"Video::numTexelsLoaded",
    [] {
       // Binds the address of the texture manager's own counter, so script reads the current value
       // without an update step.
       Con::addVariable("Video::numTexelsLoaded", TypeS32, TextureManager::getTexelCounter());
       return true;
    }},
   {"TerrainRender::init", [] { TerrainRender::init(); return true; }},
   {"MasterServerAddress", [] { registerMasterServerAddress(); return true; }},
   {"game preferences", GameBindPreferences},
   {"ShowTSShape::init", [] { ShowTSShape::init(); return true; }},
   {"MoveManager::init", [] { MoveManager::init(); return true; }},
   {"DemoNetInterface", [] { installDemoNetInterface(); return true; }},
   {"EffectGenerators::create", [] { EffectGenerators::create(); return true; }},
   {"Sim::init", [] { Sim::init(); return true; }},
   {"GlobalActionMap", [] { ActionMap::createGlobalActionMap(); return true; }},
   {"MaterialPropertyMap", createMaterialPropertyMap},
   {"LightManager::initPrefs", [] { LightManager::initPrefs(); return true; }},
   {"qfLightingModelManager::registerModels", [] { qfLightingModelManager::registerModels(); return true; }},
   {"scene lighting: 3D views wait, the canvas repaints",
    [] {
       // Both hooks are installed before the start-up script, so they are in place for whatever
       // that script sets going. The paint function looks at Canvas at each call, because no
       // canvas need exist yet.
       GuiTSCtrl::setLightingQuery(SceneLighting::isLighting);
       SceneLighting::setPaintFunction([] {
          if (Canvas)
             Canvas->paint();
       });
       return true;
    }},
   {"client and server SceneGraph", SceneGraphWorld::create},
   {"DecalManager and fxDecalManager", createDecalManagers},
   {"initEffectsKit", [] { initEffectsKit(); return true; }},
   {"DetailManager", [] { DetailManager::create(); return true; }},
   {"server PathManager", [] { PathManager::create(true); return true; }},
   {"client PathManager", [] { PathManager::create(false); return true; }},
   {"BadWordFilter", [] { BadWordFilter::create(); return true; }},
   {"ChunkFile::initChunkMappings", [] { ChunkFile::initChunkMappings(); return true; }},
   {"runStartupScript", [] { return runStartupScript(sArgc, sArgv); }},
};

// Input from the platform, the network and the telnet connections is taken in before the time
// event is posted. processEvents comes last and dispatches what has gathered; a time event handled
// by DemoGame runs a whole frame inside this step.
const GameStep sMainLoopPass[] = {
   {"GameInterface::playJournalEvent", [] { Game->playJournalEvent(); return true; }},
   {"Net::process", [] { Net::process(); return true; }},
   {"Platform::process", [] { Platform::process(); return true; }},
   {"TelnetConsole::process",
    [] {
       if (TelConsole)
          TelConsole->process();
       return true;
    }},
   {"TelnetDebugger::process",
    [] {
       if (TelDebugger)
          TelDebugger->process();
       return true;
    }},
   {"Platform::postTimeEvent", [] { Platform::postTimeEvent(); return true; }},
   {"GameInterface::processEvents", [] { Game->processEvents(); return true; }},
};

// The server ticks and sends first, then the events due within the step run, then the client ticks
// and sends. Drawing follows the client tick, so the canvas shows the state just simulated. The
// server, the events and the client advance by the same step, which keeps their clocks together.
const GameStep sFrame_[] = {
   {"Platform::advanceTime", [] { Platform::advanceTime(sFrame.elapsed); return true; }},
   {"tickServer", [] { sFrame.serverTicked = tickServer(sFrame.step); return true; }},
   {"NetInterface::sendToClients",
    [] {
       // Tied to the tick: frames usually come more often than ticks, and without a tick the
       // server's simulation has not advanced.
       if (sFrame.serverTicked)
          GNet->sendToClients();
       return true;
    }},
   {"Sim::advanceTime", [] { Sim::advanceTime(sFrame.step); return true; }},
   {"tickClient", [] { sFrame.clientTicked = tickClient(sFrame.step); return true; }},
   {"NetInterface::sendToServer",
    [] {
       if (sFrame.clientTicked)
          GNet->sendToServer();
       return true;
    }},
   {"qfObjectShadows::purgeStaleShadows", [] { qfObjectShadows::purgeStaleShadows(); return true; }},
   {"GuiCanvas::renderFrame", [] { renderCanvasFrame(); return true; }},
   {"NetInterface::checkTimeouts", [] { GNet->checkTimeouts(); return true; }},
   {"updateFrameRates",
    [] {
       sFrameRates.update(sRealClock(), Platform::getVirtualMilliseconds());
       return true;
    }},
   {"Sim::Time",
    [] {
       // Virtual milliseconds become seconds, so 1500 ms reads as 1.5. The value is set late in
       // the frame, so scripts run by this frame's ticks still see the time of the frame before.
       Con::setFloatVariable("Sim::Time", F32(Platform::getVirtualMilliseconds()) / 1000.0f);
       return true;
    }},
};

// The process list advances before the listener and the collision tool read the camera, so both
// use this tick's position. The audio update comes after the listener has been placed, and the
// emitters come after the audio update.
const GameStep sClientTick[] = {
   {"ShowTSShape::advanceTime", [] { ShowTSShape::advanceTime(sClientTickState.step); return true; }},
   {"effectsKitFrameUpdate", [] { effectsKitFrameUpdate(); return true; }},
   {"ITickable::advanceGlobalTime", [] { ITickable::advanceGlobalTime(sClientTickState.step); return true; }},
   {"ProcessList::advanceClientTime",
    [] {
       // Kept for two readers: tickClient returns it, and the frame sequence uses that to decide
       // whether anything is sent to the server.
       sClientTickState.ticked = gClientProcessList.advanceClientTime(sClientTickState.step);
       return true;
    }},
   {"alxSetListenerTransform", placeListener},
   {"CollisionTest::collide", collideAroundCamera},
   {"GameConnection::detectLag",
    [] {
       if (GameConnection* connection = GameConnection::getServerConnection())
          connection->detectLag();
       return true;
    }},
   {"Audio::update", updateAudio},
   {"AudioEmitterManager::update", updateAudioEmitters},
};

// The script's onExit runs first, while the simulation and its objects still exist. The decal
// managers leave the scene before the scene graphs are destroyed and are deleted only afterwards,
// so no graph keeps a pointer to a deleted object.
const GameStep sGameWorldShutdown[] = {
   {"onExit", [] { Con::executef(1, "onExit"); return true; }},
   {"BadWordFilter deleted", [] { BadWordFilter::destroy(); return true; }},
   {"server PathManager deleted", [] { PathManager::destroy(true); return true; }},
   {"client PathManager deleted", [] { PathManager::destroy(false); return true; }},
   {"DetailManager", [] { DetailManager::destroy(); return true; }},
   {"Zephrane::clearLists", [] { Zephrane::clearLists(); return true; }},
   {"Sim::shutdown", [] { Sim::shutdown(); return true; }},
   {"Audio::shutdownDriver", [] { Audio::shutdownDriver(); return true; }},
   {"decal managers leave the client scene", removeDecalManagers},
   {"scene roots leave their scenes", [] { SceneGraphWorld::removeRoots(); return true; }},
   {"scene roots and scene graphs deleted", [] { SceneGraphWorld::destroy(); return true; }},
   {"decal managers deleted", deleteDecalManagers},
   {"TerrainRender blend bitmap deleted", [] { TerrainRender::deleteBlendBitmap(); return true; }},
   {"TerrainRender::flushCache", [] { TerrainRender::flushCache(); return true; }},
};

// Largely the reverse of the engine start-up, ending with Net::shutdown, the counterpart of its
// first step. Purging the resources comes first, while the texture manager, the console and the
// string table are still there, and the managers themselves go near the end.
const GameStep sEngineShutdown[] = {
   {"ResourceManager::purge",
    [] {
       if (ResourceManager)
          ResourceManager->purge();
       return true;
    }},
   {"RedBookDevice::destroyAll", [] { RedBookDevice::destroyAll(); return true; }},
   {"TSShapeInstance::destroy", [] { TSShapeInstance::destroy(); return true; }},
   {"InteriorLMManager::shutdown", [] { gInteriorLMManager.shutdown(); return true; }},
   {"TextureManager::preDestroy",
    [] {
       // Texture shutdown has two halves: this one runs before the platform shuts down, the other
       // after the resource manager is gone. Both ask isCreated, so they do nothing without a
       // manager.
       if (TextureManager::isCreated())
          TextureManager::preDestroy();
       return true;
    }},
   {"shutdownShaderKit", [] { shutdownShaderKit(); return true; }},
   {"Platform::shutdown", [] { Platform::shutdown(); return true; }},
   {"TelnetDebugger::destroy", [] { TelnetDebugger::destroy(); return true; }},
   {"TelnetConsole::destroy", [] { TelnetConsole::destroy(); return true; }},
   {"BanList::destroy", [] { BanList::destroy(); return true; }},
   {"NetStringTable::destroy", [] { NetStringTable::destroy(); return true; }},
   {"Con::shutdown", [] { Con::shutdown(); return true; }},
   {"ResourceManager::destroy", [] { ResourceManagerImpl::destroy(); return true; }},
   {"TextureManager::destroy",
    [] {
       if (TextureManager::isCreated())
          TextureManager::destroy();
       return true;
    }},
   {"StringTable::destroy", [] { StringTableImpl::destroy(); return true; }},
   {"FrameAllocator::destroy", [] { FrameAllocator::destroy(); return true; }},
   {"PlatformAssert::destroy", [] { PlatformAssert::destroy(); return true; }},
   {"Net::shutdown", [] { Net::shutdown(); return true; }},
};

// A sequence of its own, run through GameInitShaderKit and not by the engine or game world
// start-up.
const GameStep sCanvasStartup[] = {
   {"initShaderKit", initShaderKit},
};

// Steps that drop texture data. Whatever is added here needs its counterpart in sTextureResurrect.
const GameStep sTextureKill[] = {
   {"TextureManager::flush", [] { TextureManager::flush(); return true; }},
   {"killShaderKit", [] { killShaderKit(); return true; }},
};

const GameStep sTextureResurrect[] = {
   {"TextureManager::resurrect", [] { TextureManager::resurrect(); return true; }},
   {"resurrectShaderKit", [] { resurrectShaderKit(); return true; }},
};

// The count is computed from the array itself, so a step can be added without touching a number.
// The argument must be a real array: for a pointer the division would give a wrong count.
#define GAME_SEQUENCE(name, steps) {name, steps, sizeof(steps) / sizeof(steps[0])}
// The position in this table is the sequence's index. The rows must stay in the order of
// SequenceIndex, or a call would run a different sequence, with nothing to report it when
// compiling.
const GameSequence sSequences[] = {
   GAME_SEQUENCE("engine start-up", sEngineStartup),
   GAME_SEQUENCE("game world start-up", sGameWorldStartup),
   GAME_SEQUENCE("main loop pass", sMainLoopPass),
   GAME_SEQUENCE("frame", sFrame_),
   GAME_SEQUENCE("client tick", sClientTick),
   GAME_SEQUENCE("game world shutdown", sGameWorldShutdown),
   GAME_SEQUENCE("engine shutdown", sEngineShutdown),
   GAME_SEQUENCE("canvas start-up", sCanvasStartup),
   GAME_SEQUENCE("texture kill", sTextureKill),
   GAME_SEQUENCE("texture resurrect", sTextureResurrect),
};
#undef GAME_SEQUENCE

// Indices into sSequences, counted from 0, so EngineStartup is 0 and TextureResurrect is 9. A new
// sequence needs an entry here and a row there at the same place.
enum SequenceIndex
{
   EngineStartup,
   GameWorldStartup,
   MainLoopPass,
   Frame,
   ClientTick,
   GameWorldShutdown,
   EngineShutdown,
   CanvasStartup,
   TextureKill,
   TextureResurrect,
};
} // namespace

// Cleared by suspendGameDisplay and set again by resumeGameDisplay. While it is false the canvas
// is not drawn, but the ticks, the events and the network steps go on.
bool GameRenderingActive = true;
F32 gTimeScale = 1.0f;
// When not 0 it replaces the measured time: each frame simulates exactly this many milliseconds,
// whatever the clock says, and gTimeScale has no effect.
S32 gTimeAdvance = 0;
S32 gFrameSkip = 0;

// The returned table is static, so the caller must not free it and may keep the pointer. The count
// is passed out because the pointer alone doesn't carry it.
const GameSequence* getGameSequences(U32& count)
{
   count = sizeof(sSequences) / sizeof(sSequences[0]);
   return sSequences;
}

// Stops at the first step that returns false, and the steps after it do not run. A step whose
// failure should not end its sequence therefore has to return true itself, as
// createMaterialPropertyMap does. An empty sequence succeeds.
bool runGameSequence(const GameSequence& sequence)
{
   for (U32 i = 0; i < sequence.count; i++)
      if (!sequence.steps[i].run())
         return false;
   return true;
}

bool initEngineServices() { return runGameSequence(sSequences[EngineStartup]); }

bool initGameWorld(S32 argc, const char** argv)
{
   // Stored before the sequence runs, because its last step hands both values to runStartupScript.
   sArgc = argc;
   sArgv = argv;
   return runGameSequence(sSequences[GameWorldStartup]);
}

bool runStartupScript(S32 argc, const char** argv)
{
   // Messages and break points of the start-up text name the first argument, when there is one.
   Con::evaluate(sStartupScript, false, argc > 1 ? argv[1] : nullptr);
   return true;
}

// The result is dropped on purpose of the design of these steps: each one returns true, so the
// whole sequence runs even when an earlier part had nothing to release.
void shutdownGameWorld() { runGameSequence(sSequences[GameWorldShutdown]); }
void shutdownEngineServices() { runGameSequence(sSequences[EngineShutdown]); }

// Turns the measured time into the simulation step and runs one frame. At a scale of 0.5 a frame
// of 33 ms gives 16.5 and so a step of 16. After a pause of 5000 ms the clamp leaves 1024, and the
// remaining time is dropped instead of being caught up later.
void processFrame(U32 elapsedMs)
{
   sFrame.elapsed = elapsedMs > MaxFrameElapsed ? MaxFrameElapsed : elapsedMs;
   // A negative scale or advance runs no ticks.
   if (gTimeAdvance != 0)
      sFrame.step = gTimeAdvance > 0 ? U32(gTimeAdvance) : 0;
   else
   {
      const F32 scaled = F32(sFrame.elapsed) * gTimeScale;
      // The upper bound is the largest F32 below 2^32. Converting a float outside the range of U32
      // is undefined, so zero, negative and huge products give a step of 0, and so does a NaN,
      // which fails both comparisons.
      sFrame.step = scaled > 0.0f && scaled < 4294967040.0f ? U32(scaled) : 0;
   }
   runGameSequence(sSequences[Frame]);
}

// Returns whether the process list ticked, which decides if the frame sends anything to the
// clients. A step shorter than the time left to the next tick may well return false.
bool tickServer(U32 stepMs)
{
   return gServerProcessList.advanceServerTime(stepMs);
}

U32 getRenderFrameCounter() { return sRenderFrameCounter; }

U32 getLastAudioUpdateTime() { return sClientTickState.lastAudioUpdate; }

// Affects the canvas pace, the audio interval, the frame rates and the wait between passes. The
// simulation is not driven by it, since its step comes from processFrame. Null brings back the
// platform's clock.
void setFrameClock(U32 (*realMilliseconds)())
{
   sRealClock = realMilliseconds ? realMilliseconds : Platform::getRealMilliseconds;
}

bool GameGetControlCamera(MatrixF* transform, Point3F* velocity)
{
   GameConnection* connection = GameConnection::getServerConnection();
   // The calls are chained, so the velocity is not asked for when there is no connection or no
   // transform. On false the transform may already have been written, so callers must use neither
   // output.
   return connection && connection->getControlCameraTransform(0.0f, transform) &&
          connection->getControlCameraVelocity(velocity);
}

bool tickClient(U32 stepMs)
{
   sClientTickState.step = stepMs;
   // Cleared first, so that a sequence ending before the process list step would report no tick
   // and not the result of the previous call.
   sClientTickState.ticked = false;
   runGameSequence(sSequences[ClientTick]);
   return sClientTickState.ticked;
}

// Grants a turn when the due time has come, and counts on from the due time and not from the call,
// so small delays do not add up. With an interval of 16 and next at 100, a call at 105 sets next
// to 116. A call at 130 is too late for that and sets 146. With an interval of 0 each call passes
// as long as the clock does not go back.
bool FramePace::take(F64 now, F64 interval)
{
   if (now < next)
      return false;
   // A call more than one interval late starts the count again from it.
   next = now - next < interval ? next + interval : now + interval;
   return true;
}

// Finds how long the main loop may wait before something is due. The canvas limit is in real time;
// ticks and events are in simulation time and are converted. With scale 0.5, a server tick in 32
// ms, a client tick in 20 and an event in 50, the nearest is 20, or 40 real ms; a frame due in 16
// still wins.
U32 computePassWait(const PassWaitState& state)
{
   // With a fixed advance each frame moves the simulation by the same amount however little time
   // has passed, so waiting for a due time would only slow it down.
   if (state.timeAdvance != 0)
      return 1;
   U32 wait = state.frame < MaxPassWait ? state.frame : MaxPassWait;
   // At a scale of 0 or less the simulation stands still, so no tick or event comes nearer and the
   // canvas limit alone counts. The test also keeps the division below from dividing by zero.
   if (state.timeScale > 0.0f)
   {
      U32 simulated = state.serverTick < state.clientTick ? state.serverTick : state.clientTick;
      simulated = simulated < state.event ? simulated : state.event;
      if (simulated != PassWaitState::NoLimit)
      {
         // Rounded up so that the pass does not start just before the tick: 5 ms of simulation at
         // scale 2 take 2.5 real ms, and the wait is 3. The comparison is made in F64 before the
         // conversion, so a tiny scale with its huge quotient cannot overflow the U32.
         const F64 real = std::ceil(F64(simulated) / F64(state.timeScale));
         if (real < F64(wait))
            wait = U32(real);
      }
   }
   // Something already due gives 0, which becomes 1 here, so the result is at least one
   // millisecond.
   return wait > 1 ? wait : 1;
}

// Collects the due times for computePassWait from the process lists, the event queue and the
// canvas. It reads them without changing anything, so it can be called as often as the platform
// likes between passes.
U32 gamePassWait()
{
   PassWaitState state = {PassWaitState::NoLimit, PassWaitState::NoLimit, PassWaitState::NoLimit,
                          gTimeScale, gTimeAdvance, PassWaitState::NoLimit};
   // The server ticks when its time reaches the next multiple of a tick; the client when its
   // time passes its last tick.
   state.serverTick = gServerProcessList.getLastTick() + ProcessList::TickMs - gServerProcessList.getTime();
   // Without a server connection the client tick stays at NoLimit and cannot shorten the wait.
   if (GameConnection::getServerConnection())
   {
      const U32 clientTick = gClientProcessList.getLastTick(), clientTime = gClientProcessList.getTime();
      // The extra 1 is there because the client must pass its last tick and not just reach it: a
      // last tick of 352 at time 340 gives 13. When the time has already passed the tick, the
      // answer is 1. The comparison also keeps the unsigned subtraction from wrapping.
      state.clientTick = clientTick >= clientTime ? clientTick - clientTime + 1 : 1;
   }
   SimTime next;
   if (Sim::getNextEventTime(&next))
   {
      const SimTime now = Sim::getCurrentTime();
      // An overdue event gives 0 instead of an unsigned difference that would wrap to a huge wait.
      state.event = next > now ? next - now : 0;
   }
   // A canvas that drew its last frame likely draws the next as soon as the cap lets it; one
   // with nothing new is called again with the ticks, whose pre-render pass finds what comes.
   if (Canvas && GameRenderingActive && sCanvasDrew)
   {
      // Reads the due time without calling take(), which would use up the turn of the frame that
      // is being waited for.
      const F64 left = sCanvasPace.next - F64(sRealClock());
      state.frame = left > 0.0 ? U32(std::ceil(left)) : 0;
   }
   return computePassWait(state);
}

// Keeps smoothed frame times for the real and the virtual clock and publishes their reciprocals as
// rates. The first call has no earlier time to compare with, so it only sets the marks. A steady
// 16 ms per frame brings the average to 0.016 and the published text to 62.5.
void FrameRates::update(U32 realMs, U32 virtualMs)
{
   // The frame times are differences of the millisecond counters, taken before they become F32
   // seconds: the counters themselves outgrow an F32's 24 bits after hours (the wall clock
   // counts from the machine's start), and then whole frames would vanish in the rounding.
   if (!mInitialised)
   {
      // The mark lies 250 ms ahead and publishing needs more than 500 ms beyond it, so the texts
      // change at most about every 750 ms. A first call at 1000 sets 1250, and the first
      // publication comes at 1751 or later.
      mPublishMark = realMs + 250;
      mInitialised = true;
   }
   else
   {
      // Each new frame counts 7 percent and the history 93 percent, so a single slow frame moves
      // the shown rate only a little.
      mRealAverage = F32(realMs - mRealLast) / 1000.0f * 0.07f + mRealAverage * 0.93f;
      mVirtualAverage = F32(virtualMs - mVirtualLast) / 1000.0f * 0.07f + mVirtualAverage * 0.93f;
   }
   // Stored on the first call too, so the second call already has a true difference.
   mRealLast = realMs;
   mVirtualLast = virtualMs;
   // Just after publishing, the time is still before the mark and the unsigned difference is huge.
   // Read as signed it is negative, so the test fails as it should, and it also works across a
   // wrap of the counter.
   if (S32(realMs - mPublishMark) > 500)
   {
      char text[32];
      Platform::sprintf(text, sizeof(text), "%4.1f", 1.0f / mRealAverage);
      Con::setVariable("fps::real", text);
      Platform::sprintf(text, sizeof(text), "%4.1f", 1.0f / mVirtualAverage);
      Con::setVariable("fps::virtual", text);
      mPublishMark = realMs + 250;
   }
}

S32 DemoGame::main(S32 argc, const char** argv)
{
   if (!initEngineServices())
      return 0;
   // Has to wait for initEngineServices, which brings up the console, and has to come before
   // initGameWorld, whose start-up script may read these variables.
   Con::setIntVariable("Game::argc", argc);
   for (S32 i = 0; i < argc; i++)
      Con::setVariable(Platform::formatTemp("Game::argv%d", i), argv[i]);
   // A failed start-up still goes through both shutdown sequences below, so their steps have to
   // cope with objects that were not created. That is why removeDecalManagers and the texture
   // steps test before they act.
   if (!initGameWorld(argc, argv))
      Platform::AlertOK("Error", "Failed to initialize game, shutting down.");
   else
   {
      // Installed for the duration of the loop only. It is taken away before the shutdown, because
      // gamePassWait reads the simulation, the connection and the canvas, which are being torn
      // down from then on.
      Platform::setPassWaitFunction(gamePassWait);
      // Tested between passes, so the pass in which running is cleared still completes all its
      // steps.
      while (running)
         runGameSequence(sSequences[MainLoopPass]);
      Platform::setPassWaitFunction(nullptr);
   }
   shutdownGameWorld();
   shutdownEngineServices();
   return 0;
}

// Offers the event to the global action map, then to the canvas, then to the ordinary action maps,
// and stops at the first that takes it. Global bindings thus work even while a control has the
// input, and game bindings get just what the canvas left over. False means that nobody used the
// event.
bool dispatchInputEvent(const InputEvent* event)
{
   if (ActionMap::handleEventGlobal(event))
      return true;
   if (Canvas && Canvas->processInputEvent(event))
      return true;
   return ActionMap::handleEvent(event);
}

void DemoGame::processInputEvent(const InputEvent* event) { dispatchInputEvent(event); }
void DemoGame::processPacketReceiveEvent(const PacketReceiveEvent* event) { GNet->processPacketReceiveEvent(event); }

// Only clears the flag. The loop in DemoGame::main ends after the current pass, and the shutdown
// sequences run from there and not from inside this event.
void DemoGame::processQuitEvent() { running = false; }

void DemoGame::textureKill() { runGameSequence(sSequences[TextureKill]); }

void DemoGame::textureResurrect() { runGameSequence(sSequences[TextureResurrect]); }

// The sequence has a single step, so the result is that of initShaderKit.
bool GameInitShaderKit() { return runGameSequence(sSequences[CanvasStartup]); }

void resumeGameDisplay()
{
   // The reverse of suspendGameDisplay: the manager is enabled first, and the active state is
   // looked at afterwards. Each part is tested, so a call while nothing is suspended leaves the
   // input manager as it is.
   if (!Input::isEnabled())
      Input::enableManager();
   if (!Input::isActive())
      Platform::bringWindowToFront();
   GameRenderingActive = true;
   // Nothing was drawn while rendering was off, so the canvas's record of what needs updating is
   // reset along with the return to drawing.
   if (Canvas)
      Canvas->resetUpdateRegions();
}

void suspendGameDisplay(bool stopRendering)
{
   // Input is deactivated while its manager is still enabled, and the manager is disabled after
   // that.
   if (Input::isActive())
      Input::deactivate();
   if (Input::isEnabled())
      Input::disableManager();
   // With false, input stops but drawing goes on. The flag is left as it was, so such a call does
   // not restart rendering that an earlier call stopped.
   if (stopRendering)
      GameRenderingActive = false;
}

// The point where the main loop's event dispatch turns into a frame: the elapsed time goes on
// unclamped, and processFrame limits it.
void DemoGame::processTimeEvent(const TimeEvent* event) { processFrame(event->elapsedTime); }

void DemoGame::processMouseMoveEvent(const MouseMoveEvent* event)
{
   // Mouse events can arrive before the canvas exists or after it has gone; they are dropped then.
   if (Canvas)
      Canvas->processMouseMoveEvent(event);
}

void DemoGame::processConnectedAcceptEvent(const ConnectedAcceptEvent* event) { TCPObject::processAcceptEvent(*event); }

void DemoGame::processConnectedReceiveEvent(const ConnectedReceiveEvent* event)
{
   TCPObject::processReceiveEvent(*event);
}

void DemoGame::processConnectedNotifyEvent(const ConnectedNotifyEvent* event) { TCPObject::processNotifyEvent(*event); }

void DemoGame::processConsoleEvent(const ConsoleEvent* event)
{
   // Evaluated by the simulation queue at the next advance, not inside the dispatch. The text
   // is bounded by the record's size, whatever its bytes hold.
   char text[MaxConsoleLineSize];
   // The record's size includes its fixed part. The comparison comes first because the sizes are
   // unsigned: a record shorter than BaseSize would otherwise wrap to a huge length instead of
   // giving 0.
   U32 length = event->size > ConsoleEvent::BaseSize ? event->size - ConsoleEvent::BaseSize : 0;
   // Leaves one byte for the terminator. A longer line is cut to MaxConsoleLineSize - 1 bytes, and
   // the rest is dropped.
   if (length > MaxConsoleLineSize - 1)
      length = MaxConsoleLineSize - 1;
   Platform::memcpy(text, event->data, length);
   // The copied bytes need not end in a zero, so the terminator is written here. For an empty
   // record it makes text an empty string.
   text[length] = 0;
   const char* argv[] = {"eval", text};
   // Posted for the current simulation time, so it is due at once when the queue next advances,
   // within the Sim::advanceTime step of a frame.
   Sim::postEvent(Sim::getRootGroup(), new SimConsoleEvent(2, argv, false), Sim::getCurrentTime());
}
