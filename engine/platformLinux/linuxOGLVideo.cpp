// The OpenGL display device over the display back end, and card profiling. Every step of a
// mode change is printed as it happens, so a log shows where a failed change stopped. The back
// end has no separate device context: the window's drawing surface counts as acquired from the
// window's creation to its release.
#include "platform/openGLDevice.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "core/fileStream.h"
#include "platform/displayBackend.h"
#include "platform/gameInterface.h"
#include "platform/glCapabilities.h"
#include "platform/platform.h"
#include "platform/platformMemory.h"
#include "platform/platformProcessor.h"
#include <GL/gl.h>
#include <cmath>

namespace
{
// Drives an OpenGL window and its context through a display back end, and tunes console
// preferences to the graphics card. activate tears down what is left, sets a mode through
// setScreenMode, reads the gamma ramp and runs profileCard for a card the preferences do not yet
// name. setScreenMode decides whether window and context survive a change, and rebuilds in the
// order window, context, textures. Profile scripts call the two console functions, which fill
// file-level lists that profileCard searches and then clears. Preferences carry the mode and the
// profiled card between these steps.
const U32 MinWidth = 720;
const U32 MinHeight = 480;
const U32 ProfileNameSize = 64; ///< profile script names: at most 63 characters

/// Operating-system word of the card profile file names; this platform counts as the NT family
/// of major version 5.
const char* const OSWord = "W2K";

/// Kills the texture manager before its context goes; resurrect asks for it to be brought
/// back in the next context.
void killTextureManager(bool& resurrect)
{
   Con::printf("Killing the texture manager...");
   if (Game)
      Game->textureKill();
   // Set even when there is no Game, since the code that resurrects tests Game again.
   resurrect = true;
}

/// The step before deleting the rendering context.
bool makeContextNotCurrent(DisplayBackend& backend)
{
   Con::printf("Making the rendering context not current...");
   return backend.makeCurrent(false);
}

/// The exponent of a gamma ramp (red, green, blue tables of 256 entries). The identity ramp
/// (entry i = 257 i in every table, the window system's ramp that changes nothing) is 1
/// exactly; any other is the mean, over the red entries between the ends, of
/// ln(v / 65535) / ln(i / 256).
F32 rampExponent(const U16* ramp)
{
   bool identity = true;
   // The last entry of each table must be 255 * 257 = 65535, full brightness.
   for (U32 i = 0; i < 256 * 3 && identity; i++)
      identity = ramp[i] == (i % 256) * 257;
   if (identity)
      return 1.0f;
   F64 sum = 0.0;
   U32 count = 0;
   // Entry 0 is left out because ln(0) has no finite value. For an entry i = 128 holding 16384,
   // the term is ln(0.25) / ln(0.5), about 2.
   for (U32 i = 1; i < 256; i++)
   {
      const U16 value = ramp[i];
      // A value of 0 has no finite logarithm, and a value of 65535 gives ln(1) = 0, which would
      // pull the mean down wherever a ramp is clamped at full brightness.
      if (value != 0 && value != 65535)
      {
         sum += std::log(F64(value) / 65535.0) / std::log(F64(i) / 256.0);
         count++;
      }
   }
   // A ramp with no entry between the ends reads as the identity exponent.
   return count ? F32(sum / count) : 1.0f;
}

/// The 800x600 mode in which the early profiling of a full-screen activation reads the card.
bool sProfiledOnFirstFullScreen = false;

// One addCardProfile call. The strings are copies owned by the entry and freed by clearProfiles,
// so copying an entry does not copy its strings.
struct CardProfile
{
   char* vendor;
   char* renderer;
   bool safeMode, lockArray, subImage, fogTexture, noEnvColor, clipHigh, deleteContext,
      textureCompression, interiorLock, skipFirstFog, only16BPP, noArraysAlpha;
   char* proFile; ///< settings script without extension; null for none
};

// One addOSCardProfile call: which display devices the card may use and which it prefers. The
// strings are owned as in CardProfile.
struct OSCardProfile
{
   char* vendor;
   char* renderer;
   bool allowOpenGL, allowD3D, preferOpenGL;
};

// Both lists keep the order in which the scripts add entries, and findProfile depends on that
// order.
Vector<CardProfile> sCardProfiles;
Vector<OSCardProfile> sOSCardProfiles;

// The vendor needs only to occur somewhere in the driver's vendor string, and so does the renderer
// unless it is "*", which accepts any renderer of that vendor.
bool matchesCard(const char* vendor, const char* renderer, const char* glVendor, const char* glRenderer)
{
   return Platform::strstr(glVendor, vendor) &&
          (Platform::strcmp(renderer, "*") == 0 || Platform::strstr(glRenderer, renderer));
}

/// The first profile of the list whose vendor and renderer match the card's; null for none.
template <class Profile>
const Profile* findProfile(const Vector<Profile>& profiles, const char* glVendor, const char* glRenderer)
{
   // Because the first match wins, a "*" entry hides later entries for the same vendor, so
   // specific renderers have to be added before it. The result points into the list and is valid
   // only until the list changes.
   for (const Profile& profile : profiles)
      if (matchesCard(profile.vendor, profile.renderer, glVendor, glRenderer))
         return &profile;
   return nullptr;
}

// Frees the strings before dropping each entry, as pop_back is not given the job of releasing
// them. Pointers returned by findProfile are dead after this.
void clearProfiles()
{
   while (!sCardProfiles.empty())
   {
      CardProfile& profile = sCardProfiles.last();
      Memory::free(profile.vendor);
      Memory::free(profile.renderer);
      Memory::free(profile.proFile);
      sCardProfiles.pop_back();
   }
   while (!sOSCardProfiles.empty())
   {
      OSCardProfile& profile = sOSCardProfiles.last();
      Memory::free(profile.vendor);
      Memory::free(profile.renderer);
      sOSCardProfiles.pop_back();
   }
}

/// The machine score's settings script: processor points plus the capability score.
const char* scoredProfileScript()
{
   const U32 mhz = Platform::gProcessorInfo.mhz;
   // The steps are inclusive at the lower end: 399 MHz earns 0 points, 400 earns 5, 600 earns 10
   // and 800 earns 15.
   U32 score = mhz < 400 ? 0 : mhz < 600 ? 5 : mhz < 800 ? 10 : 15;
   const GLCapabilities& caps = gGLCaps;
   // With no capability at all this still adds 5 * 5 = 25, so such a card scores 25 to 40. At 700
   // MHz, with multitexture counting as 1 and compiled vertex arrays present, the score is 10 + 5
   // * (10 + 3) = 75, which picks the high profile.
   score += 5 * (5 * (U32(caps.multitexture) + 1) + 2 * U32(caps.vertexArrayRange) +
                 3 * U32(caps.compiledVertexArray) + U32(caps.fxt1Compression) + U32(caps.s3tcCompression) +
                 U32(caps.textureCompression) + U32(caps.packedPixels) + U32(caps.textureEnvCombine));
   if (score <= 33)
      return "LowProfile.cs";
   if (score <= 66)
      return "MediumProfile.cs";
   return "HighProfile.cs";
}

// Writes every card preference, so nothing from an earlier card remains. A null profile means an
// unknown card: safe mode is on, the context is deleted on release, and the optional features stay
// enabled.
void applyCardProfile(const CardProfile* profile)
{
   // This platform is of the NT family, major version 5: a profile's false delete-context flag
   // is kept as false.
   Con::setBoolVariable("$pref::Video::safeModeOn", profile ? profile->safeMode : true);
   // The profile says what the card can do while this preference says what to disable, hence the
   // negation: lockArray false gives true here. The sub-image and texture compression preferences
   // are inverted the same way.
   Con::setBoolVariable("$pref::OpenGL::disableEXTCompiledVertexArray", profile ? !profile->lockArray : false);
   Con::setBoolVariable("$pref::OpenGL::disableSubImage", profile ? !profile->subImage : false);
   Con::setBoolVariable("$pref::TS::fogTexture", profile ? profile->fogTexture : false);
   Con::setBoolVariable("$pref::OpenGL::noEnvColor", profile ? profile->noEnvColor : false);
   Con::setBoolVariable("$pref::Video::clipHigh", profile ? profile->clipHigh : false);
   Con::setBoolVariable("$pref::Video::deleteContext", profile ? profile->deleteContext : true);
   Con::setBoolVariable("$pref::OpenGL::disableARBTextureCompression",
                        profile ? !profile->textureCompression : false);
   Con::setBoolVariable("$pref::Interior::lockArrays", profile ? profile->interiorLock : true);
   Con::setBoolVariable("$pref::TS::skipFirstFog", profile ? profile->skipFirstFog : false);
   Con::setBoolVariable("$pref::Video::only16", profile ? profile->only16BPP : false);
   Con::setBoolVariable("$pref::OpenGL::noDrawArraysAlpha", profile ? profile->noArraysAlpha : false);
}

// Tests for the exact strings that profileCard stored, so a changed driver string counts as a new
// card and is profiled again.
bool isProfiledCard(const char* vendor, const char* renderer)
{
   return Platform::strcmp(vendor, Con::getVariable("$pref::Video::profiledVendor")) == 0 &&
          Platform::strcmp(renderer, Con::getVariable("$pref::Video::profiledRenderer")) == 0;
}

// Turns a null driver string into an empty one, so that callers can compare, search and measure it
// without a test.
const char* glText(DisplayBackend& backend, U32 name)
{
   const char* text = backend.getGLString(name);
   return text ? text : "";
}
} // namespace

