// Key strings and device names: parsing "shift-ctrl a" into an input, and writing inputs,
// modifiers and devices back as text.
#include "sim/actionMapKeys.h"
#include "console/console.h"
#include "core/unicode.h"
#include "platform/platform.h"

namespace
{
struct EventName
{
   const char* name;
   U8 type;
   U16 code;
};

/// Every input name in look-up order: the key names, then the other names.
const EventName sEventNames[] = {
#define VELMAR_KEY_NAME_ROW(enumName, code, text) {text, ActionMap::KeyEventType, code},
   VELMAR_KEY_CODES(VELMAR_KEY_NAME_ROW)
#undef VELMAR_KEY_NAME_ROW
#define VELMAR_EVENT_NAME_ROW(text, type, code) {text, type, code},
   VELMAR_EVENT_NAMES(VELMAR_EVENT_NAME_ROW)
#undef VELMAR_EVENT_NAME_ROW
};

struct CharacterName
{
   const char* name;
   U16 character;
};

const CharacterName sCharacterNames[] = {
#define VELMAR_CHARACTER_NAME_ROW(text, character) {text, character},
   VELMAR_CHARACTER_NAMES(VELMAR_CHARACTER_NAME_ROW)
#undef VELMAR_CHARACTER_NAME_ROW
};

struct ModifierWord
{
   const char* word;
   U32 bits;
};
const ModifierWord sModifierWords[] = {
   {"shift", ActionMap::ShiftModifiers}, {"ctrl", ActionMap::CtrlModifiers}, {"alt", ActionMap::AltModifiers},
   {"cmd", ActionMap::AltModifiers},     {"opt", ActionMap::OptModifiers},
};

/// The modifier texts by normalised modifier bits; other combinations have none.
struct ModifierText
{
   U32 bits;
   const char* text;
};
const ModifierText sModifierTexts[] = {
   {3, "shift "},         {12, "ctrl "},          {15, "shift-ctrl "},    {48, "alt "},
   {51, "shift-alt "},    {60, "ctrl-alt "},      {63, "shift-ctrl-alt "}, {192, "opt "},
   {195, "shift-opt "},   {204, "ctrl-opt "},     {207, "shift-ctrl-opt "},
};

struct DeviceWord
{
   const char* word;
   U32 deviceType;
};
const DeviceWord sDeviceWords[] = {
   {"keyboard", KeyboardDeviceType},
   {"mouse", MouseDeviceType},
   {"joystick", JoystickDeviceType},
};

/// Whether a key string may hold the character itself.
bool isPrintableCharacter(U32 character)
{
   return (character > 32 && character < 127) || character == 0x91 || character == 0x92 || character >= 0xA0;
}

/// The modifier bits of a list of words separated by '-'; unknown words add nothing.
U32 parseModifierList(const char* list)
{
   U32 modifiers = 0;
   while (*list)
   {
      const char* end = Platform::strchr(list, '-');
      const size_t length = end ? size_t(end - list) : Platform::strlen(list);
      for (const ModifierWord& word : sModifierWords)
         if (Platform::strlen(word.word) == length && Platform::strnicmp(list, word.word, length) == 0)
            modifiers |= word.bits;
      list += length;
      if (*list)
         list++;
   }
   return modifiers;
}

/// The character of a key text that is one character: one byte, or one whole UTF-8 sequence;
/// 0 for a longer text.
U32 singleCharacter(const char* key)
{
   const U32 length = U32(Platform::strlen(key));
   if (length == 1)
      return U8(key[0]);
   U32 consumed = 0;
   const U32 character = oneUTF8toUTF32(reinterpret_cast<const UTF8*>(key), &consumed);
   return length > 1 && consumed == length && character != UnicodeReplacement ? character : 0;
}

void setKey(EventDescriptor* descriptor, U32 type, U32 code)
{
   descriptor->eventType = U8(type);
   descriptor->eventCode = U16(code);
}

/// A one-character key: the layout's key for the character, else the letter or digit.
bool parseCharacterKey(U32 character, EventDescriptor* descriptor)
{
   if (!isPrintableCharacter(character))
      return false;
   const U16 code = character <= 0xFFFF ? Input::getKeyCode(U16(character)) : 0;
   if (code > KEY_HELP)
      setKey(descriptor, ActionMap::KeyEventType, code);
   else if (character < 128 && Platform::isalpha(S32(character)))
      setKey(descriptor, ActionMap::KeyEventType, (character | 0x20) - 64);
   else if (character < 128 && Platform::isdigit(S32(character)))
      setKey(descriptor, ActionMap::KeyEventType, character - 25);
   else
      return false;
   return true;
}

/// A named key: a character name whose character the layout has on a key of its own, else an
/// input name.
bool parseNamedKey(const char* key, EventDescriptor* descriptor)
{
   for (const CharacterName& named : sCharacterNames)
      if (Platform::stricmp(key, named.name) == 0)
      {
         const U16 code = Input::getKeyCode(named.character);
         if (code > KEY_HELP)
         {
            setKey(descriptor, ActionMap::KeyEventType, code);
            return true;
         }
         break;
      }
   for (const EventName& named : sEventNames)
      if (named.name[0] && Platform::stricmp(key, named.name) == 0)
      {
         setKey(descriptor, named.type, named.code);
         return true;
      }
   return false;
}

/// The key string of a code, or false when it has none (no message).
bool keyStringOf(U32 code, char* out)
{
   // The character the key makes names it, when typing that character leads back to this key:
   // a key that only repeats another key's character (the one beside left shift on a US
   // layout) is written by its own name, so that reading the text back gives the same key.
   const U16 character = code <= 0xFFFF ? Input::getAscii(U16(code), Input::StatePlain) : 0;
   if (isPrintableCharacter(character) && Input::getKeyCode(character) == code)
   {
      for (const CharacterName& named : sCharacterNames)
         if (named.character == character)
         {
            Platform::strcpy(out, named.name);
            return true;
         }
      const U32 length = oneUTF32toUTF8(character, reinterpret_cast<UTF8*>(out));
      out[length] = 0;
      return true;
   }
   if (code >= KEY_A && code <= KEY_Z)
   {
      out[0] = char('a' + code - KEY_A);
      out[1] = 0;
      return true;
   }
   if (code >= KEY_0 && code <= KEY_9)
   {
      out[0] = char('0' + code - KEY_0);
      out[1] = 0;
      return true;
   }
   for (const EventName& named : sEventNames)
      if (named.code == code && named.name[0])
      {
         Platform::strcpy(out, named.name);
         return true;
      }
   out[0] = 0;
   return false;
}
} // namespace

