/*
 * Builds a binary tree over the 256 byte values by repeatedly joining the two lightest entries,
 * then turns the path to each leaf into a bit code. The constructor does this once; afterwards the
 * tables are only read. writeText looks codes up by byte, while readText walks the tree bit by bit
 * through decodeByte, so both depend on the same bit order. A change to the table, the tie order
 * or the slot handling changes the codes, and a peer with different codes can no longer read the
 * texts.
 */
#include "core/huffmanProcessor.h"
#include "core/bitStream.h"
#include "platform/platform.h"

namespace
{
// Byte frequencies of typical game text; a byte's population is its entry + 1, so every byte
// value has a code. Byte values 128-255 are all 0.
const U16 csCharFreqs[128] = {
   0,    0,   0,   0,    0,    0,    0,    0,    0,    329,  21,  0,    0,    0,    0,    0,
   0,    0,   0,   0,    0,    0,    0,    0,    0,    0,    0,   0,    0,    0,    0,    0,
   2809, 68,  0,   27,   0,    58,   3,    62,   4,    7,    0,   0,    15,   65,   554,  3,
   394,  404, 189, 117,  30,   51,   27,   15,   34,   32,   80,  1,    142,  3,    142,  39,
   0,    144, 125, 44,   122,  275,  70,   135,  61,   127,  8,   12,   113,  246,  122,  36,
   185,  1,   149, 309,  335,  12,   11,   14,   54,   151,  0,   0,    2,    0,    0,    211,
   0,    2090, 344, 736, 993,  2872, 701,  605,  646,  1552, 328, 305,  1240, 735,  1533, 1713,
   562,  3,   1775, 1149, 1469, 979, 407,  553,  59,   279,  31,  0,    0,    0,    68,   0,
};

// Leaf 0 becomes -1 and leaf 255 becomes -256, so the sign alone tells a leaf from an inner node,
// including node 0.
S16 leafRef(U32 leaf) { return S16(-S32(leaf) - 1); }
bool isLeafRef(S16 ref) { return ref < 0; }
U32 leafIndex(S16 ref) { return U32(-(S32(ref) + 1)); }
} // namespace

HuffmanProcessor& HuffmanProcessor::instance()
{
   static HuffmanProcessor sProcessor;
   return sProcessor;
}

HuffmanProcessor::HuffmanProcessor()
   : mNodeCount(0)
{
   buildTree();
   assignCodes(0, 0, 0);
}

U32 HuffmanProcessor::getPopulation(S16 ref) const
{
   return isLeafRef(ref) ? mLeaves[leafIndex(ref)].population : mNodes[ref].population;
}

void HuffmanProcessor::buildTree()
{
   for (U32 i = 0; i < LeafCount; i++)
   {
      Leaf& leaf = mLeaves[i];
      leaf.population = (i < arrayCount(csCharFreqs) ? csCharFreqs[i] : 0) + 1;
      leaf.codeLength = 0;
      leaf.value = U8(i);
      leaf.code = 0;
   }

   S16 work[LeafCount];
   for (U32 i = 0; i < LeafCount; i++)
      work[i] = leafRef(i);

   mNodeCount = 1; // node 0 waits for the root
   for (U32 count = LeafCount; count > 1; count--)
   {
      // The two smallest populations; on a tie the earlier entry stays in front.
      U32 firstPop = U32_MAX, secondPop = U32_MAX;
      U32 first = 0, second = 0;
      for (U32 i = 0; i < count; i++)
      {
         const U32 pop = getPopulation(work[i]);
         if (pop < firstPop)
         {
            // The former smallest drops to second place. For populations 5, 3, 4 the 3 pushes the
            // 5 to second, then the 4 replaces the 5.
            second = first;
            secondPop = firstPop;
            first = i;
            firstPop = pop;
         }
         else if (pop < secondPop)
         {
            second = i;
            secondPop = pop;
         }
      }

      Node& node = mNodes[mNodeCount];
      node.population = firstPop + secondPop;
      node.child[0] = work[first];
      node.child[1] = work[second];

      const U32 low = getMin(first, second), high = getMax(first, second);
      // The merged node takes the lower slot and the last entry fills the higher one, which keeps
      // the live entries packed in front. These positions decide later ties, so they are part of
      // the code's definition.
      work[low] = S16(mNodeCount);
      if (high != count - 1)
         work[high] = work[count - 1];
      mNodeCount++;
   }
   // The last merge made the root in node 255. Copying it to node 0 gives decoding and code
   // assignment a fixed starting point.
   mNodes[0] = mNodes[work[0]];
}