// The back end is kept by reference and must outlive the device. The mode list is filled here,
// before any window exists.
OpenGLDevice::OpenGLDevice(DisplayBackend& backend) : mBackend(backend)
{
   initDevice();
}

// Returns null when the back end finds no acceleration; otherwise the caller receives a newly
// allocated device.
OpenGLDevice* OpenGLDevice::create(DisplayBackend& backend)
{
   if (!backend.probeAcceleration())
      return nullptr;
   return new OpenGLDevice(backend);
}

void OpenGLDevice::initDevice()
{
   mDeviceName = "OpenGL";
   mResolutionList.clear();
   VideoMode mode;
   // Enumeration ends at the first index the back end refuses. Modes below 720x480 or of a depth
   // other than 16 or 32 are dropped, and a mode reported twice is listed once, so 640x480x32 and
   // 800x600x24 never get in.
   for (U32 index = 0; mBackend.enumerateMode(index, mode); index++)
   {
      // Every depth can be switched to: the desktop depth does not limit the list.
      if (mode.w < MinWidth || mode.h < MinHeight || (mode.bpp != 16 && mode.bpp != 32))
         continue;
      bool listed = false;
      for (const VideoMode& known : mResolutionList)
         listed = listed || known == mode;
      if (!listed)
         mResolutionList.push_back(mode);
   }
}

