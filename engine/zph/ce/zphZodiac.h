// zphZodiacData: the look of a ground zodiac, a textured decal an effect lays on terrain and
// interiors (a rune circle under a caster, a glow under a missile). The datablock holds the
// decal's texture, radius and vertical reach, its rotation, growth and fades, where it shows
// and which interior surfaces take it. The fields are mirrored in a flags word (blend in the
// low two bits, one bit per switch) that the manager's records, the renderers and the network
// use; clients hold the gradient range only as its sorted pair of cosines.
#pragma once

#include "core/color.h"
#include "dgl/gTexManager.h"
#include "game/gameBase.h"
#include "math/mPoint.h"

class BitStream;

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
      ShowOnTerrain = 0x4,
      ShowOnInteriors = 0x8,
      ShowInNonReflections = 0x40,
      ShowInReflections = 0x80,
      TrackOrientConstraint = 0x100,
      ScaleVerticalRange = 0x200,
      InvertGradientRange = 0x400,
      UseGradientRange = 0x800,
      PreferDestinationGradients = 0x1000,
      InteriorIgnoreVertical = 0x2000,
      InteriorHorizontalOnly = 0x4000,
      InteriorIgnoreBackfaces = 0x8000,
      InteriorIgnoreOpaque = 0x10000,
      InteriorIgnoreTransparent = 0x20000,
      /// Every bit the word may hold.
      KnownBits = 0x3FFCF,
      /// The flags word of the defaults: on terrain and interiors, in non-reflections, the
      /// vertical range scaled, transparent interior surfaces ignored.
      DefaultFlags = 0x2024C,
   };

   zphZodiacData();
   /// A per-effect copy: the texture name and a counted reference to its texture, every value,
   /// the cosines and the flags word (spread into the fields).
   zphZodiacData(const zphZodiacData& source, bool clone);
   DECLARE_CONOBJECT(zphZodiacData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }

   bool onAdd() override;
   void onFieldModified(const char* slotName) override;
   bool preload(bool server, char errorBuffer[256]) override;
   void onPerformSubstitutions() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   /// The flags word rebuilt from the fields, and spread back into them.
   void fieldsToFlags();
   void flagsToFields();
   U32 getFlags() const { return mFlags; }
   const TextureHandle& getTexture() const { return mTexture; }
   /// fmod(rotationRate * elapsed * rateFactor + startAngle, 360), degrees.
   F32 calcRotationAngle(F32 elapsed, F32 rateFactor) const;

   /// The preference "$pref::zphZodiac::preferDestinationGradients": the default of the field
   /// for datablocks constructed after it is set.
   static bool smPreferDestinationGradients;

   StringTableEntry texture;
   F32 radius = 1.0f;
   Point2F verticalRange = Point2F(0, 0); ///< below and above the centre; 0 0 becomes radius twice at preload
   bool scaleVerticalRange = true;
   F32 startAngle = 0.0f;   ///< degrees
   F32 rotationRate = 0.0f; ///< degrees per second
   F32 growInTime = 0.0f;
   F32 shrinkOutTime = 0.0f;
   F32 growthRate = 0.0f; ///< world units per second
   ColorF color = ColorF(1, 1, 1, 1);
   S32 blend = BlendNormal;
   bool showOnTerrain = true;
   bool showOnInteriors = true;
   bool showInReflections = false;   ///< stored and sent; no drawing step reads it
   bool showInNonReflections = true; ///< stored and sent; no drawing step reads it
   bool trackOrientConstraint = false;
   bool interiorHorizontalOnly = false;
   bool interiorIgnoreVertical = false;
   bool interiorIgnoreBackfaces = false;
   bool interiorIgnoreOpaque = false;     ///< stored and sent; no drawing step reads it
   bool interiorIgnoreTransparent = true; ///< stored and sent; no drawing step reads it
   F32 altitudeMax = 0.0f;
   F32 altitudeFalloff = 0.0f;
   bool altitudeShrinks = false;
   bool altitudeFades = false;
   F32 distanceMax = 120.0f;    ///< camera distance at which the zodiac has faded out
   F32 distanceFalloff = 45.0f; ///< camera distance up to which it is fully visible
   bool useGradientRange = false;
   bool preferDestinationGradients = false;
   Point2F gradientRange = Point2F(0, 45); ///< degrees from straight up; servers only
   bool invertGradientRange = false;
   Point2F gradientCos = Point2F(0.70710677f, 1.0f); ///< cosines of the gradient range, low first

private:
   /// Loads the texture on a client (bitmap, clamped); empty when there is no name.
   void loadTexture();

   TextureHandle mTexture;
   U32 mFlags = DefaultFlags;
   bool mBadPacket = false;
};

DefineConsoleType(TypezphZodiacDataPtr)

/// The labels of the blend field ("normal", "additive", "subtractive"), zodiacs' and planes'.
const EnumTable& zphZodiacBlendTable();
