// zphZodiacData: the look of a ground zodiac, a textured decal an effect lays on terrain and
// interiors. What the zodiac manager's records and the residue manager read of it: the blend
// ("normal", "additive" or "subtractive", the low two bits of the flags word the records and
// renderers carry), the flags word, the camera distances of its fade, the gradient range as
// cosines and its texture (none until the datablock loads one). The zodiac adapter's fields
// (radius, growth, rotation, altitude fades and the interior filters) build on this.
#pragma once

#include "game/gameBase.h"

class TextureHandle;

class zphZodiacData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   enum Blend : S32
   {
      BlendNormal = 0,
      BlendAdditive = 1,
      BlendSubtractive = 2,
   };
   enum : U32
   {
      BlendBits = 0x3,
      /// The flags word of the defaults: on terrain and interiors, in non-reflections, the
      /// vertical range scaled, transparent interior surfaces ignored.
      DefaultFlags = 0x2024C,
   };

   zphZodiacData() = default;
   /// A per-effect copy: every field and the flags word.
   zphZodiacData(const zphZodiacData& source, bool clone);
   DECLARE_CONOBJECT(zphZodiacData);
   static void registerFields();

   bool onAdd() override;
   void onFieldModified(const char* slotName) override;

   U32 getFlags() const { return mFlags; }
   const TextureHandle* getTexture() const { return nullptr; }

   S32 blend = BlendNormal;
   F32 distanceMax = 120.0f;    ///< camera distance at which the zodiac has faded out
   F32 distanceFalloff = 45.0f; ///< camera distance up to which it is fully visible
   Point2F gradientCos = Point2F(0.70710677f, 1.0f); ///< cosines of the default 0..45 degrees, low first

private:
   /// The flags word rebuilt from the fields.
   void fieldsToFlags();

   U32 mFlags = DefaultFlags;
};

DefineConsoleType(TypezphZodiacDataPtr)