// Textures go first, while their context is still current. If they are already killed, resurrect
// is left untouched, so the code that killed them stays responsible for bringing them back; during
// activate that is activate itself.
bool OpenGLDevice::releaseRenderingContext(bool& resurrect)
{
   if (!Video::areTexturesKilled())
      killTextureManager(resurrect);
   if (!makeContextNotCurrent(mBackend))
      return false;
   Con::printf("Deleting the rendering context...");
   return mBackend.releaseContext(Con::getBoolVariable("$pref::Video::deleteContext", true));
}

// Clearing mHasDeviceContext makes the next setScreenMode treat the drawing surface as new and
// apply the vertical sync preference again. The context must be released before this is called.
void OpenGLDevice::releaseWindow()
{
   if (mHasDeviceContext)
   {
      Con::printf("Releasing the device context...");
      mHasDeviceContext = false;
   }
   Con::printf("Destroying the window...");
   mBackend.destroyWindow();
}

// Starts from nothing: an existing context and window are released before the GL library is
// reloaded, since both depend on it. A failure on the way returns false and leaves the remaining
// steps undone.
bool OpenGLDevice::activate(U32 width, U32 height, U32 bpp, bool fullScreen)
{
   Con::printf("Activating the OpenGL display device...");
   bool resurrect = false;
   if (mBackend.hasContext())
   {
      killTextureManager(resurrect);
      if (!makeContextNotCurrent(mBackend))
         return false;
      Con::printf("Deleting the rendering context ...");
      if (!mBackend.releaseContext(true))
         return false;
   }
   if (mBackend.hasWindow())
      releaseWindow();

   mBackend.unloadGL();
   mBackend.loadGL();

   bool profiled = false;
   // Once per run, the first full-screen activation opens a small window first. That gives a
   // context from which to read the card's names, so that flags such as safe mode are already set
   // when the full-screen mode is changed.
   if (!mFullScreenOnly && fullScreen && !sProfiledOnFirstFullScreen)
   {
      if (!setScreenMode(800, 600, bpp, false, true, false))
         return false;
      const char* vendor = glText(mBackend, GL_VENDOR);
      const char* renderer = glText(mBackend, GL_RENDERER);
      if (!Con::getBoolVariable("$DisableSystemProfiling", false) && !isProfiledCard(vendor, renderer))
      {
         profileCard(vendor, renderer);
         profiled = true;
      }
      sProfiledOnFirstFullScreen = true;
   }

   // Forced, because the early window may have left a mode recorded. It also overwrites the
   // resolution and full-screen preferences that the early window stored.
   if (!setScreenMode(width, height, bpp, fullScreen || mFullScreenOnly, true, false))
      return false;
   // The ramp is kept so that shutdown can put it back. If it cannot be read, mRestoreGamma is
   // false and shutdown leaves the gamma alone.
   mRestoreGamma = mBackend.getGammaRamp(mOriginalRamp);
   if (mRestoreGamma)
      mOriginalGamma = rampExponent(mOriginalRamp);

   Con::printf("OpenGL driver information:");
   if (const char* vendor = mBackend.getGLString(GL_VENDOR))
      Con::printf("  Vendor: %s", vendor);
   if (const char* renderer = mBackend.getGLString(GL_RENDERER))
      Con::printf("  Renderer: %s", renderer);
   if (const char* version = mBackend.getGLString(GL_VERSION))
      Con::printf("  Version: %s", version);

   if (resurrect)
   {
      Con::printf("Resurrecting the texture manager...");
      if (Game)
         Game->textureResurrect();
   }
   mBackend.detectExtensions();
   Con::setVariable("$pref::Video::displayDevice", mDeviceName);

   // Covers activations that did not take the early window, such as windowed ones. A card already
   // named in the preferences is skipped.
   if (!profiled && !Con::getBoolVariable("$DisableSystemProfiling", false) &&
       !isProfiledCard(glText(mBackend, GL_VENDOR), glText(mBackend, GL_RENDERER)))
   {
      profileCard(glText(mBackend, GL_VENDOR), glText(mBackend, GL_RENDERER));
      profiled = true;
   }
   if (profiled)
   {
      // The profile may have ruled out high resolutions or 32-bit modes, so the list is cut before
      // the mode is chosen again.
      removeExcludedModes(Con::getBoolVariable("$pref::Video::clipHigh", false),
                          Con::getBoolVariable("$pref::Video::only16", false));
      S32 w = 0, h = 0, d = 0;
      Platform::sscanf(Con::getVariable("$pref::Video::resolution"), "%d %d %d", &w, &h, &d);
      // Not forced, so nothing happens if the preferences still describe the current mode. An
      // unreadable resolution leaves zeros, which setScreenMode rejects as too small; the result
      // is ignored and activation still succeeds with the mode already set.
      setScreenMode(U32(w), U32(h), U32(d), Con::getBoolVariable("$pref::Video::fullScreen", true), false, false);
   }

   if (mBackend.hasSwapControl())
      setVerticalSync(!Con::getBoolVariable("$pref::Video::disableVerticalSync", false));
   Con::setBoolVariable("$pref::OpenGL::allowTexGen", true);
   return true;
}

