// The kit's particle emitters: their paths, the shapes of the four kinds and the motion along
// the transform paths.
#include "zph/ce/zphParticleEmitter.h"

#include "collision/rayInfo.h"
#include "console/console.h"
#include "math/mMathFn.h"
#include "math/mMatrix.h"
#include "math/mQuat.h"
#include "math/mRandom.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "zph/ce/zphPathData.h"

#include <cmath>

namespace
{
const F32 Pi = 3.1415927f;
// In radians, about 0.006 degrees: closer than this to +Z or -Z, a direction counts as parallel to
// it.
const F32 AlignEpsilon = 0.0001f;

/// The normalised vector; the fallback when it has no length or no finite one. In doubles: the
/// square of a length near the end of the float range overflows in F32, and the division of an
/// infinite component by an infinite length would give no number at all.
Point3F normalOr(const Point3F& v, const Point3F& fallback)
{
   const F64 x = v.x, y = v.y, z = v.z;
   const F64 length = std::sqrt(x * x + y * y + z * z);
   // Written as a negated comparison so that a NaN length also takes the fallback. A component of
   // 3e38 squares to 9e76, which a double holds easily, so such a vector is still normalised.
   if (!(length > 0.0) || !std::isfinite(length))
      return fallback;
   return Point3F(F32(x / length), F32(y / length), F32(z / length));
}

/// The vector turned by angle radians about the unit axis.
Point3F rotatedAbout(const Point3F& v, const Point3F& axis, F32 angle)
{
   MatrixF rotation;
   AngAxisF(axis, angle).setMatrix(&rotation);
   Point3F out;
   rotation.mulV(v, &out);
   return out;
}
} // namespace

// ---- The common emitter ----------------------------------------------------------------------------------

F32 zphParticleEmitter::random01()
{
   return MRandom::scriptGenerator().randF();
}

bool zphParticleEmitter::takeDataBlock(GameBaseData* dataBlock, bool ofKind, bool callbackAgain)
{
   // The qualified call matters: an unqualified one would dispatch to the kind's override, which
   // calls this method, and never end. Testing ofKind first refuses a wrong datablock before any
   // state changes, and the static_casts in the cone and disc methods rely on that.
   if (!ofKind || !zphParticleEmitter::onNewDataBlock(dataBlock))
      return false;
   // The base call above has already run the script callback once, so kinds that pass
   // callbackAgain get it twice. Temporary clones get none.
   if (callbackAgain && !dataBlock->isTempClone())
      scriptOnNewDataBlock();
   return true;
}

bool zphParticleEmitter::onNewDataBlock(GameBaseData* dataBlock)
{
   zphParticleEmitterData* data = dynamic_cast<zphParticleEmitterData*>(dataBlock);
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   // Stored only after the parent has accepted the datablock, so a refusal leaves the previous one
   // in place.
   mKitData = data;
   if (!data->isTempClone())
      scriptOnNewDataBlock();
   return true;
}

bool zphParticleEmitter::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (mKitData)
      buildPaths(mKitData->transformPaths.paths, TransformPath,
                 "zphParticleEmitter::init_paths() -- pathsTransform datablock (%d) has no points.", mTransformPaths);
   return true;
}

void zphParticleEmitter::onRemove()
{
   mTransformPaths.clear();
   Parent::onRemove();
}

