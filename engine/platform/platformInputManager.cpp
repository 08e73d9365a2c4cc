/*
 * Polls joysticks and turns their state into InputEvents for the game, and gives scripts the
 * console functions that switch input on and off. One manager record owns the devices and is
 * shared by the Input functions and the console functions. Input::init has to enable it first;
 * joysticks join when one is first asked about, and Input::process posts events only once
 * Input::activate has made input active. Each device holds a list of objects, axes first, then
 * buttons, then hats, and compares button and hat readings with those of the previous pass.
 */
#include "platform/platformInputManager.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "platform/event.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/platformInput.h"

namespace
{
// Indexed by the result of povDirection, so the order must stay up, right, down, left although the
// codes do not ascend: direction 1 on hat 0 gives 521.
const U32 FirstPovCodes[4] = {518, 521, 519, 520};  ///< up, right, down, left of hat 0
const U32 LaterPovCodes[4] = {532, 535, 533, 534};  ///< of hats 1 and on
const U32 AxisKinds = 7;                            ///< X, Y, Z, X/Y/Z rotation, slider
// Indexed by object type minus 523, so type 523 gives X and 529 gives S.
const char AxisLetters[AxisKinds + 1] = "XYZRUVS";
const U32 Centred = 0xFFFF;

struct Manager
{
   bool exists = false;
   bool enabled = false;
   bool joystickActive = false;
   Vector<JoystickDevice*> joysticks;
};

Manager sManager;
bool sInputActive = false;
// Starts true so that the first activation acquires joysticks when the preference is on;
// afterwards it holds what deactivate last saw.
bool sSavedJoystickActive = true;
bool sKeyboardPref = true;
bool sMousePref = false;
bool sJoystickPref = false;
U32 sJoystickCount = 0;

/// Prints whether enabling a device ("mouse", "joystick") worked, and returns that.
bool reportEnabled(const char* device, bool enabled)
{
   if (enabled)
      Con::printf("DirectInput %s enabled.", device);
   else
      Con::warnf("DirectInput %s failed to enable!", device);
   return enabled;
}

/// Whether the window system's joysticks have joined the devices: the first time any joystick
/// is asked about, so that a run that never asks never starts the joystick service (nor loads
/// the window system's library, which a headless run does without).
bool sPlatformJoysticksFound = false;

void findPlatformJoysticks()
{
   if (sPlatformJoysticksFound || !sManager.enabled)
      return;
   // Set before the call and kept whatever the call returns, so a service that cannot start is not
   // tried again until the manager is disabled and enabled anew.
   sPlatformJoysticksFound = true;
   Input::addPlatformJoysticks();
}

void deleteDevices()
{
   for (JoystickDevice* device : sManager.joysticks)
      delete device;
   sManager.joysticks.clear();
}
} // namespace

// Builds the object list once from the reader's counts. Axes must be pushed first, because
// readValue hands an axis's list index straight to the reader.
JoystickDevice::JoystickDevice(JoystickReader* reader, U32 instance) : mReader(reader), mInstance(instance)
{
   Platform::sprintf(mName, sizeof(mName), "joystick%d", instance);
   U32 perKind[AxisKinds] = {};
   for (U32 i = 0; i < reader->getAxisCount(); i++)
   {
      // With eight axes, axes 0 to 5 get types 523 to 528 with instance 0, while axes 6 and 7 both
      // get type 529, with instances 0 and 1.
      const U32 kind = i < AxisKinds - 1 ? i : AxisKinds - 1; // axes past the sixth are sliders
      mObjects.push_back({S16(523 + kind), S16(perKind[kind]++), -32768, 32767});
   }
   for (U32 i = 0; i < reader->getButtonCount(); i++)
      mObjects.push_back({2, S16(256 + i), S32(0x80000000), 0x7FFFFFFF});
   for (U32 i = 0; i < reader->getHatCount(); i++)
      mObjects.push_back({3, S16(i), S32(0x80000000), 0x7FFFFFFF});
   mPrevious.setSize(mObjects.size());
   for (S32& value : mPrevious)
      value = 0;
   Con::printf("   %s input device created.", mName);
}

