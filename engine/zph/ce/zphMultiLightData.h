// zphMultiLightData: up to four light datablocks one effect shows together. They reach clients
// as ids: the count of slots up to the last light set (at most 4), then per slot a flag and
// the id; a client resolves the ids in its preload, when every datablock has arrived.
#pragma once

#include "game/gameBase.h"
#include "zph/zphEffectDefs.h"

class zphMultiLightData : public GameBaseData, public zphEffectDefs
{
   typedef GameBaseData Parent;

public:
   enum
   {
      MaxLights = 4,
      CountBits = 3,
      IdBits = 13,
   };

   zphMultiLightData() = default;
   /// A per-effect copy: the four slots and the received ids.
   zphMultiLightData(const zphMultiLightData& source, bool clone);
   DECLARE_CONOBJECT(zphMultiLightData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;

   GameBaseData* lights[MaxLights] = {};

private:
   SimObjectId mLightIds[MaxLights] = {}; ///< received, resolved in preload
   bool mIdsToResolve = false;
   bool mBadPacket = false;
};

DefineConsoleType(TypezphMultiLightDataPtr)
