/*
 * Manages the installed display devices, of which at most one is current, and the screen mode,
 * full-screen flag, gamma and texture state that go with it. Script calls end in the Video
 * functions, which hold a mode-change flag while they call into the device, so that focus changes
 * caused by the switch itself are ignored. A device switch follows a fixed order: release
 * textures, shut the old device down, apply the preferences on which device may run, activate,
 * restore textures, then set gamma. The list owns its devices; destroy() or a preference that
 * forbids one deletes them.
 */
#include "platform/platformVideo.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "platform/displayBackend.h"
#include "platform/gameInterface.h"
#include "platform/openGLDevice.h"
#include "platform/platform.h"

namespace
{
Vector<DisplayDevice*> sDevices;
DisplayDevice* sCurrentDevice = nullptr;
// Changed here only through setCurrentMode and resetVideoState; the functions that request a mode
// do not write it themselves.
VideoMode sCurrentMode;
bool sFullScreen = false;
// While this is set, deactivate() and reactivate() return at once.
bool sModeChanging = false;
/// Set while the game has no textures in a GL context: before the first device activates, after
/// Video::destroy and between a device switch's kill and resurrect. The activation that clears it
/// tells the game to resurrect, so textures made before the window are uploaded into it.
bool sTexturesKilled = true;
F32 sBaseGamma = -1.0f; ///< -1 until read from a device
// Added to the base gamma on each activation; positive for script values below 0.5.
F32 sGammaOffset = 0.0f;
void (*sOnDeactivate)(bool) = nullptr;
void (*sOnReactivate)() = nullptr;

const U32 ClipWidth = 1152;
const U32 ClipHeight = 864;

/// Sets the mode-change flag for the scope of a call into the device.
struct ModeChange
{
   // Restoring the earlier value instead of false makes nesting work: nextResolution sets the
   // flag, the setResolution it reaches sets it again, and the inner scope's end must not clear it
   // for the outer one.
   bool saved;
   ModeChange() : saved(sModeChanging) { sModeChanging = true; }
   ~ModeChange() { sModeChanging = saved; }
};

void textureKill()
{
   if (Game)
      Game->textureKill();
}

void textureResurrect()
{
   if (Game)
      Game->textureResurrect();
}

/// The base gamma, read from the current device when not known yet.
bool knowBaseGamma()
{
   // Once read, the base is not read again until init() resets it. A later reading could already
   // contain the offset, which would then be added twice.
   if (sBaseGamma != -1.0f)
      return true;
   F32 gamma;
   if (sCurrentDevice && sCurrentDevice->getGammaCorrection(gamma))
   {
      sBaseGamma = gamma;
      return true;
   }
   return false;
}

/// The mode of $pref::Video::resolution ("w h d") and $pref::Video::fullScreen.
void readPreferenceMode(U32& width, U32& height, U32& bpp, bool& fullScreen)
{
   // Numbers missing from the preference stay 0: "800 600" gives a depth of 0.
   S32 w = 0, h = 0, d = 0;
   Platform::sscanf(Con::getVariable("$pref::Video::resolution"), "%d %d %d", &w, &h, &d);
   width = U32(w);
   height = U32(h);
   bpp = U32(d);
   fullScreen = Con::getBoolVariable("$pref::Video::fullScreen", true);
}

/// Destroys an installed device and removes it from the list for the rest of the run.
void dropDevice(U32 index)
{
   // The current pointer is cleared before the delete so that it never refers to a dead device.
   // Indexes found before this call may no longer fit the list afterwards.
   if (sCurrentDevice == sDevices[index])
      sCurrentDevice = nullptr;
   delete sDevices[index];
   sDevices.erase(index);
}

S32 findDevice(const char* name)
{
   S32 found = -1;
   // The search runs to the end, so of several devices with one name the last index is returned;
   // -1 means none.
   for (U32 i = 0; i < sDevices.size(); i++)
      if (Platform::strcmp(sDevices[i]->mDeviceName, name) == 0)
         found = S32(i);
   return found;
}

bool stepResolution(bool up)
{
   if (!sCurrentDevice)
      return false;
   const Vector<VideoMode>& modes = sCurrentDevice->mResolutionList;
   if (modes.empty())
      return false;
   const U32 count = modes.size();
   // The fallback when no mode qualifies is the end of the list in the direction of travel. The
   // search relies on the list running from small to large modes: from 1024 x 768, up passes 800 x
   // 600 and stops at the first entry of the same depth that is at least as wide and has another
   // height.
   U32 pick = up ? count - 1 : 0;
   if (up)
   {
      for (U32 i = 0; i + 1 < count; i++)
         if (modes[i].bpp == sCurrentMode.bpp && modes[i].w >= sCurrentMode.w && modes[i].h != sCurrentMode.h)
         {
            pick = i;
            break;
         }
   }
   else
   {
      // Stopping at 1 keeps the unsigned index from wrapping below zero; entry 0 is already the
      // fallback.
      for (U32 i = count - 1; i >= 1; i--)
         if (modes[i].bpp == sCurrentMode.bpp && modes[i].w <= sCurrentMode.w && modes[i].h != sCurrentMode.h)
         {
            pick = i;
            break;
         }
   }
   // The fallback entry was not tested for depth, and a step must not change the depth.
   if (modes[pick].bpp != sCurrentMode.bpp)
      return false;
   const VideoMode mode = modes[pick];
   return Video::setResolution(mode.w, mode.h, mode.bpp);
}

/// Sets the named device in the preference mode.
bool setDeviceAtPreferenceMode(const char* name)
{
   U32 width, height, bpp;
   bool fullScreen;
   readPreferenceMode(width, height, bpp, fullScreen);
   return Video::setDevice(name, width, height, bpp, fullScreen);
}

/// The rule for a device the preferences forbid, installed at forbiddenIndex: a request for it
/// is to go to `other` (returned) when that device is installed; a request for any other
/// device drops the forbidden one for the rest of the run (nullptr).
const char* redirectFromForbidden(const char* name, const char* forbidden, U32 forbiddenIndex, const char* other)
{
   if (Platform::strcmp(name, forbidden) != 0)
   {
      dropDevice(forbiddenIndex);
      return nullptr;
   }
   // When the other device is not installed this is nullptr too, and setDevice then goes on to
   // activate the forbidden device as requested.
   return findDevice(other) >= 0 ? other : nullptr;
}
} // namespace

