// Particles: ParticleData, the datablock of one kind of particle (how it moves, how long it
// lives, how it spins, and how its colour, size and texture change over its life), and
// Particle, the record of one live particle that emitters keep.
//
// A particle's look runs through eight keys of colour and size at fractions of its life;
// after validation all eight keys are valid and in order, and the ones after the last key
// the script gave repeat it. A texture is one image, a cycle through up to 50 images
// ("animateTexture" without a tiling: the cycling animation), or the tiles of one sheet played
// in the order of a frame list ("0-3 7 5-2": ranges count up or down).
//
// The datablock comes from a server: every count and size it carries is checked before use
// (at most 50 texture names, tilings of 1 to 256 tiles, frame lists of at most 4,096 frames).
#pragma once

#include "console/simDatablock.h"
#include "core/color.h"
#include "core/vector.h"
#include "dgl/gTexManager.h"
#include "math/mPoint.h"

class ParticleData;

/// One live particle, kept by its emitter in blocks and linked into its live or free list.
struct Particle
{
   Point3F position;     ///< where it is drawn
   Point3F velocity;     ///< units per second
   Point3F acceleration; ///< its constant acceleration, units per second squared
   /// The ejection direction for emitters that orient particles; otherwise x holds the
   /// initial rotation of the quad in radians.
   Point3F orientation;
   U32 lifetime;           ///< ms
   ParticleData* dataBlock; ///< not owned
   U32 age;                ///< ms
   ColorF color;           ///< this frame's colour
   F32 size;               ///< this frame's size, world units across
   F32 spinSpeed;          ///< degrees per second
   Particle* next;         ///< the next particle of the live or free list
   /// The integrated position: relative to the emitter's reference point for a datablock with
   /// constrainPos, else equal to position.
   Point3F basePosition;
   F32 spareFloat;    ///< 0 at birth; the effects kit's emitters keep their own value here
   Point3F sparePoint; ///< left unset; the effects kit's emitters keep their own point here
};

class ParticleData : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   enum
   {
      KeyCount = 8,
      MaxTextures = 50,     ///< animTexName elements
      MaxTiles = 256,       ///< tiles of one sheet (columns x rows)
      MaxFrames = 4096,     ///< entries of an expanded frame list
      MaxFrameText = 255,   ///< characters of animTexFrames
      MaxFramesPerSec = 255,
   };

   ParticleData();
   /// A temporary per-instance copy: every field and the derived state, with its own frame
   /// list and corner table; the texture handles refer to the same textures.
   ParticleData(const ParticleData& source, bool clone);
   ~ParticleData() override;
   ParticleData& operator=(const ParticleData&) = delete;
   DECLARE_CONOBJECT(ParticleData);
   static void registerFields();

   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;
   void onPerformSubstitutions() override;
   bool allowSubstitutions() const override { return true; }
   /// A temporary per-instance copy, deleted by the emitter datablock copy that holds it.
   bool isTempClone() const { return mClone; }

   /// The checks and repairs of onAdd; false marks the datablock invalid.
   bool validateFields();
   /// Loads the textures and builds the frame list and corner table; false, with "Missing
   /// particle texture: %s" in errorBuffer (256 bytes), when any texture is missing.
   bool loadTextures(char errorBuffer[256]);
   /// Runs validateFields, ignoring its result, then loadTextures (the script method "reload").
   void reload();
   /// Gives a particle whose position, velocity, orientation, age and base the emitter has
   /// set its datablock, motion, lifetime and spin; draws from the global generator.
   void initParticle(Particle& particle, const Point3F& inheritedVelocity) const;

   /// The frame list of the text for a sheet of tiles tiles: every value wrapped into
   /// [0, tiles). False, with out holding what fit, when it expands beyond MaxFrames.
   static bool buildFrameList(const char* text, U32 tiles, Vector<U8>& out);

   // Script fields, in declaration order.
   F32 dragCoefficient = 0.0f;
   F32 windCoefficient = 1.0f;
   F32 gravityCoefficient = 0.0f;
   F32 inheritedVelFactor = 0.0f;
   F32 constantAcceleration = 0.0f;
   S32 lifetimeMS = 1000;
   S32 lifetimeVarianceMS = 0;
   F32 spinSpeed = 0.0f;
   F32 spinRandomMin = 0.0f;
   F32 spinRandomMax = 0.0f;
   F32 spinBias = 1.0f;
   bool randomizeSpinDir = false;
   bool useInvAlpha = false;
   bool animateTexture = false;
   S32 framesPerSec = 1;
   Point2F textureCoords[4];
   Point2I animTexTiling = Point2I(0, 0);
   StringTableEntry animTexFramesString = nullptr; ///< "animTexFrames"; null when never given
   StringTableEntry animTexName[MaxTextures] = {}; ///< element 0 is "textureName"
   StringTableEntry textureExtName = nullptr;
   ColorF colors[KeyCount];
   F32 sizes[KeyCount];
   F32 times[KeyCount];
   bool allowLighting = false;
   bool constrainPos = false;
   F32 spinAngle = 0.0f; ///< "angle", degrees
   F32 angleVariance = 0.0f;
   F32 sizeBias = 1.0f;

   // Derived state.
   S32 numFrames = 1;           ///< textures named, or the frame list's length for a sheet
   bool animateCycling = false; ///< animateTexture steps through the named textures
   Vector<U8> animTexFrames;    ///< tile numbers in play order
   Point2F* animTexUVs = nullptr; ///< (tiling x + 1) x (tiling y + 1) tile corners, owned
   TextureHandle textures[MaxTextures];
   TextureHandle textureExt;

   /// The tile sheet's tiling is one validation accepts: 1 to 256 tiles in all.
   bool hasUsableTiling() const;
   /// The texture coordinates of a tile's four corners, in drawing order.
   void getTileCorners(U32 frame, Point2F corners[4]) const;

private:
   /// A non-finite float field takes its default: nothing a datablock says reaches the motion.
   void replaceNonFiniteValues();
   void repairKeyTimes();
   /// Steps 11 to 14: false when the sheet animation's tiling or frame text is unusable.
   bool validateSheet();
   void buildCornerTable();

   bool mBadPacket = false; ///< the packed form named more textures than there are slots
};
