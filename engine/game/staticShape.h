// StaticShape: the simplest full shape-based object, a ShapeBase that never moves by physics
// (floors, walls, stations, generators). It joins the server container and scene when added,
// ticks like every shape (its threads advance each tick), can be mounted on another object
// and then follows its mount node, and keeps a script-level powered switch that travels in
// every update. Its datablock may add object-kind bits (dynamicType) to its type mask. While
// enabled, the triggers of a move given to its tick drive the triggers of image slots 0 and 1;
// its projected shadow is cached as one that never moves unless the world editor is open.
//
// Its update after ShapeBase's part: the transform and scale under PositionMask, the powered
// flag always, and the scene object's lighting fields under LightingMask.
//
// ScopeAlwaysShape is a StaticShape every client always has, wherever its camera is.
#pragma once

#include "game/shapeBase.h"
#include "sim/objectTypes.h"

class StaticShapeData : public ShapeBaseData
{
   typedef ShapeBaseData Parent;

public:
   StaticShapeData();
   /// With clone set, a temporary per-effect copy.
   StaticShapeData(const StaticShapeData& other, bool clone = false);
   DECLARE_CONOBJECT(StaticShapeData);
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   bool noIndividualDamage = false; ///< stored and sent; script reads it
   S32 dynamicType = 0;             ///< its low 24 bits join the object's type mask
};

class StaticShape : public ShapeBase
{
   typedef ShapeBase Parent;

public:

   enum StaticShapeMasks
   {
      PositionMask = Parent::NextFreeMask,     // 1 << 26
      LightingMask = Parent::NextFreeMask << 1, // 1 << 27
      NextFreeMask = Parent::NextFreeMask << 2,
   };

   StaticShape();
   DECLARE_CONOBJECT(StaticShape);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void afterInspectorApply() override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void setTransform(const MatrixF& transform) override;
   void processTick(const Move* move) override;
   void interpolateBetweenTicks(F32 delta) override;
   /// Sends the final server position; the script "onUnmount" does not run for static shapes.
   void onUnmount(ShapeBase* mount, S32 node) override;
   /// The projected shadow, cached as one that never moves unless the world editor is open.
   void renderShadow(F32 distance, F32 fog) override;

   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;

   void setPowered(bool powered) { mPowered = powered; }
   bool isPowered() const { return mPowered; }

protected:
   StaticShapeData* mStaticData = nullptr;
   bool mPowered = false;
};

class ScopeAlwaysShapeData : public StaticShapeData
{
   typedef StaticShapeData Parent;

public:
   DECLARE_CONOBJECT(ScopeAlwaysShapeData);
};

class ScopeAlwaysShape : public StaticShape
{
   typedef StaticShape Parent;

public:

   ScopeAlwaysShape();
   DECLARE_CONOBJECT(ScopeAlwaysShape);
};