// Turns path datablocks into evaluated curves plus a copy of their points. Null entries and paths
// without points are skipped, so the result can be shorter than the input: if the second of three
// has no points, the third ends up at index 1. noPoints is a format string that must take one
// integer, the input index.
void zphParticleEmitter::buildPaths(const Vector<zphPathData*>& dataBlocks, PathRole role, const char* noPoints,
                                    Vector<std::unique_ptr<BuiltPath>>& paths)
{
   paths.clear();
   for (U32 i = 0; i < dataBlocks.size(); i++)
   {
      zphPathData* source = dataBlocks[i];
      if (!source)
         continue;
      std::unique_ptr<zphPathData> clone;
      const zphPathData* data = source;
      // A path with substitutions is evaluated on a private clone for this emitter's owner,
      // leaving the shared datablock unchanged. The clone lives only until the end of this loop
      // pass.
      if (source->getSubstitutionCount() > 0 && mSubstitutionOwner)
      {
         clone.reset(new zphPathData(*source, true));
         source->performSubstitutions(clone.get(), mSubstitutionOwner, 0);
         data = clone.get();
      }
      const U32 count = data->getPointCount();
      if (count == 0)
      {
         Con::warnf(noPoints, S32(i));
         continue;
      }
      std::unique_ptr<BuiltPath> built(new BuiltPath);
      const F32* times = data->getTimes();
      if (role == TransformPath)
      {
         if (times)
            built->path.buildWithTimes(count, data->getPoints(), times, data->delay, 1.0f);
         else
            built->path.buildByLength(count, data->getPoints(), data->delay,
                                      data->lifetime == 0.0f ? 1.0f : data->delay + data->lifetime);
         built->path.setLoopType(data->getLoopType());
      }
      else if (times)
         built->path.buildWithTimes(count, data->getPoints(), times, 0.0f, 1.0f);
      else
         built->path.buildByLength(count, data->getPoints(), 0.0f, 1.0f);
      built->mult = data->mult;
      built->concentric = data->concentric;
      // The untransformed points are kept so that every emission starts from them; transforming
      // the path's current points would pile up rotation and scale. Copying is also needed because
      // the clone is about to be destroyed.
      built->points.setSize(count);
      for (U32 j = 0; j < count; j++)
         built->points[j] = data->getPoints()[j];
      paths.push_back(std::move(built));
   }
}

// Turns vectors laid out around +Z by the angle between +Z and mNormalVector, which must already
// be of unit length. For a normal of (1, 0, 0) the angle is 90 degrees and the axis (0, -1, 0).
void zphParticleEmitter::alignWithVector(Point3F* vectors, U32 count) const
{
   const Point3F up(0.0f, 0.0f, 1.0f);
   // The dot product of unit vectors can round past 1.
   const F32 c = std::acos(mClampF(mDot(up, mNormalVector), -1.0f, 1.0f));
   // Opposite to +Z the cross product below vanishes and gives no axis to turn about, so the
   // vectors are mirrored instead. Nearly parallel to +Z, they are left as they are.
   if (Pi - c < AlignEpsilon)
   {
      for (U32 i = 0; i < count; i++)
         vectors[i] = -vectors[i];
      return;
   }
   if (c <= AlignEpsilon)
      return;
   Point3F axis = mCross(mNormalVector, up);
   axis.normalize();
   for (U32 i = 0; i < count; i++)
      vectors[i] = rotatedAbout(vectors[i], axis, c);
}

// Prepares everything the particles read before the parent emits: first the direction, then the
// transform paths, then the kind's shape, which is aligned to that direction.
void zphParticleEmitter::emitParticlesWithTransform(const MatrixF& transform, const Point3F& point,
                                                    const Point3F& velocity, U32 ms)
{
   if (mKitData)
   {
      mEmitterVector = mKitData->vector;
      if (!mKitData->vectorIsWorld)
         transform.mulV(mEmitterVector);
      // A zero vector falls back to +Z, so the kinds can rely on a unit normal.
      mNormalVector = normalOr(mEmitterVector, Point3F(0.0f, 0.0f, 1.0f));
      for (std::unique_ptr<BuiltPath>& built : mTransformPaths)
      {
         for (U32 j = 0; j < built->points.size(); j++)
         {
            Point3F turned;
            // mulV rotates without translating, so the path points stay offsets that can be added
            // to a particle's position. The tangents are recomputed once all points are in place.
            transform.mulV(built->points[j], &turned);
            built->path.setPoint(S32(j), turned);
         }
         built->path.recomputeTangents();
      }
   }
   initEmitterShape(transform);
   Parent::emitParticlesWithTransform(transform, point, velocity, ms);
}

