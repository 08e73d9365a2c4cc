// Particle emitters: ParticleEmitterData, the datablock of how an emitter ejects particles, and
// ParticleEmitter, the client-side object that ejects them. Its owner (an explosion, a splash,
// debris, a projectile, a shape) makes it with a datablock, registers it, and then every frame
// or tick tells it where to emit: at a point (emitParticles) or along a segment
// (emitParticlesAlong), for a number of milliseconds, or as a burst of a number of particles
// around a point (emitParticleBurst). Told to delete itself when empty, the emitter goes once
// its last particle has died. Particles age with the frames; until emitters take particle
// kinds of their own, each lives the default particle life and drifts with its velocity.
#pragma once

#include "core/color.h"
#include "core/vector.h"
#include "game/fx/fxObject.h"

class ParticleEmitterData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   DECLARE_CONOBJECT(ParticleEmitterData);
};

DefineConsoleType(TypeParticleEmitterDataPtr)

/// One live particle of an emitter.
struct Particle
{
   Point3F position;
   Point3F velocity;    ///< units per second
   Point3F orientation; ///< the direction it was ejected along
   U32 lifetime = 0;    ///< ms
   U32 age = 0;         ///< ms
};

class ParticleEmitter : public FxObject
{
   typedef FxObject Parent;

public:
   DECLARE_CONOBJECT(ParticleEmitter);

   /// Takes only a ParticleEmitterData.
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   /// The colours of the particles to come.
   void setColors(const Vector<ColorF>& colors);
   const Vector<ColorF>& getColors() const { return mColors; }
   /// Emits at the point (from the last point, when useLast is set) for that many milliseconds.
   void emitParticles(const Point3F& point, bool useLast, const Point3F& axis, const Point3F& velocity, U32 ms);
   /// Emits along the segment for that many milliseconds.
   void emitParticlesAlong(const Point3F& start, const Point3F& end, const Point3F& axis, const Point3F& velocity,
                           U32 ms);
   /// Emits count particles at once, in the box around the point that reaches radius to
   /// either side across the normal and radius along it, each ejected away from the point.
   void emitParticleBurst(const Point3F& point, const Point3F& normal, F32 radius, const Point3F& velocity,
                          S32 count);
   const Vector<Particle>& getParticles() const { return mParticles; }
   /// Ages the particles by the frame's time, drops those past their life and moves the rest.
   void advanceTime(F32 seconds) override;
   /// The emitter deletes itself once its last particle has died.
   void setDeleteWhenEmpty() { mDeleteWhenEmpty = true; }
   bool getDeleteWhenEmpty() const { return mDeleteWhenEmpty; }
   const Point3F& getLastPoint() const { return mLastPoint; }

protected:
   /// An emitter lives until its owner lets it go and its last particle has died.
   bool isAlive() const override { return !mDeleteWhenEmpty || !mParticles.empty(); }

private:
   Vector<Particle> mParticles;
   Vector<ColorF> mColors;
   Point3F mLastPoint = Point3F(0.0f, 0.0f, 0.0f);
   bool mDeleteWhenEmpty = false;
};