bool DisplayDevice::setResolution(U32 width, U32 height, U32 bpp)
{
   return setScreenMode(width, height, bpp, sFullScreen, false, true);
}

bool DisplayDevice::toggleFullScreen()
{
   // Only requests the opposite state; sFullScreen itself changes through setFullScreenFlag.
   return setScreenMode(sCurrentMode.w, sCurrentMode.h, sCurrentMode.bpp, !sFullScreen, false, true);
}

void DisplayDevice::removeExcludedModes(bool clipHigh, bool only16)
{
   // Runs from the end so that an erase does not shift entries still to be visited. The index is
   // signed so the loop can end at -1, also for an empty list.
   for (S32 i = S32(mResolutionList.size()) - 1; i >= 0; i--)
   {
      const VideoMode& mode = mResolutionList[U32(i)];
      // One side over the limit is enough: 1152 x 864 stays, while 1280 x 720 goes because of its
      // width.
      if ((clipHigh && (mode.w > ClipWidth || mode.h > ClipHeight)) || (only16 && mode.bpp == 32))
         mResolutionList.erase(U32(i));
   }
}

const char* DisplayDevice::getResolutionList()
{
   // The modes are erased from the device's own list, so clearing these preferences later does not
   // bring them back by itself.
   removeExcludedModes(Con::getBoolVariable("$pref::Video::clipHigh", false),
                       Con::getBoolVariable("$pref::Video::only16", false));
   if (mResolutionList.empty())
      return nullptr;
   // Room for two sides of five digits, a depth of two, two spaces and the tab: 5 + 1 + 5 + 1 + 2
   // + 1 = 15. The extra character passed to sprintf is for the terminator, which the next entry
   // overwrites.
   const U32 EntrySize = 15;
   char* text = Con::getReturnBuffer(mResolutionList.size() * EntrySize + 1);
   text[0] = 0;
   U32 length = 0;
   for (const VideoMode& mode : mResolutionList)
      length += U32(Platform::sprintf(text + length, EntrySize + 1, "%d %d %d\t", mode.w, mode.h, mode.bpp));
   // Turns the last tab into the end of the text; length is above 0 because the list is not empty.
   text[length - 1] = 0;
   return text;
}

