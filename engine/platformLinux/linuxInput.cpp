// SDL keyboard, text and mouse events into the platform's key and mouse translation; the key
// map from the window system's layout; the clipboard.
#include "console/console.h"
#include "core/unicode.h"
#include "platform/platform.h"
#include "platform/platformInput.h"
#include "platformLinux/linuxWindow.h"
#include "platformLinux/linuxSDL.h"

namespace
{
/// The unshifted character the layout puts on the key, when it is a character.
U32 layoutCharacter(SDL_Scancode scancode)
{
   const SDL_Keycode key = sdl().GetKeyFromScancode(scancode);
   return (key & SDLK_SCANCODE_MASK) || key > 0xFFFF ? 0 : U32(key);
}

/// The first character of UTF-8 text as one UTF-16 unit; 0 beyond the basic plane.
UTF16 firstCharacter(const char* text)
{
   const U32 codepoint = oneUTF8toUTF32(reinterpret_cast<const UTF8*>(text));
   return codepoint <= 0xFFFF ? UTF16(codepoint) : 0;
}

/// The text event that the window system queues right behind a key press, when there is one.
UTF16 takeKeyCharacter()
{
   SDL_Event next;
   sdl().PumpEvents();
   if (sdl().PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT)
   {
      sdl().PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
      return firstCharacter(next.text.text);
   }
   return 0;
}

void processKey(const SDL_KeyboardEvent& key)
{
   const bool make = key.type == SDL_KEYDOWN;
   const UTF16 character = make ? takeKeyCharacter() : 0;
   const bool numLock = (sdl().GetModState() & KMOD_NUM) != 0;
   Platform::translateKeyMessage(U32(key.keysym.scancode), layoutCharacter(key.keysym.scancode), make,
                                 key.repeat != 0, numLock, character);
}

/// Text that came without a key press (an input method's composition): one character event
/// per character.
void processText(const char* text)
{
   const UTF8* p = reinterpret_cast<const UTF8*>(text);
   while (*p)
   {
      U32 length = 0;
      const U32 codepoint = oneUTF8toUTF32(p, &length);
      if (codepoint <= 0xFFFF)
         Platform::postCharacterEvent(UTF16(codepoint));
      p += length ? length : 1;
   }
}

/// SDL buttons 1 left, 2 middle, 3 right, then the extra buttons; the engine counts left,
/// right, middle.
U16 buttonCode(U8 button)
{
   switch (button)
   {
   case SDL_BUTTON_LEFT: return KEY_BUTTON0;
   case SDL_BUTTON_RIGHT: return KEY_BUTTON1;
   case SDL_BUTTON_MIDDLE: return KEY_BUTTON2;
   default: return U16(KEY_BUTTON0 + button - 1);
   }
}
} // namespace

namespace LinuxInput
{
void processEvent(const SDL_Event& event, bool mouseLocked)
{
   switch (event.type)
   {
   case SDL_KEYDOWN:
   case SDL_KEYUP:
      processKey(event.key);
      break;
   case SDL_TEXTINPUT:
      processText(event.text.text);
      break;
   case SDL_MOUSEMOTION:
      if (mouseLocked)
         Platform::postMouseAxes(event.motion.xrel, event.motion.yrel);
      else
         Platform::postMouseMove(event.motion.x, event.motion.y);
      break;
   case SDL_MOUSEBUTTONDOWN:
   case SDL_MOUSEBUTTONUP:
      Platform::postMouseButtonEvent(buttonCode(event.button.button),
                                     event.type == SDL_MOUSEBUTTONDOWN ? MakeAction : BreakAction);
      break;
   case SDL_MOUSEWHEEL:
   {
      // 120 per notch; positive away from the user.
      const S32 notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      Platform::postMouseWheel(notches * 120);
      break;
   }
   case SDL_KEYMAPCHANGED:
      buildLayoutKeyMap();
      break;
   default:
      break;
   }
}

void buildLayoutKeyMap()
{
   // Start from the built-in layout so that the shifted characters of keys the window
   // layout agrees on are kept; SDL reports only the unshifted character of a key.
   Input::buildKeyMap();
   UTF16 usPlain[Input::KeyMapLastCode + 1];
   UTF16 usShift[Input::KeyMapLastCode + 1];
   for (U16 code = 0; code <= Input::KeyMapLastCode; code++)
   {
      usPlain[code] = Input::getAscii(code, Input::StatePlain);
      usShift[code] = Input::getAscii(code, Input::StateShift);
      Input::setKeyMapEntry(code, 0, 0, 0);
   }
   for (U32 usage = SDL_SCANCODE_A; usage < SDL_NUM_SCANCODES; usage++)
   {
      const U32 plain = layoutCharacter(SDL_Scancode(usage));
      const U16 code = Input::keyCodeFromUsage(usage, plain, true);
      if (code < 9 || code > Input::KeyMapLastCode || plain == 0 || Input::getAscii(code, Input::StatePlain))
         continue;
      UTF16 shift = 0;
      if (plain == usPlain[code])
         shift = usShift[code];
      else if (plain >= 'a' && plain <= 'z')
         shift = UTF16(plain - 'a' + 'A');
      Input::setKeyMapEntry(code, UTF16(plain), shift, 0);
   }
}
} // namespace LinuxInput

namespace Platform
{
const char* getClipboard()
{
   if (!LinuxSDL::loaded() || !sdl().WasInit(SDL_INIT_VIDEO) || !sdl().HasClipboardText())
      return "";
   char* text = sdl().GetClipboardText();
   if (!text)
      return "";
   const U32 length = U32(Platform::strlen(text));
   char* result = Con::getReturnBuffer(length + 1);
   Platform::memcpy(result, text, length + 1);
   sdl().free(text);
   return result;
}

bool setClipboard(const char* text)
{
   if (!text || !LinuxSDL::loaded() || !sdl().WasInit(SDL_INIT_VIDEO))
      return false;
   return sdl().SetClipboardText(text) == 0;
}
} // namespace Platform
