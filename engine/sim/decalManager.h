// Decals: DecalData, the datablock of a flat textured mark laid on a surface (its size, texture,
// blending and how long it lasts), and DecalManager, the one client-side keeper of the decals of
// projectile impacts and script.
//
// The manager is a scene object that is never registered: the game's start-up puts it into the
// client container and scene graph (its box is the whole world, so it is never culled), and the
// shutdown takes it out and deletes it. It keeps at most "$pref::Decal::maxNumDecals" decals,
// dropping the one nearest to expiry to make room, each lifted "$pref::Decal::decalOffset" off
// its surface. Once per scene drawing it ages them (a decal fades over the last quarter of its
// life and goes once its life span has passed), sorts them by datablock, and draws them in one
// vertex-array batch per run of one datablock and blending, polygon-offset against the surface.
//
// DecalKeeper holds what both decal managers share (the records, their pool in blocks of 256,
// the keeping, ageing, sorting and drawing); the effect decal manager (fxDecalManager.h) is the
// other one, with its own records, preferences and datablocks. DecalDataBase is what both
// datablocks share, and what a manager's records point at: the effect decal manager also takes
// the DecalData that the player's footprints name.
#pragma once

#include "core/vector.h"
#include "dgl/gTexManager.h"
#include "game/gameBase.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"

/// The fields and texture of both decal datablocks. A datablock that goes takes its decals out
/// of both managers first.
class DecalDataBase : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   /// The largest half size (and effect decal smear speed): the managers' boxes reach this far
   /// along each axis, and anything larger would put a decal's corners at infinity.
   static constexpr F32 MaxExtent = 10000000.0f;

   ~DecalDataBase() override;

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// Sizes below 0 become 0 with a warning; no texture name, or on a client a texture that
   /// cannot be loaded, fails.
   bool preload(bool server, char errorBuffer[256]) override;

   F32 sizeX = 1.0f; ///< half extent along the decal's side axis
   F32 sizeY = 1.0f; ///< half extent along its second axis
   StringTableEntry textureName;
   bool selfIlluminated = false; ///< drawn additively instead of blended
   S32 lifeSpan;                 ///< ms (read unsigned)
   Point3F finalScale = Point3F(1.0f, 1.0f, 1.0f); ///< carried and sent
   TextureHandle texture;        ///< loaded by a client's preload

protected:
   explicit DecalDataBase(S32 defaultLifeSpan);
   /// The class name that begins the preload warnings.
   virtual const char* preloadName() const = 0;
   /// Declares the shared fields of the class T, in their order.
   template <class T> static void addSharedFields();
};

class DecalData : public DecalDataBase
{
   typedef DecalDataBase Parent;

public:
   DecalData();
   DECLARE_CONOBJECT(DecalData);
   static void registerFields();

protected:
   const char* preloadName() const override { return "DecalData"; }
};

DefineConsoleType(TypeDecalDataPtr)

/// One decal: its datablock, its four corners in the world, when it was laid and its fade.
struct DecalRecord
{
   DecalDataBase* dataBlock = nullptr;
   Point3F corners[4];
   U32 creationTime = 0;       ///< virtual ms
   F32 alpha = 1.0f;           ///< 1 until three quarters of the life span, then down to 0
   DecalRecord* next = nullptr; ///< the pool's free list; null while in use
};

/// The preferences of one decal manager, bound as script globals.
struct DecalPreferences
{
   bool on = true;         ///< decals age and draw
   S32 maxNumDecals = 256; ///< most decals kept (below 0 counts as 0)
   S32 decalTimeout = 5000; ///< default life span of new datablocks, ms
   F32 decalOffset;        ///< lift along the normal
};

/// One vertex of the drawing: position, texture coordinates and colour, as GL reads them.
struct DecalVertex
{
   F32 x, y, z;
   F32 u, v;
   U8 color[4];
};
static_assert(sizeof(DecalVertex) == 24, "the decal vertex is 24 bytes");
static_assert(offsetof(DecalVertex, u) == 12, "texture coordinates at byte 12");
static_assert(offsetof(DecalVertex, color) == 20, "colour at byte 20");

