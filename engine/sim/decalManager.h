// Decals: DecalData, the datablock of a flat textured mark laid on a surface (its size and
// how long it lasts), and DecalManager, the one client-side keeper of the decals of projectile
// impacts and script. The manager is a scene object that is never registered: the game's
// start-up puts it into the client container and scene graph, and the shutdown takes it out
// and deletes it. It keeps at most "$pref::Decal::maxNumDecals" decals, dropping the one
// nearest to expiry to make room, each lifted "$pref::Decal::decalOffset" off its surface.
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
};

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
   const Vector<DecalRecord>& getDecals() const { return mDecals; }

private:
   /// Drops the decal nearest to expiry (an expired one first; the earliest of equals).
   void dropSoonestDecal();

   Vector<DecalRecord> mDecals;
};

/// The object and world box of a decal manager: the whole world, so that it is never culled.
Box3F decalManagerBox();

/// The client's decal manager while the game world exists.
extern DecalManager* gDecalManager;
