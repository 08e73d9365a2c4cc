// Splashes: the datablock (fields, ranges, links, textures, the wire form) and the client-side
// object's life and rings.
#include "game/fx/splash.h"

#include "audio/audioDataBlock.h"
#include "console/consoleTypes.h"
#include "math/mathTypes.h"
#include "core/bitStream.h"
#include "game/dataBlockRefs.h"
#include "game/effectGenerators.h"
#include "game/fx/explosion.h"
#include "game/fx/fxValues.h"
#include "game/fx/particleEmitter.h"
#include "game/processList.h"
#include "math/mQuat.h"
#include "platform/platformFile.h"
#include <cmath>

// Plays a water splash from a datablock whose values are exposed to script, sent, repaired and
// linked before use. unpackData stores values and ids as received, and preload then repairs the
// ranges and turns the ids into pointers. A Splash draws its lifetime in onAdd and starts its
// emitters and explosion there. After that processTick counts milliseconds and advanceTime ages,
// moves and emits rings by seconds. They meet in mDead, which stops new rings and starts the
// acceleration of the old ones. The splash owns the rings in mRings and keeps them oldest first,
// an order that both the cap and the drawing rely on.
IMPLEMENT_CO_DATABLOCK(SplashData);
IMPLEMENT_CONOBJECT(Splash);
ConsoleDatablockType(SplashData)

namespace
{
const F32 Gravity = -9.8f;           // units per second squared, along z
const F32 DefaultEjectionFreq = 5.0f; // rings per second
const F32 MaxEjectionFreq = 1000.0f;
const F32 MaxRingLifetime = 60.0f;   // seconds

const char* nameOf(const SimObject* object)
{
   // An unnamed object gives an empty string, because the result goes straight to a %s in the
   // warnings.
   return object->getName() ? object->getName() : "";
}
} // namespace

// ---- The datablock -----------------------------------------------------------------------------------

SplashData::SplashData()
{
   // The header gives these pointers no initial value, so without this loop packData would test an
   // indeterminate pointer.
   for (StringTableEntry& name : textureName)
      name = StringTable->insert("");
}

void SplashData::registerFields()
{
   Parent::registerFields();
   addField("soundProfile", TypeAudioProfilePtr, Offset(soundProfile, SplashData));
   addField("scale", TypePoint3F, Offset(scale, SplashData));
   addField("emitter", TypeParticleEmitterDataPtr, Offset(emitterList, SplashData), EmitterCount);
   addField("delayMS", TypeS32, Offset(delayMS, SplashData));
   addField("delayVariance", TypeS32, Offset(delayVariance, SplashData));
   addField("lifetimeMS", TypeS32, Offset(lifetimeMS, SplashData));
   addField("lifetimeVariance", TypeS32, Offset(lifetimeVariance, SplashData));
   addField("width", TypeF32, Offset(width, SplashData));
   addField("numSegments", TypeS32, Offset(numSegments, SplashData));
   addField("velocity", TypeF32, Offset(velocity, SplashData));
   addField("height", TypeF32, Offset(height, SplashData));
   addField("acceleration", TypeF32, Offset(acceleration, SplashData));
   addField("times", TypeF32, Offset(times, SplashData), KeyCount);
   addField("colors", TypeColorF, Offset(colors, SplashData), KeyCount);
   addField("texture", TypeFilename, Offset(textureName, SplashData), TextureCount);
   addField("texWrap", TypeF32, Offset(texWrap, SplashData));
   addField("texFactor", TypeF32, Offset(texFactor, SplashData));
   addField("ejectionFreq", TypeF32, Offset(ejectionFreq, SplashData));
   addField("ejectionAngle", TypeF32, Offset(ejectionAngle, SplashData));
   addField("ringLifetime", TypeF32, Offset(ringLifetime, SplashData));
   addField("startRadius", TypeF32, Offset(startRadius, SplashData));
   addField("explosion", TypeExplosionDataPtr, Offset(explosion, SplashData));
}

namespace
{
/// A value that is not finite takes the field's default, with a warning naming it.
void finiteOrWarn(const char* name, const char* field, F32& value, F32 defaultValue)
{
   if (std::isfinite(value))
      return;
   Con::warnf("SplashData(%s) %s is not a finite number; %g used", name, field, defaultValue);
   value = defaultValue;
}
} // namespace

