// Explosion: the client-side object's life (delay, explosion, end), what it starts, its light,
// its drawing, and calcExplosionCoverage.
#include "game/fx/explosion.h"

#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "console/consoleFunctions.h"
#include "console/simSet.h"
#include "dgl/dgl.h"
#include "dgl/dglDrawScope.h"
#include "game/cameraFXMgr.h"
#include "game/effectGenerators.h"
#include "game/fx/debris.h"
#include "game/fx/fxValues.h"
#include "game/fx/particleEmitter.h"
#include "game/gameConnection.h"
#include "game/processList.h"
#include "game/shapeBase.h"
#include "math/mathUtils.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"
#include "sim/container.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"
#include <cstdio>
#include <cstdlib>

// Runs an explosion as a client object from registration to deletion. onAdd draws the delay and
// the life, then explodes at once or leaves that to processTick. mCurrentMs and mEndingMs are the
// shared clock: processTick advances it, startShape restarts it with the shape's own length, and
// updateSizes and registerLights read the ratio as progress. setInitialState has to come before
// registerObject, since onAdd uses the position and normal for the offset, the camera shake and an
// immediate blast. The console function at the end stands apart and only tests exposure to a
// point.
IMPLEMENT_CONOBJECT(Explosion);

Explosion::Explosion()
{
   mTypeMask |= ExplosionObjectType;
   // A roll between 0 and a full turn, used by renderObject when the shape faces the viewer. It is
   // drawn once, so the picture does not spin from frame to frame, and it takes one number from
   // the generator that all explosions share.
   mRandomRoll = 2.0f * F32(M_PI) * EffectGenerators::explosion().randF();
}

// Only a temporary datablock copy is deleted here; a shared datablock outlives the explosions that
// use it.
Explosion::~Explosion()
{
   delete mShapeInstance;
   releaseSound();
   if (mOwnsData)
      delete mData;
}

// Deletes the profile only when it is a temporary copy, since otherwise it is the shared one.
// Clearing the pointer makes a second call harmless, which playSound relies on when it calls this
// before taking a new profile.
void Explosion::releaseSound()
{
   if (mSoundProfile && mSoundProfile->isTemporaryCopy())
      delete mSoundProfile;
   mSoundProfile = nullptr;
}

bool Explosion::onNewDataBlock(GameBaseData* dataBlock)
{
   ExplosionData* data = dynamic_cast<ExplosionData*>(dataBlock);
   if (!data || data->isRefused() || !Parent::onNewDataBlock(dataBlock))
      return false;
   // An owned copy is released once its replacement has been accepted. The pointer comparison
   // keeps a copy that is set again from being deleted while still in use.
   if (mOwnsData && mData != data)
      delete mData;
   mData = data;
   mOwnsData = data->isTempClone();
   // Script is told only about shared datablocks, not about a temporary copy made for this one
   // explosion.
   if (!mOwnsData)
      scriptOnNewDataBlock();
   return true;
}

// Sets the position but keeps the rotation, so a caller that also wants a transform sets that
// first, as spawnSubExplosions does. A zero or non-finite normal becomes straight up, because
// later steps build orientations from it, and a non-finite fade becomes 1.
void Explosion::setInitialState(const Point3F& position, const Point3F& normal, F32 fade)
{
   setPosition(position);
   const bool usable = std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z) && !normal.isZero();
   mInitialNormal = usable ? normal : Point3F(0.0f, 0.0f, 1.0f);
   mFade = std::isfinite(fade) ? fade : 1.0f;
   mFog = 0.0f;
}

ParticleEmitter* Explosion::getEmitter(U32 slot) const
{
   return slot < U32(ExplosionData::EmitterCount) ? mEmitters[slot].getObject() : nullptr;
}

// ---- Registration ---------------------------------------------------------------------------------------

bool Explosion::onAdd()
{
   if (!getServerConnection() || !Parent::onAdd())
      return false;
   // Picks up a datablock that was assigned but not yet accepted. Everything below reads mData
   // without testing it.
   if (!mData && !onNewDataBlock(mDataBlock))
      return false;

   // Both drawn whatever the variances, so every explosion takes the same numbers.
   MRandomLCG& random = EffectGenerators::explosion();
   mDelayMs = mData->delayMS + FxValues::spread(random, mData->delayVariance);
   // This is the life without a shape; startShape replaces it when there is a shape to play.
   mEndingMs = U32(mData->lifetimeMS + FxValues::spread(random, mData->lifetimeVariance));
   // Comes before the shake and the blast so that both start from the moved position.
   if (mFabs(mData->offset) > 0.001f)
      applyOffset();
   if (mData->shakeCamera)
      shakeNearbyCamera();
   // Without a delay the blast happens during registration; any other delay leaves it to
   // processTick.
   if (mDelayMs == 0 && !explode())
      return false;

   joinClientWorld();
   // Only an explosion with a light radius at either end of its life joins the light set.
   if (mData->lightStartRadius != 0.0f || mData->lightEndRadius != 0.0f)
   {
      mLight.type = LightRecord::Point;
      mLight.radius = mData->lightStartRadius;
      mLight.colour = mData->lightStartColor;
      Sim::getLightSet()->addObject(this);
   }
   return true;
}

