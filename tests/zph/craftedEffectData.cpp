// The hostile server program of the adapters' wire test: effect datablocks written as no honest
// server writes them. craftMatchState puts a match state script cannot give (0) into a phrase
// effect; CraftedPlayerMovementData sends movement operation 3; CraftedMultiLightData sends five
// light slots where four are the most; CraftedPhraseEffectData sends a phrase effect whose list
// counts 1,023 entries and carries none; CraftedProjectileData sends a kit projectile whose launch
// direction method is 3, one past the three there are. The crafted classes only write: a client builds them from their class id
// and reads them with the readers of the classes they come from. Both sides run this program,
// so that the class ids agree.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "platform/platform.h"
#include "zph/ce/zphEffectList.h"
#include "zph/ce/zphMultiLightData.h"
#include "zph/ce/zphPhraseEffectData.h"
#include "zph/ce/zphPuppetData.h"
#include "zph/zphProjectile.h"

ConsoleFunction(craftMatchState, void, 3, 3)
{
   if (zphPhraseEffectData* phrase = dynamic_cast<zphPhraseEffectData*>(Sim::findObject(argv[1])))
      phrase->matchState = Platform::atoi(argv[2]);
   else
      Con::errorf("craftMatchState() -- failed to find phrase effect datablock [%s].", argv[1]);
}

class CraftedPlayerMovementData : public zphPlayerMovementData
{
   typedef zphPlayerMovementData Parent;

public:
   DECLARE_CONOBJECT(CraftedPlayerMovementData);
   void packData(BitStream* stream) override
   {
      zphParamData::packData(stream);
      stream->writeFlag(true);
      stream->write(movement.x);
      stream->write(movement.y);
      stream->write(movement.z);
      stream->writeInt(3, 2);
   }
};
IMPLEMENT_CO_DATABLOCK(CraftedPlayerMovementData);

class CraftedMultiLightData : public zphMultiLightData
{
   typedef zphMultiLightData Parent;

public:
   DECLARE_CONOBJECT(CraftedMultiLightData);
   void packData(BitStream* stream) override
   {
      GameBaseData::packData(stream);
      const U32 slots = MaxLights + 1;
      stream->writeInt(slots, CountBits);
      for (U32 i = 0; i < slots; i++)
         stream->writeFlag(false);
   }
};
IMPLEMENT_CO_DATABLOCK(CraftedMultiLightData);

class CraftedPhraseEffectData : public zphPhraseEffectData
{
   typedef zphPhraseEffectData Parent;

public:
   DECLARE_CONOBJECT(CraftedPhraseEffectData);
   void packData(BitStream* stream) override
   {
      GameBaseData::packData(stream);
      stream->write(duration);
      stream->write(U32(numLoops));
      stream->write(U32(triggerMask));
      stream->writeInt(U32(matchType), 1);
      stream->writeInt(U32(matchState), 2);
      stream->writeInt(U32(phraseType), 1);
      stream->writeFlag(ignoreChoreographerTriggers);
      stream->writeFlag(ignoreConstraintTriggers);
      stream->writeFlag(ignorePlayerTriggers);
      stream->writeString(onTriggerCommand, 255);
      stream->writeInt(zphEffectDataList::MaxEntries, zphEffectDataList::CountBits);
   }
};
IMPLEMENT_CO_DATABLOCK(CraftedPhraseEffectData);

class CraftedProjectileData : public zphProjectileData
{
   typedef zphProjectileData Parent;

public:
   DECLARE_CONOBJECT(CraftedProjectileData);
   /// The kit projectile's fields in their order, without a bias or masks, and method 3 last.
   void packData(BitStream* stream) override
   {
      ProjectileData::packData(stream);
      stream->write(U8(networking));
      stream->writeString(launchPosSpec);
      stream->writeFlag(false);
      stream->writeFlag(ignoreSourceTimeout);
      stream->writeFlag(false);
      stream->writeInt(3, LaunchDirBits);
   }
};
IMPLEMENT_CO_DATABLOCK(CraftedProjectileData);
