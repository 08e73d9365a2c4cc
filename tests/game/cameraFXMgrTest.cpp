// Camera effects: a shake's falloff and its transform, and the manager's list, which applies
// every effect in the order added, keeps each once, and deletes each in the frame it ends.
#include "game/cameraFXMgr.h"
#include "math/mMathFn.h"
#include "math/mRandom.h"
#include <cmath>
#include <gtest/gtest.h>

namespace
{
/// An effect that moves the camera a fixed step and tells when it is deleted.
class StepFX : public CameraFX
{
public:
   StepFX(const Point3F& step, F32 duration, int* deleted) : mDeleted(deleted)
   {
      mDuration = duration;
      mTransform.setPosition(step);
   }
   ~StepFX() override { ++*mDeleted; }

private:
   int* mDeleted;
};

CameraShake* makeShake(const Point3F& amplitude, F32 duration, F32 falloff)
{
   CameraShake* shake = new CameraShake;
   shake->setFrequency(Point3F(1, 2, 3));
   shake->setAmplitude(amplitude);
   shake->setDuration(duration);
   shake->setFalloff(falloff);
   shake->init();
   return shake;
}

bool isIdentity(const MatrixF& m)
{
   const MatrixF identity(true);
   for (U32 i = 0; i < 16; i++)
      if (m[i] != identity[i])
         return false;
   return true;
}

bool isFinite(const MatrixF& m)
{
   for (U32 i = 0; i < 16; i++)
      if (!std::isfinite(m[i]))
         return false;
   return true;
}
} // namespace

TEST(CameraShake, TheAmplitudeFallsWithTheSquareOfTheFalloffOverTheDuration)
{
   CameraShake* shake = makeShake(Point3F(1, 2, 4), 2.0f, 10.0f);
   shake->update(1.0f); // half the duration: 1 / (10 x 0.5 + 1)^2
   EXPECT_EQ(shake->getCurrentAmplitude(), Point3F(1.0f / 36.0f, 2.0f / 36.0f, 4.0f / 36.0f));
   shake->update(1.0f); // at the end, 1/121 of the start
   EXPECT_EQ(shake->getCurrentAmplitude().x, 1.0f / 121.0f);

   // Each axis moves by its sine and turns ten degrees per unit moved.
   const Point3F phase = shake->getPhase();
   const F32 x = std::sin((phase.x + 2.0f) * 2.0f * 3.1415927f * 1.0f) / 121.0f;
   const F32 z = std::sin((phase.z + 2.0f) * 2.0f * 3.1415927f * 3.0f) * 4.0f / 121.0f;
   EXPECT_NEAR(shake->getTransform().getPosition().x, x, 1e-5);
   EXPECT_NEAR(shake->getTransform().getPosition().z, z, 1e-5);
   const MatrixF turned(Point3F(x, 0, z) * (10.0f * 3.1415927f / 180.0f));
   EXPECT_NEAR(shake->getTransform()[0], turned[0], 1e-4);
   delete shake;
}

TEST(CameraShake, ThePhasesComeFromTheGlobalGenerator)
{
   MRandom::setScriptSeed(1234);
   CameraShake first;
   first.init();
   MRandom::setScriptSeed(1234);
   MRandomLCG& random = MRandom::scriptGenerator();
   const F32 second = random.randF();
   const F32 third = random.randF();
   EXPECT_EQ(first.getPhase(), Point3F(0.0f, second, third));
   EXPECT_GE(second, 0.0f);
   EXPECT_LE(third, 1.0f);
}

TEST(CameraShake, NoDurationOrANegativeFalloffGivesNoNaN)
{
   struct Case
   {
      F32 duration, falloff, factor;
   };
   for (const Case& c : {Case{0.0f, 10.0f, 1.0f / 121.0f}, Case{-1.0f, 10.0f, 1.0f / 121.0f}, Case{0.0f, -1.0f, 1.0f},
                         Case{1.0f, -5.0f, 1.0f}})
   {
      CameraShake* shake = makeShake(Point3F(1, 1, 1), c.duration, c.falloff);
      shake->update(0.0f);
      EXPECT_TRUE(isFinite(shake->getTransform())) << c.duration << " " << c.falloff;
      EXPECT_EQ(shake->getCurrentAmplitude().x, c.factor) << c.duration << " " << c.falloff;
      delete shake;
   }
}

TEST(CameraFXManager, EffectsApplyInOrderOnceEachAndGoInTheFrameTheyEnd)
{
   CameraFXManager manager;
   manager.update(0.016f);
   EXPECT_TRUE(isIdentity(manager.getTransform()));

   int deleted = 0;
   StepFX* brief = new StepFX(Point3F(1, 0, 0), 0.0f, &deleted);
   StepFX* longer = new StepFX(Point3F(0, 2, 0), 0.05f, &deleted);
   manager.addFX(brief);
   manager.addFX(longer);
   manager.addFX(brief);
   EXPECT_EQ(manager.getCount(), 2u);

   // The brief one counts in its only frame and is deleted with it.
   manager.update(0.032f);
   EXPECT_EQ(manager.getTransform().getPosition(), Point3F(1, 2, 0));
   EXPECT_EQ(deleted, 1);
   EXPECT_EQ(manager.getCount(), 1u);
   manager.update(0.032f);
   EXPECT_EQ(manager.getTransform().getPosition(), Point3F(0, 2, 0));
   EXPECT_EQ(deleted, 2);
   manager.update(0.032f);
   EXPECT_TRUE(isIdentity(manager.getTransform()));

   // A shake of no amplitude moves nothing; clearing deletes what is left.
   manager.addFX(makeShake(Point3F(0, 0, 0), 1.0f, 10.0f));
   manager.update(0.5f);
   EXPECT_TRUE(isIdentity(manager.getTransform()));
   manager.addFX(new StepFX(Point3F(0, 0, 1), 5.0f, &deleted));
   manager.clear();
   EXPECT_EQ(manager.getCount(), 0u);
   EXPECT_EQ(deleted, 3);
}