void Explosion::onRemove()
{
   // The emitters are separate objects, so they are told to delete themselves when empty and are
   // then let go. Particles already in the air can finish after the explosion is gone.
   for (SimObjectPtr<ParticleEmitter>& emitter : mEmitters)
   {
      if (ParticleEmitter* live = emitter)
         live->setDeleteWhenEmpty();
      emitter = nullptr;
   }
   Parent::onRemove();
}

// Moves the explosion by exactly offset units in a random direction on the side the normal points
// to. x and z run from -1 to 1 but y only from 0 to 1, and y is the axis that createOrientFromDir
// turns towards the normal.
void Explosion::applyOffset()
{
   MRandomLCG& random = EffectGenerators::explosion();
   const F32 x = 2.0f * random.randF() - 1.0f;
   const F32 y = random.randF();
   const F32 z = 2.0f * random.randF() - 1.0f;
   Point3F away(x, y, z);
   away.normalize();
   away *= mData->offset;
   Point3F moved;
   MathUtils::createOrientFromDir(mInitialNormal).mulV(away, &moved);
   setPosition(getPosition() + moved);
   // The render transform has to follow, or the first frame would still use the place before the
   // move.
   setRenderTransform(getTransform());
}

// Weakens the shake with the square of k, which runs from 1 at the centre to nearly 11 at the
// edge. With a radius of 20 and a distance of 10, k is 6 and the amplitude is a 36th; at the edge
// it is about a 121st.
bool Explosion::shakeAmplitude(const Point3F& amplitude, F32 distance, F32 radius, Point3F& out)
{
   // Returns before the division, so a zero radius never reaches it, and a NaN radius fails the
   // test as well. In that case out is left untouched.
   if (!(radius > distance))
      return false;
   const F32 k = 1.0f + 10.0f * distance / radius;
   out = amplitude * (1.0f / (k * k));
   return true;
}

void Explosion::shakeNearbyCamera()
{
   GameConnection* connection = getServerConnection();
   ShapeBase* control = connection ? connection->getControlObject() : nullptr;
   if (!control)
      return;
   // No shake while the view looks out of an eye point along the chain of control; a chain
   // that comes back to an object it has passed ends there.
   Vector<const ShapeBase*> walked;
   // Compares against every object visited so far, not just the first, so a loop that begins
   // partway along the chain ends too.
   const auto passed = [&walked](const ShapeBase* object) {
      for (const ShapeBase* seen : walked)
         if (seen == object)
            return true;
      return false;
   };
   // Starts at the object the control object itself controls, such as a vehicle being driven; the
   // control object's own view is not tested at the start.
   for (ShapeBase* walk = control->getControlObject(); walk && !passed(walk); walk = walk->getControlObject())
   {
      if (walk->usesEyePoint())
         return;
      walked.push_back(walk);
   }
   Point3F amplitude;
   if (!shakeAmplitude(mData->camShakeAmp, (control->getPosition() - getPosition()).len(), mData->camShakeRadius,
                       amplitude))
      return;
   CameraShake* shake = new CameraShake;
   shake->setDuration(mData->camShakeDuration);
   shake->setFrequency(mData->camShakeFreq);
   shake->setAmplitude(amplitude);
   shake->setFalloff(mData->camShakeFalloff);
   shake->init();
   gCamFXMgr.addFX(shake);
}

// ---- The explosion proper ---------------------------------------------------------------------------------

bool Explosion::explode()
{
   // Set before anything else, so processTick does not try again even when there is no connection
   // and the call fails.
   mExploded = true;
   if (!getServerConnection())
      return false;
   launchDebris();
   spawnSubExplosions();
   // From here the clock may start over at zero, with the shape's length as the new end.
   startShape();
   playSound();
   startBurst();
   startEmitters();
   return true;
}

