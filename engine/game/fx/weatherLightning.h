// WeatherLightning: a light, texture-based lightning storm. Its box (its scale around its
// position) is the strike area; the server fires strikes at a steady rate and sends each to
// every client as a WeatherLightningStrikeEvent holding a random point of the box. A client
// turns a strike into a WeatherBolt: a textured quad from the top of the box to the ground, a
// wider glow quad and a flash quad across the top, whose brightness follows fixed curves over
// 0.35 s, plus the strike sound at the ground point and a thunder at the point of the bolt
// nearest the listener, after the time sound takes to get there (330 units a second).
//
// Every random number of the weather lightning comes from its own generator. A client keeps at
// most 64 bolts and 64 waiting thunders of one object; the thunder's delay counts down in
// hundredths of a second by the frame time.
#pragma once

#include "audio/audioDataBlock.h"
#include "console/simObject.h"
#include "dgl/gTexManager.h"
#include "game/gameBase.h"
#include "math/mMatrix.h"
#include "sim/netEvent.h"

class WeatherLightningData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   enum
   {
      MaxStrikeTextures = 6,
      MaxFlashTextures = 4,
      MaxFuzzyTextures = 2,
      MaxThunders = 4,
   };

   WeatherLightningData();
   DECLARE_CONOBJECT(WeatherLightningData);
   static void registerFields();

   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;

   StringTableEntry strikeTextureNames[MaxStrikeTextures] = {};
   StringTableEntry flashTextureNames[MaxFlashTextures] = {};
   StringTableEntry fuzzyTextureNames[MaxFuzzyTextures] = {};
   AudioProfile* strikeSound = nullptr;
   AudioProfile* thunderSounds[MaxThunders] = {};

   U32 numStrikeTextures = 0;
   TextureHandle strikeTextures[MaxStrikeTextures];
   U32 numFlashTextures = 0;
   TextureHandle flashTextures[MaxFlashTextures];
   U32 numFuzzyTextures = 0;
   TextureHandle fuzzyTextures[MaxFuzzyTextures];
   S32 strikeSoundId = -1; ///< as received; -1 for none
   U32 numThunders = 0;
   S32 thunderSoundIds[MaxThunders];
};

DefineConsoleType(TypeWeatherLightningDataPtr)

struct WeatherBolt
{
   Point3F start; ///< at the top of the box
   Point3F end;   ///< on the ground
   F32 age = 0.0f;         ///< seconds
   F32 lifetime = 1.0f;    ///< seconds
   F32 flashLength = 0.35f; ///< the time base of the brightness curves
   S32 strikeTexture = -1; ///< entries of the datablock's lists; -1 for none
   S32 flashTexture = -1;
   S32 fuzzyTexture = -1;
};

struct WeatherThunder
{
   S32 thunder = -1; ///< entry of thunderSounds, -1 for none
   MatrixF transform = MatrixF(true);
   F32 delay = 0.0f; ///< hundredths of a second left
};

class WeatherLightning : public GameBase
{
   typedef GameBase Parent;

public:
   enum
   {
      MaxBolts = 64,
      MaxThunders = 64,
   };

   WeatherLightning();
   DECLARE_CONOBJECT(WeatherLightning);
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

   /// Server: a strike at a random point of the box to every client.
   void sendStrike();
   /// Client: the bolt, thunder and strike sound of a strike at the fractions of the box.
   void beginStrike(F32 x, F32 y);

   const Vector<WeatherBolt>& getBolts() const { return mBolts; }
   const Vector<WeatherThunder>& getThunders() const { return mThunders; }

   /// The brightness of the bolt and flash quads at an age, over a flash length.
   static F32 boltBrightness(F32 age, F32 flashLength);
   /// The brightness of the glow quad.
   static F32 glowBrightness(F32 age, F32 flashLength);
   /// The quad along the bolt whose half-width is the strike's height times widthFactor, and
   /// the flash quad across its top, as the bolt is drawn seen from the camera.
   static void boltQuad(const WeatherBolt& bolt, const Point3F& camera, F32 widthFactor, Point3F corners[4]);
   static void flashQuad(const WeatherBolt& bolt, const Point3F& camera, Point3F corners[4]);
   /// The point of the bolt nearest the listener.
   static Point3F nearestBoltPoint(const Point3F& start, const Point3F& end, const Point3F& listener);

   S32 strikesPerMinute = 9;
   S32 boltDeathAge = 1; ///< seconds; not sent

private:
   void drawWeatherBolt(const WeatherBolt& bolt, const Point3F& camera);
   /// ceil(count x r) - 1 from this code's generator: every entry equally likely; -1 for none.
   static S32 chooseEntry(U32 count);

   WeatherLightningData* mData = nullptr;
   U32 mStrikeTimer = 0; ///< ms
   Vector<WeatherBolt> mBolts;
   Vector<WeatherThunder> mThunders;
   bool mWarnedBolts = false;
   bool mWarnedThunders = false;
};

class WeatherLightningStrikeEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   WeatherLightningStrikeEvent() = default;
   WeatherLightningStrikeEvent(WeatherLightning* lightning, F32 x, F32 y);
   DECLARE_CONOBJECT(WeatherLightningStrikeEvent);

   void pack(NetConnection* connection, BitStream* stream) override;
   void unpack(NetConnection* connection, BitStream* stream) override;
   void process(NetConnection* connection) override;

private:
   SimObjectPtr<WeatherLightning> mLightning;
   F32 mX = 0.0f;
   F32 mY = 0.0f;
};
