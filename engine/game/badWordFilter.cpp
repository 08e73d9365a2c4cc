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
   for (U32& pair : mPairs)
      pair = NoWord;
   mTriples.setSize(PairCount * 26);
   for (U16& triple : mTriples)
      triple = NoWord;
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
   refreshStarts(letters, count);
   return true;
}

void BadWordFilter::refreshStarts(const U32* letters, U32 count)
{
   // Only the walks that begin with the word's first letter changed, and of the triples only
   // those after its first two.
   const U32 first = letters[0];
   const U16 entry = mNodes[0].next[first];
   for (U32 second = 0; second < 26; second++)
   {
      U32& pair = mPairs[first * 26 + second];
      if (entry == WordEnd)
         pair = PairWord + 1;
      else if (entry == NoWord)
         pair = NoWord;
      else
      {
         const U16 next = mNodes[entry].next[second];
         pair = next == WordEnd ? PairWord + 2 : next;
      }
   }
   if (count < 2)
      return;
   const U32 pairIndex = first * 26 + letters[1];
   const U32 pair = mPairs[pairIndex];
   for (U32 third = 0; third < 26; third++)
      mTriples[pairIndex * 26 + third] = pair < NoWord ? mNodes[pair].next[third] : NoWord;
}

U32 BadWordFilter::scanLetters(const char* text)
{
   // At most one letter per byte: the scratch is sized once for the whole text. An ASCII byte
   // is always written and kept only when it is a letter, which spares a branch that chat's
   // mix of letters and spaces would mispredict.
   const U32 size = U32(std::strlen(text));
   mLetters.setSize(size);
   mLetterOffsets.setSize(size);
   U8* letters = mLetters.address();
   U32* offsets = mLetterOffsets.address();
   U32 count = 0;
   for (U32 at = 0; at < size;)
   {
      const U8 byte = U8(text[at]);
      if (byte < 0x80)
      {
         const S32 letter = sAsciiLetters[byte];
         letters[count] = U8(letter);
         offsets[count] = at;
         count += U32(letter != NoLetter);
         at++;
         continue;
      }
      U32 length;
      const S32 letter = fold(decode(text + at, &length));
      if (letter != NoLetter)
      {
         letters[count] = U8(letter);
         offsets[count] = at;
         count++;
      }
      at += length;
   }
   mLetterCount = count;
   return size;
}

U32 BadWordFilter::walk(U32 node, U32 from) const
{
   const U8* letters = mLetters.address();
   for (U32 i = from; i < mLetterCount; i++)
   {
      const U16 entry = mNodes[node].next[letters[i]];
      if (entry == WordEnd)
         return i + 1;
      if (entry == NoWord)
         return 0;
      node = entry;
   }
   return 0;
}

U32 BadWordFilter::findMatch(U32 start, U32* matched) const
{
   const U8* letters = mLetters.address();
   const U32 count = mLetterCount;
   for (; start + 3 <= count; start++)
   {
      const U32 pairIndex = letters[start] * 26 + letters[start + 1];
      const U32 pair = mPairs[pairIndex];
      const U16 triple = mTriples[pairIndex * 26 + letters[start + 2]];
      if (pair >= NoWord)
      {
         if (pair == NoWord)
            continue;
         *matched = pair - PairWord;
         return start;
      }
      if (triple == NoWord)
         continue;
      const U32 end = triple == WordEnd ? start + 3 : walk(triple, start + 3);
      if (end)
      {
         *matched = end - start;
         return start;
      }
   }
   // The last two letters: straight through the trie.
   for (; start < count; start++)
      if (const U32 end = walk(0, start))
      {
         *matched = end - start;
         return start;
      }
   *matched = 0;
   return count;
}

bool BadWordFilter::containsBadWords(const char* text)
{
   scanLetters(text);
   U32 matched;
   return findMatch(0, &matched) < mLetterCount;
}

const char* BadWordFilter::filterString(const char* text, const char* replacement, U32* length)
{
   if (!replacement || !*replacement)
      replacement = mDefaultReplacement;
   // The filler characters, whole UTF-8 characters each: where each starts and its length.
   Vector<U32> fillerOffsets;
   Vector<U32> fillerLengths;
   for (const char* c = replacement; *c;)
   {
      U32 bytes;
      decode(c, &bytes);
      fillerOffsets.push_back(U32(c - replacement));
      fillerLengths.push_back(bytes);
      c += bytes;
   }

   const U32 size = scanLetters(text);
   U32 written = 0; // bytes of the copy so far
   U32 copied = 0;  // bytes of text already in it
   // Where n more bytes of the copy go. The room only grows (a filler can be longer than the
   // letter it replaces), and is kept for later calls.
   auto room = [&](U32 n) {
      if (written + n > mOutput.size())
         mOutput.setSize(getMax(written + n, mOutput.size() * 2));
      return mOutput.address() + written;
   };
   auto copyTo = [&](U32 end) {
      std::memcpy(room(end - copied), text + copied, end - copied);
      written += end - copied;
      copied = end;
   };
   room(size + 1);
   U32 matched;
   for (U32 start = findMatch(0, &matched); start < mLetterCount; start = findMatch(start, &matched))
   {
      for (U32 i = start; i < start + matched; i++)
      {
         const U32 offset = mLetterOffsets[i];
         U32 letterBytes;
         decode(text + offset, &letterBytes);
         copyTo(offset);
         const U32 filler = mReplaceCounter % fillerOffsets.size();
         std::memcpy(room(fillerLengths[filler]), replacement + fillerOffsets[filler], fillerLengths[filler]);
         written += fillerLengths[filler];
         copied += letterBytes;
         mReplaceCounter += sReplaceSteps[mReplaceCounter % 32];
      }
      start += matched;
   }
   copyTo(size);
   *room(1) = 0;
   if (length)
      *length = written;
   return mOutput.address();
}

ConsoleFunction(addBadWord, bool, 2, 2)
{
   return gBadWordFilter && gBadWordFilter->addBadWord(argv[1]);
}

ConsoleFunction(filterString, const char*, 2, 3)
{
   if (!gBadWordFilter)
      return argv[1];
   U32 length;
   const char* filtered = gBadWordFilter->filterString(argv[1], argc > 2 ? argv[2] : nullptr, &length);
   char* result = Con::getReturnBuffer(length + 1);
   std::memcpy(result, filtered, length + 1);
   return result;
}

ConsoleFunction(containsBadWords, bool, 2, 2)
{
   return gBadWordFilter && gBadWordFilter->containsBadWords(argv[1]);
}