namespace Video
{
bool installDevice(DisplayDevice* device)
{
   if (!device)
      return false;
   // From here on the list owns the device.
   sDevices.push_back(device);
   return true;
}

DisplayDevice* getDevice(const char* name)
{
   for (DisplayDevice* device : sDevices)
      if (Platform::strcmp(device->mDeviceName, name) == 0)
         return device;
   return nullptr;
}

DisplayDevice* getCurrentDevice() { return sCurrentDevice; }

bool setDevice(const char* name, U32 width, U32 height, U32 bpp, bool fullScreen)
{
   const S32 requested = findDevice(name);
   const S32 openGL = findDevice("OpenGL");
   const S32 d3d = findDevice("D3D");
   // Tested before anything is shut down, so an unknown name leaves the running device untouched.
   if (requested < 0)
   {
      Con::warnf("\"%s\" display device not found!", name);
      return false;
   }

   // Textures are released while the old context still exists. The flag stays set through a
   // redirect to another device, so whichever activation succeeds restores them. Asking for the
   // device that is already current skips this step.
   if (sCurrentDevice && sCurrentDevice != sDevices[U32(requested)])
   {
      Con::printf("Deactivating the previous display device...");
      textureKill();
      sTexturesKilled = true;
      ModeChange change;
      sCurrentDevice->shutdown();
   }

   // Which device may run (see redirectFromForbidden).
   if (openGL >= 0 && !Con::getBoolVariable("$pref::Video::allowOpenGL", false))
   {
      // A redirect starts over with the mode from the preferences, not with the mode passed in.
      if (const char* other = redirectFromForbidden(name, "OpenGL", U32(openGL), "D3D"))
         return setDeviceAtPreferenceMode(other);
   }
   else if (d3d >= 0)
   {
      if (!Con::getBoolVariable("$pref::Video::allowD3D", false))
      {
         if (const char* other = redirectFromForbidden(name, "D3D", U32(d3d), "OpenGL"))
            return setDeviceAtPreferenceMode(other);
      }
      else
      {
         // With both devices installed and allowed, a request for OpenGL goes to D3D unless
         // preferOpenGL is set. The appliedPref variable is set before the nested call, so this
         // happens once and a later request for OpenGL is honoured.
         if (Platform::strcmp(name, "OpenGL") == 0 && !Con::getBoolVariable("$pref::Video::preferOpenGL", false) &&
             !Con::getBoolVariable("$pref::Video::appliedPref", false))
         {
            Con::setBoolVariable("$pref::Video::appliedPref", true);
            return setDeviceAtPreferenceMode("D3D");
         }
         Con::setBoolVariable("$pref::Video::appliedPref", true);
      }
   }
   else
      Con::setBoolVariable("$pref::Video::appliedPref", true);

   Con::printf("Activating the %s display device...", name);
   // Looked up again by name because dropDevice may have changed the list since the indexes were
   // taken.
   sCurrentDevice = getDevice(name);
   {
      ModeChange change;
      // On failure the device remains current and sTexturesKilled keeps its value, so a later
      // successful activation still restores the textures.
      if (!sCurrentDevice->activate(width, height, bpp, fullScreen))
         return false;
   }
   if (sTexturesKilled)
   {
      textureResurrect();
      sTexturesKilled = false;
   }
   // Gamma can be set only after activation, and knowBaseGamma may have to read the base from this
   // device first.
   if (knowBaseGamma())
      sCurrentDevice->setGammaCorrection(sBaseGamma + sGammaOffset);
   Con::evaluate("resetCanvas();");
   return true;
}

bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen)
{
   if (!sCurrentDevice)
      return false;
   ModeChange change;
   return sCurrentDevice->setScreenMode(width, height, bpp, fullScreen, false, true);
}