// The gamma ramp is restored while the context still exists, then the context is released, and the
// desktop mode comes back last and only after full screen.
void OpenGLDevice::shutdown()
{
   Con::printf("Shutting down the OpenGL display device...");
   if (mBackend.hasContext())
   {
      if (mRestoreGamma)
         mBackend.setGammaRamp(mOriginalRamp);
      Con::printf("Making the GL rendering context not current...");
      mBackend.makeCurrent(false);
      const bool deleteIt = Con::getBoolVariable("$pref::Video::deleteContext", true);
      if (deleteIt)
         Con::printf("Deleting the GL rendering context...");
      mBackend.releaseContext(deleteIt);
   }
   if (mHasDeviceContext)
   {
      Con::printf("Releasing the device context...");
      mHasDeviceContext = false;
   }
   if (Video::isFullScreen())
   {
      const VideoMode desktop = mBackend.getDesktopMode();
      Con::printf("Restoring the desktop display settings (%dx%dx%d)...", desktop.w, desktop.h, desktop.bpp);
      mBackend.restoreDesktopMode();
   }
}

// Adjusts the request to a usable mode, returns early if that mode is already set, then rebuilds
// as little as the change allows. The mode is recorded near the end, after the steps that can fail
// before the window is shown.
bool OpenGLDevice::setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen, bool forceIt, bool repaint)
{
   const bool safeMode = Con::getBoolVariable("$pref::Video::safeModeOn", false);
   const VideoMode desktop = mBackend.getDesktopMode();
   // Kept because fullScreen may be turned on below; it only affects the wording of the window
   // message.
   const bool fullScreenRequested = fullScreen;

   if (!fullScreen)
   {
      if (mFullScreenOnly)
      {
         Con::warnf("OpenGLDevice::setScreenMode - device or desktop color depth does not allow windowed mode!");
         fullScreen = true;
      }
      else if ((width >= desktop.w || height >= desktop.h) && !mResolutionList.empty())
      {
         Con::warnf("OpenGLDevice::setScreenMode -- can't switch to resolution larger than desktop in windowed mode!");
         // The search runs from the end of the list and takes the first mode smaller than the
         // desktop both ways. With 800x600, 1024x768 and 1280x1024 listed on a 1280x1024 desktop,
         // a 1280x1024 window becomes 1024x768. Entry 0 is the fallback, and stopping at 1 keeps
         // the unsigned index from wrapping.
         U32 pick = 0;
         for (U32 i = mResolutionList.size() - 1; i >= 1; i--)
            if (mResolutionList[i].w < desktop.w && mResolutionList[i].h < desktop.h)
            {
               pick = i;
               break;
            }
         width = mResolutionList[pick].w;
         height = mResolutionList[pick].h;
         bpp = mResolutionList[pick].bpp;
      }
   }

   if (width < MinWidth || height < MinHeight)
   {
      Con::warnf("OpenGLDevice::setScreenMode -- can't go smaller than 720x480!");
      return false;
   }

   if (fullScreen)
   {
      // A full-screen-only device is asked for 16 or 32 bits, with anything but 16 turned into 32.
      if (mFullScreenOnly && bpp != 16)
         bpp = 32;
      if (!mResolutionList.empty())
      {
         U32 best = 0;
         U32 bestDistance = ~0u;
         for (U32 i = 0; i < mResolutionList.size(); i++)
         {
            const VideoMode& mode = mResolutionList[i];
            // Size differences are added up and a wrong depth costs 1, so depth matters only
            // between nearly equal sizes. For 1000x700x32, the mode 1024x768x32 scores 24 + 68 =
            // 92, its 16-bit twin 93 and 800x600x32 scores 300. On a tie the earlier entry stays.
            const U32 distance = U32(std::abs(S32(mode.h) - S32(height)) + std::abs(S32(mode.w) - S32(width))) +
                                 (mode.bpp != bpp ? 1 : 0);
            if (distance < bestDistance)
            {
               best = i;
               bestDistance = distance;
               if (distance == 0)
                  break;
            }
         }
         width = mResolutionList[best].w;
         height = mResolutionList[best].h;
         bpp = mResolutionList[best].bpp;
      }
   }
   else
      bpp = desktop.bpp;

   const VideoMode current = Video::getResolution();
   const bool wasFullScreen = Video::isFullScreen();
   // Compared after the adjustments, so a request that ends up at the current mode counts as no
   // change. The canvas is not reset in that case, even with repaint set.
   if (!forceIt && current == VideoMode(width, height, bpp) && wasFullScreen == fullScreen)
      return true;

   Con::printf("Setting screen mode to %dx%dx%d (%s)...", width, height, bpp, fullScreen ? "fs" : "w");

   bool resurrect = false;
   // A change of depth always rebuilds the window and context. With equal depth they are kept,
   // except in safe mode, where only a change from window to window keeps them.
   const bool keepWindow = bpp == current.bpp && (!safeMode || (!wasFullScreen && !fullScreen));
   if (keepWindow && mBackend.hasWindow())
   {
      if (wasFullScreen != fullScreen)
      {
         Con::printf("Changing the window style...");
         if (!mBackend.setWindowStyle(fullScreen))
            Con::errorf("SetWindowLong failed to change the window style!");
      }
   }
   else
   {
      // The context goes before the window it draws to.
      if (mBackend.hasContext() && !releaseRenderingContext(resurrect))
         return false;
      if (mBackend.hasWindow())
         releaseWindow();
   }

   if (fullScreen)
   {
      Con::printf("Changing the display settings to %dx%dx%d...", width, height, bpp);
      if (!mBackend.changeDisplayMode(width, height, bpp))
      {
         // The flag and preference fall back to windowed, so they do not claim a full-screen mode
         // that was never reached.
         Video::setFullScreenFlag(false);
         Con::setBoolVariable("$pref::Video::fullScreen", false);
         mBackend.restoreDesktopMode();
         Con::errorf("OpenGLDevice::setScreenMode - ChangeDisplaySettings failed.");
         Platform::AlertOK("Display Change Failed", "The specified mode is not supported by this device.");
         return false;
      }
      Video::setFullScreenFlag(true);
   }
   else if (wasFullScreen)
   {
      Con::printf("Changing to the desktop display settings (%dx%dx%d)...", desktop.w, desktop.h, desktop.bpp);
      mBackend.restoreDesktopMode();
      Video::setFullScreenFlag(false);
   }
   Con::setBoolVariable("$pref::Video::fullScreen", Video::isFullScreen());

   bool newWindow = false;
   if (!mBackend.hasWindow())
   {
      Con::printf("Creating a new %swindow...", fullScreenRequested ? "full-screen " : "");
      if (!mBackend.createWindow(width, height, bpp, fullScreen))
         return false;
      newWindow = true;
   }

   if (!fullScreen)
   {
      // Centres the window: 800x600 on a 1280x1024 desktop goes to (240, 212). The comparison
      // comes first because the unsigned subtraction would wrap for a window larger than the
      // desktop.
      const S32 x = width < desktop.w ? S32(desktop.w - width) / 2 : 0;
      const S32 y = height < desktop.h ? S32(desktop.h - height) / 2 : 0;
      if (!mBackend.moveWindow(x, y, width, height))
         return false;
   }
   else if (!newWindow && !mBackend.moveWindow(0, 0, width, height))
      return false;

   bool newDeviceContext = false;
   if (!mHasDeviceContext)
   {
      Con::printf("Acquiring a new device context...");
      mHasDeviceContext = true;
      newDeviceContext = true;
   }
   if (newWindow)
   {
      Con::printf("Pixel format set:");
      Con::printf("  %d color bits, %d depth bits, %d stencil bits", bpp, 24, 8);
   }

   // True on first use and after a rebuild; a kept window keeps its context and textures. The
   // context must be made current before the unpack alignment is set or textures are loaded.
   if (!mBackend.hasContext())
   {
      Con::printf("Creating a new rendering context...");
      if (!mBackend.createContext())
         return false;
      Con::printf("Making the new rendering context current...");
      if (!mBackend.makeCurrent(true))
         return false;
      mBackend.setUnpackAlignment();
      if (resurrect)
      {
         Con::printf("Resurrecting the texture manager...");
         if (Game)
            Game->textureResurrect();
      }
   }
   mBackend.setUnpackAlignment();
   if (newDeviceContext && mBackend.hasSwapControl())
      setVerticalSync(!Con::getBoolVariable("$pref::Video::disableVerticalSync", false));

   Video::setCurrentMode(VideoMode(width, height, bpp));
   char resolution[48];
   Platform::sprintf(resolution, sizeof(resolution), "%d %d %d", width, height, bpp);
   // activate reads this string back after profiling, so its order of width, height and depth must
   // match there.
   Con::setVariable("$pref::Video::resolution", resolution);

   mBackend.showWindow();
   if (fullScreen && !mBackend.moveWindow(0, 0, width, height))
      return false;
   if (repaint)
      Con::evaluate("resetCanvas();");
   return true;
}

