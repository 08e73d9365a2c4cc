// UTF-8 / UTF-16 conversions within the Basic Multilingual Plane.
#include "core/unicode.h"
#include "core/frameAllocator.h"
#include "platform/platform.h"

namespace
{
/// Sequence length by lead byte: 0 for bytes that cannot lead (continuations, 0xFE, 0xFF).
U32 sequenceLength(U8 lead)
{
   if (lead < 0x80)
      return 1;
   if (lead < 0xC0)
      return 0;
   if (lead < 0xE0)
      return 2;
   if (lead < 0xF0)
      return 3;
   if (lead < 0xF8)
      return 4;
   if (lead < 0xFC)
      return 5;
   if (lead < 0xFE)
      return 6;
   return 0;
}

/// Payload bits of the lead byte by sequence length.
const U8 kLeadMask[7] = {0, 0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};

// Covers both halves of a pair, so one test catches high (0xD800 to 0xDBFF) and low (0xDC00 to
// 0xDFFF) surrogates.
bool isSurrogate(U32 c)
{
   return c >= 0xD800 && c <= 0xDFFF;
}
} // namespace

U32 sanitizeCodepoint(U32 codepoint)
{
   return isSurrogate(codepoint) || codepoint > 0xFFFF ? UnicodeReplacement : codepoint;
}

U32 oneUTF8toUTF32(const UTF8* text, U32* outLength)
{
   const U8* bytes = reinterpret_cast<const U8*>(text);
   const U32 length = sequenceLength(bytes[0]);
   // These defaults are the result for bad input. Consuming one byte even then keeps callers'
   // loops moving.
   U32 consumed = 1;
   U32 codepoint = UnicodeReplacement;
   if (length == 1)
      codepoint = bytes[0];
   else if (length > 1)
   {
      // For E2 82 AC the lead leaves 2, then (2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C =
      // 0x20AC.
      U32 value = bytes[0] & kLeadMask[length];
      bool complete = true;
      for (U32 i = 1; i < length; i++)
      {
         // A byte that can lead a sequence (the terminator too) ends this one unfinished.
         if (sequenceLength(bytes[i]) != 0)
         {
            // consumed stays 1, so the bytes after the lead are decoded again: E2 41 gives U+FFFD,
            // then 'A'.
            complete = false;
            break;
         }
         value = (value << 6) | (bytes[i] & 0x3F);
      }
      if (complete)
      {
         // A complete sequence above U+FFFF is consumed whole, so F0 9F 98 80 gives one U+FFFD,
         // not four.
         codepoint = sanitizeCodepoint(value);
         consumed = length;
      }
   }
   if (outLength)
      *outLength = consumed;
   return codepoint;
}

U32 oneUTF16toUTF32(const UTF16* units, U32* outCount)
{
   const U32 unit = units[0];
   U32 count = 1;
   U32 codepoint = unit;
   if ((unit & 0xFC00) == 0xD800)
   {
      codepoint = UnicodeReplacement;
      // In terminated text this read stays in bounds: units[0] is not zero here, so at least the
      // terminator follows.
      if ((units[1] & 0xFC00) == 0xDC00)
         count = 2;
   }
   else if ((unit & 0xFC00) == 0xDC00)
      codepoint = UnicodeReplacement;
   if (outCount)
      *outCount = count;
   return codepoint;
}

U32 oneUTF32toUTF8(U32 codepoint, UTF8* out)
{
   // Sanitizing first caps c at 0xFFFF, which is why three bytes are enough below.
   const U32 c = sanitizeCodepoint(codepoint);
   U8* o = reinterpret_cast<U8*>(out);
   if (c < 0x80)
   {
      o[0] = U8(c);
      return 1;
   }
   if (c < 0x800)
   {
      o[0] = U8(0xC0 | (c >> 6));
      o[1] = U8(0x80 | (c & 0x3F));
      return 2;
   }
   // 0x20AC splits into 2, 0x02 and 0x2C, giving E2 82 AC.
   o[0] = U8(0xE0 | (c >> 12));
   o[1] = U8(0x80 | ((c >> 6) & 0x3F));
   o[2] = U8(0x80 | (c & 0x3F));
   return 3;
}

U32 utf16StrLen(const UTF16* units)
{
   U32 n = 0;
   while (units[n])
      n++;
   return n;
}

const UTF8* getNthCodepoint(const UTF8* text, U32 n)
{
   const UTF8* p = text;
   for (; *p; p++)
   {
      // Continuation bytes don't count, so n drops only at the first byte of a character.
      if ((U8(*p) & 0xC0) == 0x80)
         continue;
      if (n == 0)
         return p;
      n--;
   }
   return p;
}

U32 convertUTF8toUTF16(const UTF8* text, UTF16* dst, U32 length)
{
   if (length == 0)
      return 0;
   U32 written = 0;
   // The + 1 keeps a unit for the terminator; with length 1 nothing but the terminator is written.
   while (*text && written + 1 < length)
   {
      U32 consumed;
      // The cast loses nothing, because the decoder returns at most 0xFFFF.
      dst[written++] = UTF16(oneUTF8toUTF32(text, &consumed));
      text += consumed;
   }
   dst[written] = 0;
   return written;
}

U32 convertUTF16toUTF8(const UTF16* units, UTF8* dst, U32 size)
{
   if (size == 0)
      return 0;
   U32 written = 0;
   // Leaves room for a three-byte character plus the terminator: size 4 admits one character, size
   // 3 none.
   while (*units && written + 3 < size)
   {
      U32 count;
      const U32 c = oneUTF16toUTF32(units, &count);
      units += count;
      written += oneUTF32toUTF8(c, dst + written);
   }
   dst[written] = 0;
   return written;
}

UTF16* createUTF16string(const UTF8* text)
{
   // Each byte gives at most one unit.
   const U32 room = U32(Platform::strlen(text)) + 1;
   FrameScratch scratch(room * sizeof(UTF16));
   UTF16* temp = static_cast<UTF16*>(scratch.get());
   // The count excludes the terminator, hence the + 1 in the allocation and the copy.
   const U32 units = convertUTF8toUTF16(text, temp, room);
   UTF16* result = new UTF16[units + 1];
   Platform::memcpy(result, temp, (units + 1) * sizeof(UTF16));
   return result;
}

UTF8* createUTF8string(const UTF16* units)
{
   // Each unit gives at most three bytes.
   const U32 room = utf16StrLen(units) * 3 + 1;
   FrameScratch scratch(room);
   UTF8* temp = static_cast<UTF8*>(scratch.get());
   // This room never stops the conversion early: for two units it is 7, and at most 3 bytes
   // precede the second, so 3 + 3 < 7 holds.
   const U32 bytes = convertUTF16toUTF8(units, temp, room);
   UTF8* result = new UTF8[bytes + 1];
   Platform::memcpy(result, temp, bytes + 1);
   return result;
}
