// The effects kit's particle emitter datablocks: the engine emitter's datablock with an emission
// shape and with transform paths that move every particle over its life. The common base holds
// the fade switches, the emitter vector and the transform paths; four kinds add their shape: a
// plain vector, a cone about it (apex angles in degrees), a disc about it (radii) and points on
// paths (one particle per path and ejection). Path names are resolved on the server at add;
// clients receive the ids and resolve them in preload. Cone angles travel as whole degrees in 8
// bits, disc radii in hundredths in 16 bits; values outside those ranges are clamped when packed.
#pragma once

#include "game/fx/particleEmitter.h"
#include "math/mPoint.h"

class zphPathData;

/// Names of path datablocks in a text, resolved into two lists in step (datablocks and ids).
struct zphPathList
{
   /// The console texts of one field; each takes the datablock's name, and the per-name one the
   /// word or the id after it.
   struct Texts
   {
      const char* tooLong;
      const char* noWords;
      const char* unknownName;
      const char* noneFound;
      const char* unknownId;
   };
   enum
   {
      MaxText = 255, ///< characters of a names text
      MaxIds = 255,  ///< ids one packet may carry
   };

   /// Clears both lists, then appends every word of the text that names a path datablock;
   /// false (after the text's message) when the text is too long, holds no word or names none.
   bool resolveNames(const char* text, const char* owner, const Texts& texts);
   /// Rebuilds the datablocks from the ids; an id that is not a path datablock is skipped with
   /// its warning.
   void resolveIds(const char* owner, const Texts& texts);
   void pack(BitStream* stream) const;
   /// False when the count is above MaxIds or more than the packet holds.
   bool unpack(BitStream* stream);

   Vector<zphPathData*> paths;
   Vector<U32> ids;
};

class zphParticleEmitterData : public ParticleEmitterData
{
   typedef ParticleEmitterData Parent;

public:
   zphParticleEmitterData();
   /// A per-effect copy: the fields and both path lists (not the path datablocks).
   zphParticleEmitterData(const zphParticleEmitterData& source, bool clone);
   DECLARE_CONOBJECT(zphParticleEmitterData);
   static void registerFields();

   bool onAdd() override;
   bool preload(bool server, char errorBuffer[256]) override;
   /// The repairs of the base, then "pathsTransform" resolved again when it is set.
   void onPerformSubstitutions() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   bool fadeVelocity = false;
   bool fadeOffset = false;
   Point3F vector = Point3F(0, 0, 0);
   bool vectorIsWorld = false;
   StringTableEntry pathsTransform;

   zphPathList transformPaths; ///< resolved "pathsTransform"

protected:
   const char* displayName() const { return getName() ? getName() : ""; }
   /// True (with the error text in the buffer, or printed when it is null) when the packet
   /// could not be read.
   bool reportBadPacket(char* errorBuffer) const;

   bool mBadPacket = false; ///< an id list or a value of the packet could not be taken
};

class zphParticleEmitterVectorData : public zphParticleEmitterData
{
   typedef zphParticleEmitterData Parent;

public:
   zphParticleEmitterVectorData() = default;
   zphParticleEmitterVectorData(const zphParticleEmitterVectorData& source, bool clone)
      : zphParticleEmitterData(source, clone)
   {
   }
   DECLARE_CONOBJECT(zphParticleEmitterVectorData);
};

class zphParticleEmitterConeData : public zphParticleEmitterData
{
   typedef zphParticleEmitterData Parent;

public:
   enum
   {
      AngleBits = 8, ///< whole degrees up to 180
   };

   zphParticleEmitterConeData() = default;
   zphParticleEmitterConeData(const zphParticleEmitterConeData& source, bool clone);
   DECLARE_CONOBJECT(zphParticleEmitterConeData);
   static void registerFields();

   /// The base's steps, then the spread angles brought into 0..179.5 with spreadMin not above
   /// spreadMax.
   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   F32 spreadMin = 0.0f;
   F32 spreadMax = 90.0f;
};

class zphParticleEmitterPathData : public zphParticleEmitterData
{
   typedef zphParticleEmitterData Parent;

public:
   enum PathOrigin
   {
      OriginAtEmitter = 0, ///< "origin": from the emitter origin through the path point
      OriginAtPoint = 1,   ///< "point": from the emitter vector taken as a point
      OriginVector = 2,    ///< "vector": along the emitter vector
      OriginTangent = 3,   ///< "tangent": along the path's tangent
   };

   zphParticleEmitterPathData();
   zphParticleEmitterPathData(const zphParticleEmitterPathData& source, bool clone);
   DECLARE_CONOBJECT(zphParticleEmitterPathData);
   static void registerFields();

   /// The base's steps, then "paths" resolved when it is set; an empty text is no failure,
   /// since a client receives ids only.
   bool onAdd() override;
   /// The base's preload, the paths from their ids and one particle per path and ejection.
   bool preload(bool server, char errorBuffer[256]) override;
   /// The base's, then "paths" resolved again when it is set, and the particles per ejection.
   void onPerformSubstitutions() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   StringTableEntry paths;
   S32 pathOrigin = OriginAtEmitter;
   bool groundConform = false;
   bool groundConformTerrain = true;
   bool groundConformInteriors = true;
   F32 groundConformHeight = 0.0f;

   zphPathList emissionPaths; ///< resolved "paths"

private:
   void countEmissionSources() { emissionSourceCount = U8(emissionPaths.paths.size()); }
};

class zphParticleEmitterDiscData : public zphParticleEmitterData
{
   typedef zphParticleEmitterData Parent;

public:
   enum
   {
      RadiusBits = 16,   ///< hundredths of a unit
      RadiusScale = 100,
   };

   zphParticleEmitterDiscData() = default;
   zphParticleEmitterDiscData(const zphParticleEmitterDiscData& source, bool clone);
   DECLARE_CONOBJECT(zphParticleEmitterDiscData);
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   F32 radiusMin = 0.0f;
   F32 radiusMax = 1.0f;
};

DefineConsoleType(TypezphParticleEmitterDataPtr)
DefineConsoleType(TypezphParticleEmitterVectorDataPtr)
DefineConsoleType(TypezphParticleEmitterConeDataPtr)
DefineConsoleType(TypezphParticleEmitterPathDataPtr)
DefineConsoleType(TypezphParticleEmitterDiscDataPtr)