// Tries one particle per emission source and returns how many were made; a source that yields no
// particle is not counted.
U32 zphParticleEmitter::ejectParticles(const Point3F& position, const Point3F& axis, const Point3F& velocity,
                                       const Point3F& thetaAxis, U32 age)
{
   const ParticleEmitterData* data = getEmitterData();
   const U32 sources = data ? data->emissionSourceCount : 0;
   U32 made = 0;
   for (U32 i = 0; i < sources; i++)
      if (addShapedParticle(position, velocity, age, i))
         made++;
   return made;
}

Particle* zphParticleEmitter::addShapedParticle(const Point3F& position, const Point3F& velocity, U32 age,
                                                U32 index)
{
   ParticleData* kind = nullptr;
   // allocateParticle also fills in kind, which is therefore read only after the null test.
   Particle* particle = allocateParticle(kind);
   if (!particle)
      return nullptr;
   const zphParticleEmitterData* data = mKitData;
   // A constrained particle is placed relative to the origin, leaving the emitter's position out
   // of its coordinates.
   const Point3F base = kind->constrainPos ? Point3F(0.0f, 0.0f, 0.0f) : position;
   // The random term runs from -1 to 1: a velocity of 10 with variance 2 gives speeds from 8 to
   // 12.
   F32 speed = data->ejectionVelocity + data->velocityVariance * (2.0f * random01() - 1.0f);
   if (data->fadeVelocity)
      speed *= mFadeAmount;
   F32 offset = data->ejectionOffset;
   if (data->fadeOffset)
      offset *= mFadeAmount;

   Point3F direction, at, radial(0.0f, 0.0f, 0.0f);
   // placeParticle must set both direction and at, which have no starting value here. radial
   // starts at zero, so a kind that leaves it alone gets no sideways motion from concentric paths.
   placeParticle(base, offset, index, direction, at, radial);
   // Inverting flips only the velocity; the particle keeps its starting place and its orientation.
   if (data->ejectionInvert && mInvertable)
      speed = -speed;
   particle->velocity = direction * speed;
   particle->basePosition = at;
   particle->position = at;
   // orientation has two meanings: a direction vector for oriented particles, otherwise a spin
   // angle in radians in x alone.
   if (data->orientParticles)
      particle->orientation = direction;
   else
   {
      const F32 angle = kind->spinAngle + kind->angleVariance * (2.0f * random01() - 1.0f);
      particle->orientation.set(mDegToRad(angle), 0.0f, 0.0f);
   }
   particle->acceleration.set(0.0f, 0.0f, 0.0f);
   particle->age = age;
   // These two spare fields are memory for updateParticleExtra: the life fraction it last handled
   // and the radial direction given at birth.
   particle->spareFloat = 0.0f;
   particle->sparePoint = radial;
   kind->initParticle(*particle, velocity);
   updateParticleKeys(*particle);
   return particle;
}

// The default shape: every particle leaves along the normal, starting offset units out from the
// base.
void zphParticleEmitter::placeParticle(const Point3F& base, F32 offset, U32 index, Point3F& direction,
                                       Point3F& position, Point3F& radial)
{
   direction = mNormalVector;
   position = base + mNormalVector * offset;
}

// Adds to basePosition only the stretch of path covered since the last update. With a lifetime of
// 1000 ms, an update at 100 ms adds the path's value at 0.1, and one at 250 ms adds the
// displacement from 0.1 to 0.25.
void zphParticleEmitter::updateParticleExtra(Particle& particle)
{
   if (mTransformPaths.empty())
      return;
   // A lifetime of 0 counts as 1 ms.
   const F32 t = F32(particle.age) / F32(particle.lifetime > 0 ? particle.lifetime : 1u);
   for (U32 k = 0; k < mTransformPaths.size(); k++)
   {
      const BuiltPath& built = *mTransformPaths[k];
      const Point3F d =
         particle.spareFloat <= 0.0f ? built.path.evaluate(t) : built.path.displacement(particle.spareFloat, t);
      if (built.concentric)
         particle.basePosition += particle.sparePoint * d.x + mNormalVector * d.z;
      else
         particle.basePosition += d;
   }
   // Stored after the loop because all paths must measure from the same earlier fraction.
   particle.spareFloat = t;
}

