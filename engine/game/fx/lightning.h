// Lightning: a networked object that fires lightning strikes inside its box (its scale around
// its position, 512 x 512 x 300 by default). The server decides when and where a strike falls,
// at a steady rate or on script command, picks the highest player or vehicle under the strike
// point as its target with a given chance, asks the datablock's "applyDamage" to hurt it and
// sends one LightningStrikeEvent to every client. Each client draws three jagged bolts from the
// top of the box to the strike point as additive strips that flicker and fade, plays the strike
// sound at the point and, after the time sound takes to cover the horizontal distance to the
// camera (330 units a second), a thunder.
//
// Strike events travel from server to client only. They carry the strike point as fractions of
// the box in 10 bits each, so a strike at an object that a client cannot resolve falls at the
// object's place in the box. A client shows at most 64 strikes of one object at once.
#pragma once

#include "audio/audioDataBlock.h"
#include "console/simObject.h"
#include "core/color.h"
#include "dgl/gTexManager.h"
#include "game/fx/lightningBolt.h"
#include "game/gameBase.h"
#include "sim/netEvent.h"

class Lightning;
class ShapeBase;

class LightningData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   enum
   {
      MaxThunders = 8,
      MaxTextures = 8,
   };

   LightningData();
   DECLARE_CONOBJECT(LightningData);
   static void registerFields();

   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;

   AudioProfile* strikeSound = nullptr;
   AudioProfile* thunderSounds[MaxThunders] = {};
   StringTableEntry strikeTextureNames[MaxTextures] = {};

   S32 strikeSoundId = -1;         ///< as received; -1 for none
   S32 thunderSoundIds[MaxThunders]; ///< as received; -1 for none
   TextureHandle strikeTextures[MaxTextures];
   U32 numThunders = 0; ///< the leading set entries of thunderSounds after preload
};

DefineConsoleType(TypeLightningDataPtr)

/// One strike a client shows: three bolts and their clock.
struct LightningStrike
{
   enum
   {
      NumBolts = 3,
   };
   F32 x = 0.0f, y = 0.0f; ///< the strike point's horizontal place
   F32 lifetime = 1.6f;    ///< seconds
   F32 elapsed = 0.0f;
   StrikeBolt bolts[NumBolts];
};

class Lightning : public GameBase
{
   typedef GameBase Parent;

public:
   enum
   {
      MaxActiveStrikes = 64,
      MaxGhostIndex = 4096,
      GhostIndexBits = 13,
      FractionBits = 10,
   };

   Lightning();
   ~Lightning() override;
   DECLARE_CONOBJECT(Lightning);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void processTick(const Move* move) override;
   void advanceTime(F32 dt) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   /// Server: an event without a target to every client (the point is the box centre).
   void warningFlashes();
   /// Server: a strike at a random point of the box, at its best target with the chance.
   void strikeRandomPoint();
   /// Server: a strike at the object.
   void strikeObject(ShapeBase* target);
   /// Client: shows the strike an event carried.
   void beginStrike(F32 startX, F32 startY, SceneObject* target);

   U32 getStrikeCount() const { return mStrikes.size(); }
   const LightningStrike* getStrike(U32 index) const { return mStrikes[index]; }
   U32 getPendingThunderCount() const { return mThunders.size(); }
   F32 getPendingThunderDelay(U32 index) const { return mThunders[index]; }
   U32 getStrikeTimer() const { return mStrikeTimer; }
   LightningData* getLightningData() const { return mData; }

   /// The centre of the object's box in world space.
   static Point3F worldBoxCentre(const SceneObject* object);

   // Fields, as script sets them.
   S32 strikesPerMinute = 12;
   F32 strikeWidth = 2.5f;
   F32 strikeRadius = 20.0f;
   ColorF color = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
   ColorF fadeColor = ColorF(0.1f, 0.1f, 1.0f, 1.0f);
   F32 chanceToHitTarget = 0.5f;
   F32 boltStartRadius = 20.0f;
   bool useFog = true;

private:
   /// Calls the datablock's "applyDamage" unless the target is a player no client controls;
   /// false when it was left alone.
   bool applyDamage(SceneObject* target, const Point3F& hitPosition);
   /// One event to every connection of the client group.
   void sendStrike(F32 x, F32 y, SceneObject* target);
   void queueThunder(const LightningStrike& strike);
   void playThunder();
   /// The strike point of a client strike without a target.
   Point3F groundPoint(F32 x, F32 y) const;

   LightningData* mData = nullptr;
   U32 mStrikeTimer = 0; ///< ms
   Vector<LightningStrike*> mStrikes; ///< newest first
   Vector<F32> mThunders;             ///< seconds left, newest first
   bool mWarnedStrikes = false;
};

class LightningStrikeEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   LightningStrikeEvent() = default;
   LightningStrikeEvent(Lightning* lightning, F32 x, F32 y, SceneObject* target);
   DECLARE_CONOBJECT(LightningStrikeEvent);

   void pack(NetConnection* connection, BitStream* stream) override;
   void unpack(NetConnection* connection, BitStream* stream) override;
   void process(NetConnection* connection) override;

   Lightning* getLightning() const { return mLightning; }
   SceneObject* getTarget() const { return mTarget; }
   F32 getX() const { return mStartX; }
   F32 getY() const { return mStartY; }

private:
   SimObjectPtr<Lightning> mLightning;
   F32 mStartX = 0.0f;
   F32 mStartY = 0.0f;
   SimObjectPtr<SceneObject> mTarget;
};
