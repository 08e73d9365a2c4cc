// The conform modifiers over the flat ground and the slab above it: an altitude conform over the
// slab reports both altitudes and settles on the slab, a frozen one holds its place after the
// hit wherever the effect goes, a ground conform 2 units inside the ground is lifted by its
// upward ray, and a height sampler under its position constraint's point writes the live factors.
#include "zodiacWorld.h"
#include "zph/xm/zphXM_Conform.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphEffectWrapper.h"
#include <memory>

namespace
{
class ConformWorldTest : public ZodiacWorldTest
{
protected:
   // Finds the datablock that a test has just declared through run() and has it create the
   // modifier for the given wrapper. A missing name, or one of another class, records a failure
   // here and returns null, which the caller's ASSERT_TRUE then stops on. Tests declare the
   // wrapper before the modifier, so the modifier is destroyed first.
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
   // With the start at z 15, the slab's top at 10 gives 15 - 10 = 5 and the flat ground at 0 gives
   // 15. The two altitudes are kept apart, so one hit must not overwrite the other.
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
   // All three coordinates move, so following the effect on any axis would show. A conform that
   // was not frozen would settle under the new place, at (90, -60, 2).
   params.position.set(90, -60, 50);
   hover->updateParams(0.032f, 1.1f, params);
   EXPECT_EQ(params.position, Point3F(30, 40, 2)) << "frozen where it first hit";
   // The first update started at z 7 and settled at 2, so 7 - 2 = 5: the altitude is counted from
   // the conformed height, not from the ground. The second update, from z 50, leaves it alone.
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
   // The ground at z 0 lies above this start, out of reach of a downward ray. The result is the
   // ground plus the height, 0 + 0.5.
   params.position.set(12, 12, -2);
   ground->updateParams(0.032f, 1.0f, params);
   EXPECT_FLOAT_EQ(params.position.z, 0.5f);
}

TEST_F(ConformWorldTest, TheHeightSamplerFadesWithTheDepthBelowItsConstraint)
{
   run("datablock zphConsoleMessageData(SampledNote) { message = \"sampled\"; };"
       "datablock zphEffectWrapperData(SampledAtMarkPoint) { effect = SampledNote; posConstraint = \"markPoint\"; };"
       "datablock zphXM_HeightSamplerData(DepthGauge) { delay = 0; };");
   zphEffectWrapperData* data = dynamic_cast<zphEffectWrapperData*>(Sim::findObject("SampledAtMarkPoint"));
   ASSERT_TRUE(data);
   zphConstraintMgr constraints;
   const StringTableEntry point = StringTable->insert("markPoint");
   // The order matters: the name is made known, the definitions are built into entries, and only
   // then can the point be given. The wrapper is initialised after that, with its constraint in
   // place.
   constraints.addPredefinedName(zphConstraintMgr::PointSource, point);
   Vector<zphConstraintDef> definitions;
   definitions.push_back(data->getPosDef());
   constraints.buildConstraints(definitions, true);
   ASSERT_FALSE(constraints.setReferencePoint(point, Point3F(0, 0, 10), Point3F(0, 0, 1)).isNone());
   zphEffectWrapper wrapper;
   wrapper.init(nullptr, data, &constraints, 1.0f, data->getTiming());
   std::unique_ptr<zphXM_Base> sampler = modifier<zphXM_HeightSamplerData>("DepthGauge", wrapper);
   ASSERT_TRUE(sampler);
   const StringTableEntry scale = StringTable->insert("liveScaleFactor"), fade = StringTable->insert("liveFadeFactor");
   // The point is at z 10. A depth of 0.25 gives 0.5, a depth of 0.5 gives 0, and a place above
   // the point stays at 1. These heights are exact in binary, so the factors can be compared as
   // text.
   const struct
   {
      F32 z;
      const char* factor;
   } cases[] = {{9.75f, "0.5"}, {9.5f, "0"}, {10.5f, "1"}};
   for (const auto& c : cases)
   {
      zphXM_Params params;
      params.position.set(0, 0, c.z);
      sampler->updateParams(0.032f, 1.0f, params);
      EXPECT_STREQ(wrapper.getDataField(scale, nullptr), c.factor) << c.z;
      EXPECT_STREQ(wrapper.getDataField(fade, nullptr), c.factor) << c.z;
   }
}
} // namespace