void Explosion::launchDebris()
{
   DebrisData* debrisData = mData->debrisList;
   if (!debrisData || !canStartEffects())
      return;
   MRandomLCG& random = EffectGenerators::explosion();
   // Pieces start half a unit above the explosion, which keeps their first ray from beginning in
   // the surface that was hit.
   const Point3F start = getPosition() + Point3F(0.0f, 0.0f, 0.5f);
   // A negative variance draw can take the count to zero or below, and then the loop does not run.
   const S32 count = mData->debrisNum + FxValues::spread(random, mData->debrisNumVariance);
   for (S32 i = 0; i < count; i++)
   {
      const Point3F direction = MathUtils::randomDir(mInitialNormal, mData->debrisThetaMin, mData->debrisThetaMax,
                                                     mData->debrisPhiMin, mData->debrisPhiMax);
      // The random factor runs from -1 to 1: a speed of 10 with a variance of 2 gives 8 to 12.
      const F32 speed = mData->debrisVelocity + mData->debrisVelocityVariance * (2.0f * random.randF() - 1.0f);
      Debris* debris = new Debris;
      debris->setSubstitutionSource(mSubstitutionSource, mSubstitutionIndex);
      // The depth grows by one with each generation, so debris that explodes again hands on how
      // far down the chain it is.
      debris->setChainDepth(mChainDepth + 1);
      debris->setDataBlock(debrisData->cloneWithSubstitutions(mSubstitutionSource, mSubstitutionIndex));
      // init sets only the position and keeps the rotation, so the transform goes first; both
      // precede registration, which starts the piece.
      debris->setTransform(getTransform());
      debris->init(start, direction * speed);
      if (!debris->registerObject())
      {
         Con::warnf("Could not register debris for class: %s", mData->getName() ? mData->getName() : "");
         delete debris;
      }
   }
}

void Explosion::spawnSubExplosions()
{
   if (!canStartEffects())
      return;
   for (ExplosionData* subData : mData->explosionList)
   {
      if (!subData)
         continue;
      Explosion* sub = new Explosion;
      sub->setSubstitutionSource(mSubstitutionSource, mSubstitutionIndex);
      sub->setChainDepth(mChainDepth + 1);
      // Called directly rather than through setDataBlock so that a refused datablock is noticed
      // here, before the sub-explosion is placed or registered.
      if (!sub->onNewDataBlock(subData->cloneWithSubstitutions(mSubstitutionSource, mSubstitutionIndex)))
      {
         delete sub;
         continue;
      }
      sub->setTransform(getTransform());
      // The sub-explosion gets the same normal but a full fade of 1, not this explosion's own.
      sub->setInitialState(getPosition(), mInitialNormal, 1.0f);
      if (!sub->registerObject())
         delete sub;
   }
}

void Explosion::startShape()
{
   const ResourceHandle<TSShape>& shape = mData->getShape();
   // Without a shape or an ambient sequence the life drawn in onAdd stays in force.
   if (shape.isNull() || mData->getAmbientSequence() < 0)
      return;
   mShapeInstance = new TSShapeInstance(shape, true);
   mThread = mShapeInstance->addThread();
   mShapeInstance->setSequence(mThread, mData->getAmbientSequence(), 0.0f);
   mThread->setScale(mData->playSpeed);
   mCurrentMs = 0;
   // Playing time in milliseconds: a sequence of 2 seconds at speed 0.5 lasts 4000. The sign of
   // the speed is dropped because playing backwards takes just as long.
   const F32 life = mThread->getDuration() / mFabs(mData->playSpeed) * 1000.0f;
   // A speed of zero gives an infinite life for a sequence with length, which the clamp turns into
   // U32_MAX. The clamp works in F64 because F32 rounds U32_MAX up to a value that no longer fits
   // the cast.
   mEndingMs = U32(mClamp<F64>(F64(life), 0.0, F64(U32_MAX)));
   Point3F scale = getScale();
   scale.convolve(mData->explosionScale);
   setScale(scale);
   mObjectBox = shape->bounds;
   // Follows both the new scale and the new object box, as the world box is built from them.
   resetWorldBox();
}

void Explosion::playSound()
{
   if (!mData->soundProfile)
      return;
   releaseSound();
   // May return the shared profile or a temporary copy; releaseSound tells them apart later.
   mSoundProfile = mData->soundProfile->makeSubstitutedCopy(mSubstitutionSource, mSubstitutionIndex);
   if (mSoundProfile)
      alxPlayProfile(mSoundProfile, &getTransform());
}

