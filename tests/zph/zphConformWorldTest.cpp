// The conform modifiers over the flat ground and the slab above it: an altitude conform over the
// slab reports both altitudes and settles on the slab, a frozen one holds its place after the
// hit wherever the effect goes, and a ground conform 2 units inside the ground is lifted by its
// upward ray.
#include "zodiacWorld.h"
#include "zph/xm/zphXM_Conform.h"
#include "zph/zphEffectWrapper.h"
#include <memory>

namespace
{
class ConformWorldTest : public ZodiacWorldTest
{
protected:
   template <class T> static std::unique_ptr<zphXM_Base> modifier(const char* name, zphEffectWrapper& wrapper)
   {
      T* data = dynamic_cast<T*>(Sim::findObject(name));
      EXPECT_TRUE(data) << name;
      return std::unique_ptr<zphXM_Base>(data ? data->create(&wrapper, true) : nullptr);
   }
};

TEST_F(ConformWorldTest, OverTheSlabBothAltitudesAreReported)
{
   flatGround();
   slab(Point3F(0, 0, 10));
   run("datablock zphXM_AltitudeConformData(HoverSlab) { conformToTerrain = true; };");
   zphEffectWrapper wrapper;
   std::unique_ptr<zphXM_Base> hover = modifier<zphXM_AltitudeConformData>("HoverSlab", wrapper);
   ASSERT_TRUE(hover);
   zphXM_Params params;
   params.position.set(1, 1, 15);
   hover->updateParams(0.032f, 1.0f, params);
   EXPECT_FLOAT_EQ(wrapper.getInteriorAltitude(), 5.0f);
   EXPECT_FLOAT_EQ(wrapper.getTerrainAltitude(), 15.0f);
   EXPECT_EQ(params.position, Point3F(1, 1, 10)) << "the nearer surface below, the slab's top";
}

TEST_F(ConformWorldTest, AFrozenConformHoldsItsPlaceAfterTheHit)
{
   flatGround();
   run("datablock zphXM_AltitudeConformData(PinnedHover) { conformToTerrain = true; height = 2; freeze = true; };");
   zphEffectWrapper wrapper;
   std::unique_ptr<zphXM_Base> hover = modifier<zphXM_AltitudeConformData>("PinnedHover", wrapper);
   ASSERT_TRUE(hover);
   zphXM_Params params;
   params.position.set(30, 40, 7);
   hover->updateParams(0.032f, 1.0f, params);
   EXPECT_EQ(params.position, Point3F(30, 40, 2));
   EXPECT_TRUE(static_cast<zphXM_AltitudeConform*>(hover.get())->isFrozen());
   params.position.set(90, -60, 50);
   hover->updateParams(0.032f, 1.1f, params);
   EXPECT_EQ(params.position, Point3F(30, 40, 2)) << "frozen where it first hit";
   EXPECT_FLOAT_EQ(wrapper.getTerrainAltitude(), 5.0f) << "the altitude of the hit, kept";
}

TEST_F(ConformWorldTest, InsideTheGroundTheUpwardRayLifts)
{
   flatGround();
   run("datablock zphXM_GroundConformData(Surfacing) { height = 0.5; };");
   zphEffectWrapper wrapper;
   std::unique_ptr<zphXM_Base> ground = modifier<zphXM_GroundConformData>("Surfacing", wrapper);
   ASSERT_TRUE(ground);
   zphXM_Params params;
   params.position.set(12, 12, -2);
   ground->updateParams(0.032f, 1.0f, params);
   EXPECT_FLOAT_EQ(params.position.z, 0.5f);
}
} // namespace
