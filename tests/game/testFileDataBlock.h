// TestFileDataBlock: a datablock that needs resource files on the client, as a shape's or a
// sound's datablock does. Its preload there looks up every file of its list (names separated by
// spaces), so that all the missing ones are logged, and fails naming the first; once they are
// all there it prints "TestFileDataBlock preloaded ID". The lines show the order in which a
// client preloads its datablocks.
#pragma once

#include "console/simDatablock.h"

class TestFileDataBlock : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   DECLARE_CONOBJECT(TestFileDataBlock);
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;

   StringTableEntry mFileName = StringTable->insert("");
};