void HuffmanProcessor::assignCodes(S16 ref, U32 code, U8 depth)
{
   if (isLeafRef(ref))
   {
      Leaf& leaf = mLeaves[leafIndex(ref)];
      leaf.code = code;
      leaf.codeLength = depth;
      return;
   }
   const Node& node = mNodes[ref];
   assignCodes(node.child[0], code, depth + 1);
   // The step taken at a given depth lands in the bit of that number: the path 1, 0, 1 gives code
   // 5 with length 3.
   assignCodes(node.child[1], code | (1u << depth), depth + 1);
}

void HuffmanProcessor::writeText(BitStream& stream, const char* text, S32 maxLen) const
{
   if (!text)
   {
      stream.writeFlag(false);
      stream.writeInt(0, 8);
      return;
   }

   // A negative maxLen is caught before the cast, which would turn it into a huge limit.
   const U32 limit = maxLen <= 0 ? 0 : getMin(U32(maxLen), U32(MaxTextLength));
   const U32 length = getMin(U32(Platform::strlen(text)), limit);
   const U8* bytes = reinterpret_cast<const U8*>(text);

   U32 codedBits = 0;
   for (U32 i = 0; i < length; i++)
      codedBits += mLeaves[bytes[i]].codeLength;

   // A tie goes out raw. An empty text has 0 coded bits, which is not less than 0, so it is
   // written just like a null text.
   if (codedBits < length * 8)
   {
      stream.writeFlag(true);
      stream.writeInt(length, 8);
      for (U32 i = 0; i < length; i++)
      {
         const Leaf& leaf = mLeaves[bytes[i]];
         stream.writeInt(leaf.code, leaf.codeLength);
      }
   }
   else
   {
      stream.writeFlag(false);
      stream.writeInt(length, 8);
      stream.writeBits(S32(length * 8), bytes);
   }
}

U8 HuffmanProcessor::decodeByte(BitStream& stream) const
{
   // The tree is full, so every bit sequence ends in a leaf within 15 steps, even when reads
   // fail past the end (they answer 0).
   S16 ref = 0;
   while (!isLeafRef(ref))
      ref = mNodes[ref].child[stream.readFlag() ? 1 : 0];
   return mLeaves[leafIndex(ref)].value;
}

bool HuffmanProcessor::readText(BitStream& stream, char* dst, U32 room) const
{
   const bool coded = stream.readFlag();
   const U32 length = stream.readInt(8);
   const U32 stored = getMin(length, room);

   if (coded)
   {
      for (U32 i = 0; i < length; i++)
      {
         const U8 value = decodeByte(stream);
         // Codes differ in length, so surplus bytes can be skipped only by decoding them.
         if (i < stored)
            dst[i] = char(value);
      }
   }
   else
   {
      // A read past the end leaves the destination untouched: start from an empty text.
      Platform::memset(dst, 0, stored);
      stream.readBits(S32(stored * 8), dst);
      char skipped[MaxTextLength];
      // The surplus is at most 255 bytes, because the length came from 8 bits, so it fits the skip
      // buffer.
      stream.readBits(S32((length - stored) * 8), skipped);
   }
   dst[stored] = 0;
   return length == stored;
}
