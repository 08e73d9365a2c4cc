// Crafted journals: input records in the engine's journal format, written field by field so
// that a test states the format rather than borrowing the engine's record structures. A journal
// played with playJournal hands the program one record per main-loop pass.
//
// An input record is 24 bytes, little-endian: U16 type (0), U16 size (24), U32 device
// instance, F32 value, U16 device type, U16 object type, U16 character, U16 object instance,
// U8 action, U8 modifiers, two bytes of padding. A mouse move record is 16 bytes: U16 type (1),
// U16 size (16), S32 x, S32 y (window client pixels), U8 modifiers, three bytes of padding.
#pragma once

#include "platform/types.h"
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

class JournalWriter
{
public:
   JournalWriter& input(U16 deviceType, U16 objectType, U16 objectInstance, U8 action, F32 value, U8 modifiers = 0,
                        U32 deviceInstance = 0, U16 character = 0)
   {
      u16(0);
      u16(24);
      u32(deviceInstance);
      U32 bits;
      std::memcpy(&bits, &value, sizeof(bits));
      u32(bits);
      u16(deviceType);
      u16(objectType);
      u16(character);
      u16(objectInstance);
      mBytes += char(action);
      mBytes += char(modifiers);
      u16(0);
      return *this;
   }

   /// A keyboard key (device type 2, object type 10): value 1 for a make, 0 for a break.
   JournalWriter& key(U16 code, U8 action, U8 modifiers = 0)
   {
      return input(2, 10, code, action, action == 2 ? 0.0f : 1.0f, modifiers);
   }

   /// A move (action 3) of an axis of a device.
   JournalWriter& move(U16 deviceType, U16 axis, F32 value, U32 deviceInstance = 0)
   {
      return input(deviceType, axis, 0, 3, value, 0, deviceInstance);
   }

   /// The mouse to window pixel (x, y).
   JournalWriter& mouseTo(S32 x, S32 y, U8 modifiers = 0)
   {
      u16(1);
      u16(16);
      u32(U32(x));
      u32(U32(y));
      mBytes += char(modifiers);
      mBytes.append(3, '\0');
      return *this;
   }

   /// A press (action 1) or release (action 2) of mouse button n (device type 1, object type 2,
   /// code 256 + n).
   JournalWriter& button(U16 n, U8 action, U8 modifiers = 0)
   {
      return input(1, 2, U16(256 + n), action, action == 2 ? 0.0f : 1.0f, modifiers);
   }

   const std::string& bytes() const { return mBytes; }
   /// Written beside the path and renamed into place, so that a program polling for the file
   /// never reads half of it.
   void save(const std::string& path) const
   {
      const std::string part = path + ".part";
      std::ofstream(part, std::ios::binary) << mBytes;
      std::rename(part.c_str(), path.c_str());
   }

private:
   void u16(U16 v)
   {
      mBytes += char(v & 0xFF);
      mBytes += char(v >> 8);
   }
   void u32(U32 v)
   {
      u16(U16(v & 0xFFFF));
      u16(U16(v >> 16));
   }

   std::string mBytes;
};
