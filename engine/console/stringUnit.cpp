#include "console/stringUnit.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "platform/platform.h"

namespace
{
/// The start of unit index, or null when the text ends before it begins (or index < 0).
const char* findUnit(const char* text, S32 index, const char* set)
{
   if (index < 0)
      return nullptr;
   for (S32 i = 0; i < index; i++)
   {
      text += Platform::strcspn(text, set);
      if (!*text)
         return nullptr;
      text++;
   }
   return text;
}
} // namespace

namespace StringUnit
{
const char* getUnit(const char* text, S32 index, const char* set)
{
   const char* start = findUnit(text, index, set);
   return start ? Con::getReturnCopy(start, U32(Platform::strcspn(start, set))) : "";
}

const char* getUnits(const char* text, S32 first, S32 last, const char* set)
{
   const char* start = findUnit(text, first, set);
   if (!start || last < first)
      return "";
   const char* end = start;
   for (S32 taken = first;; taken++)
   {
      end += Platform::strcspn(end, set);
      if (!*end || taken == last)
         break;
      end++;
   }
   return Con::getReturnCopy(start, U32(end - start));
}

const char* setUnit(const char* text, S32 index, const char* replacement, const char* set)
{
   if (index < 0)
      return text;
   const size_t textLen = Platform::strlen(text);
   const size_t replacementLen = Platform::strlen(replacement);

   // Walk to unit index; count the separators the text lacks for it.
   const char* start = text;
   U32 missing = 0;
   for (S32 i = 0; i < index; i++)
   {
      start += Platform::strcspn(start, set);
      if (!*start)
      {
         missing = U32(index - i);
         break;
      }
      start++;
   }

   const size_t headLen = size_t(start - text);
   const char* tail = missing ? start : start + Platform::strcspn(start, set);
   const size_t tailLen = Platform::strlen(tail);
   char* result = Con::getReturnBuffer(U32(textLen + missing + replacementLen + 1));
   char* out = result;
   Platform::memcpy(out, text, headLen);
   out += headLen;
   Platform::memset(out, set[0], missing);
   out += missing;
   Platform::memcpy(out, replacement, replacementLen);
   out += replacementLen;
   Platform::memcpy(out, tail, tailLen + 1);
   return result;
}

const char* removeUnit(const char* text, S32 index, const char* set)
{
   const char* start = findUnit(text, index, set);
   if (!start)
      return text;
   const char* end = start + Platform::strcspn(start, set);
   if (*end)
      end++;              // the separator behind the unit goes with it
   else if (start > text)
      start--;            // the last unit: the separator before it goes instead

   const size_t headLen = size_t(start - text);
   const size_t tailLen = Platform::strlen(end);
   char* result = Con::getReturnBuffer(U32(headLen + tailLen + 1));
   Platform::memcpy(result, text, headLen);
   Platform::memcpy(result + headLen, end, tailLen + 1);
   return result;
}

S32 getUnitCount(const char* text, const char* set)
{
   if (!*text)
      return 0;
   S32 count = 0;
   const char* walk = text;
   for (; *walk; walk++)
      if (Platform::strchr(set, *walk))
         count++;
   return Platform::strchr(set, walk[-1]) ? count : count + 1;
}
} // namespace StringUnit
