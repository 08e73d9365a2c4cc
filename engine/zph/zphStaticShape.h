// zphStaticShape: the engine's static shape as an effect puts it into the world, and
// zphStaticShapeData, its datablock. The shape takes either datablock: with the kit's, its
// ghosts play the datablock's "sequence" on thread 0 and its ambient colour can be the scene's
// (sampled below it), none, or a colour of its own; with a plain StaticShapeData the server
// plays the datablock's dynamic field "sequence". Like the mooring, a ghost reports itself to
// its choreographer as the source of a named constraint, and the effect can hide it (its
// visibility flag) while out of scope. "doSpawn" leaves the shape in the world when the effect
// ends (the adapter's business).
#pragma once

#include "game/staticShape.h"
#include "zph/zphGhostSource.h"

class zphStaticShapeData : public StaticShapeData
{
   typedef StaticShapeData Parent;

public:
   zphStaticShapeData();
   /// Every field; with clone set, a temporary per-effect copy.
   zphStaticShapeData(const zphStaticShapeData& other, bool clone);
   DECLARE_CONOBJECT(zphStaticShapeData);
   static void registerFields();

   void packData(BitStream* stream) override;
   /// The colour arrives only with useCustomSceneAmbient; otherwise the receiver keeps its own.
   void unpackData(BitStream* stream) override;
   bool allowSubstitutions() const override { return true; }

   StringTableEntry sequence;
   bool ignoreSceneAmbient = false;
   bool useCustomSceneAmbient = false;
   ColorF customSceneAmbient = ColorF(0.5f, 0.5f, 0.5f, 1.0f);
   bool doSpawn = false;
};
DefineConsoleType(TypezphStaticShapeDataPtr)

class zphStaticShape : public StaticShape
{
   typedef StaticShape Parent;

public:
   /// A per-effect copy of the datablock the shape was given is the shape's to delete.
   ~zphStaticShape() override;
   DECLARE_CONOBJECT(zphStaticShape);

   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   /// ShapeBase's while the visibility flag is set; nothing otherwise.
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   /// With a kit datablock: none (ignoreSceneAmbient), the custom colour, or the scene's; the
   /// custom colour and a plain datablock stop the sampling below the shape.
   bool getLightingAmbientColor(ColorF* color) override;
   /// StaticShape's; then the thread 0 sequence (see above) when the shape has it.
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   /// A pending report is retried every frame until the choreographer exists.
   void advanceTime(F32 seconds) override;

   /// Before registration: the choreographer's identifier and the constraint's name.
   void setGhostConstraintSource(U32 choreographerId, StringTableEntry name);
   void setVisibility(bool visible) { mVisible = visible; }
   bool isVisible() const { return mVisible; }
   zphStaticShapeData* getKitData() const { return mKitData; }
   const zphGhostSource& getGhostSource() const { return mGhostSource; }

private:
   zphStaticShapeData* mKitData = nullptr;
   zphGhostSource mGhostSource;
   bool mVisible = true;
};
