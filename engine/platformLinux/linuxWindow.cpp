// Platform start-up and shut-down, the main window and the message pump, on SDL. The window
// system is started only by the video layer, so a headless run never connects to a display.
#include "console/console.h"
#include "console/consoleTypes.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/platformInput.h"
#include "platform/platformInputManager.h"
#include "platform/platformRedBook.h"
#include "platform/platformVideo.h"
#include "platform/platformProcessor.h"
#include "platform/platformState.h"
#include "platform/platformWindow.h"
#include "platform/systemConsole.h"
#include "platformLinux/linuxNet.h"
#include "platformLinux/linuxWindow.h"
#include "platformLinux/linuxSDL.h"
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace
{
const U32 MaxTitleLength = 255;

/// The quit message: set by postQuitMessage (also from a signal handler), turned into one
/// QuitEvent by the next pump.
volatile sig_atomic_t sQuitPosted = 0;

bool sVideoStarted = false;
bool sWindowActive = true;
bool sMouseLocked = false;
Point2I sWindowSize(0, 0);
char sWindowTitle[MaxTitleLength + 1] = "Vorlend Window";

/// The wake-up of the pump's wait: a byte written to the pipe's second end ends it. Both ends
/// do not block; -1 until the first wait or start-up makes them.
int sWakePipe[2] = {-1, -1};

void makeWakePipe()
{
   if (sWakePipe[0] < 0 && pipe2(sWakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
      sWakePipe[0] = sWakePipe[1] = -1;
}
Platform::PassWaitFunction sPassWait = nullptr;

S32 sBackgroundSleepTime = 3000;
S32 sTimeManagerProcessInterval = 0;

struct sigaction sPreviousInt;
struct sigaction sPreviousTerm;

/// Quit signals received and not yet followed by the end. Ctrl-C (SIGINT) while a script holds
/// the main loop (no pass ended for StuckTime) stops that script (one console error; the
/// program goes on); otherwise, and for a second Ctrl-C within a second, it quits, as SIGTERM
/// does. A quit stops a script that holds the main loop too, so that the loop sees it; one
/// more quit signal while it is pending ends the process at once. Every console.log line is
/// flushed as it is written, so the log is complete.
volatile sig_atomic_t sQuitSignals = 0;
/// When the last Ctrl-C came and when the last main loop pass ended, in ns of the monotonic
/// clock (0: never). Ctrl-Cs closer together than InterruptQuitWindow quit; a script that has
/// kept the loop from ending a pass for StuckTime holds it.
volatile S64 sLastInterrupt = 0;
volatile S64 sLastPass = 0;
const S64 InterruptQuitWindow = 1000000000;
const S64 StuckTime = 250000000;

S64 monotonicNs()
{
   timespec now;
   clock_gettime(CLOCK_MONOTONIC, &now);
   return S64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

/// Stops the running script when it has held the main loop for StuckTime; true when it did.
bool interruptStuckScript(S64 now)
{
   return now - sLastPass >= StuckTime && Con::interruptScript();
}

void onQuitSignal(int signal)
{
   const S64 now = monotonicNs();
   if (signal == SIGINT)
   {
      const bool again = sLastInterrupt != 0 && now - sLastInterrupt < InterruptQuitWindow;
      sLastInterrupt = now;
      if (!again && !sQuitSignals && interruptStuckScript(now))
         return;
   }
   if (sQuitSignals)
   {
      // Delivered again with the default action (ending the process) once this returns.
      std::signal(signal, SIG_DFL);
      std::raise(signal);
      return;
   }
   sQuitSignals = 1;
   sQuitPosted = 1;
   interruptStuckScript(now);
   Platform::wakeMainLoop();
}

void installQuitSignals()
{
   struct sigaction action = {};
   action.sa_handler = onQuitSignal;
   sigemptyset(&action.sa_mask);
   sigaction(SIGINT, &action, &sPreviousInt);
   sigaction(SIGTERM, &action, &sPreviousTerm);
}

void restoreQuitSignals()
{
   sigaction(SIGINT, &sPreviousInt, nullptr);
   sigaction(SIGTERM, &sPreviousTerm, nullptr);
}

SDL_Window* mainWindow() { return static_cast<SDL_Window*>(gPlatformState.window); }

/// The grab and relative motion follow the lock while the window is active.
void updateCursorClip()
{
   SDL_Window* window = mainWindow();
   if (!window)
      return;
   const bool lock = sMouseLocked && sWindowActive;
   sdl().SetWindowGrab(window, lock ? SDL_TRUE : SDL_FALSE);
   sdl().SetRelativeMouseMode(lock ? SDL_TRUE : SDL_FALSE);
}

void onActivate(bool active)
{
   sWindowActive = active;
   if (Game && Game->running && Con::isFunction("windowFocusChanged"))
      Con::executef(2, "windowFocusChanged", active ? "1" : "0");
   if (active)
   {
      Video::reactivate();
      if (Game)
         Game->refreshWindow();
      Input::activate();
   }
   else
   {
      Platform::releaseMouseButtons();
      Input::deactivate();
      Video::deactivate();
   }
   updateCursorClip();
}

void processWindowEvent(const SDL_WindowEvent& event)
{
   switch (event.event)
   {
   case SDL_WINDOWEVENT_CLOSE:
      Platform::postQuitMessage(0);
      break;
   case SDL_WINDOWEVENT_FOCUS_GAINED:
      onActivate(true);
      break;
   case SDL_WINDOWEVENT_FOCUS_LOST:
      onActivate(false);
      break;
   case SDL_WINDOWEVENT_MOVED:
   case SDL_WINDOWEVENT_EXPOSED:
      if (Game)
         Game->refreshWindow();
      break;
   case SDL_WINDOWEVENT_SIZE_CHANGED:
      Platform::setWindowSize(event.data1, event.data2);
      break;
   default:
      break;
   }
}

/// Removes every waiting window-system event and turns it into platform events.
void pumpWindowEvents()
{
   SDL_Event event;
   while (sdl().PollEvent(&event))
   {
      if (event.type == SDL_QUIT)
         Platform::postQuitMessage(0);
      else if (event.type == SDL_WINDOWEVENT)
         processWindowEvent(event.window);
      else
         LinuxInput::processEvent(event, sMouseLocked);
   }
}

/// The pass's wait: for input, as long as the game allows (1 ms without its word), headless
/// too, so that no run spins a core; none while a journal plays or events wait to be
/// dispatched; while another program has the focus, a wait for window input of at most the
/// background sleep time instead.
void sleepPass()
{
   const bool journalPlaying = Game && Game->journalMode == GameInterface::JournalPlay;
   if (mainWindow() && !sWindowActive)
   {
      // Another program is in front: wait for input, at most the background sleep time.
      sdl().WaitEventTimeout(nullptr, sBackgroundSleepTime > 0 ? sBackgroundSleepTime : 0);
      return;
   }
   if (journalPlaying || (Game && !Game->postQueue->empty()))
      return;
   Platform::waitForInput(sPassWait ? sPassWait() : 1);
}
} // namespace

namespace Platform
{
S32 main(S32 argc, const char** argv)
{
   setWindowSize(0, 0);
   return Game ? Game->main(argc, argv) : 0;
}

void init()
{
   Con::setVariable("$platform", "linux");
   WinConsole::create();
   Input::init();
   resetKeyboardState(false);
   Input::buildKeyMap();
   RedBook::installPlatformDevices();
   makeWakePipe();
   installQuitSignals();
}

void shutdown()
{
   releaseSingleInstance();
   setMouseLocked(false);
   Video::destroy();
   Input::destroy();
   destroyWindow();
   if (sVideoStarted)
   {
      sdl().QuitSubSystem(SDL_INIT_VIDEO);
      sVideoStarted = false;
   }
   WinConsole::destroy();
   restoreQuitSignals();
   for (int& end : sWakePipe)
   {
      if (end >= 0)
         close(end);
      end = -1;
   }
}

void registerPrefs()
{
   Con::addVariable("$pref::backgroundSleepTime", TypeS32, &sBackgroundSleepTime);
   Con::addVariable("$pref::timeManagerProcessInterval", TypeS32, &sTimeManagerProcessInterval);
}

S32 getBackgroundSleepTime() { return sBackgroundSleepTime; }
U32 getTimeManagerProcessInterval() { return U32(sTimeManagerProcessInterval); }

bool initVideo(const Point2I& initialSize, const char* title)
{
   if (!sVideoStarted)
   {
      if (sdl().InitSubSystem(SDL_INIT_VIDEO) != 0)
      {
         Con::errorf("Platform::initVideo - the window system could not start: %s", sdl().GetError());
         return false;
      }
      sVideoStarted = true;
      sdl().StartTextInput();
      SDL_DisplayMode mode;
      if (sdl().GetDesktopDisplayMode(0, &mode) == 0)
      {
         gPlatformState.desktopWidth = mode.w;
         gPlatformState.desktopHeight = mode.h;
         // Colour depth is bytes per pixel times 8: a 24-bit visual counts as 32.
         gPlatformState.desktopBitsPerPixel = SDL_BYTESPERPIXEL(mode.format) * 8;
      }
      LinuxInput::buildLayoutKeyMap();
   }
   reportHardware(gPlatformState.desktopWidth, gPlatformState.desktopHeight, gPlatformState.desktopBitsPerPixel);
   Con::printf("Video Init:");
   Video::installDevices();
   setWindowTitle(title);
   setWindowSize(initialSize.x, initialSize.y);
   gPlatformState.processId = U32(getpid());
   Video::chooseFirstDevice();
   return true;
}

bool isVideoStarted() { return sVideoStarted; }

bool hasDisplay()
{
   for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
   {
      const char* value = getenv(name);
      if (value && *value)
         return true;
   }
   return false;
}

void process()
{
   sLastPass = monotonicNs();
   WinConsole::processInput();
   if (sVideoStarted)
      pumpWindowEvents();
   if (sQuitPosted)
   {
      sQuitPosted = 0;
      QuitEvent quit;
      if (Game)
         Game->postEvent(&quit);
   }
   sleepPass();
   Input::process();
}

void postQuitMessage(S32) { sQuitPosted = 1; }

void setPassWaitFunction(PassWaitFunction function) { sPassWait = function; }

bool waitForInput(U32 ms)
{
   enum
   {
      MaxWatched = 64,
   };
   pollfd fds[MaxWatched];
   U32 count = 0;
   makeWakePipe();
   if (sWakePipe[0] >= 0)
      fds[count++] = {sWakePipe[0], POLLIN, 0};
   const S32 console = WinConsole::getInputFd();
   if (console >= 0)
      fds[count++] = {console, POLLIN, 0};
   if (const int display = LinuxWindowSystem::connectionFd(mainWindow()); display >= 0)
      fds[count++] = {display, POLLIN, 0};
   count += LinuxNet::pollFds(fds + count, MaxWatched - count);
   // A signal ends the wait early; the time left is waited again.
   const S64 end = monotonicNs() + S64(ms) * 1000000;
   int ready;
   for (;;)
   {
      const S64 left = end - monotonicNs();
      ready = poll(fds, nfds_t(count), left > 0 ? int((left + 999999) / 1000000) : 0);
      if (ready >= 0 || errno != EINTR)
         break;
   }
   if (ready > 0 && sWakePipe[0] >= 0 && (fds[0].revents & POLLIN))
   {
      char drained[64];
      while (read(sWakePipe[0], drained, sizeof(drained)) > 0)
      {
      }
   }
   return ready > 0;
}

void wakeMainLoop()
{
   if (sWakePipe[1] < 0)
      return;
   const char byte = 1;
   // A full pipe holds a wake-up already: a write that fails loses nothing.
   const ssize_t written = write(sWakePipe[1], &byte, 1);
   static_cast<void>(written);
}

bool createWindow(S32 width, S32 height, bool fullScreen)
{
   if (!sVideoStarted)
   {
      Con::errorf("Platform::createWindow - the video layer has not started");
      return false;
   }
   destroyWindow();
   const U32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | (fullScreen ? SDL_WINDOW_FULLSCREEN : 0);
   SDL_Window* window = sdl().CreateWindow(sWindowTitle, 0, 0, width, height, flags);
   if (!window)
   {
      Con::errorf("Platform::createWindow - %s", sdl().GetError());
      return false;
   }
   gPlatformState.window = window;
   sWindowActive = (sdl().GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
   setWindowSize(width, height);
   updateCursorClip();
   return true;
}

void destroyWindow()
{
   if (SDL_Window* window = mainWindow())
   {
      sdl().SetRelativeMouseMode(SDL_FALSE);
      sdl().DestroyWindow(window);
      gPlatformState.window = nullptr;
   }
}

bool hasWindow() { return mainWindow() != nullptr; }
bool isWindowActive() { return sWindowActive; }

void setWindowTitle(const char* title)
{
   if (!title || !*title)
      return;
   // Cut at a whole UTF-8 character.
   U32 length = 0;
   while (title[length] && length < MaxTitleLength)
      length++;
   while (length > 0 && title[length] && (U8(title[length]) & 0xC0) == 0x80)
      length--;
   Platform::memcpy(sWindowTitle, title, length);
   sWindowTitle[length] = 0;
   if (SDL_Window* window = mainWindow())
      sdl().SetWindowTitle(window, sWindowTitle);
}

const char* getWindowTitle() { return sWindowTitle; }

void setWindowSize(S32 width, S32 height) { sWindowSize.set(width, height); }
Point2I getWindowSize() { return sWindowSize; }

void minimizeWindow()
{
   if (SDL_Window* window = mainWindow())
      sdl().MinimizeWindow(window);
}

void bringWindowToFront()
{
   if (SDL_Window* window = mainWindow())
   {
      sdl().RaiseWindow(window);
      sdl().SetWindowInputFocus(window);
   }
}

void setMouseLocked(bool locked)
{
   if (locked == sMouseLocked)
      return;
   sMouseLocked = locked;
   updateCursorClip();
}

bool isMouseLocked() { return sMouseLocked; }

void setCursorPos(S32 x, S32 y)
{
   if (SDL_Window* window = mainWindow())
      sdl().WarpMouseInWindow(window, x, y);
}

// Text input stays on for the characters of key events; there is no separate input-method
// context to attach.
void enableIME() {}
void disableIME() {}

DesktopInfo getDesktopInfo()
{
   return DesktopInfo{gPlatformState.desktopWidth, gPlatformState.desktopHeight,
                      gPlatformState.desktopBitsPerPixel};
}
} // namespace Platform