// Non-finite values are replaced first, because a NaN fails both ringLifetime comparisons below
// and would pass through them unchanged. The range checks after that can count on real numbers.
void SplashData::validate()
{
   const char* name = nameOf(this);
   finiteOrWarn(name, "width", width, 4.0f);
   finiteOrWarn(name, "velocity", velocity, 5.0f);
   finiteOrWarn(name, "height", height, 0.0f);
   finiteOrWarn(name, "acceleration", acceleration, 0.0f);
   finiteOrWarn(name, "texWrap", texWrap, 1.0f);
   finiteOrWarn(name, "texFactor", texFactor, 3.0f);
   finiteOrWarn(name, "ejectionFreq", ejectionFreq, DefaultEjectionFreq);
   finiteOrWarn(name, "ejectionAngle", ejectionAngle, 45.0f);
   finiteOrWarn(name, "ringLifetime", ringLifetime, 1.0f);
   finiteOrWarn(name, "startRadius", startRadius, 0.5f);
   finiteOrWarn(name, "scale.x", scale.x, 1.0f);
   finiteOrWarn(name, "scale.y", scale.y, 1.0f);
   finiteOrWarn(name, "scale.z", scale.z, 1.0f);
   for (U32 i = 0; i < KeyCount; i++)
      finiteOrWarn(name, "times", times[i], i == 0 ? 0.0f : 1.0f);

   // A ring has numSegments + 1 points, so the lower limit of 2 still gives a triangle and the
   // upper one bounds what createRing allocates for each ring.
   if (numSegments < MinSegments || numSegments > MaxSegments)
   {
      const S32 limit = numSegments < MinSegments ? S32(MinSegments) : S32(MaxSegments);
      Con::warnf("SplashData(%s) numSegments limited to %d", name, limit);
      numSegments = limit;
   }
   // The frequency is a divisor in onAdd and emitRings, so zero must not get through. A bad value
   // goes back to the default instead of the nearest limit: 2000 becomes 5, not 1000.
   if (!(ejectionFreq > 0.0f && ejectionFreq <= MaxEjectionFreq))
   {
      Con::warnf("SplashData(%s) ejectionFreq must be above 0 and at most %g; %g used", name, MaxEjectionFreq,
                 DefaultEjectionFreq);
      ejectionFreq = DefaultEjectionFreq;
   }
   // processTick turns this into milliseconds and then into an unsigned number. With the range 0
   // to 60 that is at most 60000, and a negative value can't wrap to a huge one.
   if (ringLifetime < 0.0f || ringLifetime > MaxRingLifetime)
   {
      const F32 limit = ringLifetime < 0.0f ? 0.0f : MaxRingLifetime;
      Con::warnf("SplashData(%s) ringLifetime limited to %g", name, limit);
      ringLifetime = limit;
   }
   // A negative variance would turn the spread's modulus around.
   if (delayVariance < 0)
   {
      Con::warnf("SplashData(%s) delayVariance < 0", name);
      delayVariance = 0;
   }
   if (lifetimeVariance < 0)
   {
      Con::warnf("SplashData(%s) lifetimeVariance < 0", name);
      lifetimeVariance = 0;
   }
}

bool SplashData::preload(bool server, char errorBuffer[256])
{
   // The splash's own repairs come first, so that a value a server sent that is not finite takes
   // the splash's default with its warning instead of failing the datablock.
   validate();
   if (!Parent::preload(server, errorBuffer))
      return false;
   if (!server)
   {
      for (U32 i = 0; i < EmitterCount; i++)
         FxValues::resolve(emitterList[i], emitterIds[i],
                           "SplashData::onAdd: Invalid packet, bad datablockId(particle emitter): 0x%x");
      // A name that is missing, empty or refused by isSafePath resets its slot to an empty handle,
      // so a repeated preload leaves no earlier texture behind.
      for (U32 i = 0; i < TextureCount; i++)
         if (textureName[i] && textureName[i][0] && Platform::isSafePath(textureName[i]))
            mTextures[i] = TextureHandle(textureName[i], TexMesh, false);
         else
            mTextures[i] = TextureHandle();
   }
   // Outside the client branch, so the explosion link is resolved on the server too, unlike the
   // emitters and textures.
   FxValues::resolve(explosion, explosionId, "SplashData::preload: Invalid packet, bad datablockId(explosion): %d");
   return true;
}

