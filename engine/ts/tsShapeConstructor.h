// TSShapeConstructor: a datablock that adds the sequences of sequence (".dsq") files to a base
// shape. Scripts declare one per shape that needs extra sequences; when datablocks preload (on
// the server, and on every client once the datablock arrives) it loads the base shape and
// imports each named file into it, optionally giving the imported sequence a new name.
// Objects that later load the same ".dts" get the shape with the sequences in it.
//
// Entries are "sequence0" to "sequence126": a file name, optionally followed by spaces or tabs
// and the new name. On the wire an entry in the base shape's directory travels as the rest of
// its path from its '/' (the receiver puts the directory back), the others whole; the count of
// entries goes in 7 bits, and the entries arrive packed from "sequence0" on.
#pragma once

#include "console/simDatablock.h"
#include "core/resManager.h"
#include "ts/tsShape.h"

class TSShapeConstructor : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   static constexpr U32 MaxSequences = 127;
   /// A base shape or an entry on the wire: at most this many characters.
   static constexpr U32 MaxNameLength = 255;

   TSShapeConstructor();
   DECLARE_CONOBJECT(TSShapeConstructor);
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// Loads the base shape and imports every entry once; false with "Missing sequence %s for
   /// %s" (the loop goes on) or "Load sequence %s failed for %s" (it stops) in errorBuffer.
   bool preload(bool server, char errorBuffer[256]) override;

   StringTableEntry mBaseShape;
   StringTableEntry mSequences[MaxSequences];

private:
   /// The part of the base shape's name before its last '/' ("" without one).
   void baseDirectory(char out[MaxNameLength + 1]) const;

   ResourceHandle<TSShape> mShape;
};
