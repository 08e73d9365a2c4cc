// Feeds arbitrary bytes as a sequence file to the import onto the box shape (read afresh for
// every input). A refused import leaves the shape as it was; an accepted one keeps every key
// of every sequence inside its array.
#include "../consoleStart.h"
#include "ts/tsShape.h"
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
const std::vector<U8>& baseShape()
{
   static const std::vector<U8> bytes = [] {
      std::ifstream in(VELMAR_FUZZ_SEEDS "/shapeFile/box_v24.dts", std::ios::binary);
      return std::vector<U8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
   }();
   return bytes;
}

void checkKeys(const TSShape& shape)
{
   for (const TSShape::Sequence& q : shape.sequences)
   {
      const U64 keys = U64(q.numKeyframes);
      const U64 rotations = U64(q.rotationMatters.count()) * keys;
      if (rotations && U64(q.baseRotation) + rotations > shape.nodeRotations.size())
         __builtin_trap();
      if (q.rotationMatters.end() > shape.nodes.size())
         __builtin_trap();
   }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startConsole();
   std::unique_ptr<TSShape> shape(new TSShape);
   if (!shape->read(baseShape().data(), U32(baseShape().size())))
      __builtin_trap();
   const U32 sequences = shape->sequences.size();
   const U32 rotations = shape->nodeRotations.size();
   if (shape->importSequences(data, U32(size)))
      checkKeys(*shape);
   else if (shape->sequences.size() != sequences || shape->nodeRotations.size() != rotations)
      __builtin_trap();
   return 0;
}