// The order and types here must match unpackData line for line, since the stream carries no field
// names or counts. The arrays go out whole at their fixed sizes, so changing an enum count changes
// the wire form. soundProfile is not written.
void SplashData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writePoint3F(scale);
   stream->write(delayMS);
   stream->write(delayVariance);
   stream->write(lifetimeMS);
   stream->write(lifetimeVariance);
   stream->write(width);
   stream->write(numSegments);
   stream->write(velocity);
   stream->write(height);
   stream->write(acceleration);
   stream->write(texWrap);
   stream->write(texFactor);
   stream->write(ejectionFreq);
   stream->write(ejectionAngle);
   stream->write(ringLifetime);
   stream->write(startRadius);
   writeDataBlockRef(stream, explosion);
   for (const ParticleEmitterData* emitter : emitterList)
      writeDataBlockRef(stream, emitter);
   for (const ColorF& color : colors)
      stream->writeColorF(color);
   for (const F32 time : times)
      stream->write(time);
   for (StringTableEntry name : textureName)
      stream->writeString(name ? name : "", NameLength);
}

// Mirrors packData. Links arrive as ids and stay in explosionId and emitterIds until preload
// resolves them, and the numbers are stored unchecked until validate runs there.
void SplashData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->readPoint3F(&scale);
   stream->read(&delayMS);
   stream->read(&delayVariance);
   stream->read(&lifetimeMS);
   stream->read(&lifetimeVariance);
   stream->read(&width);
   stream->read(&numSegments);
   stream->read(&velocity);
   stream->read(&height);
   stream->read(&acceleration);
   stream->read(&texWrap);
   stream->read(&texFactor);
   stream->read(&ejectionFreq);
   stream->read(&ejectionAngle);
   stream->read(&ringLifetime);
   stream->read(&startRadius);
   explosionId = readDataBlockRef(stream);
   for (S32& id : emitterIds)
      id = readDataBlockRef(stream);
   for (ColorF& color : colors)
      stream->readColorF(&color);
   for (F32& time : times)
      stream->read(&time);
   char text[BitStream::StringBufferSize];
   for (StringTableEntry& name : textureName)
   {
      stream->readString(text);
      // The buffer is reused for the next name, so each one is interned before the loop goes on.
      name = StringTable->insert(text);
   }
}

// ---- Rings ----------------------------------------------------------------------------------------------

F32 SplashRing::alpha() const
{
   // A ring without a lifetime counts as finished, which avoids a division by zero and gives alpha
   // 0. With a lifetime of 1 second, 0.25 elapsed gives 0.5 and 0.75 gives 0.25.
   const F32 t = lifetime > 0.0f ? elapsed / lifetime : 1.0f;
   return t < 0.5f ? 2.0f * t : 1.0f - t;
}

Splash::Splash() = default;

Splash::~Splash()
{
   freeRings();
}

// Clearing the list after the deletes lets both onRemove and the destructor call this without
// freeing a ring twice.
void Splash::freeRings()
{
   for (SplashRing* ring : mRings)
      delete ring;
   mRings.clear();
}

// mData changes only once the cast and the parent have both accepted the block, so a refused one
// leaves the current data in place. The script callback comes last and sees the new mData.
bool Splash::onNewDataBlock(GameBaseData* dataBlock)
{
   SplashData* data = dynamic_cast<SplashData*>(dataBlock);
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   mData = data;
   scriptOnNewDataBlock();
   return true;
}

void Splash::setInitialState(const Point3F& position, const Point3F& normal, F32 fade)
{
   mInitialPosition = position;
   mInitialNormal = normal;
   mFade = fade;
   mFog = 0.0f;
}

ParticleEmitter* Splash::getEmitter(U32 slot) const
{
   return slot < U32(SplashData::EmitterCount) ? mEmitters[slot].getObject() : nullptr;
}

bool Splash::onAdd()
{
   // Without a server connection the splash refuses to register, which keeps it a client-side
   // object.
   if (!getServerConnection() || !Parent::onAdd())
      return false;
   if (!mData && !onNewDataBlock(mDataBlock))
      return false;

   // Both drawn whatever the variances; the delay is not used.
   MRandomLCG& random = EffectGenerators::splash();
   // The result is dropped, but the draw still advances the shared generator. Without it the
   // lifetime below would get a different number from the same sequence.
   FxValues::spread(random, mData->delayVariance);
   // Summed in 64 bits because two large S32 fields could overflow. validate sets no range for
   // lifetimeMS, so a total of -500 is clamped to 0 and the splash is dead at its first tick.
   const S64 ending = S64(mData->lifetimeMS) + FxValues::spread(random, mData->lifetimeVariance);
   mEndingMs = U32(mClamp<S64>(ending, 0, S64(U32_MAX)));
   // The timer starts one full period ahead, so the first emitRings call makes a ring at once
   // instead of waiting 0.2 seconds at 5 rings per second.
   mRingTimer = 1.0f / mData->ejectionFreq;

   for (U32 i = 0; i < SplashData::EmitterCount; i++)
   {
      ParticleEmitterData* emitterData = mData->emitterList[i];
      if (!emitterData)
         continue;
      ParticleEmitter* emitter = new ParticleEmitter;
      // An emitter that fails either step is still owned here and is deleted. Its slot stays null
      // and the splash plays on without it.
      if (!emitter->onNewDataBlock(emitterData) || !emitter->registerObject())
      {
         Con::warnf("Could not register emitter for particle of class: %s", nameOf(mData));
         delete emitter;
         continue;
      }
      mEmitters[i] = emitter;
   }
   spawnExplosion();

   mObjectBox = Box3F(Point3F(-1.0f, -1.0f, -1.0f), Point3F(1.0f, 1.0f, 1.0f));
   resetWorldBox();
   joinClientWorld();
   return true;
}

