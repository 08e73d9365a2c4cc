// Alerts: the messages that must reach the user even without a working screen. Standard error
// always gets a copy; the window's box, when there is one, gets the text cut to its limits.
#include "platform/platform.h"
#include <cstdio>

namespace
{
Platform::AlertBoxFunction sAlertBox = nullptr;

/// Box limits in characters (UTF-16 units of the Basic Multilingual Plane), terminator excluded.
const U32 TitleChars = 511;
const U32 MessageChars = 1023;

/// Copies at most maxChars whole UTF-8 characters of text into out (4 bytes per character at
/// most, so out holds maxChars * 4 + 1 bytes).
void cutToCharacters(const char* text, U32 maxChars, char* out)
{
   U32 chars = 0;
   size_t i = 0;
   for (; text[i]; i++)
   {
      // A lead byte (anything but 10xxxxxx) starts the next character.
      if ((U8(text[i]) & 0xC0) != 0x80 && chars++ == maxChars)
         break;
      out[i] = text[i];
   }
   out[i] = 0;
}

bool showAlert(const char* title, const char* message, bool retry)
{
   std::fprintf(stderr, "%s: %s\n", title, message);
   std::fflush(stderr);
   if (!sAlertBox)
      return false;
   char boxTitle[TitleChars * 4 + 1];
   char boxMessage[MessageChars * 4 + 1];
   cutToCharacters(title, TitleChars, boxTitle);
   cutToCharacters(message, MessageChars, boxMessage);
   return sAlertBox(boxTitle, boxMessage, retry);
}
} // namespace

namespace Platform
{
void setAlertBox(AlertBoxFunction box) { sAlertBox = box; }

void AlertOK(const char* title, const char* message) { showAlert(title, message, false); }

bool AlertRetry(const char* title, const char* message) { return showAlert(title, message, true); }
} // namespace Platform
