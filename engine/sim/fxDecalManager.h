// fxDecalManager: the second client-side decal keeper, for effect decals (footprints, marks laid
// by the lighting kit's projectors, which replace their decals whenever they move). It works as
// the decal manager does (decalManager.h), under its own preferences ("$pref::fxDecalsOn",
// "$pref::fxDecal::maxNumDecals", "$pref::fxDecal::decalTimeout", "$pref::fxDecal::decalOffset"),
// and adds two things: a decal may remember the object that laid it (by its id, so an object
// that later takes the same memory is never taken for it), so that the object can take its
// decals back; and the decal of an fxDecalData whose decalSmearType is set smears, its corners
// drifting outwards over its first drawings. It takes fxDecalData and also DecalData (the
// player's footprints name those).
#pragma once

#include "sim/decalManager.h"

class fxDecalData : public DecalDataBase
{
   typedef DecalDataBase Parent;

public:
   fxDecalData();
   DECLARE_CONOBJECT(fxDecalData);
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// A smear length that is not finite becomes 0, then the checks of both datablocks.
   bool preload(bool server, char errorBuffer[256]) override;
   /// Only the lowest byte of decalSmearType counts.
   bool smears() const { return (decalSmearType & 0xFF) != 0; }

   Point3F startScale = Point3F(1.0f, 1.0f, 1.0f); ///< carried and sent
   S32 smearTime = 0;        ///< smear steps (read unsigned)
   F32 smearVelocity = 0.0f; ///< length of each corner's smear vector
   S32 decalSmearType = 0;

protected:
   const char* preloadName() const override { return "fxDecalData"; }
};

DefineConsoleType(TypefxDecalDataPtr)

/// An effect decal: a decal with the object that laid it and its smear.
struct FxDecalRecord : DecalRecord
{
   SimObjectId owner = 0;   ///< the id of the object that laid it; 0 for none
   U32 smearStepsLeft = 0;
   Point3F smear[4];        ///< each corner's step outwards
};

class fxDecalManager : public DecalKeeper<FxDecalRecord>
{
   typedef DecalKeeper<FxDecalRecord> Parent;

public:
   fxDecalManager();
   DECLARE_CONOBJECT(fxDecalManager);
   /// Binds the effect decal preferences.
   static void registerFields();

   /// A decal at the position on a surface of that normal, its second axis along the up
   /// direction (placeOrientedDecal), smearing when its datablock smears; nothing when the up
   /// direction and the normal are nearly parallel.
   void addDecal(const Point3F& position, const Point3F& up, const Point3F& normal, const Point3F& scale,
                 DecalDataBase* dataBlock);
   /// The same decal, never smearing, remembered as the owner's.
   void addOwnedDecal(const Point3F& position, const Point3F& up, const Point3F& normal, const Point3F& scale,
                      DecalDataBase* dataBlock, const SimObject* owner);
   /// Removes every decal the object laid.
   void removeOwnedDecals(const SimObject* owner);

protected:
   /// One smear step of a decal whose datablock smears: f = (steps left / smearTime, a whole
   /// number) x 0.8 + 0.19999999 times each corner's smear vector, so the first step moves a
   /// corner its whole smear vector and the later ones a fifth of it.
   void stepDecal(FxDecalRecord& decal) override;

private:
   FxDecalRecord* addOrientedDecal(const Point3F& position, const Point3F& up, const Point3F& normal,
                                   const Point3F& scale, DecalDataBase* dataBlock);
};

/// The client's effect decal manager while the game world exists.
extern fxDecalManager* gFxDecalManager;
