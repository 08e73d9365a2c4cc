// Key and mouse translation into platform events, the key tables and the key map.
#include "platform/platformInput.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"

namespace
{
// USB HID keyboard usages used by name below.
enum Usage : U32
{
   UsageA = 4,
   UsageZ = 29,
   Usage1 = 30,
   Usage0 = 39,
   UsageCapsLock = 57,
   UsageSlash = 56,
   UsageNonUSBackslash = 100,
   UsageKeypad1 = 89,
   UsageKeypad0 = 98,
   UsageKeypadPeriod = 99,
   UsageCount = 256,
};

/// Key code by USB HID usage (the key's position); letters, digits and the keypad are
/// adjusted by keyCodeFromUsage.
const U8 sUsageKeyCodes[UsageCount] = {
   // 0-3: no key, rollover and error codes
   0, 0, 0, 0,
   // 4-29: a-z
   KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M, KEY_N,
   KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
   // 30-39: 1-9, 0
   KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9, KEY_0,
   // 40-56
   KEY_RETURN, KEY_ESCAPE, KEY_BACKSPACE, KEY_TAB, KEY_SPACE, KEY_MINUS, KEY_EQUALS, KEY_LBRACKET,
   KEY_RBRACKET, KEY_BACKSLASH, KEY_BACKSLASH /* non-US hash, beside return */, KEY_SEMICOLON,
   KEY_APOSTROPHE, KEY_TILDE, KEY_COMMA, KEY_PERIOD, KEY_SLASH,
   // 57-69: caps lock, F1-F12
   KEY_CAPSLOCK, KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11,
   KEY_F12,
   // 70-82
   KEY_PRINT, KEY_SCROLLLOCK, KEY_PAUSE, KEY_INSERT, KEY_HOME, KEY_PAGE_UP, KEY_DELETE, KEY_END,
   KEY_PAGE_DOWN, KEY_RIGHT, KEY_LEFT, KEY_DOWN, KEY_UP,
   // 83-99: num lock and the keypad
   KEY_NUMLOCK, KEY_DIVIDE, KEY_MULTIPLY, KEY_SUBTRACT, KEY_ADD, KEY_NUMPADENTER, KEY_NUMPAD1, KEY_NUMPAD2,
   KEY_NUMPAD3, KEY_NUMPAD4, KEY_NUMPAD5, KEY_NUMPAD6, KEY_NUMPAD7, KEY_NUMPAD8, KEY_NUMPAD9, KEY_NUMPAD0,
   KEY_DECIMAL,
   // 100-103: the ISO key beside left shift, application, power, keypad equals
   KEY_OEM_102, KEY_WIN_APPS, 0, 0,
   // 104-115: F13-F24
   KEY_F13, KEY_F14, KEY_F15, KEY_F16, KEY_F17, KEY_F18, KEY_F19, KEY_F20, KEY_F21, KEY_F22, KEY_F23, KEY_F24,
   // 116-132: execute, help, and media keys without codes
   0, KEY_HELP, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
   // 133: keypad comma
   KEY_SEPARATOR,
   // 134-223: none
   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
   // 224-231: the sided modifiers
   KEY_LCONTROL, KEY_LSHIFT, KEY_LALT, KEY_WIN_LWINDOW, KEY_RCONTROL, KEY_RSHIFT, KEY_RALT, KEY_WIN_RWINDOW,
   // 232-255: none
};

/// The keypad with num lock off, usages 89 (1) to 99 (period): the navigation keys; 5 has none.
const U8 sKeypadNavigation[] = {KEY_END,  KEY_DOWN, KEY_PAGE_DOWN, KEY_LEFT,  0,         KEY_RIGHT,
                                KEY_HOME, KEY_UP,   KEY_PAGE_UP,   KEY_INSERT, KEY_DELETE};

/// The built-in US layout: (key code, plain, shift). A window's layout replaces it; a US
/// layout read from the window gives exactly these.
struct LayoutKey
{
   U8 keyCode;
   char plain;
   char shift;
};
const LayoutKey sUSLayout[] = {
   {KEY_ESCAPE, 27, 27},        {KEY_SPACE, ' ', ' '},      {KEY_0, '0', ')'},         {KEY_1, '1', '!'},
   {KEY_2, '2', '@'},           {KEY_3, '3', '#'},          {KEY_4, '4', '$'},         {KEY_5, '5', '%'},
   {KEY_6, '6', '^'},           {KEY_7, '7', '&'},          {KEY_8, '8', '*'},         {KEY_9, '9', '('},
   {KEY_TILDE, '`', '~'},       {KEY_MINUS, '-', '_'},      {KEY_EQUALS, '=', '+'},    {KEY_LBRACKET, '[', '{'},
   {KEY_RBRACKET, ']', '}'},    {KEY_BACKSLASH, '\\', '|'}, {KEY_SEMICOLON, ';', ':'}, {KEY_APOSTROPHE, '\'', '"'},
   {KEY_COMMA, ',', '<'},       {KEY_PERIOD, '.', '>'},     {KEY_SLASH, '/', '?'},     {KEY_OEM_102, '\\', '|'},
};

struct KeyMapEntry
{
   UTF16 character[3]; ///< by KeyMapState
};
KeyMapEntry sKeyMap[Input::KeyMapLastCode + 1];

U32 sModifierKeys = 0;
bool sCapsLockOn = false;
bool sMouseButtonDown[3] = {false, false, false};
S32 sWheelAccumulator = 0;
/// The character each held key produced at its make, so that its break carries it too.
UTF16 sKeyCharacter[UsageCount];

/// The modifier flag a sided modifier key sets; 0 for every other key.
U32 modifierFlag(U16 keyCode)
{
   switch (keyCode)
   {
   case KEY_LSHIFT: return LShiftModifier;
   case KEY_RSHIFT: return RShiftModifier;
   case KEY_LCONTROL: return LCtrlModifier;
   case KEY_RCONTROL: return RCtrlModifier;
   case KEY_LALT: return LAltModifier;
   case KEY_RALT: return RAltModifier;
   default: return 0;
   }
}

/// The control character a key makes without text: the window's text input leaves these out.
UTF16 controlCharacter(U16 keyCode)
{
   switch (keyCode)
   {
   case KEY_BACKSPACE: return 8;
   case KEY_TAB: return 9;
   case KEY_RETURN:
   case KEY_NUMPADENTER: return 13;
   case KEY_ESCAPE: return 27;
   default: return 0;
   }
}

void postInputEvent(U16 deviceType, U16 objectType, U16 objectInstance, U8 action, F32 value, UTF16 character,
                    U32 modifiers)
{
   InputEvent event;
   event.deviceInstance = 0;
   event.deviceType = deviceType;
   event.objectType = objectType;
   event.objectInstance = objectInstance;
   event.action = action;
   event.value = value;
   event.character = character;
   event.modifiers = U8(modifiers);
   if (Game)
      Game->postEvent(&event);
}
} // namespace