bool setResolution(U32 width, U32 height, U32 bpp)
{
   if (!sCurrentDevice)
      return false;
   ModeChange change;
   // A depth of 0 means keep the current one.
   return sCurrentDevice->setResolution(width, height, bpp ? bpp : sCurrentMode.bpp);
}

bool toggleFullScreen()
{
   if (!sCurrentDevice)
      return false;
   ModeChange change;
   return sCurrentDevice->toggleFullScreen();
}

bool prevResolution()
{
   ModeChange change;
   return stepResolution(false);
}

bool nextResolution()
{
   ModeChange change;
   return stepResolution(true);
}

VideoMode getResolution() { return sCurrentMode; }
bool isFullScreen() { return sFullScreen; }

void swapBuffers()
{
   if (sCurrentDevice)
      sCurrentDevice->swapBuffers();
}

const char* getDriverInfo() { return sCurrentDevice ? sCurrentDevice->getDriverInfo() : nullptr; }
bool getGammaCorrection(F32& gamma) { return sCurrentDevice && sCurrentDevice->getGammaCorrection(gamma); }
bool setGammaCorrection(F32 gamma) { return sCurrentDevice && sCurrentDevice->setGammaCorrection(gamma); }
bool setVerticalSync(bool enable) { return sCurrentDevice && sCurrentDevice->setVerticalSync(enable); }

const char* getDeviceList()
{
   if (sDevices.empty())
      return nullptr;
   // Each name counts one extra character, for the tab after it or, for the last, the terminator:
   // "OpenGL" and "D3D" need 7 + 4 = 11.
   U32 size = 0;
   for (DisplayDevice* device : sDevices)
      size += U32(Platform::strlen(device->mDeviceName)) + 1;
   char* text = Con::getReturnBuffer(size);
   text[0] = 0;
   for (U32 i = 0; i < sDevices.size(); i++)
   {
      if (i)
         Platform::strcat(text, "\t");
      Platform::strcat(text, sDevices[i]->mDeviceName);
   }
   return text;
}

const char* getResolutionList() { return sCurrentDevice ? sCurrentDevice->getResolutionList() : nullptr; }

void deactivate()
{
   if (sModeChanging)
      return;
   // The hook runs first, before the device is shut down, and also in windowed mode, where nothing
   // else happens here.
   if (sOnDeactivate)
      sOnDeactivate(sFullScreen);
   if (sCurrentDevice && sFullScreen)
   {
      ModeChange change;
      // Textures must go before the shutdown ends their context. reactivate() restores them
      // itself, without consulting sTexturesKilled.
      textureKill();
      sCurrentDevice->shutdown();
      DisplayBackend::get().minimizeWindow();
   }
}

void reactivate()
{
   if (sModeChanging)
      return;
   if (sCurrentDevice && sFullScreen)
   {
      {
         ModeChange change;
         // Returns to the remembered mode; the textures can be uploaded only once this has brought
         // the context back.
         sCurrentDevice->activate(sCurrentMode.w, sCurrentMode.h, sCurrentMode.bpp, true);
         textureResurrect();
      }
      // Uses the base only if it is already known and does not read it from the device here.
      if (sBaseGamma != -1.0f)
         sCurrentDevice->setGammaCorrection(sBaseGamma + sGammaOffset);
   }
   if (sOnReactivate)
      sOnReactivate();
}

void init()
{
   // Deletes every installed device, so this has to run before new ones are installed, as
   // installDevices does.
   destroy();
   // A start reads the gamma afresh from its first device (unknown at a program's start anyway).
   sBaseGamma = -1.0f;
}

void resetVideoState()
{
   sCurrentMode = VideoMode();
   sFullScreen = false;
}

