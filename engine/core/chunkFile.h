// Chunk files: a tree of SimChunk objects (groups whose members are their child chunks) stored
// as one file ("TCHK", version 2). Each chunk record is a bit-packed header (data version, data
// size, fourCC text, child count, CRC of the data), the chunk's own data, then its children
// depth first. Which class reads a record is chosen by its fourCC through a mapping table built
// from the class registry; a fourCC no class maps, or a version newer than its class reads,
// loads as an UnknownChunk that keeps the bytes and writes them back unchanged.
//
// Every size and count of a record is checked against the bytes left in the file before it is
// used, and trees nest at most MaxChunkDepth deep: a truncated or oversized file is refused
// whole with a console error.
#pragma once

#include "console/simObject.h"
#include "console/simSet.h"
#include "core/resManager.h"

class BitStream;
class Stream;

class SimChunk : public SimGroup
{
   typedef SimGroup Parent;

public:
   DECLARE_CONOBJECT(SimChunk);

   virtual U32 getChunkFourCC() const;
   /// The highest data version the class reads.
   virtual U32 getChunkVersion() const { return 1; }
   virtual void readChunk(BitStream& stream, U32 length, U32 version, U32 crc, U32 fourCC) {}
   virtual void writeChunk(BitStream& stream) {}
   /// The four bytes of the fourCC, lowest first, as text interned case-sensitively.
   StringTableEntry getFourCCString() const;

   /// An instance of the first class mapped to the fourCC, else (with a warning) an UnknownChunk.
   static SimChunk* createChunkFromFourCC(U32 fourCC);
};

class TextChunk : public SimChunk
{
   typedef SimChunk Parent;

public:
   TextChunk();
   DECLARE_CONOBJECT(TextChunk);
   static void registerFields();

   U32 getChunkFourCC() const override;
   U32 getChunkVersion() const override { return 2; }
   void readChunk(BitStream& stream, U32 length, U32 version, U32 crc, U32 fourCC) override;
   void writeChunk(BitStream& stream) override;

   StringTableEntry mText;
};

class UnknownChunk : public SimChunk
{
   typedef SimChunk Parent;

public:
   UnknownChunk();
   ~UnknownChunk() override;
   DECLARE_CONOBJECT(UnknownChunk);

   void readChunk(BitStream& stream, U32 length, U32 version, U32 crc, U32 fourCC) override;
   void writeChunk(BitStream& stream) override;
   U32 getChunkFourCC() const override;

   U32 getChunkVersion() const override { return 1; }
   U32 getKeptFourCC() const { return mFourCC; }
   U32 getKeptVersion() const { return mVersion; }
   U32 getKeptCRC() const { return mCRC; }

private:
   U8* mData;
   U32 mDataLength;
   U32 mFourCC;
   U32 mVersion;
   U32 mCRC;
};

class ChunkFile : public ResourceInstance
{
public:
   enum : U32
   {
      Magic = 0x4B484354, // "TCHK"
      Version = 2,
      MaxChunkDepth = 256, // nesting refused beyond this, so no file can exhaust the stack
   };

   SimChunk* getRoot() const { return mRoot; }
   void setRoot(SimChunk* root) { mRoot = root; }

   bool load(Stream& stream);
   bool save(const char* path);

   /// Builds the fourCC mapping table from the class registry once, and registers ".chunk"
   /// with the resource manager when it does not know it yet.
   static void initChunkMappings();

private:
   SimChunk* loadInner(Stream& stream, U32 depth);
   bool saveInner(Stream& stream, SimChunk* chunk);

   SimObjectPtr<SimChunk> mRoot;
};

/// The saveChunkFile work: false with an error when the root is no chunk or cannot be saved.
bool writeChunkFile(const char* rootName, const char* path);
