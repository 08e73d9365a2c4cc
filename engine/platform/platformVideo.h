// The video layer: one static interface, Video, over the display devices the platform installs
// when the video layer starts. Exactly one device is current; the layer keeps the current mode
// and the full-screen flag for the whole program, switches devices (with the allow/prefer
// preferences deciding which one may run), forwards mode changes, buffer swaps, gamma and
// vertical sync to the current device, steps through its mode list, takes a full-screen device
// down while the application is inactive and publishes it all to script.
//
// "Mode change in progress" is set around every call that can create, destroy or re-style the
// window, so that the activation handlers ignore the activation messages those calls provoke.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

struct VideoMode
{
   U32 w;
   U32 h;
   U32 bpp; ///< bytes per pixel times 8
   VideoMode(U32 width = 0, U32 height = 0, U32 depth = 0) : w(width), h(height), bpp(depth) {}
   bool operator==(const VideoMode& other) const { return w == other.w && h == other.h && bpp == other.bpp; }
};

class DisplayDevice
{
public:
   DisplayDevice() = default;
   virtual ~DisplayDevice() {}
   DisplayDevice(const DisplayDevice&) = delete;
   DisplayDevice& operator=(const DisplayDevice&) = delete;

   /// Sets the name and fills the mode list.
   virtual void initDevice() = 0;
   /// Makes the device usable (libraries, window, context) and sets the mode.
   virtual bool activate(U32 width, U32 height, U32 bpp, bool fullScreen) = 0;
   /// Releases what activate made and restores the desktop.
   virtual void shutdown() = 0;
   /// The one place where modes change.
   virtual bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen, bool forceIt, bool repaint) = 0;
   virtual bool setResolution(U32 width, U32 height, U32 bpp);
   virtual bool toggleFullScreen();
   virtual void swapBuffers() = 0;
   virtual const char* getDriverInfo() = 0;
   virtual bool getGammaCorrection(F32& gamma) = 0;
   virtual bool setGammaCorrection(F32 gamma) = 0;
   virtual bool setVerticalSync(bool enable) = 0;

   /// The modes as "w h d" joined by tabs in a return buffer, after dropping (for good) the
   /// modes that $pref::Video::clipHigh and $pref::Video::only16 exclude; null for none.
   const char* getResolutionList();
   /// Removes, for good, every listed mode above 1152x864 (clipHigh) or of 32 bits (only16).
   void removeExcludedModes(bool clipHigh, bool only16);

   const char* mDeviceName = nullptr; ///< "OpenGL", "D3D" or "Voodoo2"; matched with case
   Vector<VideoMode> mResolutionList;
   bool mFullScreenOnly = false;
};

namespace Video
{
bool installDevice(DisplayDevice* device);
DisplayDevice* getDevice(const char* name);
DisplayDevice* getCurrentDevice();
bool setDevice(const char* name, U32 width, U32 height, U32 bpp, bool fullScreen);
bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen);
bool setResolution(U32 width, U32 height, U32 bpp);
bool toggleFullScreen();
bool prevResolution();
bool nextResolution();
VideoMode getResolution();
bool isFullScreen();
void swapBuffers();
const char* getDriverInfo();
bool getGammaCorrection(F32& gamma);
bool setGammaCorrection(F32 gamma);
bool setVerticalSync(bool enable);
const char* getDeviceList();
const char* getResolutionList();
void deactivate();
void reactivate();
/// destroy, and the base gamma is forgotten: the next device that reports one sets it.
void init();
void resetVideoState();
void destroy();

/// Applies the script's gamma setting (0 to 1, 0.5 the device's own).
void setGammaOffsetFromScript(F32 value);

/// Video start-up's device steps: Video::init, then the detected devices installed with their
/// "detected"/"not detected" lines.
void installDevices();
/// Video start-up's device choice: the mode and device from the preferences, then "OpenGL",
/// "D3D" and "Voodoo2" until one activates. False when none does.
bool chooseFirstDevice();

// What the devices write when they set a mode, and the flags they read.
void setCurrentMode(const VideoMode& mode);
void setFullScreenFlag(bool fullScreen);
bool isModeChangeInProgress();
bool areTexturesKilled();
} // namespace Video

namespace Video
{
/// The game's activation hooks, called first on deactivation (with the full-screen flag) and
/// last on reactivation; null calls nothing.
void setActivationHooks(void (*onDeactivate)(bool fullScreen), void (*onReactivate)());
} // namespace Video
