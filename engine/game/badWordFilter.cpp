// The chat word filter: its trie, folding, matching, replacement and script functions.
#include "game/badWordFilter.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/unicode.h"
#include "platform/platform.h"
#include <cstring>

BadWordFilter* gBadWordFilter = nullptr;

namespace
{
/// What each byte value (ASCII and, from 0xA0, the Latin-1 code points) folds to; '-' is no letter.
const char sFoldTable[] =
   "------------------------------------------------OI---------------ABCDEFGHIJKLMNOPQRSTUVWXYZ------"
   "ABCDEFGHIJKLMNOPQRSTUVWXYZ-----C--F--TT--S-C-Z-----------S-C-ZY--CLOY-S-CA---R---UT-UP--IO-----AAAA"
   "AAACEEEEIIIIDNOOOOOXOUUUUYDBAAAAAAACEEEEIIIIDNOOOOO-OUUUUYDY";
static_assert(sizeof(sFoldTable) == 257, "one entry per byte value");

/// The letters that the single-byte code page holds at 0x80..0x9F, by their real code points,
/// with the table entry each one takes.
struct HighLetter
{
   U32 codepoint;
   U8 tableIndex;
};
const HighLetter sHighLetters[] = {
   {0x20AC, 0x80}, {0x0192, 0x83}, {0x2020, 0x86}, {0x2021, 0x87}, {0x0160, 0x8A}, {0x0152, 0x8C},
   {0x017D, 0x8E}, {0x0161, 0x9A}, {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

/// How far the replacement counter moves after each replaced letter, by counter mod 32.
const U8 sReplaceSteps[32] = {3, 7, 2, 5, 1, 8, 4, 6, 9, 2, 3, 5, 7, 1, 4, 8,
                              6, 2, 9, 3, 5, 1, 7, 4, 8, 2, 6, 3, 9, 5, 1, 4};

const char sDefaultReplacement[] = "knqwrtlzs";

/// The fold table's ASCII half as letter numbers (0..25, or -1 for no letter), for the scan's
/// fast path.
struct AsciiLetters
{
   S8 letter[128];
   AsciiLetters()
   {
      for (U32 i = 0; i < 128; i++)
         letter[i] = S8(sFoldTable[i] == '-' ? -1 : sFoldTable[i] - 'A');
   }
   S32 operator[](U8 byte) const { return letter[byte]; }
};
const AsciiLetters sAsciiLetters;

/// The words every game starts with, added in this order.
const char* const sBuiltInWords[] = {"shit", "fuck", "cunt",   "bitch",   "whore", "bastard",
                                     "twat", "prick", "wanker", "asshole", "slut"};

/// One character of a NUL-terminated UTF-8 text: its code point (U+FFFD for an invalid byte)
/// and its length in bytes.
U32 decode(const char* text, U32* length)
{
   const U8 byte = U8(*text);
   if (byte < 0x80)
   {
      *length = 1;
      return byte;
   }
   return oneUTF8toUTF32(reinterpret_cast<const UTF8*>(text), length);
}
} // namespace

BadWordFilter::BadWordFilter()
{
   Platform::strncpy(mDefaultReplacement, sDefaultReplacement, sizeof(mDefaultReplacement));
   Node root;
   for (U16& entry : root.next)
      entry = NoWord;
   mNodes.push_back(root);
}

void BadWordFilter::create()
{
   static bool enabled = true;
   delete gBadWordFilter;
   gBadWordFilter = new BadWordFilter;
   for (const char* word : sBuiltInWords)
      gBadWordFilter->addBadWord(word);
   enabled = true;
   Con::addVariable("pref::enableBadWordFilter", TypeBool, &enabled);
}

void BadWordFilter::destroy()
{
   delete gBadWordFilter;
   gBadWordFilter = nullptr;
}

S32 BadWordFilter::fold(U32 codepoint)
{
   char folded = '-';
   if (codepoint < 0x80 || (codepoint >= 0xA0 && codepoint <= 0xFF))
      folded = sFoldTable[codepoint];
   else
      for (const HighLetter& high : sHighLetters)
         if (high.codepoint == codepoint)
            folded = sFoldTable[high.tableIndex];
   return folded == '-' ? NoLetter : S32(folded - 'A');
}

bool BadWordFilter::addBadWord(const char* word)
{
   // Fold the whole word first, so that a refused word changes nothing.
   U32 letters[MaxWordLength];
   U32 count = 0;
   for (const char* c = word; *c;)
   {
      U32 length;
      const S32 letter = fold(decode(c, &length));
      c += length;
      if (count == MaxWordLength || letter == NoLetter)
         return false;
      letters[count++] = U32(letter);
   }

   // Walk the existing part of the word's path; what lies beyond it needs one node per letter
   // but the last.
   U32 node = 0;
   U32 i = 0;
   for (; i < count; i++)
   {
      const U16 entry = mNodes[node].next[letters[i]];
      if (entry == WordEnd)
         return false;
      if (entry == NoWord)
         break;
      node = entry;
   }
   if (i == count)
      return true;
   const U32 needed = count - i - 1;
   if (mNodes.size() + needed > MaxNodes)
      return false;
   for (; i + 1 < count; i++)
   {
      const U32 index = mNodes.size();
      mNodes[node].next[letters[i]] = U16(index);
      Node fresh;
      for (U16& entry : fresh.next)
         entry = NoWord;
      mNodes.push_back(fresh);
      node = index;
   }
   mNodes[node].next[letters[i]] = WordEnd;
   return true;
}

U32 BadWordFilter::scanLetters(const char* text)
{
   // At most one letter per byte: the scratch is sized once for the whole text and filled
   // through a pointer.
   const U32 size = U32(std::strlen(text));
   mLetters.setSize(size);
   Letter* out = mLetters.address();
   for (U32 at = 0; at < size;)
   {
      const U8 byte = U8(text[at]);
      U32 length = 1;
      const S32 letter = byte < 0x80 ? sAsciiLetters[byte] : fold(decode(text + at, &length));
      if (letter != NoLetter)
         *out++ = {at, length, U32(letter)};
      at += length;
   }
   mLetters.setSize(U32(out - mLetters.address()));
   return size;
}

U32 BadWordFilter::matchAt(U32 start) const
{
   U32 node = 0;
   for (U32 i = start; i < mLetters.size(); i++)
   {
      const U16 entry = mNodes[node].next[mLetters[i].letter];
      if (entry == WordEnd)
         return i - start + 1;
      if (entry == NoWord)
         return 0;
      node = entry;
   }
   return 0;
}

bool BadWordFilter::containsBadWords(const char* text)
{
   scanLetters(text);
   for (U32 start = 0; start < mLetters.size(); start++)
      if (matchAt(start))
         return true;
   return false;
}

void BadWordFilter::filterString(const char* text, const char* replacement, Vector<char>& out)
{
   if (!replacement || !*replacement)
      replacement = mDefaultReplacement;
   // The filler characters, whole UTF-8 characters each.
   Vector<Letter> fillers;
   for (const char* c = replacement; *c;)
   {
      U32 length;
      decode(c, &length);
      fillers.push_back({U32(c - replacement), length, 0});
      c += length;
   }

   const U32 size = scanLetters(text);
   out.clear();
   out.reserve(size + 1);
   U32 copied = 0; // bytes of text already in out
   auto copyTo = [&](U32 end) {
      const U32 at = out.size();
      out.setSize(at + end - copied);
      std::memcpy(out.address() + at, text + copied, end - copied);
      copied = end;
   };
   for (U32 start = 0; start < mLetters.size();)
   {
      const U32 matched = matchAt(start);
      if (!matched)
      {
         start++;
         continue;
      }
      for (U32 i = start; i < start + matched; i++)
      {
         const Letter& letter = mLetters[i];
         copyTo(letter.offset);
         const Letter& filler = fillers[mReplaceCounter % fillers.size()];
         for (U32 b = 0; b < filler.length; b++)
            out.push_back(replacement[filler.offset + b]);
         copied += letter.length;
         mReplaceCounter += sReplaceSteps[mReplaceCounter % 32];
      }
      start += matched;
   }
   copyTo(size);
   out.push_back(0);
}

ConsoleFunction(addBadWord, bool, 2, 2)
{
   return gBadWordFilter && gBadWordFilter->addBadWord(argv[1]);
}

ConsoleFunction(filterString, const char*, 2, 3)
{
   if (!gBadWordFilter)
      return argv[1];
   Vector<char> filtered;
   gBadWordFilter->filterString(argv[1], argc > 2 ? argv[2] : nullptr, filtered);
   char* result = Con::getReturnBuffer(filtered.size());
   std::memcpy(result, filtered.address(), filtered.size());
   return result;
}

ConsoleFunction(containsBadWords, bool, 2, 2)
{
   return gBadWordFilter && gBadWordFilter->containsBadWords(argv[1]);
}