namespace Input
{
void setKeyMapEntry(U16 keyCode, UTF16 plain, UTF16 shift, UTF16 controlAlt)
{
   if (keyCode > KeyMapLastCode)
      return;
   sKeyMap[keyCode].character[StatePlain] = plain;
   sKeyMap[keyCode].character[StateShift] = shift;
   sKeyMap[keyCode].character[StateControlAlt] = controlAlt;
}

void buildKeyMap()
{
   Platform::memset(sKeyMap, 0, sizeof(sKeyMap));
   for (const LayoutKey& key : sUSLayout)
      setKeyMapEntry(key.keyCode, UTF16(U8(key.plain)), UTF16(U8(key.shift)), 0);
   for (U16 code = KEY_A; code <= KEY_Z; code++)
      setKeyMapEntry(code, UTF16('a' + code - KEY_A), UTF16('A' + code - KEY_A), 0);
}

U16 getKeyCode(U16 character)
{
   if (character == 0)
      return 0;
   for (U32 state = StatePlain; state <= StateControlAlt; state++)
      for (U16 code = 0; code <= KeyMapLastCode; code++)
         if (sKeyMap[code].character[state] == character)
            return code;
   return 0;
}

U16 getAscii(U16 keyCode, U16 state)
{
   if (keyCode > KeyMapLastCode || state > StateControlAlt)
      return 0;
   return sKeyMap[keyCode].character[state];
}

const char* getKeyName(U16 keyCode)
{
   switch (keyCode)
   {
#define VELMAR_KEY_NAME(name, code, text)                                                               \
   case code: return text;
      VELMAR_KEY_CODES(VELMAR_KEY_NAME)
#undef VELMAR_KEY_NAME
   default: return "";
   }
}

U16 keyCodeFromUsage(U32 usage, U32 layoutChar, bool numLock)
{
   if (usage >= UsageCount)
      return 0;
   if (usage >= UsageKeypad1 && usage <= UsageKeypadPeriod && !numLock)
      return sKeypadNavigation[usage - UsageKeypad1];
   // The main block follows the layout for letters and digits.
   const bool mainBlock = (usage >= UsageA && usage <= UsageSlash) || usage == UsageNonUSBackslash;
   if (mainBlock && layoutChar >= 'a' && layoutChar <= 'z')
      return U16(KEY_A + layoutChar - 'a');
   if (mainBlock && layoutChar >= '0' && layoutChar <= '9')
      return U16(KEY_0 + layoutChar - '0');
   return sUsageKeyCodes[usage];
}

U32 usageFromKeyCode(U16 keyCode)
{
   for (U32 usage = 0; usage < UsageCount; usage++)
      if (sUsageKeyCodes[usage] == keyCode && keyCode != 0)
         return usage;
   return 0;
}
} // namespace Input