void destroy()
{
   if (sCurrentDevice)
   {
      // The context goes with the device: the game lets go of its GL names first.
      if (!sTexturesKilled)
         textureKill();
      ModeChange change;
      sCurrentDevice->shutdown();
   }
   sCurrentDevice = nullptr;
   // Makes the next successful activation restore the textures.
   sTexturesKilled = true;
   for (DisplayDevice* device : sDevices)
      delete device;
   sDevices.clear();
}

void setGammaOffsetFromScript(F32 value)
{
   value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
   // The middle of the script range is neutral: 0.5 gives no offset, 0.75 gives -0.25 and 0 gives
   // +0.5.
   const F32 offset = 0.5f - value;
   // Without a current device the offset is only stored; the next activation applies it.
   if (offset != sGammaOffset && sCurrentDevice && knowBaseGamma())
      sCurrentDevice->setGammaCorrection(sBaseGamma + offset);
   sGammaOffset = offset;
}

void setCurrentMode(const VideoMode& mode) { sCurrentMode = mode; }
void setFullScreenFlag(bool fullScreen) { sFullScreen = fullScreen; }
bool isModeChangeInProgress() { return sModeChanging; }
bool areTexturesKilled() { return sTexturesKilled; }

// Either hook may be null; both are tested before they are called.
void setActivationHooks(void (*onDeactivate)(bool), void (*onReactivate)())
{
   sOnDeactivate = onDeactivate;
   sOnReactivate = onReactivate;
}
} // namespace Video

namespace Video
{
void installDevices()
{
   init();
   DisplayBackend& backend = DisplayBackend::get();
   // A null result from create() is refused by installDevice and reported as not detected.
   if (installDevice(OpenGLDevice::create(backend)))
      Con::printf("   Accelerated OpenGL display device detected.");
   else
      Con::printf("   Accelerated OpenGL display device not detected.");
   // The Direct3D-wrapper and Voodoo2 devices do not exist on this platform.
   Con::printf("   Accelerated D3D device not detected.");
   Con::printf("   Voodoo 2 display device not detected.");
}

bool chooseFirstDevice()
{
   resetVideoState();
   char resolution[256];
   Platform::strncpy(resolution, Con::getVariable("$pref::Video::resolution"), sizeof(resolution) - 1);
   // strncpy writes no terminator when the preference fills the buffer, so one is placed here. A
   // local copy is needed because strtok writes into its text.
   resolution[sizeof(resolution) - 1] = 0;
   char* token = Platform::strtok(resolution, " x");
   const U32 width = token ? U32(Platform::atoi(token)) : 800;
   token = Platform::strtok(nullptr, " x");
   const U32 height = token ? U32(Platform::atoi(token)) : 600;
   // An empty delimiter set takes all the remaining text as the depth. "1024x768x32" gives 1024,
   // 768 and 32, while "800x600" leaves no token and the depth becomes 16.
   token = Platform::strtok(nullptr, "");
   const U32 bpp = token ? U32(Platform::atoi(token)) : 16;
   const bool fullScreen = Con::getBoolVariable("$pref::Video::fullScreen", false);
   const char* preferred = Con::getVariable("$pref::Video::displayDevice");
   const char* tries[] = {preferred, "OpenGL", "D3D", "Voodoo2"};
   // An empty preference is skipped, and a name that is not installed only logs a warning before
   // the next is tried.
   for (const char* name : tries)
      if (name[0] && setDevice(name, width, height, bpp, fullScreen))
         return true;
   return false;
}
} // namespace Video

namespace
{
/// The installed device of that name, or a warning and null.
DisplayDevice* findNamedDevice(const char* name)
{
   DisplayDevice* device = Video::getDevice(name);
   if (!device)
      Con::warnf("\"%s\" display device not found!", name);
   return device;
}
} // namespace

