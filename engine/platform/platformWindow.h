// The platform's process shell: the entry that hands the argument vector to the game object,
// platform start-up and shut-down, the message pump that the main loop runs once per pass, the
// clock that turns elapsed real time into TimeEvents, and the desktop services (window, title,
// mouse lock, single-instance lock, web browser, quit).
//
// The program runs without a window until script starts the video layer: the window exists
// only after initVideo. Every pass of the pump waits so that neither a windowed nor a headless
// run spins a core: for input (a datagram or TCP bytes on the program's sockets, a line at the
// system console, a quit signal, a wake-up) for at most as long as the game says its next
// tick, event or frame is away (1 ms when it says nothing); while another program has the
// focus, for window input for at most $pref::backgroundSleepTime ms. Only journal playback,
// and a pass with events still to dispatch, run without waiting.
// A quit (script, the window's close box, SIGINT or SIGTERM) becomes one QuitEvent at the
// next pump.
#pragma once

#include "math/mPoint.h"
#include "platform/types.h"

/// The desktop mode.
struct DesktopInfo
{
   S32 width;
   S32 height;
   S32 bitsPerPixel;
};

namespace Platform
{
/// Runs the game object's main with the arguments (argument 0 the program's absolute path).
S32 main(S32 argc, const char** argv);

/// Platform start-up, called by the engine's start-up: $platform, the system console, the
/// keyboard state and key map, the quit signals.
void init();
/// Platform shut-down: releases the single-instance lock and the mouse, closes the window,
/// shuts the system console down and restores the quit signals.
void shutdown();
/// Binds $pref::backgroundSleepTime (default 3000 ms) and $pref::timeManagerProcessInterval
/// (default 0 ms).
void registerPrefs();
S32 getBackgroundSleepTime();

/// Starts the video layer: the window system, the title and the window size. After this the
/// pump sleeps and a window may be created.
bool initVideo(const Point2I& initialSize, const char* title);
bool isVideoStarted();
/// Whether a window system is named in the environment to open a window on.
bool hasDisplay();

/// One pass of platform work: the locked mouse, the system console, the window messages
/// (turned into events), the quit, then the sleep.
void process();
/// The game's bound on the pump's wait, in ms of real time; null (the start) waits 1 ms.
typedef U32 (*PassWaitFunction)();
void setPassWaitFunction(PassWaitFunction function);
/// Waits until input comes on the program's sockets, at the system console (while it reads
/// input) or as a wake-up, at most ms; true when one of them came.
bool waitForInput(U32 ms);
/// Ends the pump's wait at once; any thread, and a signal handler, may call it.
void wakeMainLoop();
/// Posts a TimeEvent with the elapsed milliseconds once more than
/// $pref::timeManagerProcessInterval ms have passed since the last one.
void postTimeEvent();

/// Posts the quit message; the next pump turns it into one QuitEvent. Safe from a signal
/// handler.
void postQuitMessage(S32 exitCode);

/// Creates and shows the main window at (0, 0) with the stored title; false when the video
/// layer has not started or the window system refuses.
bool createWindow(S32 width, S32 height, bool fullScreen);
/// Destroys the main window; nothing without one.
void destroyWindow();
bool hasWindow();
/// Whether the main window has the keyboard focus.
bool isWindowActive();
/// Stores the title (cut to 255 characters); sets it on the window when one exists. Null or
/// empty text is ignored.
void setWindowTitle(const char* title);
const char* getWindowTitle();
void setWindowSize(S32 width, S32 height);
Point2I getWindowSize();
void minimizeWindow();
/// Puts the main window in front and gives it the focus.
void bringWindowToFront();
/// Locks the mouse to the window (relative motion becomes axis events) or frees it.
void setMouseLocked(bool locked);
bool isMouseLocked();
/// Moves the cursor to client coordinates of the main window.
void setCursorPos(S32 x, S32 y);
/// The input method stays on for text input; these only attach or detach it.
void enableIME();
void disableIME();
/// The desktop mode; zeros while the video layer has not started.
DesktopInfo getDesktopInfo();

/// Takes the machine-wide lock of the name; false when another process holds it. Held until
/// shutdown.
bool checkSingleInstance(const char* name);
/// Starts the system's web browser on an http or https address, without a shell; false for
/// any other address or when the browser process could not be started.
bool openWebBrowser(const char* address);

/// A uniform F32 in [0, 1] from the platform's own generator.
F32 getRandom();
/// Seeds the platform's own generator (the game's start-up gives it its place in the seed
/// sequence).
void seedRandom(S32 seed);
} // namespace Platform
