// HuffmanProcessor: the fixed Huffman code that bit streams use for short texts (object names,
// chat lines, datablock strings). The code is built once from a built-in table of English-text
// byte frequencies, so both ends of a connection derive the same tree without sending it.
//
// A text goes out as a flag (1 = coded), its length in 8 bits and then either each byte's code
// or the raw bytes, whichever is shorter. Code lengths run from 4 bits (space and the commonest
// letters) to 15 bits; the tree's shape depends on how equal populations are ordered while it is
// built, which is why the build keeps the earlier of two equal entries in front.
#pragma once

#include "platform/types.h"

class BitStream;

class HuffmanProcessor
{
public:
   enum
   {
      LeafCount = 256,
      MaxTextLength = 255, // the length travels in 8 bits
   };

   struct Leaf
   {
      U32 population;
      U8 codeLength;
      U8 value;
      U32 code; // first step from the root in bit 0
   };

   struct Node
   {
      U32 population;
      S16 child[2]; // 0 or more: inner node index; negative: leaf (-index - 1)
   };

   /// The one instance; the code is built on the first call.
   static HuffmanProcessor& instance();

   /// Writes min(strlen(text), maxLen) bytes of the text (a null text as the empty text).
   void writeText(BitStream& stream, const char* text, S32 maxLen) const;
   /// Reads one text into dst and terminates it. At most room bytes are stored (dst holds
   /// room + 1); the whole text is always consumed from the stream so the reader stays in step.
   /// Returns false when the text did not fit.
   bool readText(BitStream& stream, char* dst, U32 room) const;

   const Leaf& getLeaf(U8 value) const { return mLeaves[value]; }

private:
   HuffmanProcessor();
   void buildTree();
   void assignCodes(S16 ref, U32 code, U8 depth);
   U32 getPopulation(S16 ref) const;
   U8 decodeByte(BitStream& stream) const;

   Leaf mLeaves[LeafCount];
   Node mNodes[LeafCount]; // node 0 is the root; 255 merges fill nodes 1..255
   U32 mNodeCount;
};
