// The light effect's datablock and object.
//
// zphLightData carries one whole dynamic light record as script fields (type, direction,
// colours, radius, the lighting kit's spot, shadow, ambient, zone and model switches). The
// server halves the colour of a datablock made for the legacy lighting and maps a short
// lighting-model name to its long form in preload, before the datablock is sent, so clients
// receive the adjusted values. Colours travel without alpha (a client reads 1).
//
// zphLight is the client-side object the light adapter makes: it belongs to the connection to
// the server (and goes with it), is a member of "LightSet", and every frame hands the light
// manager the datablock's record with its live colour, its render position, its fade and, for
// cones and directional lights, its turned direction.
#pragma once

#include "core/color.h"
#include "game/gameBase.h"
#include "lightingSystem/lightManager.h"
#include "zph/zphEffectDefs.h"

class zphLightData : public GameBaseData, public zphEffectDefs
{
   typedef GameBaseData Parent;

public:
   enum
   {
      TypeBits = 3, ///< the six light types
      TypeCount = 6,
   };

   zphLightData();
   /// A per-effect copy: the record and the legacy flag.
   zphLightData(const zphLightData& source, bool clone);
   DECLARE_CONOBJECT(zphLightData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }

   void packData(BitStream* stream) override;
   /// A type beyond the six marks the datablock bad.
   void unpackData(BitStream* stream) override;
   /// The server halves a legacy datablock's colour and maps the lighting-model name.
   bool preload(bool server, char errorBuffer[256]) override;

   LightRecord light;
   bool madeForLegacyLighting = false;

private:
   bool mBadPacket = false;
};

DefineConsoleType(TypezphLightDataPtr)

class zphLight : public GameBase
{
   typedef GameBase Parent;

public:
   zphLight();
   DECLARE_CONOBJECT(zphLight);

   /// Fails on a program without a connection to a server.
   bool onAdd() override;
   void onRemove() override;
   /// The render transform follows at once: nothing interpolates a light only this client has.
   void setTransform(const MatrixF& transform) override;
   void registerLights(LightManager* manager, bool lightingScene) override;
   /// A light has nothing to draw.
   bool submitRenderImage(SceneState*, U32, U32, bool) override { return false; }
   /// Takes only a zphLightData: its direction (normalised) and its colour.
   bool onNewDataBlock(GameBaseData* dataBlock) override;

   void setFade(F32 fade) { mFade = fade; }
   F32 getFade() const { return mFade; }
   void setEnabled(bool enabled) { mEnabled = enabled; }
   bool isEnabled() const { return mEnabled; }
   void setLiveColor(const ColorF& color) { mLiveColor = color; }
   const ColorF& getLiveColor() const { return mLiveColor; }
   /// The record handed to the light manager last.
   const LightRecord& getLightRecord() const { return mLight; }

private:
   zphLightData* mLightData = nullptr;
   LightRecord mLight;
   F32 mFade = 1.0f;
   bool mEnabled = true;
   Point3F mDirection = Point3F(0, 0, 1);
   ColorF mLiveColor = ColorF(1, 1, 1, 1);
};