// Places the explosion at the splash's own transform, so the owner must have set that before
// registering the splash. The explosion gets a chain depth one above the splash's, so a splash at
// depth 2 starts one at depth 3. Until registerObject succeeds the explosion belongs to this
// method, hence the delete on both failure paths.
void Splash::spawnExplosion()
{
   if (!mData->explosion || !canStartEffects())
      return;
   Explosion* explosion = new Explosion;
   explosion->setChainDepth(mChainDepth + 1);
   if (!explosion->onNewDataBlock(mData->explosion))
   {
      delete explosion;
      return;
   }
   const Point3F position = getPosition();
   MatrixF transform = getTransform();
   transform.setPosition(position);
   explosion->setTransform(transform);
   explosion->setInitialState(position, Point3F(0.0f, 0.0f, 1.0f), 1.0f);
   if (!explosion->registerObject())
      delete explosion;
}

void Splash::onRemove()
{
   for (SimObjectPtr<ParticleEmitter>& emitter : mEmitters)
   {
      // The emitter is not deleted here but told to go once it is empty, so particles already in
      // the air can finish. The pointer may be null if the emitter never started or is already
      // gone.
      if (ParticleEmitter* live = emitter)
         live->setDeleteWhenEmpty();
      emitter = nullptr;
   }
   freeRings();
   Parent::onRemove();
}

void Splash::processTick(const Move* move)
{
   Parent::processTick(move);
   mCurrentMs += ProcessList::TickMs;
   if (mCurrentMs >= mEndingMs)
      mDead = true;
   // Widened to 64 bits because mEndingMs can be as high as U32_MAX and the sum would wrap. With a
   // lifetime of 1000 ms and a ringLifetime of 1 second, the splash dies at the first tick to
   // reach 1000 and is deleted at the first to reach 2000.
   const U64 lastRingEnds = U64(mEndingMs) + U64(mF32ToS32(mData->ringLifetime * 1000.0f));
   if (mCurrentMs >= lastRingEnds)
      deleteObject();
}

// The order matters. Colours are taken from each ring's age before this step, then the rings age
// and move, and new rings come last so that they are not moved twice. The emitters run until the
// splash is removed, as their loop does not test mDead.
void Splash::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
   if (seconds == 0.0f)
      return;
   mElapsed += seconds;
   updateColors();
   const U32 ms = U32(mF32ToS32(seconds * 1000.0f));
   const Point3F position = getPosition();
   for (SimObjectPtr<ParticleEmitter>& emitter : mEmitters)
      if (ParticleEmitter* live = emitter)
         live->emitParticlesAlong(position, position, mInitialNormal, Point3F(0.0f, 0.0f, 0.0f), ms);
   updateRings(seconds);
   if (!mDead)
      emitRings(seconds);
}

// Blends between the first key at or after the ring's age and the key before it. With times 0, 1,
// 1, 1 an age of 0.25 takes a quarter of colour 1 and three quarters of colour 0. An age past the
// last key matches none, and the ring keeps its colour.
void Splash::updateColors()
{
   for (SplashRing* ring : mRings)
   {
      const F32 t = ring->lifetime > 0.0f ? ring->elapsed / ring->lifetime : 1.0f;
      for (U32 i = 1; i < SplashData::KeyCount; i++)
      {
         if (!(t <= mData->times[i]))
            continue;
         const F32 span = mData->times[i] - mData->times[i - 1];
         // Two equal key times give the later key.
         const F32 f = span > 0.0f ? (t - mData->times[i - 1]) / span : 1.0f;
         const ColorF& a = mData->colors[i - 1];
         const ColorF& b = mData->colors[i];
         ring->color = ColorF(a.red * (1.0f - f) + b.red * f, a.green * (1.0f - f) + b.green * f,
                              a.blue * (1.0f - f) + b.blue * f, a.alpha * (1.0f - f) + b.alpha * f);
         break;
      }
   }
}

