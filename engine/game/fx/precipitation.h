// Precipitation: a networked object that keeps a box of falling drops (rain, snow, hail: the
// look is the datablock's textures and the object's speeds) around the viewer and plays a short
// splash where a drop reaches the ground. Scripts create it on the server and set its fields,
// its PrecipitationData and the share of drops that fall (setPercentage, or modifyStorm to move
// there over a time); the server sends the settings to every client.
//
// Drops exist only on clients and nothing of them goes over the network: each client makes them
// from the platform's generator, moves them in 32 ms ticks, wraps them through the box that
// follows its camera (reaching further ahead than behind), casts one ray per drop only when it
// is respawned or wrapped to find where it stops, and draws all drops of an object with one
// indexed draw and all splashes with another, from vertex and index arrays that every
// precipitation object shares. Storms run on each client on the virtual clock; the server's own
// percentage keeps what setPercentage gave.
//
// Limits: at most 100,000 drops per object (the product of count, percentage and density is
// formed in floating point and saturated; one warning); settings that are not finite refuse the
// update; a box without width or height holds no drops; a splash length not above 0 makes no
// splashes.
#pragma once

#include "audio/audio.h"
#include "core/vector.h"
#include "dgl/gTexManager.h"
#include "game/gameBase.h"

class AudioProfile;

class PrecipitationData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   PrecipitationData();
   DECLARE_CONOBJECT(PrecipitationData);
   static void registerFields();

   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   AudioProfile* soundProfile = nullptr;
   StringTableEntry dropTexture;
   StringTableEntry splashTexture;
   F32 dropSize = 0.5f;   ///< half the edge of a drop quad
   F32 splashSize = 0.5f; ///< half the edge of a splash quad
   S32 splashMS = 250;    ///< length of the splash animation
   bool useTrueBillboards = true;
   S32 soundProfileId = 0; ///< as received; 0 for none
};

DefineConsoleType(TypePrecipitationDataPtr)

/// One drop of a client; also a link of the splash list while it splashes.
struct PrecipitationDrop
{
   F32 velocity = 0.0f; ///< fall distance per tick
   Point3F position;
   Point3F renderPosition;
   F32 turbulencePhase = 0.0f; ///< radians
   F32 mass = 1.0f;
   U32 texCell = 0; ///< 0-15
   bool toRender = false;
   bool valid = true; ///< false once the drop has passed below its hit position
   Point3F hitPosition;
   PrecipitationDrop* nextSplash = nullptr;
   PrecipitationDrop* prevSplash = nullptr;
   U32 splashStartTime = 0; ///< virtual ms
   U32 splashFrame = 0;     ///< 0-3
   PrecipitationDrop* next = nullptr;
};

/// A vertex of the shared drop and splash arrays: position and texture coordinates.
struct PrecipitationVertex
{
   F32 x, y, z, u, v;
};
static_assert(sizeof(PrecipitationVertex) == 20, "a precipitation vertex is five F32");

class Precipitation : public GameBase
{
   typedef GameBase Parent;

public:
   enum PrecipitationMasks
   {
      SettingsMask = 1 << 6,
      PercentageMask = 1 << 7,
      StormMask = 1 << 8,
   };
   enum
   {
      MaxDrops = 100000,
   };

   /// The box the drops wrap through.
   struct DropBox
   {
      Point3F min, max;
   };

   Precipitation();
   ~Precipitation() override;
   DECLARE_CONOBJECT(Precipitation);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void afterInspectorApply() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void processTick(const Move* move) override;
   void interpolateBetweenTicks(F32 delta) override;

   void setPercentage(F32 percentage);
   void modifyStorm(F32 percentage, F32 seconds);

   /// Client: the list holds trunc(numDrops x percentage x density) drops, new ones placed at
   /// random, the tail dropped when there are too many.
   void rebuildDropList();
   /// The drop count the settings give with a density, saturated at MaxDrops (limited tells
   /// whether it was).
   U32 targetDropCount(F32 density, bool* limited) const;
   /// The box around a camera at P looking along D.
   DropBox computeBox(const Point3F& cameraPosition, const Point3F& forward) const;
   /// Moves a drop that left the box back into it (respawning it when it fell out of the bottom),
   /// casting its ray again when it moved.
   void wrapDropIntoBox(PrecipitationDrop* drop, const DropBox& box);

   PrecipitationDrop* getDrops() const { return mDropHead; }
   PrecipitationDrop* getSplashes() const { return mSplashHead; }
   U32 getDropCount() const;
   F32 getPercentage() const { return mPercentage; }
   bool isStormActive() const { return mStormActive; }
   F32 getStormTarget() const { return mStormTarget; }
   U32 getStormDuration() const { return mStormDuration; }
   PrecipitationData* getPrecipitationData() const { return mData; }

   /// Client: one tick of the drops around a camera (its eye transform) with its field of view
   /// in degrees: drift, fall, wrap, stop and splash, then the splashes' frames.
   void advanceDrops(const MatrixF& eye, F32 fovDegrees);
   /// The rays the drops have cast, counted over the process's life.
   static U32 getRayCount() { return smRayCount; }

   /// The arrays every object's pass fills, the quads it appends and its one indexed draw.
   static Vector<PrecipitationVertex>& vertexBatch();
   static Vector<U32>& indexBatch();
   /// Appends one quad to the shared arrays: corners P + h - v, P - h - v, P - h + v, P + h + v
   /// with the cell's texture corners.
   static void appendQuad(const Point3F& p, const Point3F& h, const Point3F& v, const F32 cell[4][2]);
   /// One indexed draw of the shared arrays with the texture.
   static void drawBatch(U32 texture);

   // Fields, as script sets them.
   F32 minSpeed = 1.5f;
   F32 maxSpeed = 2.0f;
   F32 minMass = 0.75f;
   F32 maxMass = 0.85f;
   F32 maxTurbulence = 0.1f;
   F32 turbulenceSpeed = 0.2f;
   bool rotateWithCamVel = true;
   bool useTurbulence = false;
   S32 numDrops = 5000;
   F32 boxWidth = 200.0f;
   F32 boxHeight = 100.0f;
   bool doCollision = true;

private:
   void applyStorm(F32 percentage, U32 durationMs);
   void respawnDrop(PrecipitationDrop* drop) const;
   void placeDrop(PrecipitationDrop* drop) const;
   void computeDropCutoff(PrecipitationDrop* drop) const;
   Point3F windForDrops() const;
   void beginSplash(PrecipitationDrop* drop);
   void removeSplash(PrecipitationDrop* drop);
   void clearDrops();
   void loadTextures();
   void startAmbientSound();
   void drawDrops(SceneState* state);
   void drawSplashes(SceneState* state);
   PrecipitationData* mData = nullptr;
   F32 mPercentage = 1.0f;
   bool mStormActive = false;
   U32 mStormStart = 0;    ///< virtual ms
   U32 mStormDuration = 0; ///< ms
   F32 mStormStartPercentage = 0.0f;
   F32 mStormTarget = 0.0f;
   AUDIOHANDLE mAmbientSound = NULL_AUDIOHANDLE;
   TextureHandle mDropHandle;
   TextureHandle mSplashHandle;
   PrecipitationDrop* mDropHead = nullptr;
   PrecipitationDrop* mSplashHead = nullptr;
   F32 mDropCells[16][4][2];
   F32 mSplashCells[4][4][2];
   bool mWarnedDrops = false;
   static U32 smRayCount;
};