void OpenGLDevice::swapBuffers() { mBackend.swapBuffers(); }

// Returns vendor, renderer, version and extensions separated by tabs, with an empty field for a
// missing string. The 4 extra bytes hold three tabs and the terminator. The text lives in the
// console's return buffer, so the caller does not free it.
const char* OpenGLDevice::getDriverInfo()
{
   const char* vendor = glText(mBackend, GL_VENDOR);
   const char* renderer = glText(mBackend, GL_RENDERER);
   const char* version = glText(mBackend, GL_VERSION);
   const char* extensions = glText(mBackend, GL_EXTENSIONS);
   const U32 size = U32(Platform::strlen(vendor) + Platform::strlen(renderer) + Platform::strlen(version) +
                        Platform::strlen(extensions)) + 4;
   char* text = Con::getReturnBuffer(size);
   Platform::sprintf(text, size, "%s\t%s\t%s\t%s", vendor, renderer, version, extensions);
   return text;
}

// On failure gamma is left as it was.
bool OpenGLDevice::getGammaCorrection(F32& gamma)
{
   U16 ramp[256 * 3];
   if (!mBackend.getGammaRamp(ramp))
      return false;
   gamma = rampExponent(ramp);
   return true;
}

bool OpenGLDevice::setGammaCorrection(F32 gamma)
{
   // The exponent of the ramp read at activation gives that ramp back as it was: the power law
   // only approximates it, and writing the approximation would shift every colour on screen
   // when nothing asked for a change.
   if (mRestoreGamma && gamma == mOriginalGamma)
      return mBackend.setGammaRamp(mOriginalRamp);
   U16 ramp[256 * 3];
   for (U32 i = 0; i < 256; i++)
   {
      // Uses the same i / 256 base as rampExponent, so a written exponent reads back nearly
      // unchanged. With gamma 1, entry 128 becomes 32767 and entry 255 becomes 65279, slightly
      // below the identity ramp's 32896 and 65535.
      const U16 value = U16(std::pow(F64(i) / 256.0, F64(gamma)) * 65535.0);
      ramp[i] = ramp[256 + i] = ramp[512 + i] = value;
   }
   return mBackend.setGammaRamp(ramp);
}