/// Whether a decal can be turned by the up direction on a surface of that normal: not when the
/// two are nearly parallel (their dot, unnormalised, 0.98 or more).
bool canOrientDecal(const Point3F& up, const Point3F& normal);
/// The corners of a decal of the first kind: the side axis across the world's up (its y for a
/// normal steeper than 0.9), the second axis side x normal, each normalised and scaled by the
/// half sizes, around the position lifted offset along the normal.
void placeImpactDecal(DecalRecord& decal, const Point3F& position, const Point3F& normal, F32 offset);
/// The corners of a decal that canOrientDecal allows: its side axis is up x normal and its
/// second axis normal x side, each normalised, scaled component by component by scale and then
/// by the half size, around the position lifted offset along the normal.
void placeOrientedDecal(DecalRecord& decal, const Point3F& position, const Point3F& up, const Point3F& normal,
                        const Point3F& scale, F32 offset);

/// The object and world box of a decal manager: the whole world, so that it is never culled.
Box3F decalManagerBox();

/// The decals of one manager and their drawing. Record is DecalRecord or a record derived from
/// it; records come from blocks of BlockSize and return to a free list, and the blocks go only
/// with the manager.
template <class Record> class DecalKeeper : public SceneObject
{
   typedef SceneObject Parent;

public:
   enum
   {
      BlockSize = 256,
   };

   ~DecalKeeper() override;

   /// Ages the decals once per scene drawing, then queues the drawing after the opaque images.
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   /// Removes every decal of the datablock.
   void purgeDatablock(const DecalDataBase* dataBlock);
   /// Drops the decal nearest to expiry (an expired one counts as the soonest; the earliest
   /// of equals): the last decal takes its place.
   void dropSoonestDecal();
   /// A record from the pool, cleared.
   Record* newDecalRecord();
   void recycleDecalRecord(Record* record);
   /// Removes every decal past its life span, fades those in its last quarter and sorts the
   /// list by datablock when decals were added since.
   void ageDecals();

   const Vector<Record*>& getDecals() const { return mDecals; }
   U32 getPoolBlocks() const { return mBlocks.size(); }
   const DecalPreferences& getPreferences() const { return mPreferences; }
   /// The last drawing's batches: GL draw calls made for it.
   U32 getLastBatchCount() const { return mLastBatches; }

protected:
   explicit DecalKeeper(const DecalPreferences& preferences);

   /// A new record at the end of the list, laid now, after making room; null (nothing added)
   /// when the manager keeps none.
   Record* addRecord(DecalDataBase* dataBlock);
   /// Called for each decal the ageing keeps, after its fade is set.
   virtual void stepDecal(Record&) {}

   Vector<Record*> mDecals; ///< in drawing order
   bool mSortNeeded = false;

private:
   void sortDecals();
   /// Draws the vertices and indices gathered so far and empties them.
   void drawBatch();

   const DecalPreferences& mPreferences;
   Vector<Record*> mBlocks;
   Record* mFreeList = nullptr;
   U32 mLastBatches = 0;

   /// The drawing's arrays, shared by the managers of one kind and kept between frames.
   static Vector<DecalVertex> smVertices;
   static Vector<U32> smIndices;
};

class DecalManager : public DecalKeeper<DecalRecord>
{
   typedef DecalKeeper<DecalRecord> Parent;

public:
   DecalManager();
   DECLARE_CONOBJECT(DecalManager);
   /// Binds the decal preferences.
   static void registerFields();

   /// The decal of an impact at the position on a surface of that normal.
   void addDecal(const Point3F& position, const Point3F& normal, DecalDataBase* dataBlock);
   /// A decal turned by the up direction and scaled (placeOrientedDecal); nothing when the up
   /// direction and the normal are nearly parallel.
   void addDecal(const Point3F& position, const Point3F& up, const Point3F& normal, const Point3F& scale,
                 DecalDataBase* dataBlock);
};

/// The client's decal manager while the game world exists.
extern DecalManager* gDecalManager;