JoystickDevice::~JoystickDevice()
{
   delete mReader;
}

bool JoystickDevice::acquire()
{
   // A device that is already acquired keeps mFirstPoll as it is, so a repeated call does not
   // swallow a button change.
   if (mAcquired)
      return true;
   mAcquired = true;
   // Makes the next poll only record buttons and hats, so a button already held at this moment
   // posts no press.
   mFirstPoll = true;
   Con::printf("%s input device acquired.", mName);
   return true;
}

bool JoystickDevice::unacquire()
{
   if (!mAcquired)
      return false;
   mAcquired = false;
   Con::printf("%s input device unacquired.", mName);
   return true;
}

// Shifts the angle by 315 degrees so that each direction covers a quarter turn around its axis. 0
// gives 31500 / 9000 = 3, plus 1, modulo 4 = 0 (up); 4500 gives 36000 / 9000 = 4, plus 1, modulo 4
// = 1 (right), so an exact diagonal counts as the next direction clockwise.
S32 JoystickDevice::povDirection(U32 value)
{
   if ((value & 0xFFFF) == Centred)
      return -1;
   return S32(((value + 31500) / 9000 + 1) % 4);
}

// The index is a position in mObjects. Buttons and hats find their reader index in the instance
// instead, so button 3, stored as 259, is read as 259 - 256. A pressed button reads as 0x80, the
// bit process tests.
S32 JoystickDevice::readValue(U32 index)
{
   const InputObject& object = mObjects[index];
   if (object.type == 2)
      return mReader->getButton(U32(object.instance - 256)) ? 0x80 : 0;
   if (object.type == 3)
      return S32(mReader->getHat(U32(object.instance)));
   return mReader->getAxis(index);
}

void JoystickDevice::process()
{
   if (!mAcquired)
      return;
   // A failed read leaves the previous values and mFirstPoll untouched, so the next good read is
   // compared with the last good one.
   if (!mReader->update())
   {
      Con::errorf("DInputDevice::processPolled -- GetDeviceState called when %s input device is not acquired!", mName);
      return;
   }
   for (U32 i = 0; i < mObjects.size(); i++)
   {
      const InputObject& object = mObjects[i];
      const S32 value = readValue(i);
      if (object.type >= 523)
      {
         // Maps the range onto -1 to 1: 32767 gives 65535 / 65535 = 1 and -32768 gives -1. The 2.0
         // moves the sum into floating point, so doubling the value cannot overflow an integer.
         const F32 position = F32(2.0 * value - object.rangeMin - object.rangeMax) /
                              F32(F64(object.rangeMax) - object.rangeMin);
         postEvent(object, MoveAction, position);
      }
      else if (!mFirstPoll && object.type == 2 && value != mPrevious[i])
         postEvent(object, value & 0x80 ? MakeAction : BreakAction, value & 0x80 ? 1.0f : 0.0f);
      else if (!mFirstPoll && object.type == 3 && (value & 0xFFFF) != (mPrevious[i] & 0xFFFF))
         postHat(object, U32(mPrevious[i]), U32(value));
      // Stored on the first pass too, which gives the second pass its baseline.
      mPrevious[i] = value;
   }
   mFirstPoll = false;
}

void JoystickDevice::postHat(const InputObject& object, U32 oldValue, U32 newValue)
{
   const S32 oldDirection = povDirection(oldValue);
   const S32 newDirection = povDirection(newValue);
   // The angle may change within one quarter, such as 0 to 4400, which is still up and posts
   // nothing.
   if (oldDirection == newDirection)
      return;
   const U32* codes = object.instance == 0 ? FirstPovCodes : LaterPovCodes;
   // A copy, so that the direction code does not overwrite the hat number that readValue needs.
   InputObject direction = object;
   // The old direction is released before the new one is pressed: up to right on hat 0 posts a
   // break of 518, then a make of 521. Coming from or going to centred posts just one of the two.
   if (oldDirection >= 0)
   {
      direction.instance = S16(codes[oldDirection]);
      postEvent(direction, BreakAction, 0.0f);
   }
   if (newDirection >= 0)
   {
      direction.instance = S16(codes[newDirection]);
      postEvent(direction, MakeAction, 1.0f);
   }
}

