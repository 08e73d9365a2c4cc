// Conform modifiers fit an effect to the world around it: the altitude conform measures how high
// the effect floats above interiors and terrain (two rays) and writes it into the wrapper,
// optionally dropping the effect onto the surface and freezing there; the ground conform drops
// it onto the surface below (or above, when it is inside the ground) and can tilt it to the
// slope; the height sampler and box adapt set the wrapper's live factors from the effect's depth
// below its constraint or the followed object's size; box conform snaps one coordinate to a face
// of the followed object's world box; box height offset lifts by the box's height and an offset.
#pragma once

#include "zph/xm/zphXfmModifier.h"

class Container;
class SceneObject;

class zphXM_AltitudeConformData : public zphXM_WeightedBaseData
{
   typedef zphXM_WeightedBaseData Parent;

public:
   zphXM_AltitudeConformData() = default;
   zphXM_AltitudeConformData(const zphXM_AltitudeConformData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_AltitudeConformData);
   static void registerFields();
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;

   F32 height = 0.0f;
   bool conformToTerrain = false;
   bool conformToInteriors = true;
   bool freeze = false;
   S32 interiorTypes = 8;
   S32 terrainTypes = 4;
};

class zphXM_GroundConformData : public zphXM_WeightedBaseData
{
   typedef zphXM_WeightedBaseData Parent;

public:
   zphXM_GroundConformData() = default;
   zphXM_GroundConformData(const zphXM_GroundConformData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_GroundConformData);
   static void registerFields();
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;

   F32 height = 0.0f;
   bool conformToTerrain = true;
   bool conformToInteriors = true;
   bool conformOrientation = false;
};

class zphXM_HeightSamplerData : public zphXM_WeightedBaseData
{
   typedef zphXM_WeightedBaseData Parent;

public:
   zphXM_HeightSamplerData() = default;
   zphXM_HeightSamplerData(const zphXM_HeightSamplerData& source, bool clone) : zphXM_WeightedBaseData(source, clone) {}
   DECLARE_CONOBJECT(zphXM_HeightSamplerData);
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;
};

class zphXM_BoxAdaptData : public zphXM_WeightedBaseData
{
   typedef zphXM_WeightedBaseData Parent;

public:
   zphXM_BoxAdaptData() = default;
   zphXM_BoxAdaptData(const zphXM_BoxAdaptData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_BoxAdaptData);
   static void registerFields();
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;

   F32 scaleFactor = 1.0f;
   Point2F dimensionRange = Point2F(0.1f, 1000.0f);
};

class zphXM_BoxConformData : public zphXM_BaseData
{
   typedef zphXM_BaseData Parent;

public:
   enum Alignment : S32
   {
      PlusX = 0,
      MinusX = 1,
      PlusY = 2,
      MinusY = 3,
      PlusZ = 4,
      MinusZ = 5,
   };
   zphXM_BoxConformData() = default;
   zphXM_BoxConformData(const zphXM_BoxConformData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_BoxConformData);
   static void registerFields();
   bool preload(bool server, char errorBuffer[256]) override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;

   S32 boxAlignment = MinusZ;

private:
   bool mBadPacket = false;
};

class zphXM_BoxHeightOffsetData : public zphXM_BaseData
{
   typedef zphXM_BaseData Parent;

public:
   zphXM_BoxHeightOffsetData() = default;
   zphXM_BoxHeightOffsetData(const zphXM_BoxHeightOffsetData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_BoxHeightOffsetData);
   static void registerFields();
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;

   Point3F offset = Point3F(0, 0, 0);
};

class zphXM_AltitudeConform : public zphXM_Weighting<true>
{
public:
   zphXM_AltitudeConform(zphXM_AltitudeConformData* data, zphEffectWrapper* wrapper, bool onServer);
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;
   bool isFrozen() const { return mFrozen; }

private:
   zphXM_AltitudeConformData* mData;
   Container* mContainer;
   bool mFreeze;
   bool mFrozen = false;
   F32 mTerrainAltitude = -1.0f;
   F32 mInteriorAltitude = -1.0f;
   Point3F mFrozenPosition = Point3F(0, 0, 0);
};

class zphXM_GroundConform : public zphXM_Weighting<true>
{
public:
   zphXM_GroundConform(zphXM_GroundConformData* data, zphEffectWrapper* wrapper, bool onServer);
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;

private:
   zphXM_GroundConformData* mData;
   Container* mContainer;
};

class zphXM_HeightSampler : public zphXM_Weighting<true>
{
public:
   using zphXM_Weighting<true>::zphXM_Weighting;
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;
};

class zphXM_BoxAdapt : public zphXM_Weighting<true>
{
public:
   zphXM_BoxAdapt(zphXM_BoxAdaptData* data, zphEffectWrapper* wrapper);
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;
   const Point2F& getRange() const { return mRange; }

private:
   F32 mScaleFactor;
   Point2F mRange;
};

class zphXM_BoxConform : public zphXM_Base
{
public:
   zphXM_BoxConform(zphXM_BoxConformData* data, zphEffectWrapper* wrapper)
      : zphXM_Base(data, wrapper), mAlignment(data->boxAlignment)
   {
   }
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;

private:
   S32 mAlignment;
};

class zphXM_BoxHeightOffset : public zphXM_Base
{
public:
   zphXM_BoxHeightOffset(zphXM_BoxHeightOffsetData* data, zphEffectWrapper* wrapper)
      : zphXM_Base(data, wrapper), mOffset(data->offset)
   {
   }
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;

private:
   Point3F mOffset;
};