// ---- The kinds -------------------------------------------------------------------------------------------

bool zphParticleEmitterVector::onNewDataBlock(GameBaseData* dataBlock)
{
   return takeDataBlock(dataBlock, dynamic_cast<zphParticleEmitterVectorData*>(dataBlock) != nullptr, true);
}

bool zphParticleEmitterCone::onNewDataBlock(GameBaseData* dataBlock)
{
   return takeDataBlock(dataBlock, dynamic_cast<zphParticleEmitterConeData*>(dataBlock) != nullptr, true);
}

void zphParticleEmitterCone::initEmitterShape(const MatrixF& transform)
{
   const zphParticleEmitterConeData* data = static_cast<const zphParticleEmitterConeData*>(mKitData);
   Point3F vectors[3] = {
      Point3F(0.0f, 0.0f, 1.0f),
      Point3F(std::tan(data->spreadMin * 0.5f * Pi / 180.0f), 0.0f, 1.0f),
      Point3F(std::tan(data->spreadMax * 0.5f * Pi / 180.0f), 0.0f, 1.0f),
   };
   alignWithVector(vectors, 3);
   mAxis = vectors[0];
   mInnerEdge = vectors[1];
   mOuterEdge = vectors[2];
}

void zphParticleEmitterCone::placeParticle(const Point3F& base, F32 offset, U32 index, Point3F& direction,
                                           Point3F& position, Point3F& radial)
{
   const F32 u = random01();
   const F32 theta = random01() * 2.0f * Pi;
   // The blend is linear along the line between the edges, not in angle: between spreads of 0 and
   // 90 degrees, u = 0.5 gives about 26.6 degrees off the axis. Normalising keeps speed and offset
   // independent of the spread.
   const Point3F edge = normalOr(mInnerEdge + (mOuterEdge - mInnerEdge) * u, mAxis);
   direction = rotatedAbout(edge, normalOr(mAxis, Point3F(0.0f, 0.0f, 1.0f)), theta);
   position = base + direction * offset;
}

bool zphParticleEmitterDisc::onNewDataBlock(GameBaseData* dataBlock)
{
   // Passes false, so for this kind the script callback runs once, from the base.
   return takeDataBlock(dataBlock, dynamic_cast<zphParticleEmitterDiscData*>(dataBlock) != nullptr, false);
}

void zphParticleEmitterDisc::initEmitterShape(const MatrixF& transform)
{
   Point3F vectors[2] = {Point3F(0.0f, 0.0f, 1.0f), Point3F(1.0f, 0.0f, 0.0f)};
   alignWithVector(vectors, 2);
   mAxis = vectors[0];
   mRadiusDirection = vectors[1];
}

void zphParticleEmitterDisc::placeParticle(const Point3F& base, F32 offset, U32 index, Point3F& direction,
                                           Point3F& position, Point3F& radial)
{
   const zphParticleEmitterDiscData* data = static_cast<const zphParticleEmitterDiscData*>(mKitData);
   // Uniform in radius, not in area, so particles are denser near the inner rim. With radii 1 and
   // 3, a draw of 0.5 gives 2.
   const F32 radius = data->radiusMin + (data->radiusMax - data->radiusMin) * random01();
   const F32 theta = random01() * 2.0f * Pi;
   radial = rotatedAbout(mRadiusDirection * radius, normalOr(mAxis, Point3F(0.0f, 0.0f, 1.0f)), theta);
   // All particles leave parallel to the axis; radial only moves the starting point and is kept
   // for concentric transform paths.
   direction = mAxis;
   position = base + radial + direction * offset;
}

bool zphParticleEmitterPath::onNewDataBlock(GameBaseData* dataBlock)
{
   // The cast result doubles as the kind test: null makes takeDataBlock refuse the datablock.
   mPathData = dynamic_cast<zphParticleEmitterPathData*>(dataBlock);
   return takeDataBlock(dataBlock, mPathData != nullptr, true);
}

