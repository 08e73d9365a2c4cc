// The game's life from start-up to shutdown: the game object DemoGame, the engine services and
// the game world it builds, the built-in start-up text that hands control to the mods' scripts,
// the main loop, and the frame that every TimeEvent becomes.
//
// Each of these orders is one table of named steps, read top to bottom. A step whose service
// belongs to a subsystem that does not exist yet has no function: it stands in its place in
// the order and does nothing until that subsystem fills it in. A step that fails (only the
// network start and the start-up text can) ends its sequence.
#pragma once

#include "platform/gameInterface.h"
#include "platform/types.h"

struct GameStep
{
   const char* name;
   bool (*run)(); ///< null while the service is not built; false ends the sequence
};

struct GameSequence
{
   const char* name;
   const GameStep* steps;
   U32 count;
};

/// Every sequence, in the order of a run: engine start-up, game world start-up, one main-loop
/// pass, one frame, the server tick, the client tick, game world shutdown, engine shutdown.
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
bool tickServer(U32 stepMs);
bool tickClient(U32 stepMs);
void updateFrameRates();

/// The game's one GameInterface.
class DemoGame : public GameInterface
{
public:
   S32 main(S32 argc, const char** argv) override;
   void processPacketReceiveEvent(const PacketReceiveEvent* event) override;
   void processQuitEvent() override;
   void processTimeEvent(const TimeEvent* event) override;
   void processConsoleEvent(const ConsoleEvent* event) override;
};

/// The frame's script globals: timeScale, timeAdvance (a fixed step when not 0) and frameSkip.
extern F32 gTimeScale;
extern S32 gTimeAdvance;
extern S32 gFrameSkip;
