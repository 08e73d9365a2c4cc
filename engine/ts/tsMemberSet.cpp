/*
 * Works on whole 32-bit words: a helper turns a bound into a mask for each word, and clearing,
 * filling, testing and ranking below a bound all apply it. Reading replaces the set from a cursor
 * and leaves it empty on failure.
 */
#include "ts/tsMemberSet.h"

#include "ts/tsReadCursor.h"

namespace
{
/// The bits of the members below bound within word w.
U32 maskBelow(U32 bound, U32 w)
{
   const U32 base = w * 32;
   if (bound >= base + 32)
      return ~0u;
   if (bound <= base)
      return 0;
   // Here 1 to 31 bits remain, so the shift stays defined: bound 40 in word 1 gives (1 << 8) - 1 =
   // 0xFF, members 32 to 39.
   return (1u << (bound - base)) - 1;
}
} // namespace

void TSMemberSet::clearUpTo(U32 bound)
{
   for (U32 w = 0; w < WordCount; w++)
      mWords[w] &= ~maskBelow(bound, w);
}

void TSMemberSet::fillUpTo(U32 bound)
{
   for (U32 w = 0; w < WordCount; w++)
      mWords[w] |= maskBelow(bound, w);
}

bool TSMemberSet::anyBelow(U32 bound) const
{
   for (U32 w = 0; w < WordCount; w++)
      if (mWords[w] & maskBelow(bound, w))
         return true;
   return false;
}

U32 TSMemberSet::count() const
{
   U32 total = 0;
   for (U32 w : mWords)
      total += U32(__builtin_popcount(w));
   return total;
}

U32 TSMemberSet::rank(U32 member) const
{
   // The member itself is not counted, and it need not be in the set.
   U32 below = 0;
   for (U32 w = 0; w < WordCount; w++)
      below += U32(__builtin_popcount(mWords[w] & maskBelow(member, w)));
   return below;
}

void TSMemberSet::addAll(const TSMemberSet& other)
{
   for (U32 w = 0; w < WordCount; w++)
      mWords[w] |= other.mWords[w];
}

void TSMemberSet::removeAll(const TSMemberSet& other)
{
   for (U32 w = 0; w < WordCount; w++)
      mWords[w] &= ~other.mWords[w];
}

U32 TSMemberSet::end() const
{
   // Zero words are passed over because __builtin_clz is undefined for 0. With bit 5 the highest
   // of word 1, clz is 26 and the result 32 + 32 - 26 = 38.
   for (U32 w = WordCount; w-- > 0;)
      if (mWords[w])
         return w * 32 + 32 - U32(__builtin_clz(mWords[w]));
   return 0;
}

bool TSMemberSet::read(TSReadCursor& in)
{
   *this = TSMemberSet();
   in.read<S32>("member set");
   const S32 words = in.read<S32>("member set word count");
   if (!in.ok())
      return false;
   if (words < 0 || words > S32(WordCount))
   {
      in.fail("member set of %d words (0-6)", words);
      return false;
   }
   for (S32 w = 0; w < words; w++)
      mWords[w] = in.read<U32>("member set word");
   if (!in.ok())
   {
      *this = TSMemberSet();
      return false;
   }
   return true;
}

bool TSMemberSet::operator==(const TSMemberSet& other) const
{
   for (U32 w = 0; w < WordCount; w++)
      if (mWords[w] != other.mWords[w])
         return false;
   return true;
}
