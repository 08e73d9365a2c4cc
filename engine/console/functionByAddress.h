// The function a call by name from the engine goes to (Con::execute, executef and their method
// forms), kept by the address of the name's text and the namespace searched: the engine names
// its callbacks with the same literal at every call, and finding the text by its address
// skips measuring and hashing it. An answer holds while no function, package or namespace
// changed (Namespace::getCacheSequence) and the text at that address still reads as the
// entry's name, without regard to case, as the search reads it.
#pragma once

#include "console/namespace.h"
#include "platform/types.h"
#include <cstdint>

namespace FunctionByAddress
{
struct Slot
{
   const char* text = nullptr;
   const Namespace* space = nullptr;
   Namespace::Entry* entry = nullptr;
   S32 sequence = -1;
};
const U32 SlotBits = 5;
extern Slot gSlots[1 << SlotBits];

/// True when text reads as name, letters of either case alike.
inline bool sameName(const char* text, const char* name)
{
   // The engine's texts name a function as it is declared, as a rule: byte by byte first.
   while (*text == *name)
   {
      if (!*text)
         return true;
      text++;
      name++;
   }
   for (;; text++, name++)
   {
      const char a = *text, b = *name;
      const char lowerA = a >= 'A' && a <= 'Z' ? char(a + 32) : a;
      const char lowerB = b >= 'A' && b <= 'Z' ? char(b + 32) : b;
      if (lowerA != lowerB)
         return false;
      if (!a)
         return true;
   }
}

/// The function space->findFunction finds for the text, or null when it finds none.
inline Namespace::Entry* find(Namespace* space, const char* text)
{
   const uintptr_t address = uintptr_t(text) ^ (uintptr_t(space) >> 4);
   Slot& slot = gSlots[(address ^ (address >> SlotBits)) & ((1u << SlotBits) - 1)];
   const S32 sequence = Namespace::getCacheSequence();
   if (slot.text == text && slot.space == space && slot.sequence == sequence && sameName(text, slot.entry->mFunctionName))
      return slot.entry;
   U32 len = 0;
   while (text[len])
      len++;
   Namespace::Entry* const entry = space->findFunction(text, len);
   if (entry)
      slot = {text, space, entry, sequence};
   return entry;
}
} // namespace FunctionByAddress