bool ActionMap::createEventDescriptor(const char* text, EventDescriptor* descriptor)
{
   if (!text || !descriptor)
      return false;
   char copy[256];
   Platform::strncpy(copy, text, sizeof(copy) - 1);
   copy[sizeof(copy) - 1] = 0;

   const char* key = copy;
   descriptor->flags = 0;
   if (char* blank = Platform::strchr(copy, ' '))
   {
      *blank = 0;
      descriptor->flags = U8(parseModifierList(copy));
      key = blank + 1;
   }
   if (!key[0])
      return false;
   const U32 character = singleCharacter(key);
   return character ? parseCharacterKey(character, descriptor) : parseNamedKey(key, descriptor);
}

bool ActionMap::getKeyString(U32 code, char* out)
{
   if (keyStringOf(code, out))
      return true;
   Con::errorf("ActionMap::getKeyString: no string for action %d", S32(code));
   return false;
}

const char* ActionMap::getModifierString(U32 modifiers)
{
   U32 normalised = normaliseModifiers(modifiers);
   if (modifiers & ~63u)
      normalised |= OptModifiers;
   for (const ModifierText& text : sModifierTexts)
      if (text.bits == normalised)
         return text.text;
   return "";
}

bool ActionMap::getDeviceTypeAndInstance(const char* text, U32& deviceType, U32& deviceInst)
{
   if (!text)
      return false;
   for (const DeviceWord& device : sDeviceWords)
   {
      const size_t length = Platform::strlen(device.word);
      if (Platform::strnicmp(text, device.word, length) != 0)
         continue;
      const S32 instance = text[length] ? Platform::atoi(text + length) : 0;
      deviceType = device.deviceType;
      deviceInst = instance < 0 ? 0 : U32(instance);
      return true;
   }
   return false;
}

bool ActionMap::getDeviceName(U32 deviceType, U32 deviceInst, char* out)
{
   switch (deviceType)
   {
   case KeyboardDeviceType: Platform::strcpy(out, "keyboard"); return true;
   case MouseDeviceType: Platform::sprintf(out, DeviceNameSize, "mouse%d", S32(deviceInst)); return true;
   case JoystickDeviceType: Platform::sprintf(out, DeviceNameSize, "joystick%d", S32(deviceInst)); return true;
   default:
      out[0] = 0;
      Con::errorf("ActionMap::getDeviceName: unknown device type specified, %d (inst: %d)", S32(deviceType),
                  S32(deviceInst));
      return false;
   }
}

const char* ActionMap::getEventText(const InputEvent* event)
{
   char key[KeyStringSize];
   if (!keyStringOf(event->objectInstance, key))
      return "";
   const char* modifiers = getModifierString(event->modifiers);
   const U32 size = U32(Platform::strlen(modifiers) + Platform::strlen(key) + 1);
   char* result = Con::getReturnBuffer(size);
   Platform::strcatList(result, size, modifiers, key, nullptr);
   return result;
}
