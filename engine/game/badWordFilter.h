// BadWordFilter: the chat word filter. Scripts test text for listed words (containsBadWords)
// and get a copy with the letters of every listed word replaced by filler letters
// (filterString). The words live in a letter trie of 26 entries per node; matching folds every
// character of the UTF-8 text to one of the letters A-Z or to no letter at all and passes over
// the no-letter characters, so a word is also found when written with spaces, punctuation,
// 0 and 1 for O and I, mixed case or accented letters.
//
// Folding works on code points: ASCII and U+00A0..U+00FF go through the fold table, the few
// letters that the single-byte code page keeps at 0x80..0x9F (S with caron and the rest) fold
// from their real code points, and every other character (and every byte that is not valid
// UTF-8) is no letter. A replaced letter, however many bytes it took, becomes one filler
// character, so the result stays valid UTF-8 wherever the text was.
//
// A trie entry is NoWord (0xFFFE: no listed word continues with this letter), WordEnd (0xFFFF:
// a listed word ends with it) or the index of the next node; so at most 0xFFFE nodes exist, and
// a word that would need more is refused whole. The filler letters come from the replacement
// text at a counter that grows by a fixed step table with every replaced letter, for the life
// of the filter, so the same text gets other fillers on a later call.
//
// One filter lives with the game world (create at start-up with the built-in words and the
// preference "pref::enableBadWordFilter", destroy at shutdown). The filter itself never reads the
// preference: scripts do.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class BadWordFilter
{
public:
   static constexpr U16 NoWord = 0xFFFE;  ///< no listed word continues with this letter
   static constexpr U16 WordEnd = 0xFFFF; ///< a listed word ends with this letter
   static constexpr U32 MaxNodes = NoWord; ///< node indices stay below the two markers
   static constexpr U32 MaxWordLength = 32; ///< in characters
   static constexpr S32 NoLetter = -1;     ///< what fold gives a character that is no letter

   BadWordFilter();

   /// Makes the global filter with the built-in words and binds the preference.
   static void create();
   static void destroy();

   /// Adds a word of 1..32 letters; false for a longer word, a word with a character that is
   /// no letter, a word that a listed word is a prefix of, or a word that needs more nodes than
   /// remain. A word that is itself a prefix of a listed word (or the empty word) changes
   /// nothing and still gives true.
   bool addBadWord(const char* word);
   bool containsBadWords(const char* text);
   /// The text with the letters of every listed word replaced; an empty or null replacement
   /// uses the default letters. The copy (NUL-terminated) lives in the filter until its next
   /// call; length, when given, gets its size in bytes.
   const char* filterString(const char* text, const char* replacement, U32* length = nullptr);

   /// The letter (0..25) a code point folds to, or NoLetter.
   static S32 fold(U32 codepoint);

   U32 getNodeCount() const { return mNodes.size(); }

private:
   struct Node
   {
      U16 next[26];
   };

   /// Folds the text into the scan's letters (what each letter folds to, and where its bytes
   /// start; letters only); returns the text's length in bytes.
   U32 scanLetters(const char* text);
   /// Where the walk through the trie from the node, on the scan's letters from from, reaches
   /// the end of a listed word (the index after its last letter), or 0.
   U32 walk(U32 node, U32 from) const;
   /// The first letter from start on where a listed word starts (the scan's letter count when
   /// there is none), and in matched its number of letters.
   U32 findMatch(U32 start, U32* matched) const;
   /// Brings the start tables up to date with the trie after a word of count letters was added.
   void refreshStarts(const U32* letters, U32 count);

   // What the trie gives for the first two and three letters of a match, so that a match starts
   // with two lookups that do not wait on each other, in small tables that stay in the cache
   // (the nodes of the second level lie scattered among all the others). A pair holds NoWord,
   // a listed word of one or two letters (PairWord + its length), or the index of the node
   // after the two letters; a triple holds that node's entry for the third letter (NoWord while
   // the pair holds no node).
   static constexpr U32 PairWord = 0x10000;
   static constexpr U32 PairCount = 26 * 26;

   Vector<Node> mNodes;
   U32 mPairs[PairCount];
   Vector<U16> mTriples; // 26 entries per pair
   char mDefaultReplacement[32];
   U32 mReplaceCounter = 0;
   // The current scan, kept to save allocations: the letters apart from their places, so that
   // matching walks one byte per letter.
   Vector<U8> mLetters;
   Vector<U32> mLetterOffsets;
   U32 mLetterCount = 0;
   Vector<char> mOutput; // the last filtered copy; its size is the room it has
};

extern BadWordFilter* gBadWordFilter;
