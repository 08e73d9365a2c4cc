// Camera effects: the shake's step and the manager's list.
#include "game/cameraFXMgr.h"
#include "math/mMathFn.h"
#include "math/mRandom.h"

CameraFXManager gCamFXMgr;

void CameraShake::init()
{
   MRandomLCG& random = MRandom::scriptGenerator();
   const F32 second = random.randF();
   const F32 third = random.randF();
   mPhase.set(0.0f, second, third);
}

void CameraShake::update(F32 dt)
{
   mElapsed += dt;
   // No NaN from a shake that lasts no time or whose falloff would grow it.
   const F32 share = mDuration > 0.0f ? getMin(mElapsed / mDuration, 1.0f) : 1.0f;
   const F32 falloff = getMax(mFalloff, 0.0f);
   const F32 root = falloff * share + 1.0f;
   const F32 fade = 1.0f / (root * root);
   mCurrentAmplitude = mAmplitude * fade;

   // Each unit of offset turns the camera by ten degrees about that axis.
   Point3F offset, angles;
   for (U32 axis = 0; axis < 3; axis++)
   {
      offset[axis] = mSin((mPhase[axis] + mElapsed) * M_2PI_F * mFrequency[axis]) * mCurrentAmplitude[axis];
      angles[axis] = offset[axis] * 10.0f * M_PI_F / 180.0f;
   }
   mTransform = MatrixF(angles);
   mTransform.setPosition(offset);
}

void CameraFXManager::addFX(CameraFX* effect)
{
   if (effect && mEffects.indexOf(effect) < 0)
      mEffects.push_back(effect);
}

void CameraFXManager::update(F32 dt)
{
   mCombined = MatrixF(true);
   for (U32 i = 0; i < mEffects.size();)
   {
      CameraFX* effect = mEffects[i];
      effect->update(dt);
      mCombined.mul(effect->getTransform());
      // An effect counts in the frame it ends.
      if (effect->isDone())
      {
         mEffects.erase(i);
         delete effect;
      }
      else
         i++;
   }
}

void CameraFXManager::clear()
{
   for (CameraFX* effect : mEffects)
      delete effect;
   mEffects.clear();
}
