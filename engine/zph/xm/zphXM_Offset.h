// Offset modifiers: move an effect from where its constraints put it by a fixed offset in world
// space or in the effect's own frame, along the velocity of the object it follows, so that a
// node of its own shape sits at the position (pivot node offset), or onto a node of an image
// mounted on the followed shape. The "2" forms move the second position instead. Weighted forms
// scale the move by the modifier's weight; fixed forms move in full.
#pragma once

#include "zph/xm/zphXfmModifier.h"
#include "zph/zphConstraint.h"

class ShapeBase;

/// World and local offsets: one vector added every update.
class zphXM_OffsetData : public zphXM_WeightedBaseData
{
   typedef zphXM_WeightedBaseData Parent;

public:
   zphXM_OffsetData() = default;
   zphXM_OffsetData(const zphXM_OffsetData& source, bool clone);
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   Point3F offset = Point3F(0, 0, 0);
   bool offsetPos2 = false;
};

class zphXM_WorldOffsetData : public zphXM_OffsetData
{
   typedef zphXM_OffsetData Parent;

public:
   zphXM_WorldOffsetData() = default;
   zphXM_WorldOffsetData(const zphXM_WorldOffsetData& source, bool clone) : zphXM_OffsetData(source, clone) {}
   DECLARE_CONOBJECT(zphXM_WorldOffsetData);
   static void registerFields();
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;
};

class zphXM_LocalOffsetData : public zphXM_OffsetData
{
   typedef zphXM_OffsetData Parent;

public:
   zphXM_LocalOffsetData() = default;
   zphXM_LocalOffsetData(const zphXM_LocalOffsetData& source, bool clone) : zphXM_OffsetData(source, clone) {}
   DECLARE_CONOBJECT(zphXM_LocalOffsetData);
   static void registerFields();
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;
};

class zphXM_VelocityOffsetData : public zphXM_WeightedBaseData
{
   typedef zphXM_WeightedBaseData Parent;

public:
   zphXM_VelocityOffsetData() = default;
   zphXM_VelocityOffsetData(const zphXM_VelocityOffsetData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_VelocityOffsetData);
   static void registerFields();
   /// normalize stays on the server: clients read false.
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;

   F32 offsetFactor = 1.0f;
   bool offsetPos2 = false;
   bool normalize = false;
};

class zphXM_PivotNodeOffsetData : public zphXM_BaseData
{
   typedef zphXM_BaseData Parent;

public:
   zphXM_PivotNodeOffsetData();
   zphXM_PivotNodeOffsetData(const zphXM_PivotNodeOffsetData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_PivotNodeOffsetData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;

   StringTableEntry nodeName;
   bool nodeIsStatic = true;
};

class zphXM_MountedImageNodeData : public zphXM_BaseData
{
   typedef zphXM_BaseData Parent;

public:
   zphXM_MountedImageNodeData();
   zphXM_MountedImageNodeData(const zphXM_MountedImageNodeData& source, bool clone);
   DECLARE_CONOBJECT(zphXM_MountedImageNodeData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }
   /// A slot not below 4 (read unsigned) is refused, on the server at add and on a client at
   /// preload.
   bool onAdd() override;
   bool preload(bool server, char errorBuffer[256]) override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   zphXM_Base* create(zphEffectWrapper* wrapper, bool onServer) override;

   S32 imageSlot = 0;
   StringTableEntry nodeName;

private:
   /// The refusal text for a slot out of range, or false.
   bool badSlot(char* text, size_t size) const;
};

// ---- The modifiers ----------------------------------------------------------------------------------

/// World offsets: p (or, Second, q) += w * offset.
template <bool Weighted, bool Second> class zphXM_WorldOffsetT : public zphXM_Weighting<Weighted>
{
public:
   zphXM_WorldOffsetT(zphXM_OffsetData* data, zphEffectWrapper* wrapper)
      : zphXM_Weighting<Weighted>(data, wrapper), mOffset(data->offset)
   {
   }
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override
   {
      (Second ? params.position2 : params.position) += mOffset * this->weightAt(elapsed);
   }

private:
   Point3F mOffset;
};

/// Local offsets: p += R (w * offset), R the orientation's rotation; the Second forms turn the
/// offset by the second position's constraint and add it to q (unturned without one).
template <bool Weighted, bool Second> class zphXM_LocalOffsetT : public zphXM_Weighting<Weighted>
{
public:
   zphXM_LocalOffsetT(zphXM_OffsetData* data, zphEffectWrapper* wrapper)
      : zphXM_Weighting<Weighted>(data, wrapper), mOffset(data->offset)
   {
   }
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;

private:
   Point3F mOffset;
};

/// Velocity offsets: p (or q) += w * factor * v, v the followed object's velocity.
template <bool Weighted, bool Second> class zphXM_VelocityOffsetT : public zphXM_Weighting<Weighted>
{
public:
   zphXM_VelocityOffsetT(zphXM_VelocityOffsetData* data, zphEffectWrapper* wrapper)
      : zphXM_Weighting<Weighted>(data, wrapper), mFactor(data->offsetFactor), mNormalize(data->normalize)
   {
   }
   void start(F32 startTime) override;
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;

private:
   zphConstraintId mConstraint;
   bool mFound = false;
   F32 mFactor;
   bool mNormalize;
};

typedef zphXM_WorldOffsetT<false, false> zphXM_WorldOffset_fixed;
typedef zphXM_WorldOffsetT<true, false> zphXM_WorldOffset_weighted;
typedef zphXM_WorldOffsetT<false, true> zphXM_WorldOffset2_fixed;
typedef zphXM_WorldOffsetT<true, true> zphXM_WorldOffset2_weighted;
typedef zphXM_LocalOffsetT<false, false> zphXM_LocalOffset_fixed;
typedef zphXM_LocalOffsetT<true, false> zphXM_LocalOffset_weighted;
typedef zphXM_LocalOffsetT<false, true> zphXM_LocalOffset2_fixed;
typedef zphXM_LocalOffsetT<true, true> zphXM_LocalOffset2_weighted;
typedef zphXM_VelocityOffsetT<false, false> zphXM_VelocityOffset_fixed;
typedef zphXM_VelocityOffsetT<true, false> zphXM_VelocityOffset_weighted;
typedef zphXM_VelocityOffsetT<false, true> zphXM_VelocityOffset2_fixed;
typedef zphXM_VelocityOffsetT<true, true> zphXM_VelocityOffset2_weighted;

/// Moves the effect so that a node of its own shape sits where the position was.
class zphXM_PivotNodeOffset : public zphXM_Base
{
public:
   zphXM_PivotNodeOffset(zphXM_PivotNodeOffsetData* data, zphEffectWrapper* wrapper);
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;

private:
   StringTableEntry mNodeName;
   bool mStatic;
   S32 mNode = -1;
   Point3F mPivotOffset = Point3F(0, 0, 0);
   bool mMeasured = false;
};

/// Places the effect on a node of the image mounted in a slot of the followed shape.
class zphXM_MountedImageNode : public zphXM_Base
{
public:
   zphXM_MountedImageNode(zphXM_MountedImageNodeData* data, zphEffectWrapper* wrapper);
   void start(F32 startTime) override;
   void updateParams(F32 step, F32 elapsed, zphXM_Params& params) override;

private:
   U32 mSlot;
   StringTableEntry mNodeName;
   zphConstraintId mConstraint;
   bool mFound = false;
   SimObjectId mLastSeen = 0;
   S32 mNode = -1;
};
