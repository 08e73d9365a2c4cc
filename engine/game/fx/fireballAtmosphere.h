// FireballAtmosphere: burning pieces falling from the sky around the player. Script places the
// object on the server with its settings; every client gets them in the ghost's first update
// and then, at dropsPerMinute, launches one local Debris of the datablock's fireball kind from
// the world height dropHeight, flying near dropDir so that its straight path would reach
// height 0 at a random point 0.1 to 1 dropRadius around the camera. Nothing of a launch goes
// over the network, and the object itself draws nothing. A client keeps at most MaxFireballs
// live pieces per atmosphere.
#pragma once

#include "core/vector.h"
#include "game/gameBase.h"

class Debris;
class DebrisData;

class FireballAtmosphereData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   DECLARE_CONOBJECT(FireballAtmosphereData);
   static void registerFields();

   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   DebrisData* fireball = nullptr;
   S32 fireballId = 0; ///< as received, resolved by onAdd; 0 for none
};

DefineConsoleType(TypeFireballAtmosphereDataPtr)

class FireballAtmosphere : public GameBase
{
   typedef GameBase Parent;

public:
   enum
   {
      SettingsMask = 1 << 1, ///< the settings travel with this bit: the first update's
      MaxFireballs = 256,
   };

   FireballAtmosphere();
   DECLARE_CONOBJECT(FireballAtmosphere);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   /// Remembers the state and key; the atmosphere shows nothing itself.
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   /// Takes only a FireballAtmosphereData.
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   /// Counts the frame's time; launches at most one piece a frame when a period has passed.
   void advanceTime(F32 seconds) override;

   /// Launches one piece around the client's camera; null when none could be.
   Debris* launchFireball();

   F32 getTimer() const { return mTimer; }
   const Point3F& getDropDir() const { return mDropDir; }
   /// The pieces of this atmosphere still alive.
   U32 getLiveFireballs();

private:
   FireballAtmosphereData* mData = nullptr;
   F32 mDropRadius = 600.0f;
   F32 mDropsPerMinute = 3.0f;
   F32 mMinDropAngle = 0.0f;
   F32 mMaxDropAngle = 30.0f;
   F32 mStartVelocity = 20.0f;
   F32 mDropHeight = 500.0f;
   Point3F mDropDir = Point3F(0.5f, 0.5f, -0.5f);
   F32 mTimer = 0.0f;
   Vector<SimObjectId> mFireballs; ///< the launched pieces, by id (a piece may go at any time)
   bool mCapWarned = false;
};
