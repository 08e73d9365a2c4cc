// qfMissionLightingFilter: a mission object that tints every light of its zone, and the sun, by
// an intensity and a colour, optionally with a cinematic shift of hue (lights brighter than a
// reference turn bluer, dimmer ones redder). Its client copies join the set
// "qfMissionLightingFilterSet"; every light owner passes its colours through applyToLight before
// registering them: the first filter of the light's zone applies, else the last filter of the
// outdoors (zone 0). The sun always takes the outdoors' filter.
#pragma once

#include "core/color.h"
#include "game/gameBase.h"

class qfMissionLightingFilterData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   qfMissionLightingFilterData();
   DECLARE_CONOBJECT(qfMissionLightingFilterData);
   static void registerFields();

   /// Refuses a float that is not finite.
   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;

   /// The first float field that is not finite, or null.
   const char* firstNonFiniteField() const;

   F32 lightingIntensity = 1.0f;
   ColorF lightingFilter = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
   bool cinematicFilter = false;
   F32 cinematicFilterAmount = 1.0f;
   F32 cinematicFilterReferenceIntensity = 1.0f;
   ColorF cinematicFilterReferenceColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);

private:
   bool mBadPacket = false;
};

class qfMissionLightingFilter : public GameBase
{
   typedef GameBase Parent;

public:
   qfMissionLightingFilter();
   DECLARE_CONOBJECT(qfMissionLightingFilter);

   bool onAdd() override;
   void onRemove() override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void setTransform(const MatrixF& transform) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;

   /// Tints a light's colour and ambient by the filter of its zone (see above); nothing without
   /// a filter or with a filter that has no datablock.
   static void applyToLight(ColorF& colour, ColorF& ambient, S32 zone);
   /// The filter's own tint on the two colours.
   static void filter(const qfMissionLightingFilterData& data, ColorF& colour, ColorF& ambient);

   qfMissionLightingFilterData* getFilterData() const { return mFilterData; }
   /// The number of the first zone the filter lies in; -1 in none.
   S32 getZone() const;

private:
   enum
   {
      TransformMask = 1 << 6, ///< every update carries the transform
   };

   qfMissionLightingFilterData* mFilterData = nullptr;
};
