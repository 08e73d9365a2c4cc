// fxDecalManager: the second client-side decal keeper, for effect decals (footprints, marks
// laid by the lighting kit's projectors). Like the decal manager it is a scene object that is
// never registered, made by the game's start-up right after the decal manager and put into
// the client container and scene graph, and deleted at shutdown; it never leaves the view.
// Its decals are turned by a direction (a footprint points the way its walker faces), scaled
// by the object that laid them, and kept, faded and aged out as the decal manager's are, under
// its own preferences ("$pref::fxDecalsOn", "$pref::fxDecal::maxNumDecals",
// "$pref::fxDecal::decalOffset"). Their life spans are their DecalData's.
#pragma once

#include "sim/decalManager.h"

class fxDecalManager : public SceneObject
{
   typedef SceneObject Parent;

public:
   fxDecalManager();
   ~fxDecalManager() override;
   DECLARE_CONOBJECT(fxDecalManager);
   /// Binds the effect decal preferences.
   static void registerFields();

   /// A decal at the position on a surface of that normal, its second axis along the up
   /// direction (placeOrientedDecal); nothing when the two are nearly parallel.
   void addDecal(const Point3F& position, const Point3F& up, const Point3F& normal, const Point3F& scale,
                 DecalData* dataBlock);
   const Vector<DecalRecord>& getDecals() const { return mDecals.getDecals(); }
   /// Ages the decals once per scene drawing; nothing is drawn yet.
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;

private:
   DecalList mDecals;
};

/// The client's effect decal manager while the game world exists.
extern fxDecalManager* gFxDecalManager;
