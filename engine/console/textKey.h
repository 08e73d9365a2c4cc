// Keys of short texts for the interpreter's direct-mapped caches (objects by id text, joined
// variable names): a few 64-bit words that, together with the text's length, tell it from
// every other text, read without running past its end and without the C library. A cache
// hashes and compares the words instead of the characters.
#pragma once

#include "platform/types.h"

namespace TextKey
{
/// The words of the text of len characters into key (room for (len + 7) / 8 words, at least
/// one): its whole 8-character words, then its last eight characters, overlapping the word
/// before; a text shorter than a word is one word of its first and last four characters, or
/// of its first, middle and last one. The count of words.
inline U32 make(const char* text, U32 len, U64* key)
{
   if (len < 8)
   {
      if (len >= 4)
      {
         U32 first, last;
         __builtin_memcpy(&first, text, 4);
         __builtin_memcpy(&last, text + len - 4, 4);
         key[0] = first | U64(last) << 32;
      }
      else if (len > 0)
         key[0] = U64(U8(text[0])) | U64(U8(text[len / 2])) << 8 | U64(U8(text[len - 1])) << 16;
      else
         key[0] = 0;
      return 1;
   }
   const U32 count = (len + 7) / 8;
   for (U32 i = 0; i + 1 < count; i++)
      __builtin_memcpy(&key[i], text + i * 8, 8);
   __builtin_memcpy(&key[count - 1], text + len - 8, 8);
   return count;
}

/// A hash of the words and the length; its top bits depend on every bit of them.
inline U64 hash(const U64* key, U32 count, U32 len)
{
   U64 hash = len;
   for (U32 i = 0; i < count; i++)
      hash = (hash ^ key[i]) * 0x9E3779B97F4A7C15ull;
   return hash;
}

/// True when both keys hold the same count of equal words.
inline bool same(const U64* a, const U64* b, U32 count)
{
   for (U32 i = 0; i < count; i++)
      if (a[i] != b[i])
         return false;
   return true;
}
} // namespace TextKey
