// Keyboard and mouse input: the engine's key codes, the translation of the window's key and
// mouse messages into InputEvent and MouseMoveEvent records, the modifier state, the key map
// that answers which key makes a character, and the clipboard.
//
// Key codes are the contract between input and every binding file: action maps and GUI
// controls bind by them and saved input maps store their names, so the one list below is what
// every other table is built from. A key is identified by its USB HID keyboard usage id (the
// physical position, the same on every layout); letters and digits follow the layout, as the
// character a layout puts on a key decides which letter it is. Each key event carries the
// character the key produced, paired with it by the window layer, and the sided modifier flags
// as they stood before the key.
#pragma once

#include "platform/event.h"
#include "platform/types.h"

// X(enum name, code, binding name). Codes 122-127 name no key; digits and letters bind by
// their character; "enter" and "cmd" are second names of return and alt (the action maps add
// them); opt, lopt and ropt exist as names but no key produces them.
#define VELMAR_KEY_CODES(X)                                                                          \
   X(KEY_NULL, 0, "")                                                                               \
   X(KEY_BACKSPACE, 1, "backspace")                                                                 \
   X(KEY_TAB, 2, "tab")                                                                             \
   X(KEY_RETURN, 3, "return")                                                                       \
   X(KEY_CONTROL, 4, "ctrl")                                                                        \
   X(KEY_ALT, 5, "alt")                                                                             \
   X(KEY_SHIFT, 6, "shift")                                                                         \
   X(KEY_PAUSE, 7, "pause")                                                                         \
   X(KEY_CAPSLOCK, 8, "capslock")                                                                   \
   X(KEY_ESCAPE, 9, "escape")                                                                       \
   X(KEY_SPACE, 10, "space")                                                                        \
   X(KEY_PAGE_DOWN, 11, "pagedown")                                                                 \
   X(KEY_PAGE_UP, 12, "pageup")                                                                     \
   X(KEY_END, 13, "end")                                                                            \
   X(KEY_HOME, 14, "home")                                                                          \
   X(KEY_LEFT, 15, "left")                                                                          \
   X(KEY_UP, 16, "up")                                                                              \
   X(KEY_RIGHT, 17, "right")                                                                        \
   X(KEY_DOWN, 18, "down")                                                                          \
   X(KEY_PRINT, 19, "print")                                                                        \
   X(KEY_INSERT, 20, "insert")                                                                      \
   X(KEY_DELETE, 21, "delete")                                                                      \
   X(KEY_HELP, 22, "help")                                                                          \
   X(KEY_0, 23, "0")                                                                                \
   X(KEY_1, 24, "1")                                                                                \
   X(KEY_2, 25, "2")                                                                                \
   X(KEY_3, 26, "3")                                                                                \
   X(KEY_4, 27, "4")                                                                                \
   X(KEY_5, 28, "5")                                                                                \
   X(KEY_6, 29, "6")                                                                                \
   X(KEY_7, 30, "7")                                                                                \
   X(KEY_8, 31, "8")                                                                                \
   X(KEY_9, 32, "9")                                                                                \
   X(KEY_A, 33, "a")                                                                                \
   X(KEY_B, 34, "b")                                                                                \
   X(KEY_C, 35, "c")                                                                                \
   X(KEY_D, 36, "d")                                                                                \
   X(KEY_E, 37, "e")                                                                                \
   X(KEY_F, 38, "f")                                                                                \
   X(KEY_G, 39, "g")                                                                                \
   X(KEY_H, 40, "h")                                                                                \
   X(KEY_I, 41, "i")                                                                                \
   X(KEY_J, 42, "j")                                                                                \
   X(KEY_K, 43, "k")                                                                                \
   X(KEY_L, 44, "l")                                                                                \
   X(KEY_M, 45, "m")                                                                                \
   X(KEY_N, 46, "n")                                                                                \
   X(KEY_O, 47, "o")                                                                                \
   X(KEY_P, 48, "p")                                                                                \
   X(KEY_Q, 49, "q")                                                                                \
   X(KEY_R, 50, "r")                                                                                \
   X(KEY_S, 51, "s")                                                                                \
   X(KEY_T, 52, "t")                                                                                \
   X(KEY_U, 53, "u")                                                                                \
   X(KEY_V, 54, "v")                                                                                \
   X(KEY_W, 55, "w")                                                                                \
   X(KEY_X, 56, "x")                                                                                \
   X(KEY_Y, 57, "y")                                                                                \
   X(KEY_Z, 58, "z")                                                                                \
   X(KEY_TILDE, 59, "tilde")                                                                        \
   X(KEY_MINUS, 60, "minus")                                                                        \
   X(KEY_EQUALS, 61, "equals")                                                                      \
   X(KEY_LBRACKET, 62, "lbracket")                                                                  \
   X(KEY_RBRACKET, 63, "rbracket")                                                                  \
   X(KEY_BACKSLASH, 64, "backslash")                                                                \
   X(KEY_SEMICOLON, 65, "semicolon")                                                                \
   X(KEY_APOSTROPHE, 66, "apostrophe")                                                              \
   X(KEY_COMMA, 67, "comma")                                                                        \
   X(KEY_PERIOD, 68, "period")                                                                      \
   X(KEY_SLASH, 69, "slash")                                                                        \
   X(KEY_NUMPAD0, 70, "numpad0")                                                                    \
   X(KEY_NUMPAD1, 71, "numpad1")                                                                    \
   X(KEY_NUMPAD2, 72, "numpad2")                                                                    \
   X(KEY_NUMPAD3, 73, "numpad3")                                                                    \
   X(KEY_NUMPAD4, 74, "numpad4")                                                                    \
   X(KEY_NUMPAD5, 75, "numpad5")                                                                    \
   X(KEY_NUMPAD6, 76, "numpad6")                                                                    \
   X(KEY_NUMPAD7, 77, "numpad7")                                                                    \
   X(KEY_NUMPAD8, 78, "numpad8")                                                                    \
   X(KEY_NUMPAD9, 79, "numpad9")                                                                    \
   X(KEY_MULTIPLY, 80, "numpadmult")                                                                \
   X(KEY_ADD, 81, "numpadadd")                                                                      \
   X(KEY_SEPARATOR, 82, "numpadsep")                                                                \
   X(KEY_SUBTRACT, 83, "numpadminus")                                                               \
   X(KEY_DECIMAL, 84, "numpaddecimal")                                                              \
   X(KEY_DIVIDE, 85, "numpaddivide")                                                                \
   X(KEY_NUMPADENTER, 86, "numpadenter")                                                            \
   X(KEY_F1, 87, "f1")                                                                              \
   X(KEY_F2, 88, "f2")                                                                              \
   X(KEY_F3, 89, "f3")                                                                              \
   X(KEY_F4, 90, "f4")                                                                              \
   X(KEY_F5, 91, "f5")                                                                              \
   X(KEY_F6, 92, "f6")                                                                              \
   X(KEY_F7, 93, "f7")                                                                              \
   X(KEY_F8, 94, "f8")                                                                              \
   X(KEY_F9, 95, "f9")                                                                              \
   X(KEY_F10, 96, "f10")                                                                            \
   X(KEY_F11, 97, "f11")                                                                            \
   X(KEY_F12, 98, "f12")                                                                            \
   X(KEY_F13, 99, "f13")                                                                            \
   X(KEY_F14, 100, "f14")                                                                           \
   X(KEY_F15, 101, "f15")                                                                           \
   X(KEY_F16, 102, "f16")                                                                           \
   X(KEY_F17, 103, "f17")                                                                           \
   X(KEY_F18, 104, "f18")                                                                           \
   X(KEY_F19, 105, "f19")                                                                           \
   X(KEY_F20, 106, "f20")                                                                           \
   X(KEY_F21, 107, "f21")                                                                           \
   X(KEY_F22, 108, "f22")                                                                           \
   X(KEY_F23, 109, "f23")                                                                           \
   X(KEY_F24, 110, "f24")                                                                           \
   X(KEY_NUMLOCK, 111, "numlock")                                                                   \
   X(KEY_SCROLLLOCK, 112, "scrolllock")                                                             \
   X(KEY_LCONTROL, 113, "lcontrol")                                                                 \
   X(KEY_RCONTROL, 114, "rcontrol")                                                                 \
   X(KEY_LALT, 115, "lalt")                                                                         \
   X(KEY_RALT, 116, "ralt")                                                                         \
   X(KEY_LSHIFT, 117, "lshift")                                                                     \
   X(KEY_RSHIFT, 118, "rshift")                                                                     \
   X(KEY_WIN_LWINDOW, 119, "win_lwindow")                                                           \
   X(KEY_WIN_RWINDOW, 120, "win_rwindow")                                                           \
   X(KEY_WIN_APPS, 121, "win_apps")                                                                 \
   X(KEY_OEM_102, 128, "lessthan")                                                                  \
   X(KEY_OPT, 144, "opt")                                                                           \
   X(KEY_LOPT, 145, "lopt")                                                                         \
   X(KEY_ROPT, 146, "ropt")

