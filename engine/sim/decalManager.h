// Decals: DecalData, the datablock of a flat textured mark laid on a surface (its size and
// how long it lasts), and DecalManager, the one client-side keeper of the decals of projectile
// impacts and script. The manager is a scene object that is never registered: the game's
// start-up puts it into the client container and scene graph, and the shutdown takes it out
// and deletes it. It keeps at most "$pref::Decal::maxNumDecals" decals, dropping the one
// nearest to expiry to make room, each lifted "$pref::Decal::decalOffset" off its surface.
// A decal fades over the last quarter of its life and is aged out when the scene is drawn.
// DecalList, the keeping and ageing, and the oriented placement are shared with the effect
// decal manager (fxDecalManager.h).
#pragma once

#include "core/vector.h"
#include "game/gameBase.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"

class DecalData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   DecalData();
   DECLARE_CONOBJECT(DecalData);
   static void registerFields();

   F32 sizeX = 1.0f; ///< half width along the decal's side axis
   F32 sizeY = 1.0f; ///< half height along its second axis
   S32 lifeSpan;     ///< ms; "$pref::Decal::decalTimeout" when the datablock was made
};

DefineConsoleType(TypeDecalDataPtr)

/// One decal: its datablock, its four corners in the world and when it was laid.
struct DecalRecord
{
   DecalData* dataBlock = nullptr;
   Point3F corners[4];
   U32 creationTime = 0; ///< virtual ms
   F32 alpha = 1.0f;     ///< 1 until three quarters of the life span, then down to 0
};

/// The decals of one manager in drawing order: at most a preferred number, room made by
/// dropping the one nearest to expiry, aged out when their life span has passed.
class DecalList
{
public:
   /// A new record at the end of the list, laid now, after making room when the list holds
   /// maxCount or more; null (nothing added) when maxCount is 0 or below.
   DecalRecord* add(DecalData* dataBlock, S32 maxCount);
   /// Once per scene drawing (a drawing is its state and traversal key): removes every decal
   /// older than its life span and fades those in its last quarter.
   void age(const SceneState* state, U32 traversalKey);
   const Vector<DecalRecord>& getDecals() const { return mDecals; }

private:
   /// Drops the decal nearest to expiry (an expired one first; the earliest of equals).
   void dropSoonest();

   Vector<DecalRecord> mDecals;
   const SceneState* mAgedState = nullptr; ///< the drawing last aged for
   U32 mAgedKey = 0;
};

/// Whether a decal can be turned by the up direction on a surface of that normal: not when the
/// two are nearly parallel (their dot, unnormalised, 0.98 or more).
bool canOrientDecal(const Point3F& up, const Point3F& normal);
/// Places the corners of a decal that canOrientDecal allows: its side axis is up x normal and
/// its second axis normal x side, each normalised, scaled component by component by scale and
/// then by the datablock's half size, around the position lifted offset along the normal.
void placeOrientedDecal(DecalRecord& decal, const Point3F& position, const Point3F& up, const Point3F& normal,
                        const Point3F& scale, F32 offset);

class DecalManager : public SceneObject
{
   typedef SceneObject Parent;

public:

   DecalManager();
   ~DecalManager() override;
   DECLARE_CONOBJECT(DecalManager);
   /// Binds the decal preferences.
   static void registerFields();

   /// The decal of an impact at the position on a surface of that normal.
   void addDecal(const Point3F& position, const Point3F& normal, DecalData* dataBlock);
   const Vector<DecalRecord>& getDecals() const { return mDecals.getDecals(); }
   /// Ages the decals once per scene drawing; nothing is drawn yet.
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;

private:
   DecalList mDecals;
};

/// The object and world box of a decal manager: the whole world, so that it is never culled.
Box3F decalManagerBox();

/// The client's decal manager while the game world exists.
extern DecalManager* gDecalManager;
