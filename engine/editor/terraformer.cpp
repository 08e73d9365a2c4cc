/*
 * Keeps the numbered and scratch registers at one common side length, and turns script calls into
 * calls on the object. Registers are made lazily, so setTerrainInfo only records the settings, and
 * a changed side throws away the old fields for later calls to rebuild. The script methods below
 * parse their text arguments, check the floats through readFloats and then forward to the members,
 * so a non-finite float leaves every register untouched.
 */
#include "editor/terraformer.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "core/bitStream.h"
#include "editor/filterCurve.h"
#include "editor/terraformerScript.h"
#include "platform/platform.h"

#include <cmath>

IMPLEMENT_CONOBJECT(Terraformer);

Terraformer::Terraformer() : mShift(0.0f, 0.0f) {}

Terraformer::~Terraformer() { discardRegisters(); }

void Terraformer::discardRegisters()
{
   for (HeightRegister* reg : mRegisters)
      delete reg;
   mRegisters.clear();
   for (HeightRegister*& reg : mScratch)
   {
      // Scratch slots are fixed, so each is nulled as well as deleted: getScratch takes a null
      // slot as the sign to make a new register.
      delete reg;
      reg = nullptr;
   }
}

bool Terraformer::setTerrainInfo(S32 size, F32 metresPerSquare, F32 baseHeight, F32 heightRange, F32 waterLevel)
{
   // Sizes of 0 or less become 0 here and fail the range test with the rest. For example, 200
   // gives 256, while 1 stays 1 and 4,097 gives 8,192, both rejected.
   const U32 side = size > 0 ? getNextPow2(U32(size)) : 0;
   if (side < MinBlockSize || side > MaxBlockSize)
   {
      Con::errorf("Terraformer::setTerrainInfo - invalid size %d: it must round up to a power of two from %u to %u.",
                  size, MinBlockSize, MaxBlockSize);
      return false;
   }
   // Pointers from getRegister or getScratch dangle after a change of side. With the same side the
   // registers keep their heights.
   if (side != mBlockSize)
      discardRegisters();
   mBlockSize = side;
   mMetresPerSquare = metresPerSquare;
   mBaseHeight = baseHeight;
   mHeightRange = heightRange;
   mWaterLevel = waterLevel;
   return true;
}

HeightRegister* Terraformer::makeRegister(S32 number)
{
   // The neighbour table depends only on the side, and the side changes only once all registers
   // are gone. Building it for the first register therefore keeps it right for all later ones.
   bool anyRegister = !mRegisters.empty();
   for (HeightRegister* reg : mScratch)
      anyRegister = anyRegister || reg;
   if (!anyRegister)
      mNeighbours.build(mBlockSize);
   return new HeightRegister(number, mBlockSize);
}

HeightRegister* Terraformer::getRegister(S32 number)
{
   for (HeightRegister* reg : mRegisters)
      if (reg->getNumber() == number)
         return reg;
   HeightRegister* reg = makeRegister(number);
   mRegisters.push_back(reg);
   return reg;
}

HeightRegister* Terraformer::getScratch(U32 index)
{
   // The index must be below ScratchCount. Scratch register 0 is separate from a script's register
   // 0, because getRegister searches mRegisters alone.
   if (!mScratch[index])
      mScratch[index] = makeRegister(S32(index));
   return mScratch[index];
}

S32 Terraformer::generateSeed(U32 milliseconds)
{
   // Unsigned arithmetic makes the overflow wrap, and the final mask clears the sign bit. For 0
   // milliseconds, k is 0 and the seed is 1376312589.
   const U32 m = milliseconds * 57u;
   const U32 k = m ^ (m << 13);
   return S32((k * (k * k * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu);
}

S32 Terraformer::detailLevel(const char* word)
{
   static const char* const words[] = {"Very Low", "Low", "Normal", "High", "Very High"};
   for (S32 i = 0; i < 5; i++)
      if (!Platform::stricmp(word, words[i]))
         return i + 1;
   return 3;
}

Terraformer::BlendOperation Terraformer::blendOperation(const char* word)
{
   // The order must match BlendOperation, since the index is cast straight to it.
   static const char* const words[] = {"add", "subtract", "max", "min", "multiply"};
   for (S32 i = 0; i < 5; i++)
      if (!Platform::stricmp(word, words[i]))
         return BlendOperation(i);
   return BlendAdd;
}

// ---- Script ------------------------------------------------------------------------------------

namespace TerraformerScript
{
S32 registerNumber(const char* text) { return Platform::atoi(text); }

// Stops at the first bad number, with the earlier entries of out already written, so callers use
// out only on true.
bool readFloats(const char* method, const char* const* texts, U32 count, F32* out)
{
   for (U32 i = 0; i < count; i++)
   {
      out[i] = Platform::atof(texts[i]);
      if (!std::isfinite(out[i]))
      {
         Con::errorf("Terraformer::%s - '%s' is not a finite number.", method, texts[i]);
         return false;
      }
   }
   return true;
}
} // namespace TerraformerScript

using TerraformerScript::readFloats;
using TerraformerScript::registerNumber;

// Script arguments start at argv[2], so the count of 7 means five arguments.
ConsoleMethod(Terraformer, setTerrainInfo, void, 7, 7)
{
   F32 values[4];
   if (readFloats("setTerrainInfo", argv + 3, 4, values))
      object->setTerrainInfo(Platform::atoi(argv[2]), values[0], values[1], values[2], values[3]);
}

ConsoleMethod(Terraformer, setShift, void, 4, 4)
{
   F32 shift[2];
   if (readFloats("setShift", argv + 2, 2, shift))
      object->setShift(Point2F(shift[0], shift[1]));
}

ConsoleMethod(Terraformer, generateSeed, S32, 2, 2) { return Terraformer::generateSeed(Platform::getVirtualMilliseconds()); }

ConsoleMethod(Terraformer, clearRegister, void, 3, 3) { object->clearRegister(registerNumber(argv[2])); }

ConsoleMethod(Terraformer, fBm, void, 7, 7)
{
   F32 values[2];
   if (readFloats("fBm", argv + 3, 2, values))
      object->fBm(registerNumber(argv[2]), values[0], values[1], Terraformer::detailLevel(argv[5]),
                  Platform::atoi(argv[6]));
}

ConsoleMethod(Terraformer, rigidMultiFractal, void, 7, 7)
{
   F32 values[2];
   if (readFloats("rigidMultiFractal", argv + 3, 2, values))
      object->rigidMultiFractal(registerNumber(argv[2]), values[0], values[1], Terraformer::detailLevel(argv[5]),
                                Platform::atoi(argv[6]));
}

ConsoleMethod(Terraformer, sinus, void, 5, 5)
{
   object->sinus(registerNumber(argv[2]), FilterCurve(argv[3]), Platform::atoi(argv[4]));
}

ConsoleMethod(Terraformer, canyon, bool, 6, 6)
{
   F32 values[2];
   if (!readFloats("canyon", argv + 3, 2, values))
      return false;
   object->canyon(registerNumber(argv[2]), values[0], values[1], Platform::atoi(argv[5]));
   return true;
}