// Interval 1 waits for one vertical retrace per swap and 0 does not wait. Returns false when the
// back end has no swap control.
bool OpenGLDevice::setVerticalSync(bool enable)
{
   if (!mBackend.hasSwapControl())
      return false;
   return mBackend.setSwapInterval(enable ? 1 : 0);
}

// A file that cannot be opened is skipped silently, which makes each profile script optional; a
// failed read is logged.
void OpenGLDevice::execProfileScript(const char* fileName)
{
   FileStream stream;
   if (!stream.open(fileName, FileStream::Read))
      return;
   const U32 size = stream.getStreamSize();
   // One byte more than the file, for the terminator that eval needs.
   char* text = static_cast<char*>(Memory::malloc(size + 1));
   if (stream.read(size, text))
   {
      text[size] = 0;
      Con::executef(2, "eval", text);
   }
   else
      Con::errorf("OpenGLDevice::execProfileScript - could not read %s", fileName);
   Memory::free(text);
}

// Scripts fill the lists first, then the card is looked up, its flags are applied and its names
// stored. General entries from CardProfiles.cs precede those of the processor's file and so win
// when both match.
void OpenGLDevice::profileCard(const char* vendor, const char* renderer)
{
   execProfileScript("CardProfiles.cs");
   // A missing processor name, or one without "AMD", counts as Intel, giving for example
   // IntelW2KCardProfiles.cs.
   const char* processorWord = Platform::gProcessorInfo.name && Platform::strstr(Platform::gProcessorInfo.name, "AMD")
                                  ? "AMD"
                                  : "Intel";
   char fileName[ProfileNameSize];
   Platform::sprintf(fileName, sizeof(fileName), "%s%sCardProfiles.cs", processorWord, OSWord);
   execProfileScript(fileName);

   const CardProfile* chosen = findProfile(sCardProfiles, vendor, renderer);
   applyCardProfile(chosen);
   Con::setVariable("$pref::Video::profiledVendor", vendor);
   Con::setVariable("$pref::Video::profiledRenderer", renderer);

   // The defaults pair is a separate record from the profiled pair, so the settings script and
   // device choices are not applied again to a card that has already had them, even when its flags
   // are.
   if (!Con::getBoolVariable("$DisableSystemProfiling", false) &&
       (Platform::strcmp(vendor, Con::getVariable("$pref::Video::defaultsVendor")) != 0 ||
        Platform::strcmp(renderer, Con::getVariable("$pref::Video::defaultsRenderer")) != 0))
   {
      char settings[ProfileNameSize];
      if (chosen && chosen->proFile)
         Platform::sprintf(settings, sizeof(settings), "%s.cs", chosen->proFile);
      else
         Platform::sprintf(settings, sizeof(settings), "%s", scoredProfileScript());
      execProfileScript(settings);

      const OSCardProfile* os = findProfile(sOSCardProfiles, vendor, renderer);
      Con::setBoolVariable("$pref::Video::allowOpenGL", os ? os->allowOpenGL : true);
      Con::setBoolVariable("$pref::Video::allowD3D", os ? os->allowD3D : true);
      Con::setBoolVariable("$pref::Video::preferOpenGL", os ? os->preferOpenGL : true);
      Con::setVariable("$pref::Video::defaultsVendor", vendor);
      Con::setVariable("$pref::Video::defaultsRenderer", renderer);
   }
   // Must stay last, since chosen and os point into the lists.
   clearProfiles();
}