bool zphParticleEmitterPath::onAdd()
{
   if (!zphParticleEmitter::onAdd())
      return false;
   if (mPathData)
      buildPaths(mPathData->emissionPaths.paths, EmissionPath,
                 "zphParticleEmitterPath::init_paths() -- paths datablock (%d) has no points.", mPaths);
   return true;
}

void zphParticleEmitterPath::onRemove()
{
   mPaths.clear();
   zphParticleEmitter::onRemove();
}

Particle* zphParticleEmitterPath::addShapedParticle(const Point3F& position, const Point3F& velocity, U32 age,
                                                    U32 index)
{
   // Each source uses the path with its own index, and placeParticle indexes mPaths without a
   // test. Checking before the base call also avoids allocating a particle that could not be
   // placed.
   if (index >= mPaths.size())
      return nullptr;
   return zphParticleEmitter::addShapedParticle(position, velocity, age, index);
}

void zphParticleEmitterPath::initEmitterShape(const MatrixF& transform)
{
   const Point3F origin = transform.getPosition();
   for (std::unique_ptr<BuiltPath>& built : mPaths)
   {
      for (U32 j = 0; j < built->points.size(); j++)
      {
         Point3F p;
         transform.mulV(built->points[j], &p);
         // Scaling comes before ground conforming, which needs the point's final distance from the
         // emitter to probe the right spot.
         p *= built->mult;
         if (mPathData->groundConform)
            p = conformToGround(p, origin);
         built->path.setPoint(S32(j), p);
      }
      built->path.recomputeTangents();
   }
}

// Takes and returns an offset from origin, but casts in world space. Only the height changes: a
// point at height 5 over a floor at 2, with groundConformHeight 0.5, ends at 2.5. Without a hit
// the point keeps its height.
Point3F zphParticleEmitterPath::conformToGround(const Point3F& p, const Point3F& origin) const
{
   Point3F w = p + origin;
   const Point3F up(0.0f, 0.0f, 0.1f);
   const Point3F far(0.0f, 0.0f, 10000.0f);
   RayInfo hit;
   bool found = false;
   if (mPathData->groundConformInteriors)
   {
      const U32 mask = InteriorObjectType | (mPathData->groundConformTerrain ? TerrainObjectType : 0);
      // Looks down first and up only if nothing lies below. Starting 0.1 to the other side lets a
      // surface exactly at the point count as a hit.
      found = gClientContainer.castRay(w + up, w - far, mask, &hit) ||
              gClientContainer.castRay(w - up, w + far, mask, &hit);
   }
   else if (mPathData->groundConformTerrain)
      found = gClientContainer.castRay(w + far, w - far, TerrainObjectType, &hit);
   if (found)
      w.z = hit.point.z + mPathData->groundConformHeight;
   return w - origin;
}

void zphParticleEmitterPath::placeParticle(const Point3F& base, F32 offset, U32 index, Point3F& direction,
                                           Point3F& position, Point3F& radial)
{
   const zphPath3D& path = mPaths[index]->path;
   // Matches the 0 to 1 range that buildPaths gives emission paths.
   const F32 t = random01();
   const Point3F point = path.evaluate(t);
   switch (mPathData->pathOrigin)
   {
   case zphParticleEmitterPathData::OriginAtPoint:
      // Here mEmitterVector serves as a position: with (0, 0, 1) and a path point of (3, 0, 5),
      // the direction is (0.6, 0, 0.8). If the two coincide, the normal is used.
      direction = normalOr(point - mEmitterVector, mNormalVector);
      break;
   case zphParticleEmitterPathData::OriginVector:
      direction = mNormalVector;
      break;
   case zphParticleEmitterPathData::OriginTangent:
      direction = normalOr(path.evaluateTangent(t), mNormalVector);
      break;
   default:
      // Points outward from the emitter through the path point, which is itself an offset from the
      // emitter.
      direction = normalOr(point, mNormalVector);
      break;
   }
   position = base + point + direction * offset;
}