enum KeyCode : U16
{
#define VELMAR_KEY_ENUM(name, code, text) name = code,
   VELMAR_KEY_CODES(VELMAR_KEY_ENUM)
#undef VELMAR_KEY_ENUM
   KEY_BUTTON0 = 256, ///< mouse and joystick buttons are KEY_BUTTON0 + button number
   KEY_BUTTON1 = 257,
   KEY_BUTTON2 = 258,
};

namespace Input
{
/// Key codes 0 to this have key map entries; only 9 and up are filled.
const U16 KeyMapLastCode = 128;

/// The key map's three states.
enum KeyMapState
{
   StatePlain = 0,
   StateShift = 1,
   StateControlAlt = 2,
};

/// Fills the key map from the built-in US layout; the window layer refills it from the
/// window system's layout when a window exists.
void buildKeyMap();
/// Sets one entry (the window layer's layout reader and tests use it).
void setKeyMapEntry(U16 keyCode, UTF16 plain, UTF16 shift, UTF16 controlAlt);
/// The key code that produces the character: plain characters first, then shifted, then
/// control-alt, lower codes first in each; 0 when no key makes it.
U16 getKeyCode(U16 character);
/// The character of the key in the state; 0 for a code above 128 or an unknown state.
U16 getAscii(U16 keyCode, U16 state);
/// The binding name of a key code; "" when the code names no key.
const char* getKeyName(U16 keyCode);
/// The key code of a USB HID keyboard usage. Letters and digits take layoutChar (the
/// character the layout puts on the key unshifted) when it is one, else the usage's own
/// position; the numeric keypad gives its digits with numLock on and the navigation keys
/// with it off. 0 for a key without a code.
U16 keyCodeFromUsage(U32 usage, U32 layoutChar, bool numLock);
/// The USB HID usage of a key code's key on the standard layout; 0 when none.
U32 usageFromKeyCode(U16 keyCode);
} // namespace Input