// The count of 16 includes the function name in argv[0], leaving 15 arguments.
ConsoleFunction(addCardProfile, void, 16, 16)
{
   CardProfile profile;
   profile.vendor = Platform::strdup(argv[1]);
   profile.renderer = Platform::strdup(argv[2]);
   // This order is the scripts' argument order: argv[3] is safeMode and argv[14] is noArraysAlpha.
   // Reordering the table would silently change the meaning of every profile script.
   bool* flags[] = {&profile.safeMode,     &profile.lockArray,          &profile.subImage,
                    &profile.fogTexture,   &profile.noEnvColor,         &profile.clipHigh,
                    &profile.deleteContext, &profile.textureCompression, &profile.interiorLock,
                    &profile.skipFirstFog, &profile.only16BPP,          &profile.noArraysAlpha};
   for (U32 i = 0; i < 12; i++)
      *flags[i] = Platform::atob(argv[3 + i]);
   // An empty last argument becomes null, which makes profileCard choose a settings script by
   // machine score.
   profile.proFile = argv[15][0] ? Platform::strdup(argv[15]) : nullptr;
   sCardProfiles.push_back(profile);
}

// Takes vendor, renderer and three flags after the function name. Both strings are copied, because
// the entry must outlast the script call that added it.
ConsoleFunction(addOSCardProfile, void, 6, 6)
{
   OSCardProfile profile;
   profile.vendor = Platform::strdup(argv[1]);
   profile.renderer = Platform::strdup(argv[2]);
   profile.allowOpenGL = Platform::atob(argv[3]);
   profile.allowD3D = Platform::atob(argv[4]);
   profile.preferOpenGL = Platform::atob(argv[5]);
   sOSCardProfiles.push_back(profile);
}
