// zphBillboard: a textured quad that always faces the camera, shown by the billboard effect at
// the effect's place with a live colour, a texture rectangle and a blend mode, and
// zphBillboardData, its datablock. The billboard lives on one client only; its adapter makes,
// places, fades and deletes it.
//
// The datablock resolves its blend style to the two GL blend factors at preload, on both sides
// ("USER" needs both factors, else it warns and blends as "NORMAL"; both factors without a style
// mean "USER"). Only the resolved factors travel; a received factor outside its table reads as
// unset, and a texture function above "add" as "modulate".
#pragma once

#include "core/color.h"
#include "dgl/gTexManager.h"
#include "game/gameBase.h"
#include "math/mPoint.h"
#include "zph/zphEffectDefs.h"

class zphBillboardData : public GameBaseData, public zphEffectDefs
{
   typedef GameBaseData Parent;

public:
   enum BlendStyle
   {
      BlendUndefined = 0,
      BlendNormal = 1,
      BlendAdditive = 2,
      BlendSubtractive = 3,
      BlendPremultAlpha = 4,
      BlendUser = 5,
   };
   enum
   {
      BlendFactorUnset = 0xFFFF,
   };
   enum TextureFunction
   {
      TexReplace = 0,
      TexModulate = 1,
      TexAdd = 2,
   };

   zphBillboardData();
   /// A per-effect copy: every field, the texture shared with one more reference.
   zphBillboardData(const zphBillboardData& source, bool clone);
   DECLARE_CONOBJECT(zphBillboardData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// A client loads the texture; both sides resolve the blend style. Always succeeds.
   bool preload(bool server, char errorBuffer[256]) override;

   ColorF color;
   StringTableEntry texture;
   Point2F dimensions;
   Point2F textureCoords[4];
   S32 blendStyle;
   S32 srcBlendFactor;
   S32 dstBlendFactor;
   S32 textureFunction;
   TextureHandle textureHandle;

private:
   void resolveBlend();
};
DefineConsoleType(TypezphBillboardDataPtr)

class zphBillboard : public GameBase
{
   typedef GameBase Parent;

public:
   zphBillboard();
   DECLARE_CONOBJECT(zphBillboard);

   bool onAdd() override;
   void onRemove() override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   void setFade(F32 fade) { mFade = fade; }
   void setVisibility(bool visible) { mVisible = visible; }
   void setSortPriority(U8 priority) { mSortPriority = priority; }
   void setLiveColor(const ColorF& color) { mLiveColor = color; }
   const ColorF& getLiveColor() const { return mLiveColor; }

private:
   void setupRenderState();
   /// The quad, turned by the transpose of the modelview rotation to face the camera.
   void drawQuad(const MatrixF& facing);
   void restoreRenderState();

   zphBillboardData* mBillboardData = nullptr;
   F32 mFade = 1.0f;
   bool mVisible = true;
   U8 mSortPriority = 0;
   ColorF mLiveColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
};