void JoystickDevice::postEvent(const InputObject& object, U8 action, F32 value)
{
   InputEvent event;
   event.deviceInstance = mInstance;
   event.deviceType = JoystickDeviceType;
   event.objectType = U16(object.type);
   event.objectInstance = U16(object.instance);
   event.action = action;
   event.value = value;
   if (Game)
      Game->postEvent(&event);
}

// Two axes give "2", tab, "X", tab, "Y". The text lives in a console return buffer, not in the
// device.
const char* JoystickDevice::getAxesText() const
{
   char* text = Con::getReturnBuffer(64);
   U32 count = 0;
   for (const InputObject& object : mObjects)
      if (object.type >= 523 && object.type <= 529)
         count++;
   U32 length = U32(Platform::sprintf(text, 64, "%d", count));
   // Each letter takes two characters, and the bound keeps the last one for the terminator.
   // Letters that do not fit are dropped while the count still includes them.
   for (const InputObject& object : mObjects)
      if (object.type >= 523 && object.type <= 529 && length + 2 < 64)
      {
         text[length++] = '\t';
         text[length++] = AxisLetters[object.type - 523];
      }
   text[length] = 0;
   return text;
}

namespace Input
{
void init()
{
   Con::printf("Input Init:");
   // Tears down an enabled manager first, so a second init starts without the old devices.
   destroy();
   sInputActive = false;
   sSavedJoystickActive = true;
   // Must come before enableManager, which does nothing while the manager does not exist.
   sManager.exists = true;
   if (!enableManager())
   {
      Con::printf("   DirectInput not enabled.");
      sManager.exists = false;
   }
   else
   {
      Con::addVariable("$pref::Input::KeyboardEnabled", TypeBool, &sKeyboardPref);
      Con::addVariable("$pref::Input::MouseEnabled", TypeBool, &sMousePref);
      Con::addVariable("$pref::Input::JoystickEnabled", TypeBool, &sJoystickPref);
      Con::printf("   DirectInput enabled.");
   }
   Con::printf("");
}

void destroy()
{
   if (sManager.exists && sManager.enabled)
   {
      disableManager();
      sManager.exists = false;
   }
}

bool enableManager()
{
   if (!sManager.exists || sManager.enabled)
      return sManager.enabled;
   // Instance numbers start at 0 again, and clearing the found flag lets the joysticks be looked
   // for afresh.
   sJoystickCount = 0;
   sPlatformJoysticksFound = false;
   sManager.enabled = true;
   return true;
}

void disableManager()
{
   if (!sManager.enabled)
      return;
   deactivateJoystick();
   // Deleting the devices also deletes their readers, and this has to happen before the joystick
   // service is stopped.
   deleteDevices();
   if (sPlatformJoysticksFound)
      removePlatformJoysticks();
   sPlatformJoysticksFound = false;
   sManager.enabled = false;
}

bool isEnabled() { return sManager.exists && sManager.enabled; }
bool isActive() { return sInputActive; }
bool isJoystickDetected()
{
   findPlatformJoysticks();
   return sJoystickCount > 0;
}

void addJoystick(JoystickReader* reader)
{
   sManager.joysticks.push_back(new JoystickDevice(reader, sJoystickCount++));
}

bool activateJoystick()
{
   if (!isEnabled() || !sInputActive || !sJoystickPref)
      return false;
   findPlatformJoysticks();
   bool any = false;
   // acquire stands on the left so that it runs for every device; with the operands swapped, the
   // first success would skip the rest.
   for (JoystickDevice* device : sManager.joysticks)
      any = device->acquire() || any;
   sManager.joystickActive = any;
   return any;
}

void deactivateJoystick()
{
   for (JoystickDevice* device : sManager.joysticks)
      device->unacquire();
   sManager.joystickActive = false;
}

void activate()
{
   // Runs before the checks, so the modifier keys are reset on each activation, even with
   // DirectInput switched off.
   Platform::setModifierKeys(0);
   if (!Con::getBoolVariable("$enableDirectInput", false) || !isEnabled() || sInputActive)
      return;
   Con::printf("Activating DirectInput...");
   // Must be set before activateJoystick, which refuses while input is inactive.
   sInputActive = true;
   if (sJoystickPref && sSavedJoystickActive)
      activateJoystick();
}

void deactivate()
{
   if (!isEnabled() || !sInputActive)
      return;
   // Saved before deactivateJoystick clears it, so that the next activate reacquires joysticks
   // only if they were in use.
   sSavedJoystickActive = sManager.joystickActive;
   deactivateJoystick();
   Con::printf("DirectInput deactivated.");
   sInputActive = false;
}

void process()
{
   if (!isEnabled() || !sInputActive)
      return;
   for (JoystickDevice* device : sManager.joysticks)
      device->process();
}
} // namespace Input

