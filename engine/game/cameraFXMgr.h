// Camera effects: short-lived transforms multiplied into the client's camera, such as the
// shaking after an explosion or a hard landing. CameraFX is the base of an effect (its elapsed
// time, duration and current transform), CameraShake the one kind: it turns and moves the
// camera along each axis by a sine of its own frequency, with an amplitude that falls off over
// the effect's duration. The camera-effects manager keeps the local client's active effects,
// advances them once per frame in the order they were added and multiplies their transforms
// into one; the player's camera applies that combined transform to the view.
//
// The manager owns what it is given: it deletes an effect in the update in which its elapsed
// time reaches its duration (after the effect has contributed to that frame), and every effect
// left when it is cleared.
#pragma once

#include "core/vector.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"

class CameraFX
{
public:
   CameraFX() : mTransform(true) {}
   virtual ~CameraFX() = default;
   CameraFX(const CameraFX&) = delete;
   CameraFX& operator=(const CameraFX&) = delete;

   /// Advances the effect by dt seconds.
   virtual void update(F32 dt) { mElapsed += dt; }

   F32 getElapsed() const { return mElapsed; }
   F32 getDuration() const { return mDuration; }
   void setDuration(F32 duration) { mDuration = duration; }
   bool isDone() const { return mDuration <= mElapsed; }
   const MatrixF& getTransform() const { return mTransform; }

protected:
   F32 mElapsed = 0.0f;  ///< seconds since the effect started
   F32 mDuration = 1.0f; ///< seconds it lasts
   MatrixF mTransform;
};

class CameraShake : public CameraFX
{
public:
   /// Phases from the global random generator: (0, r1, r2), two successive draws in [0, 1].
   void init();
   /// The amplitude falls to amplitude / (falloff x p + 1)^2 at p, the share of the duration
   /// gone (1 for a duration not above 0; a falloff below 0 counts as 0). Each axis moves by a
   /// sine of its frequency times that amplitude, and turns by ten degrees per unit moved.
   void update(F32 dt) override;

   void setFrequency(const Point3F& frequency) { mFrequency = frequency; }
   void setAmplitude(const Point3F& amplitude) { mAmplitude = amplitude; }
   void setFalloff(F32 falloff) { mFalloff = falloff; }
   const Point3F& getPhase() const { return mPhase; }
   const Point3F& getCurrentAmplitude() const { return mCurrentAmplitude; }

private:
   Point3F mFrequency = Point3F(0.0f, 0.0f, 0.0f); ///< oscillations per second per axis
   Point3F mAmplitude = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mCurrentAmplitude = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mPhase = Point3F(0.0f, 0.0f, 0.0f); ///< seconds per axis
   F32 mFalloff = 10.0f;
};

class CameraFXManager
{
public:
   CameraFXManager() : mCombined(true) {}
   ~CameraFXManager() { clear(); }
   CameraFXManager(const CameraFXManager&) = delete;
   CameraFXManager& operator=(const CameraFXManager&) = delete;

   /// Takes the effect unless it is already in the list.
   void addFX(CameraFX* effect);
   /// Advances every effect by dt seconds, multiplies their transforms in list order, and
   /// deletes the effects that have ended.
   void update(F32 dt);
   /// Deletes every effect.
   void clear();

   const MatrixF& getTransform() const { return mCombined; }
   U32 getCount() const { return mEffects.size(); }

private:
   Vector<CameraFX*> mEffects;
   MatrixF mCombined;
};

/// The local client's camera effects.
extern CameraFXManager gCamFXMgr;