void Explosion::startBurst()
{
   if (!mData->particleEmitter)
      return;
   ParticleEmitter* burst = new ParticleEmitter;
   burst->setDataBlock(mData->particleEmitter->cloneWithSubstitutions(mSubstitutionSource, mSubstitutionIndex));
   if (!burst->registerObject())
   {
      delete burst;
      return;
   }
   // The fade thins the burst: a density of 10 at a fade of 0.5 emits 5 particles.
   burst->emitParticleBurst(getPosition(), mInitialNormal, mData->particleRadius, Point3F(0.0f, 0.0f, 0.0f),
                            mF32ToS32(F32(mData->particleDensity) * mFade));
   // No pointer to the burst is kept, so from here it has to remove itself once its particles are
   // gone.
   burst->setDeleteWhenEmpty();
}

void Explosion::startEmitters()
{
   for (U32 i = 0; i < ExplosionData::EmitterCount; i++)
   {
      ParticleEmitterData* emitterData = mData->emitterList[i];
      if (!emitterData)
         continue;
      ParticleEmitter* emitter = new ParticleEmitter;
      emitter->setDataBlock(emitterData->cloneWithSubstitutions(mSubstitutionSource, mSubstitutionIndex));
      if (!emitter->registerObject())
      {
         Con::warnf("Could not register emitter for particle of class: %s", mData->getName() ? mData->getName() : "");
         delete emitter;
         continue;
      }
      // Stored only after successful registration, so a filled slot holds a live emitter, and a
      // failure leaves its slot empty without stopping the others.
      mEmitters[i] = emitter;
   }
}

// ---- Ticks and frames --------------------------------------------------------------------------------------

void Explosion::processTick(const Move* move)
{
   Parent::processTick(move);
   mCurrentMs += ProcessList::TickMs;
   // The end counts from creation: an explosion whose delay reaches its shapeless life goes
   // without exploding.
   if (mCurrentMs >= mEndingMs)
   {
      // The object is gone after this call, so the return must follow at once and no member may be
      // touched.
      deleteObject();
      return;
   }
   // Both sides are widened to S64, so a delay that the variance took below zero is not compared
   // as a huge unsigned number.
   if (!mExploded && S64(mCurrentMs) > S64(mDelayMs))
      explode();
}

void Explosion::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
   if (seconds == 0.0f || !getServerConnection())
      return;
   const U32 ms = U32(mF32ToS32(seconds * 1000.0f));
   const Point3F position = getPosition();
   // Start and end are the same point because an explosion does not move. The slots stay empty
   // until explode, so nothing is emitted during the delay.
   for (SimObjectPtr<ParticleEmitter>& emitter : mEmitters)
      if (ParticleEmitter* live = emitter)
         live->emitParticlesAlong(position, position, mInitialNormal, Point3F(0.0f, 0.0f, 0.0f), ms);
   if (mShapeInstance && mThread)
      mShapeInstance->advanceThreadTime(mThread, seconds);
}

// Finds the first key at or after the current progress and blends from the key before it. With
// times 0 and 0.5, sizes 1 and 3 and a progress of 0.25, f is 0.5 and the scale is 2. Past the
// last key the scale stays as it was.
void Explosion::updateSizes()
{
   const F32 t = mEndingMs != 0 ? F32(mCurrentMs) / F32(mEndingMs) : 1.0f;
   for (U32 i = 1; i < ExplosionData::KeyCount; i++)
   {
      if (mData->times[i] < t)
         continue;
      const F32 span = mData->times[i] - mData->times[i - 1];
      // Two equal key times give the later key.
      const F32 f = span > 0.0f ? (t - mData->times[i - 1]) / span : 1.0f;
      setScale(mData->sizes[i - 1] * (1.0f - f) + mData->sizes[i] * f);
      return;
   }
}

// ---- Light and drawing --------------------------------------------------------------------------------------

void Explosion::registerLights(LightManager* manager, bool lightingScene)
{
   // Skips the static lighting pass, since a short-lived light must not be baked into the scene.
   if (lightingScene || !mData)
      return;
   const F32 t = mEndingMs != 0 ? F32(mCurrentMs) / F32(mEndingMs) : 1.0f;
   mLight.position = getRenderPosition();
   // Radius and colour move linearly with the progress: from 10 to 2, a quarter of the way
   // through, gives 8.
   mLight.radius = mData->lightStartRadius + (mData->lightEndRadius - mData->lightStartRadius) * t;
   const ColorF& from = mData->lightStartColor;
   const ColorF& to = mData->lightEndColor;
   mLight.colour = ColorF(from.red + (to.red - from.red) * t, from.green + (to.green - from.green) * t,
                         from.blue + (to.blue - from.blue) * t, from.alpha + (to.alpha - from.alpha) * t);
   // The light moves and changes every frame: the light manager's occlusion cache must not
   // keep what it found for the last one.
   mLight.changeStamp++;
   manager->addLight(&mLight);
}

