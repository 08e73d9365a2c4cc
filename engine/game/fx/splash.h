// Splashes: SplashData, the datablock of what a body does when it hits water, and Splash, the
// one-shot client-side object that plays it: up to three particle emitters at the point of
// impact, an optional explosion, and a series of expanding rings, drawn as textured bands,
// whose points rise, spread and fall under gravity while the rings fade in and out.
//
// The owner (a projectile, a player, the effects kit's missiles) makes a splash with its
// datablock and a transform at the point of impact, sets the initial state (position, the
// water's normal and a fade), then registers it. Rings are emitted at ejectionFreq per second
// until the splash's life ends; the last rings finish, speeding up along their motion, and the
// splash goes ringLifetime later. A splash holds at most MaxLiveRings rings.
#pragma once

#include "core/color.h"
#include "core/vector.h"
#include "dgl/gTexManager.h"
#include "game/fx/fxObject.h"

class AudioProfile;
class ExplosionData;
class ParticleEmitter;
class ParticleEmitterData;

class SplashData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   enum
   {
      EmitterCount = 3,
      KeyCount = 4,
      TextureCount = 2,
      MinSegments = 2,
      MaxSegments = 1000,
      NameLength = 255,
   };

   SplashData();
   DECLARE_CONOBJECT(SplashData);
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// Resolves the received links, loads the textures on a client and keeps every value in
   /// the range a splash can play.
   bool preload(bool server, char errorBuffer[256]) override;
   /// The ranges of preload, each repair with its warning.
   void validate();

   const TextureHandle& getTexture(U32 i) const { return mTextures[i]; }

   // Script fields, in declaration order.
   AudioProfile* soundProfile = nullptr; ///< kept; the splash plays no sound
   Point3F scale = Point3F(1.0f, 1.0f, 1.0f);
   ParticleEmitterData* emitterList[EmitterCount] = {}; ///< "emitter"
   S32 delayMS = 0;
   S32 delayVariance = 0;
   S32 lifetimeMS = 1000;
   S32 lifetimeVariance = 0;
   F32 width = 4.0f;
   S32 numSegments = 10;
   F32 velocity = 5.0f;
   F32 height = 0.0f;
   F32 acceleration = 0.0f;
   F32 times[KeyCount] = {0.0f, 1.0f, 1.0f, 1.0f};
   ColorF colors[KeyCount] = {ColorF(1.0f, 1.0f, 1.0f, 1.0f), ColorF(1.0f, 1.0f, 1.0f, 1.0f),
                              ColorF(1.0f, 1.0f, 1.0f, 1.0f), ColorF(1.0f, 1.0f, 1.0f, 1.0f)};
   StringTableEntry textureName[TextureCount];
   F32 texWrap = 1.0f;
   F32 texFactor = 3.0f;
   F32 ejectionFreq = 5.0f;
   F32 ejectionAngle = 45.0f;
   F32 ringLifetime = 1.0f;
   F32 startRadius = 0.5f;
   ExplosionData* explosion = nullptr;

   // Ids as received, resolved by preload; 0 for none.
   S32 emitterIds[EmitterCount] = {};
   S32 explosionId = 0;

private:
   TextureHandle mTextures[TextureCount];
};

DefineConsoleType(TypeSplashDataPtr)

/// One ring: its points (numSegments + 1 of them) moving out from the splash.
struct SplashRing
{
   struct Point
   {
      Point3F position;
      Point3F velocity;
   };
   Vector<Point> points;
   ColorF color = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
   F32 lifetime = 0.0f; ///< seconds
   F32 elapsed = 0.0f;  ///< seconds
   F32 v = 0.0f;        ///< the texture's v coordinate

   /// 2t while t, the share of its life gone, is below a half, then 1 - t.
   F32 alpha() const;
};

class Splash : public FxObject
{
   typedef FxObject Parent;

public:
   enum
   {
      MaxLiveRings = 1000,
   };

   Splash();
   ~Splash() override;
   DECLARE_CONOBJECT(Splash);

   bool onAdd() override;
   void onRemove() override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   /// Takes only a SplashData.
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void processTick(const Move* move) override;
   void advanceTime(F32 seconds) override;

   /// Stores where it hit, the water's normal and the fade; the transform places the splash.
   void setInitialState(const Point3F& position, const Point3F& normal, F32 fade = 1.0f);

   /// A new ring at the splash's start radius.
   SplashRing* createRing() const;
   /// Moves the ring's points by dt seconds.
   void updateRing(SplashRing& ring, F32 dt) const;
   /// Emits the rings of dt seconds: the timer counts down whole periods.
   void emitRings(F32 dt);
   /// One vertex of the quad strip between two rings.
   struct StripVertex
   {
      Point3F position;
      F32 u, v;
      ColorF color;
   };
   /// The strip between two consecutive rings: for each point, the older ring's then the
   /// newer ring's, u running once around the ring, each ring's colour with its alpha; then
   /// the closing pair at the first points with u = texWrap.
   static void buildSegment(const SplashRing& older, const SplashRing& newer, F32 texWrap,
                            Vector<StripVertex>& strip);

   SplashData* getSplashData() const { return mData; }
   const Point3F& getInitialPosition() const { return mInitialPosition; }
   const Point3F& getInitialNormal() const { return mInitialNormal; }
   const Vector<SplashRing*>& getRings() const { return mRings; }
   bool isDead() const { return mDead; }
   F32 getRingTimer() const { return mRingTimer; }
   U32 getEndingTime() const { return mEndingMs; }
   ParticleEmitter* getEmitter(U32 slot) const;

private:
   void updateColors();
   void updateRings(F32 dt);
   void addRing(SplashRing* ring);
   void spawnExplosion();
   void freeRings();

   SplashData* mData = nullptr;
   SimObjectPtr<ParticleEmitter> mEmitters[SplashData::EmitterCount];
   Vector<SplashRing*> mRings; ///< oldest first
   U32 mCurrentMs = 0;
   U32 mEndingMs = 1000;
   bool mDead = false;
   F32 mElapsed = 0.0f;
   F32 mRingTimer = 0.0f;
   Point3F mInitialPosition = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mInitialNormal = Point3F(0.0f, 0.0f, 1.0f);
   F32 mFade = 1.0f;
   F32 mFog = 0.0f;
   bool mRingCapWarned = false;
   Vector<StripVertex> mStrip; ///< the drawing's scratch, kept between frames
};
