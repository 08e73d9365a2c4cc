// TSMemberSet: a fixed set of the members 0 to 191, six words of bits. Sequences say with eight
// of them which nodes, objects, decals and frame-list materials they animate; the animation
// keeps its per-frame marks in them. Member i is bit (i mod 32) of word (i / 32). No count is
// kept: walks run from first() through next() while the position is below 192 (or below end()).
//
// Stream form: an S32 that is ignored, an S32 word count n (0 to 6), then n U32 words that
// become words 0 to n-1; the words not read are zero. A count outside 0-6 refuses the data.
#pragma once

#include "platform/types.h"

class TSReadCursor;

class TSMemberSet
{
public:
   static constexpr U32 WordCount = 6;
   static constexpr U32 Capacity = WordCount * 32; // 192 members

   TSMemberSet() {}

   bool test(U32 member) const { return member < Capacity && (mWords[member >> 5] >> (member & 31)) & 1; }
   void set(U32 member)
   {
      if (member < Capacity)
         mWords[member >> 5] |= 1u << (member & 31);
   }
   void clear(U32 member)
   {
      if (member < Capacity)
         mWords[member >> 5] &= ~(1u << (member & 31));
   }

   /// Clears the members below bound (192 or more empties the set).
   void clearUpTo(U32 bound);
   /// Sets the members below bound.
   void fillUpTo(U32 bound);
   /// Whether some member below bound is set.
   bool anyBelow(U32 bound) const;
   bool isEmpty() const { return !anyBelow(Capacity); }
   /// Number of members.
   U32 count() const;
   /// The position of the member within the set: how many members lie below it.
   U32 rank(U32 member) const;

   void addAll(const TSMemberSet& other);
   void removeAll(const TSMemberSet& other);

   /// The lowest member; 192 when the set is empty.
   U32 first() const { return next(U32(-1)); }
   /// One more than the highest member; 0 when the set is empty.
   U32 end() const;
   /// The lowest member above position; 192 when none remains. next(-1) is first(). Inline:
   /// the node animation walks its sets through it.
   U32 next(U32 position) const;

   /// Calls f(member) for every member in [begin, end), lowest first; f must not change this set.
   /// Inline, and word by word: the node animation's walks over every node go through it.
   template <class F> void forEachIn(U32 begin, U32 end, F&& f) const;

   const U32* getWords() const { return mWords; }
   U32 getWord(U32 index) const { return mWords[index]; }
   void setWord(U32 index, U32 bits) { mWords[index] = bits; }

   /// Reads the stream form; false (the cursor failed, naming the check) for a word count
   /// outside 0-6 or short data.
   bool read(TSReadCursor& in);

   bool operator==(const TSMemberSet& other) const;
   bool operator!=(const TSMemberSet& other) const { return !(*this == other); }

private:
   U32 mWords[WordCount] = {0, 0, 0, 0, 0, 0};
};
static_assert(sizeof(TSMemberSet) == 24, "a member set is six words");

inline U32 TSMemberSet::next(U32 position) const
{
   const U32 start = position + 1; // -1 wraps to 0
   if (start >= Capacity)
      return Capacity;
   U32 w = start >> 5;
   U32 bits = mWords[w] & ~((1u << (start & 31)) - 1);
   for (;;)
   {
      if (bits)
         return w * 32 + U32(__builtin_ctz(bits));
      if (++w == WordCount)
         return Capacity;
      bits = mWords[w];
   }
}

template <class F> inline void TSMemberSet::forEachIn(U32 begin, U32 end, F&& f) const
{
   if (end > Capacity)
      end = Capacity;
   if (begin >= end)
      return;
   U32 w = begin >> 5;
   U32 bits = mWords[w] & ~((1u << (begin & 31)) - 1);
   for (;;)
   {
      for (; bits; bits &= bits - 1)
      {
         const U32 member = w * 32 + U32(__builtin_ctz(bits));
         if (member >= end)
            return;
         f(member);
      }
      if (++w == WordCount || w * 32 >= end)
         return;
      bits = mWords[w];
   }
}