ConsoleFunction(setDisplayDevice, bool, 2, 6)
{
   const VideoMode mode = Video::getResolution();
   // Arguments left out keep the current mode's values; argc counts the function name, so 3 means
   // that only the width was given.
   const U32 width = argc > 2 ? U32(Platform::atoi(argv[2])) : mode.w;
   const U32 height = argc > 3 ? U32(Platform::atoi(argv[3])) : mode.h;
   const U32 bpp = argc > 4 ? U32(Platform::atoi(argv[4])) : mode.bpp;
   const bool fullScreen = argc > 5 ? Platform::atob(argv[5]) : Video::isFullScreen();
   return Video::setDevice(argv[1], width, height, bpp, fullScreen);
}

ConsoleFunction(setScreenMode, bool, 5, 5)
{
   return Video::setScreenMode(U32(Platform::atoi(argv[1])), U32(Platform::atoi(argv[2])),
                               U32(Platform::atoi(argv[3])), Platform::atob(argv[4]));
}

ConsoleFunction(toggleFullScreen, bool, 1, 1) { return Video::toggleFullScreen(); }
ConsoleFunction(isFullScreen, bool, 1, 1) { return Video::isFullScreen(); }

ConsoleFunction(switchBitDepth, bool, 1, 1)
{
   if (!Video::isFullScreen())
   {
      Con::warnf("Can only switch bit depth in full-screen mode!");
      return false;
   }
   const VideoMode mode = Video::getResolution();
   // Any depth other than 16 switches to 16.
   return Video::setResolution(mode.w, mode.h, mode.bpp == 16 ? 32 : 16);
}

ConsoleFunction(prevResolution, bool, 1, 1) { return Video::prevResolution(); }
ConsoleFunction(nextResolution, bool, 1, 1) { return Video::nextResolution(); }

ConsoleFunction(getRes, const char*, 1, 1)
{
   // Static because script receives a pointer to it; the next call overwrites the text.
   static char text[16];
   const VideoMode mode = Video::getResolution();
   Platform::sprintf(text, sizeof(text), "%d %d %d", mode.w, mode.h, mode.bpp);
   return text;
}

ConsoleFunction(setRes, bool, 3, 4)
{
   U32 bpp = 0;
   if (argc == 4)
   {
      bpp = U32(Platform::atoi(argv[3]));
      // Depths other than 16 and 32 become 0, which setResolution takes as the current depth:
      // asking for 24 changes only the size.
      if (bpp != 16 && bpp != 32)
         bpp = 0;
   }
   return Video::setResolution(U32(Platform::atoi(argv[1])), U32(Platform::atoi(argv[2])), bpp);
}

ConsoleFunction(getDesktopResolution, const char*, 1, 1)
{
   static char text[32];
   const VideoMode desktop = DisplayBackend::get().getDesktopMode();
   Platform::sprintf(text, sizeof(text), "%d %d %d", desktop.w, desktop.h, desktop.bpp);
   return text;
}

ConsoleFunction(getDisplayDeviceList, const char*, 1, 1)
{
   const char* list = Video::getDeviceList();
   return list ? list : "";
}

ConsoleFunction(getResolutionList, const char*, 2, 2)
{
   DisplayDevice* device = findNamedDevice(argv[1]);
   // Works for any installed device, not just the current one; an unknown name and an empty mode
   // list both answer "".
   const char* list = device ? device->getResolutionList() : nullptr;
   return list ? list : "";
}

ConsoleFunction(getVideoDriverInfo, const char*, 1, 1)
{
   const char* info = Video::getDriverInfo();
   return info ? info : "";
}

ConsoleFunction(isDeviceFullScreenOnly, bool, 2, 2)
{
   DisplayDevice* device = findNamedDevice(argv[1]);
   return device && device->mFullScreenOnly;
}

ConsoleFunction(videoSetGammaCorrection, void, 2, 2) { Video::setGammaOffsetFromScript(Platform::atof(argv[1])); }
ConsoleFunction(setVerticalSync, bool, 2, 2) { return Video::setVerticalSync(Platform::atob(argv[1])); }
ConsoleFunction(minimizeWindow, void, 1, 1) { DisplayBackend::get().minimizeWindow(); }
