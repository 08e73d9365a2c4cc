// The input manager: joysticks and gamepads read once per main-loop pass and turned into
// InputEvents with button (256 + n), point-of-view (518-521, 532-535) and axis codes. The
// window path serves keyboard and mouse; this manager adds the joystick devices. Use is opt-in:
// devices are acquired only while input is active, and input becomes active on window
// activation only when $enableDirectInput is true.
//
// Each device is polled: every axis posts its position on every pass, a button or a hat posts
// only when it changed since the previous pass (never on the first pass).
#pragma once

#include "core/vector.h"
#include "platform/types.h"

/// What one attached joystick reports; the window system's joysticks implement it, tests fake it.
class JoystickReader
{
public:
   virtual ~JoystickReader() {}
   virtual U32 getAxisCount() = 0;
   virtual U32 getButtonCount() = 0;
   virtual U32 getHatCount() = 0;
   /// Reads the device's current state; false when it is gone.
   virtual bool update() = 0;
   /// Axis position in [-32768, 32767].
   virtual S32 getAxis(U32 index) = 0;
   virtual bool getButton(U32 index) = 0;
   /// Hat angle in hundredths of a degree clockwise from up, 0xFFFF when centred.
   virtual U32 getHat(U32 index) = 0;
};

/// One object of a device: its InputEvent object type and instance and its value range.
struct InputObject
{
   S16 type;
   S16 instance;
   S32 rangeMin;
   S32 rangeMax;
};

class JoystickDevice
{
public:
   JoystickDevice(JoystickReader* reader, U32 instance);
   ~JoystickDevice();
   JoystickDevice(const JoystickDevice&) = delete;
   JoystickDevice& operator=(const JoystickDevice&) = delete;

   bool acquire();
   bool unacquire();
   /// Reads the state and posts what changed.
   void process();
   /// The axis count and the axis letters, tab-separated.
   const char* getAxesText() const;

   const char* getName() const { return mName; }
   bool isAcquired() const { return mAcquired; }
   U32 getInstance() const { return mInstance; }

   /// The hat direction of a value: -1 centred, else 0 up, 1 right, 2 down, 3 left.
   static S32 povDirection(U32 value);

private:
   void postEvent(const InputObject& object, U8 action, F32 value);
   void postHat(const InputObject& object, U32 oldValue, U32 newValue);
   /// The object's current raw value from the reader.
   S32 readValue(U32 index);

   JoystickReader* mReader;
   U32 mInstance;
   char mName[28];
   bool mAcquired = false;
   bool mFirstPoll = true;
   Vector<InputObject> mObjects;
   Vector<S32> mPrevious; ///< the previous pass's value of each object
};

namespace Input
{
/// Start-up of input: "Input Init:", the manager and its devices, "   DirectInput enabled.".
void init();
void destroy();
bool enableManager();
void disableManager();
bool isEnabled();
bool isActive();
/// Window activation: acquires what was active before when $enableDirectInput is set.
void activate();
void deactivate();
/// Reads every acquired device (main loop).
void process();
bool isJoystickDetected();
/// Adds a device read through the reader (owned); the window system's joysticks come this way.
void addJoystick(JoystickReader* reader);
bool activateJoystick();
void deactivateJoystick();
/// Starts the window system's joystick service and adds every attached joystick; false when
/// the service cannot start. The manager calls it the first time a joystick is asked about
/// (its activation, isJoystickDetected, getJoystickAxes).
bool addPlatformJoysticks();
/// Stops the window system's joystick service (the devices are gone).
void removePlatformJoysticks();
} // namespace Input