// Compacts the list in place: kept never passes the read position, so no unread pointer is
// overwritten. If the first of three rings has expired, the other two move to slots 0 and 1 and
// stay oldest first.
void Splash::updateRings(F32 dt)
{
   U32 kept = 0;
   for (SplashRing* ring : mRings)
   {
      ring->elapsed += dt;
      if (ring->lifetime > ring->elapsed)
      {
         updateRing(*ring, dt);
         mRings[kept++] = ring;
      }
      else
         delete ring;
   }
   mRings.setSize(kept);
}

void Splash::emitRings(F32 dt)
{
   mRingTimer += dt;
   const F32 frequency = mData->ejectionFreq;
   // At 5 rings per second, a timer of 0.25 holds one whole period. One ring is made, 0.05 seconds
   // stay on the timer, and that remainder is also how far the ring is moved on below.
   const U32 count = U32(mF32ToS32(mRingTimer * frequency));
   mRingTimer -= F32(count) / frequency;
   // More rings than a splash keeps: only the newest are made.
   const U32 made = getMin(count, U32(MaxLiveRings));
   // Counts down so that the ring born earliest is added first, which keeps mRings oldest first.
   // When count is 0 the body never runs, so the division by count is never reached.
   for (U32 k = made; k-- > 0;)
   {
      SplashRing* ring = createRing();
      // Moved by the time since it would have been born.
      updateRing(*ring, (F32(k) / F32(count)) * dt + mRingTimer);
      addRing(ring);
   }
}

void Splash::addRing(SplashRing* ring)
{
   // The oldest ring makes room for the new one. The warning is given once per splash, since a
   // full list would otherwise repeat it for each ring.
   if (mRings.size() >= U32(MaxLiveRings))
   {
      if (!mRingCapWarned)
         Con::warnf("Splash(%s) rings limited to %d", nameOf(mData), S32(MaxLiveRings));
      mRingCapWarned = true;
      delete mRings[0];
      mRings.erase(U32(0));
   }
   mRings.push_back(ring);
}

// Tilts the up vector once by ejectionAngle, then turns it about z for each point, so all points
// share one speed and climb: velocity 5 at 45 degrees rises at about 3.5. The caller owns the ring
// until addRing takes it.
SplashRing* Splash::createRing() const
{
   SplashRing* ring = new SplashRing;
   const U32 count = U32(mData->numSegments) + 1;
   ring->points.setSize(count);
   MatrixF tilt;
   AngAxisF(Point3F(-1.0f, 0.0f, 0.0f), mDegToRad(mData->ejectionAngle)).setMatrix(&tilt);
   Point3F up(0.0f, 0.0f, 1.0f);
   tilt.mulV(up);
   const Point3F center = getPosition();
   for (U32 i = 0; i < count; i++)
   {
      // Dividing by count leaves the last point one step short of a full turn. Ten segments give
      // 11 points, and buildSegment closes the gap by repeating the first.
      const F32 phi = 2.0f * F32(M_PI) * F32(i) / F32(count);
      MatrixF turn;
      AngAxisF(Point3F(0.0f, 0.0f, 1.0f), phi).setMatrix(&turn);
      Point3F direction;
      turn.mulV(up, &direction);
      Point3F out;
      turn.mulV(Point3F(-1.0f, 0.0f, 0.0f), &out);
      ring->points[i].position = center + out * mData->startRadius;
      ring->points[i].velocity = direction * mData->velocity;
   }
   // updateColors has already run in this step, so a new ring needs the first key's colour to be
   // drawn with.
   ring->color = mData->colors[0];
   ring->lifetime = mData->ringLifetime;
   ring->elapsed = 0.0f;
   // The coordinate starts again each second: at 2.25 seconds with a texFactor of 3 it is 0.75.
   ring->v = std::fmod(mElapsed, 1.0f) * mData->texFactor;
   return ring;
}

// Serves both the normal step and the catch-up of a ring just made, and leaves elapsed alone.
// Velocity changes before position: a point rising at 3.5 for 0.1 seconds slows to 2.52 and climbs
// 0.252.
void Splash::updateRing(SplashRing& ring, F32 dt) const
{
   for (SplashRing::Point& point : ring.points)
   {
      if (mDead)
      {
         Point3F along = point.velocity;
         along.normalize();
         point.velocity += along * (mData->acceleration * dt);
      }
      point.velocity.z += Gravity * dt;
      point.position += point.velocity * dt;
   }
}
