// The game's life from start-up to shutdown: the game object DemoGame, the engine services and
// the game world it builds, the built-in start-up text that hands control to the mods' scripts,
// the main loop, and the frame that every TimeEvent becomes.
//
// Each of these orders is one table of named steps, read top to bottom; each step calls one
// function of its subsystem, and a subsystem adds its steps in their place when it is built.
// A step that fails (only the network start and the start-up text can) ends its sequence.
#pragma once

#include "platform/gameInterface.h"
#include "platform/types.h"

struct GameStep
{
   const char* name;
   bool (*run)(); ///< false ends the sequence
};

struct GameSequence
{
   const char* name;
   const GameStep* steps;
   U32 count;
};

/// Every sequence, in the order of a run: engine start-up, game world start-up, one main-loop
/// pass, one frame, the client tick, game world shutdown, engine shutdown.
const GameSequence* getGameSequences(U32& count);
/// Runs the steps in order; false when one failed.
bool runGameSequence(const GameSequence& sequence);

bool initEngineServices();
bool initGameWorld(S32 argc, const char** argv);
bool runStartupScript(S32 argc, const char** argv);
void shutdownGameWorld();
void shutdownEngineServices();
/// One frame for the elapsed milliseconds of a TimeEvent.
void processFrame(U32 elapsedMs);
/// Each side's tick for a simulation step; true when a tick ran (its time passed a 32 ms boundary).
bool tickServer(U32 stepMs);
bool tickClient(U32 stepMs);
void updateFrameRates();

/// The game's one GameInterface.
class DemoGame : public GameInterface
{
public:
   S32 main(S32 argc, const char** argv) override;
   /// The texture manager drops its GL names before the context goes (flush) and uploads
   /// every texture into the new context (resurrect).
   void textureKill() override;
   void textureResurrect() override;
   void processPacketReceiveEvent(const PacketReceiveEvent* event) override;
   void processQuitEvent() override;
   void processTimeEvent(const TimeEvent* event) override;
   void processConsoleEvent(const ConsoleEvent* event) override;
};

/// The game's rendering-active flag: true at start, false while the application is deactivated.
/// The texture manager makes GL calls only while it is set (or while it resurrects).
extern bool GameRenderingActive;

/// The frame's script globals: timeScale, timeAdvance (a fixed step when not 0) and frameSkip.
extern F32 gTimeScale;
extern S32 gTimeAdvance;
extern S32 gFrameSkip;