// The window path reads keyboard and mouse; no keyboard or mouse device is ever acquired here.
ConsoleFunction(activateKeyboard, bool, 1, 1) { return false; }
ConsoleFunction(deactivateKeyboard, void, 1, 1) {}

// While input is inactive this records the preference and reports success; while it is active the
// preference falls back to false and the call fails.
ConsoleFunction(enableMouse, bool, 1, 1)
{
   if (!Input::isEnabled())
      return false;
   sMousePref = true;
   if (Input::isActive())
      sMousePref = false; // no mouse device to acquire
   return reportEnabled("mouse", sMousePref);
}

ConsoleFunction(disableMouse, void, 1, 1)
{
   if (Input::isEnabled() && sMousePref)
   {
      sMousePref = false;
      Con::printf("DirectInput mouse disabled.");
   }
}

ConsoleFunction(enableJoystick, bool, 1, 1)
{
   if (!Input::isEnabled())
      return false;
   if (sJoystickPref && sManager.joystickActive)
      return true;
   // Set before activateJoystick, which checks it. While input is active the preference then takes
   // the outcome, so finding no joystick turns it off again; while inactive, acquiring waits for
   // activate.
   sJoystickPref = true;
   if (Input::isActive())
      sJoystickPref = Input::activateJoystick();
   return reportEnabled("joystick", sJoystickPref);
}

ConsoleFunction(disableJoystick, void, 1, 1)
{
   if (Input::isEnabled() && sJoystickPref)
   {
      Input::deactivateJoystick();
      sJoystickPref = false;
      Con::printf("DirectInput joystick disabled.");
   }
}

ConsoleFunction(echoInputState, void, 1, 1)
{
   if (!Input::isEnabled())
   {
      Con::printf("DirectInput is not enabled.");
      return;
   }
   Con::printf("DirectInput is enabled %s.", Input::isActive() ? "and active" : "but inactive");
   Con::printf("- Keyboard is %sabled and %sactive.", sKeyboardPref ? "en" : "dis", "in");
   Con::printf("- Mouse is %sabled and %sactive.", sMousePref ? "en" : "dis", "in");
   Con::printf("- Joystick is %sabled and %sactive.", sJoystickPref ? "en" : "dis",
               sManager.joystickActive ? "" : "in");
}

ConsoleFunction(isJoystickDetected, bool, 1, 1) { return Input::isJoystickDetected(); }

ConsoleFunction(getJoystickAxes, const char*, 2, 2)
{
   const U32 instance = U32(Platform::atoi(argv[1]));
   // Lets a script ask for axes before anything else has started the joystick service. The device
   // need not be acquired, since the answer comes from its object list.
   findPlatformJoysticks();
   for (JoystickDevice* device : sManager.joysticks)
      if (device->getInstance() == instance)
         return device->getAxesText();
   return "";
}
