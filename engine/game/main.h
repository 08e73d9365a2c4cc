// The game's life from start-up to shutdown: the game object DemoGame, the engine services and
// the game world it builds, the built-in start-up text that hands control to the mods' scripts,
// the main loop, and the frame that every TimeEvent becomes.
//
// Each of these orders is one table of named steps, read top to bottom; each step calls one
// function of its subsystem, and a subsystem adds its steps in their place when it is built.
// A step that fails (only the network start and the start-up text can) ends its sequence.
#pragma once

#include "math/mMatrix.h"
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
/// pass, one frame, the client tick, game world shutdown, engine shutdown; then those of events
/// that may come at any time: the canvas's creation (the window exists), and the GL context's
/// loss and return (texture kill and resurrect).
const GameSequence* getGameSequences(U32& count);
/// Runs the steps in order; false when one failed.
bool runGameSequence(const GameSequence& sequence);

bool initEngineServices();
bool initGameWorld(S32 argc, const char** argv);
bool runStartupScript(S32 argc, const char** argv);
void shutdownGameWorld();
void shutdownEngineServices();
/// Called by createCanvas and createEffectCanvas once the window and its GL context exist:
/// starts the shader kit; its result.
bool GameInitShaderKit();
/// The video layer's activation hooks. Losing activation deactivates and disables input and,
/// when asked (in full screen, where the GL context goes with the window), stops rendering and
/// texture uploads; regaining it enables input, brings the window to the front when input is not
/// active, renders again and repaints the whole canvas.
void suspendGameDisplay(bool stopRendering);
void resumeGameDisplay();
/// One frame for the elapsed milliseconds of a TimeEvent.
void processFrame(U32 elapsedMs);
/// The server and client ticks of a frame; true when a 32 ms tick ran.
bool tickServer(U32 stepMs);
bool tickClient(U32 stepMs);
/// Frames the canvas was called for (full or pre-render only), counted just before the call:
/// objects compare it with a stamp of their own to do per-frame work once per frame.
U32 getRenderFrameCounter();
/// The wall-clock ms of the frame's last audio update (0 before the first).
U32 getLastAudioUpdateTime();
/// The wall clock the frame reads for the audio pace and the frame rates, in ms: the
/// platform's real clock, or (tests) a clock of the caller's; null restores the platform's.
void setFrameClock(U32 (*realMilliseconds)());
/// The camera of the client's control object: true only with a connection to the server
/// whose control object gives its camera transform (no time step) and velocity.
bool GameGetControlCamera(MatrixF* transform, Point3F* velocity);
/// Offers a key, button or axis event to its takers in order until one takes it: the global
/// action map, then the canvas, then the other active action maps, the most recently pushed
/// first. True when one took it.
bool dispatchInputEvent(const InputEvent* event);
/// The frame-time cap of the canvas: calls at most one interval apart that average the rate, in
/// ms of real time.
struct FramePace
{
   F64 next = 0.0; ///< when the next call may come
   /// True, with the call counted, when a call may come at now; interval 0 lets every call come.
   bool take(F64 now, F64 interval);
};

/// What the main loop's wait between passes depends on: ms of simulated time until the
/// server's next tick, the client's next tick and the next simulation event (NoLimit where
/// there is none), the time scale and the fixed advance of a frame ($timeScale,
/// $timeAdvance), and ms of real time until the next frame is due to be drawn (NoLimit when
/// none is).
struct PassWaitState
{
   enum : U32
   {
      NoLimit = 0xFFFFFFFFu,
   };
   U32 serverTick;
   U32 clientTick;
   U32 event;
   F32 timeScale;
   S32 timeAdvance;
   U32 frame;
};
/// The longest the main loop waits for input between two passes, in ms: a tick's length, so
/// that what the loop only polls (look-ups off the main thread, the telnet services) waits
/// no longer than that.
const U32 MaxPassWait = 32;
/// The ms of real time the main loop may wait for input before its next pass: until the
/// earliest of the ticks and the event (simulated time over the time scale, rounded up) and
/// the frame; at least 1 (a frame needs a whole ms), at most MaxPassWait; 1 under a fixed
/// advance, whose frames run pass after pass.
U32 computePassWait(const PassWaitState& state);
/// computePassWait of the game as it stands: the process lists, the simulation queue, the
/// canvas; what the pump waits for at most (Platform::setPassWaitFunction).
U32 gamePassWait();

/// The wall-clock and virtual frame rates: exponential averages of the frame times (weight 0.07
/// for the new frame), published to fps::real and fps::virtual as "%4.1f" when the wall clock
/// is more than 0.5 s past a mark that is then set 0.25 s ahead.
class FrameRates
{
public:
   /// One frame at these readings of the wall clock and the virtual clock.
   void update(U32 realMs, U32 virtualMs);

private:
   bool mInitialised = false;
   U32 mRealLast = 0, mVirtualLast = 0, mPublishMark = 0;
   F32 mRealAverage = 0.0f, mVirtualAverage = 0.0f;
};

/// The game's one GameInterface.
class DemoGame : public GameInterface
{
public:
   S32 main(S32 argc, const char** argv) override;
   /// The texture manager and then the shader kit drop their GL objects before the context goes
   /// (kill) and make them in the new context (resurrect).
   void textureKill() override;
   void textureResurrect() override;
   void processInputEvent(const InputEvent* event) override;
   void processPacketReceiveEvent(const PacketReceiveEvent* event) override;
   void processQuitEvent() override;
   void processTimeEvent(const TimeEvent* event) override;
   /// Mouse moves go to the canvas only.
   void processMouseMoveEvent(const MouseMoveEvent* event) override;
   void processConsoleEvent(const ConsoleEvent* event) override;
   /// Socket events go to the script TCP objects that own the sockets.
   void processConnectedAcceptEvent(const ConnectedAcceptEvent* event) override;
   void processConnectedReceiveEvent(const ConnectedReceiveEvent* event) override;
   void processConnectedNotifyEvent(const ConnectedNotifyEvent* event) override;
};

/// The game's rendering-active flag: true at start, false while the application is deactivated.
/// The texture manager makes GL calls only while it is set (or while it resurrects).
extern bool GameRenderingActive;

/// The frame's script globals: timeScale, timeAdvance (a fixed step when not 0) and frameSkip.
extern F32 gTimeScale;
extern S32 gTimeAdvance;
extern S32 gFrameSkip;