namespace Platform
{
/// The sided modifier flags (InputModifier) of the keys now held.
U32 getModifierKeys();
/// Replaces the modifier flags (a joystick-side keyboard keeps them too).
void setModifierKeys(U32 flags);
/// Forgets held keys and mouse buttons; caps lock takes the given toggle state.
void resetKeyboardState(bool capsLockOn);
bool isCapsLockOn();

/// One key message of the window: make or break, repeat for a make of a held key, the
/// character the key produced (0 when none) and the layout's unshifted character of the key.
/// Posts one key InputEvent.
void translateKeyMessage(U32 usage, U32 layoutChar, bool make, bool repeat, bool numLock, UTF16 character);
/// A character the input method delivers on its own: a make and a break with key code 0
/// (backspace for character 8).
void postCharacterEvent(UTF16 character);
/// Button code KEY_BUTTON0 + n; action MakeAction or BreakAction.
void postMouseButtonEvent(U16 button, U8 action);
/// Posts a break for every window mouse button still held (the window lost activation).
void releaseMouseButtons();
/// Accumulates a wheel delta (120 per notch); posts a Z-axis event at +-120 or beyond.
void postMouseWheel(S32 delta);
/// An unlocked mouse move to client coordinates.
void postMouseMove(S32 x, S32 y);
/// A locked mouse's relative motion: one X and one Y axis event for the axes that moved.
void postMouseAxes(S32 dx, S32 dy);

/// The clipboard text in a console return buffer; "" when there is none.
const char* getClipboard();
/// Replaces the clipboard text; false for null text or when there is no clipboard.
bool setClipboard(const char* text);
} // namespace Platform
