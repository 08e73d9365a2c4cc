/*
 * Reads a decal mesh from the separate 16-bit and 32-bit parts of a stored shape and writes it
 * back. Both directions walk the same sequence of guards, counts and arrays and branch on the
 * version at 19 and 20, so a change to one needs its mirror in the other. The reader leaves the
 * arrays as views that own nothing, and they must not be used once the memory behind them is gone.
 */
#include "ts/tsDecalMesh.h"

#include "ts/tsShapeAlloc.h"

void TSDecalMesh::assemble(TSMeshAssembly& in)
{
   TSShapeAlloc& alloc = in.alloc;
   const S32 version = alloc.getVersion();
   if (version < 20)
   {
      alloc.checkGuard();
      alloc.getPointer32(15, "old decal header");
   }
   // Each part keeps its own order, so all pairs then all material words read as interleaved.
   const S32 numPrims = alloc.get32("decal primitive count");
   const S16* pairs = alloc.getPointer16(S64(numPrims) * 2, "decal primitives");
   const S32* words = alloc.getPointer32(numPrims, "decal primitive materials");
   // A primitive fills two 32-bit words in the shape block: 3 primitives read 6 shorts and 3 words
   // and take 6 words there. The ok() test comes first, so a failed read leaves prims null and the
   // view below empty, whatever numPrims says.
   Primitive* prims = alloc.ok() ? reinterpret_cast<Primitive*>(alloc.allocShape32(S64(numPrims) * 2)) : nullptr;
   for (S32 i = 0; prims && i < numPrims; i++)
      prims[i] = {U16(pairs[2 * i]), U16(pairs[2 * i + 1]), U32(words[i])};
   alloc.align32();
   mPrimitives.set(prims, U32(numPrims));
   const S32 numIndices = alloc.get32("decal index count");
   mIndices.set(reinterpret_cast<U16*>(alloc.copyToShape16(numIndices, "decal indices")), U32(numIndices));
   alloc.align32();
   if (version < 20)
   {
      alloc.getPointer32(3, "old decal trailer");
      alloc.checkGuard();
   }
   const S32 numFrames = alloc.get32("decal frame count");
   mStartPrimitive.set(alloc.copyToShape32(numFrames, "decal start primitives"), U32(numFrames));
   if (version >= 19)
   {
      // A plane is four floats, hence four words per frame. Below version 19 no planes are read,
      // and render() returns early for a frame without them.
      mTexGenS.set(reinterpret_cast<Point4F*>(alloc.copyToShape32(S64(numFrames) * 4, "decal S planes")),
                   U32(numFrames));
      mTexGenT.set(reinterpret_cast<Point4F*>(alloc.copyToShape32(S64(numFrames) * 4, "decal T planes")),
                   U32(numFrames));
   }
   mMaterialIndex = alloc.get32("decal material");
   alloc.checkGuard();
}

void TSDecalMesh::writeAssembly(TSShapeAlloc& out) const
{
   const S32 version = out.getVersion();
   if (version < 20)
   {
      out.setGuard();
      for (U32 i = 0; i < 15; i++)
         out.set32(0);
   }
   out.set32(S32(mPrimitives.size()));
   // The calls alternate, yet shorts and words land in separate parts, which is the layout
   // assemble() reads back.
   for (const Primitive& p : mPrimitives)
   {
      out.set16(S16(p.start));
      out.set16(S16(p.numElements));
      out.set32(S32(p.matIndex));
   }
   out.set32(S32(mIndices.size()));
   out.copyToBuffer16(reinterpret_cast<const S16*>(mIndices.address()), mIndices.size());
   if (version < 20)
   {
      for (U32 i = 0; i < 3; i++)
         out.set32(0);
      out.setGuard();
   }
   out.set32(S32(mStartPrimitive.size()));
   out.copyToBuffer32(mStartPrimitive.address(), mStartPrimitive.size());
   if (version >= 19)
   {
      out.copyToBuffer32(mTexGenS.address(), mTexGenS.size() * 4);
      out.copyToBuffer32(mTexGenT.address(), mTexGenT.size() * 4);
   }
   out.set32(mMaterialIndex);
   out.setGuard();
}