namespace Platform
{
U32 getModifierKeys() { return sModifierKeys; }
void setModifierKeys(U32 flags) { sModifierKeys = flags; }
bool isCapsLockOn() { return sCapsLockOn; }

void resetKeyboardState(bool capsLockOn)
{
   sModifierKeys = 0;
   sCapsLockOn = capsLockOn;
   Platform::memset(sMouseButtonDown, 0, sizeof(sMouseButtonDown));
   Platform::memset(sKeyCharacter, 0, sizeof(sKeyCharacter));
}

void translateKeyMessage(U32 usage, U32 layoutChar, bool make, bool repeat, bool numLock, UTF16 character)
{
   const U16 keyCode = Input::keyCodeFromUsage(usage, layoutChar, numLock);
   const U32 flag = modifierFlag(keyCode);
   // A sided modifier's own event carries none; every other key those held before it.
   const U32 modifiers = flag ? 0 : sModifierKeys;
   if (flag)
      sModifierKeys = make ? (sModifierKeys | flag) : (sModifierKeys & ~flag);
   if (make && usage == UsageCapsLock)
      sCapsLockOn = !sCapsLockOn;

   if (character == 0)
      character = make ? controlCharacter(keyCode) : (usage < UsageCount ? sKeyCharacter[usage] : 0);
   if (make && usage < UsageCount)
      sKeyCharacter[usage] = character;

   postInputEvent(KeyboardDeviceType, KeyObject, keyCode, make ? (repeat ? RepeatAction : MakeAction) : BreakAction,
                  make ? 1.0f : 0.0f, character, modifiers);
}

void postCharacterEvent(UTF16 character)
{
   const U16 keyCode = character == 8 ? KEY_BACKSPACE : 0;
   postInputEvent(KeyboardDeviceType, KeyObject, keyCode, MakeAction, 0.0f, character, 0);
   postInputEvent(KeyboardDeviceType, KeyObject, keyCode, BreakAction, 0.0f, character, 0);
}

void postMouseButtonEvent(U16 button, U8 action)
{
   if (button >= KEY_BUTTON0 && button <= KEY_BUTTON2)
      sMouseButtonDown[button - KEY_BUTTON0] = action == MakeAction;
   postInputEvent(MouseDeviceType, ButtonObject, button, action, action == MakeAction ? 1.0f : 0.0f, 0,
                  sModifierKeys);
}

void releaseMouseButtons()
{
   for (U16 i = 0; i < 3; i++)
      if (sMouseButtonDown[i])
         postMouseButtonEvent(U16(KEY_BUTTON0 + i), BreakAction);
}

void postMouseWheel(S32 delta)
{
   sWheelAccumulator += delta;
   if (sWheelAccumulator >= 120 || sWheelAccumulator <= -120)
   {
      postInputEvent(MouseDeviceType, ZAxisObject, 0, MoveAction, F32(sWheelAccumulator), 0, sModifierKeys);
      sWheelAccumulator = 0;
   }
}

void postMouseMove(S32 x, S32 y)
{
   MouseMoveEvent event;
   event.x = x;
   event.y = y;
   event.modifiers = U8(sModifierKeys);
   if (Game)
      Game->postEvent(&event);
}

void postMouseAxes(S32 dx, S32 dy)
{
   if (dx != 0)
      postInputEvent(MouseDeviceType, XAxisObject, 0, MoveAction, F32(dx), 0, sModifierKeys);
   if (dy != 0)
      postInputEvent(MouseDeviceType, YAxisObject, 0, MoveAction, F32(dy), 0, sModifierKeys);
}
} // namespace Platform