bool Explosion::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   // An object can be reached more than once in a traversal, for instance through several zones;
   // the key pair lets it submit only one image per pass.
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (!mData || !state->isObjectRendered(this))
      return false;
   if (mShapeInstance)
   {
      const Point3F camera = state->getCameraPosition();
      const Point3F position = getPosition();
      // Worked out at submission and kept in mFog, where renderObject reads it.
      mFog = state->getHazeAndFog((position - camera).len(), position.z - camera.z);
   }
   else
      mFog = 0.0f;
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   image->isTranslucent = true;
   image->sortType = SceneRenderImage::SortPoint;
   image->textureSortKey = U32(mData->getId());
   state->setImageRefPoint(this, image);
   state->insertRenderImage(image);
   return false;
}

void Explosion::renderObject(SceneState* state, SceneRenderImage*)
{
   const DglDrawScope scope;
   state->setupObjectProjection(this);
   glMatrixMode(GL_MODELVIEW);

   const Point3F position = getPosition();
   MatrixF model;
   if (mData->faceViewer)
   {
      Point3F toward = position - state->getCameraPosition();
      toward.normalize();
      model = MathUtils::createOrientFromDir(toward);
      // Rolls about the y axis, which points along the line of sight here, so the shape still
      // faces the camera but not every explosion looks alike.
      model.mul(MatrixF(Point3F(0.0f, mRandomRoll, 0.0f)));
   }
   else
      model = MathUtils::createOrientFromDir(mInitialNormal);
   model.setPosition(position);
   dglMultMatrix(model);
   // Must come before the scale is read, because it sets the size for this frame.
   updateSizes();
   const Point3F& scale = getScale();
   glScalef(scale.x, scale.y, scale.z);

   if (mShapeInstance)
   {
      mShapeInstance->selectCurrentDetail();
      mShapeInstance->animate();
      if (mFade == 1.0f)
      {
         mShapeInstance->setAlpha(1.0f);
         TSShapeInstance::setupFog(mFog, state->getFogColor());
      }
      else
      {
         // A partly faded shape takes its fog through alpha instead of the fog colour: a fog of
         // 0.2 and a fade of 0.5 draw it at 0.8 x 0.5 = 0.4.
         TSShapeInstance::setupFog(0.0f, state->getFogColor());
         mShapeInstance->setAlpha((1.0f - mFog) * mFade);
      }
      mShapeInstance->render();
   }

   glDisable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

// ---- Coverage ----------------------------------------------------------------------------------------------

namespace
{
/// Whether an object is exposed to a blast at the point: a clear ray to its centre, or a clear
/// ray from one unit above the point.
F32 explosionCoverage(const Point3F& point, SceneObject* object, U32 mask)
{
   // The box centre is in object space, so it is scaled first and then transformed into the world.
   Point3F center = object->getObjBox().getCenter();
   center.convolve(object->getScale());
   object->getTransform().mulP(center);
   Container* container = object->getContainer();
   // Otherwise the ray to the centre would hit the object itself and report it as covered. Each
   // path below reaches the matching enableCollision.
   object->disableCollision();
   RayInfo info;
   F32 coverage = 1.0f;
   if (container->castRay(point, center, mask, &info))
   {
      const Point3F above = point + Point3F(0.0f, 0.0f, 1.0f);
      // The ray upwards matters too: under a low ceiling the raised point would lie beyond the
      // obstacle and could see the object wrongly.
      coverage = !container->castRay(point, above, mask, &info) && !container->castRay(above, center, mask, &info)
                    ? 1.0f
                    : 0.0f;
   }
   object->enableCollision();
   return coverage;
}
} // namespace

ConsoleFunction(calcExplosionCoverage, F32, 4, 4)
{
   Point3F point(0.0f, 0.0f, 0.0f);
   // Coordinates missing from the string stay at 0.
   std::sscanf(argv[1], "%g %g %g", &point.x, &point.y, &point.z);
   // Base 0 accepts decimal and 0x notation. Parsing in 64 bits and then narrowing lets a script
   // mask written as -1 come out with all 32 bits set.
   const U32 mask = U32(std::strtoll(argv[3], nullptr, 0));
   SceneObject* object = nullptr;
   if (!Sim::findObject(argv[2], object))
   {
      Con::warnf("calcExplosionCoverage: couldn't find object: %d", Platform::atoi(argv[2]));
      // Failures answer 1, full exposure, so a script that scales damage by the result does not
      // lose it.
      return 1.0f;
   }
   if (object->isClientObject() || !object->getContainer())
   {
      Con::warnf("calcExplosionCoverage: object is on the client, or not in the container system");
      return 1.0f;
   }
   return explosionCoverage(point, object, mask);
}
