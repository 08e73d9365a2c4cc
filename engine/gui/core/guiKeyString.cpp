/*
 * Splits accelerator text at its first blank into modifier words and a key. The words are turned
 * into bits by modifierBits; a single character is resolved through the input layer or by
 * arithmetic, and longer text by searching the key names. modifiers is reset at once, while
 * keyCode is written only on success.
 */
#include "gui/core/guiKeyString.h"

#include "core/stringTable.h"
#include "platform/platform.h"
#include "platform/platformInput.h"
#include <cctype>

namespace
{
/// Modifier words and the bit pairs they stand for.
U32 modifierBits(const char* word, U32 length)
{
   static const struct
   {
      const char* name;
      U32 bits;
   } sWords[] = {{"shift", 3}, {"ctrl", 12}, {"alt", 48}, {"cmd", 48}, {"opt", 192}};
   // The lengths must agree too, or "sh" would pass for "shift".
   for (const auto& entry : sWords)
      if (U32(Platform::strlen(entry.name)) == length && Platform::strnicmp(word, entry.name, length) == 0)
         return entry.bits;
   return 0;
}

bool isPrintable(U8 c) { return (c > 32 && c != 127) || c == 0x91 || c == 0x92 || c >= 0xA0; }
} // namespace

bool parseAcceleratorKey(const char* text, U32& keyCode, U32& modifiers)
{
   char copy[256];
   Platform::strncpy(copy, text, sizeof(copy) - 1);
   copy[sizeof(copy) - 1] = 0;
   modifiers = 0;
   const char* key = copy;
   if (char* blank = Platform::strchr(copy, ' '))
   {
      *blank = 0;
      key = blank + 1;
      for (const char* word = copy; *word;)
      {
         const char* dash = Platform::strchr(word, '-');
         const U32 length = dash ? U32(dash - word) : U32(Platform::strlen(word));
         // Unknown words add nothing. "shift-alt" gives 3 | 48 = 51.
         modifiers |= modifierBits(word, length);
         word += length + (dash ? 1 : 0);
      }
   }
   if (key[0] && !key[1])
   {
      const U8 c = U8(key[0]);
      if (!isPrintable(c))
         return false;
      const U16 code = Input::getKeyCode(c);
      // Otherwise letters and digits are computed: 'a' gives 97 - 64 = 33 and '0' gives 48 - 25 =
      // 23.
      if (code > 22)
         keyCode = code;
      else if (std::isalpha(c))
         keyCode = U32(std::tolower(c) - 64);
      else if (std::isdigit(c))
         keyCode = U32(c - 25);
      else
         return false;
      return true;
   }
   for (U32 code = 1; code < KEY_BUTTON0; code++)
   {
      const char* name = Input::getKeyName(U16(code));
      if (name && *name && Platform::stricmp(name, key) == 0)
      {
         keyCode = code;
         return true;
      }
   }
   return false;
}
