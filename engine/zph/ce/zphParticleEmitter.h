// The effects kit's particle emitters: the engine emitter with an emission shape and with
// transform paths. Each ejection makes its particles through addShapedParticle, which gives a
// particle its direction and position by the kind's shape (a vector, a cone about it, a disc
// about it, points on paths); every emission first turns the vector, the transform paths and
// the shape by the emission transform. Over its life a particle is moved along the transform
// paths by the change of their offsets (for a concentric path, along its disc radius and the
// vector). The kinds have no script class of their own: the particle emitter adapter makes
// them on a client, from the datablock's class.
#pragma once

#include "console/simObject.h"
#include "game/fx/particleEmitter.h"
#include "zph/ce/zphParticleEmitterData.h"
#include "zph/ce/zphPath3D.h"

#include <memory>

class zphParticleEmitter : public ParticleEmitter
{
   typedef ParticleEmitter Parent;

public:
   zphParticleEmitter() = default;

   /// Builds the transform paths (after the engine emitter's registration).
   bool onAdd() override;
   void onRemove() override;
   /// Takes only a zphParticleEmitterData; runs its script callback once more.
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   /// Moves the particle by the change of the transform paths' offsets since its last step.
   void updateParticleExtra(Particle& particle) override;
   /// Turns the vector, the transform paths and the shape by the transform, then emits.
   void emitParticlesWithTransform(const MatrixF& transform, const Point3F& point, const Point3F& velocity,
                                   U32 ms) override;
   /// One addShapedParticle per emission source.
   U32 ejectParticles(const Point3F& position, const Point3F& axis, const Point3F& velocity,
                      const Point3F& thetaAxis, U32 age) override;

   /// The shape for this emission's transform.
   virtual void initEmitterShape(const MatrixF& transform) {}
   /// Makes particle index of an ejection at position, aged age ms; null when none is made.
   virtual Particle* addShapedParticle(const Point3F& position, const Point3F& velocity, U32 age, U32 index);

   void setFadeAmount(F32 fade) { mFadeAmount = fade; }
   F32 getFadeAmount() const { return mFadeAmount; }
   /// The object path datablocks with substitution statements are substituted against.
   void setSubstitutionOwner(SimObject* owner) { mSubstitutionOwner = owner; }
   const Point3F& getEmitterVector() const { return mEmitterVector; }
   const Point3F& getNormalVector() const { return mNormalVector; }
   U32 getTransformPathCount() const { return U32(mTransformPaths.size()); }

protected:
   /// A path built from a path datablock, with the points it turns every emission.
   struct BuiltPath
   {
      zphPath3D path;
      Vector<Point3F> points; ///< the datablock's, unturned
      F32 mult = 1.0f;
      bool concentric = false;
   };
   enum PathRole
   {
      TransformPath, ///< timed by the datablock's delay and lifetime, with its loop rule
      EmissionPath,  ///< spans 0 to 1 (or its own times from 0), no loop rule
   };

   /// The kind's direction and position of a particle (the table of the shapes): base is where
   /// it starts from, offset the ejection offset; radial is set by the disc kind.
   virtual void placeParticle(const Point3F& base, F32 offset, U32 index, Point3F& direction, Point3F& position,
                              Point3F& radial);
   /// Paths from the datablocks; a datablock with statements is substituted against the owner
   /// in a temporary copy first. The warning takes the index of a datablock without points.
   void buildPaths(const Vector<zphPathData*>& dataBlocks, PathRole role, const char* noPoints,
                   Vector<std::unique_ptr<BuiltPath>>& paths);
   /// Turns the vectors by the rotation that brings (0, 0, 1) onto the normalised vector.
   void alignWithVector(Point3F* vectors, U32 count) const;
   /// Random in [0, 1) from the global generator.
   static F32 random01();
   /// A kind's datablock handling: the common one when the datablock is of the kind, then the
   /// script callback once more when asked (not for a temporary copy).
   bool takeDataBlock(GameBaseData* dataBlock, bool ofKind, bool callbackAgain);

   zphParticleEmitterData* mKitData = nullptr;
   F32 mFadeAmount = 1.0f;
   Point3F mEmitterVector = Point3F(0, 0, 1);
   Point3F mNormalVector = Point3F(0, 0, 1);
   Vector<std::unique_ptr<BuiltPath>> mTransformPaths;
   SimObjectPtr<SimObject> mSubstitutionOwner;
   bool mInvertable = false; ///< ejectionInvert reverses the speed (not for the plain vector)
};

class zphParticleEmitterVector : public zphParticleEmitter
{
public:
   bool onNewDataBlock(GameBaseData* dataBlock) override;
};

class zphParticleEmitterCone : public zphParticleEmitter
{
public:
   zphParticleEmitterCone() { mInvertable = true; }
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void initEmitterShape(const MatrixF& transform) override;

protected:
   void placeParticle(const Point3F& base, F32 offset, U32 index, Point3F& direction, Point3F& position,
                      Point3F& radial) override;

   Point3F mAxis = Point3F(0, 0, 1);
   Point3F mInnerEdge = Point3F(0, 0, 1);
   Point3F mOuterEdge = Point3F(0, 0, 1);
};

class zphParticleEmitterDisc : public zphParticleEmitter
{
public:
   zphParticleEmitterDisc() { mInvertable = true; }
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void initEmitterShape(const MatrixF& transform) override;

protected:
   void placeParticle(const Point3F& base, F32 offset, U32 index, Point3F& direction, Point3F& position,
                      Point3F& radial) override;

   Point3F mAxis = Point3F(0, 0, 1);
   Point3F mRadiusDirection = Point3F(1, 0, 0);
};

class zphParticleEmitterPath : public zphParticleEmitter
{
public:
   zphParticleEmitterPath() { mInvertable = true; }
   bool onAdd() override;
   void onRemove() override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void initEmitterShape(const MatrixF& transform) override;
   /// None for an index beyond the paths.
   Particle* addShapedParticle(const Point3F& position, const Point3F& velocity, U32 age, U32 index) override;
   U32 getPathCount() const { return U32(mPaths.size()); }
   /// Point p (relative to the origin) moved onto the ground below or above it, at the
   /// datablock's height; unchanged when no ray hits.
   Point3F conformToGround(const Point3F& p, const Point3F& origin) const;

protected:
   void placeParticle(const Point3F& base, F32 offset, U32 index, Point3F& direction, Point3F& position,
                      Point3F& radial) override;

   zphParticleEmitterPathData* mPathData = nullptr;
   Vector<std::unique_ptr<BuiltPath>> mPaths;
};
