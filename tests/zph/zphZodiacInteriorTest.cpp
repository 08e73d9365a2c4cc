// The zodiac manager's interior side without GL, on the interior tests' slab: which of its six
// faces a zodiac reaches through its box and the datablock's surface filters (gradient range,
// inverted, the instance's own range preferred, horizontal only, vertical ignored, back faces
// ignored), and the zodiacs that reach nothing: faded out, beside the slab, above it.
#include "zodiacWorld.h"
#include "zph/ce/zphZodiac.h"
#include <algorithm>
#include <vector>

namespace
{
struct SurfaceCase
{
   const char* name;
   const char* fields;         ///< the zodiac datablock's fields
   const char* instanceFields; ///< the slab's fields, "" for none
   Point3F offset;             ///< zodiac centre from the slab's top centre
   const char* faces;          ///< the faces drawn, by the outward normal, in a fixed order
};

void PrintTo(const SurfaceCase& c, std::ostream* os)
{
   *os << c.name;
}

class ZodiacInteriorTest : public ZodiacWorldTest, public ::testing::WithParamInterface<SurfaceCase>
{
protected:
   /// The faces of the slab's detail 0 that the interior list's first record draws on, named by
   /// their outward normal ("top bottom +x -x +y -y" order); "none" when it draws nothing.
   static std::string drawnFaces(const InteriorInstance& instance, const Point3F& camera)
   {
      const Interior& interior = *instance.getDetailInterior(0);
      std::vector<U32> surfaces(interior.getNumSurfaces());
      zphZodiacMgr::InteriorShare share;
      if (!zphZodiacMgr::findInteriorSurfaces(0, camera, interior, instance, instance.getWorldTransform(),
                                              instance.getScale(), instance.getObjBox(), surfaces.data(), share))
         return "none";
      const char* names[] = {"top", "bottom", "+x", "-x", "+y", "-y"};
      const Point3F normals[] = {Point3F(0, 0, 1),  Point3F(0, 0, -1), Point3F(1, 0, 0),
                                 Point3F(-1, 0, 0), Point3F(0, 1, 0),  Point3F(0, -1, 0)};
      std::string faces;
      for (U32 k = 0; k < 6; k++)
         for (U32 i = 0; i < share.count; i++)
            if (Point3F(interior.getFlippedPlane(interior.mSurfaces[surfaces[i]].planeIndex)) == normals[k])
               faces += std::string(faces.empty() ? "" : " ") + names[k];
      return faces;
   }
};

TEST_P(ZodiacInteriorTest, DrawsOnTheFacesItsBoxAndFiltersLeave)
{
   const SurfaceCase& c = GetParam();
   const Point3F top(0, 0, 10);
   InteriorInstance* instance = slab(top, c.instanceFields);
   ASSERT_TRUE(instance && instance->getNumDetailLevels() == 1);
   run(std::string("datablock zphZodiacData(SlabRune) { radius = 4.5; verticalRange = \"1.5 1\"; ") + c.fields + " };");
   zphZodiacData* data = dynamic_cast<zphZodiacData*>(Sim::findObject("SlabRune"));
   ASSERT_TRUE(data);
   zphZodiacMgr::addInteriorZodiac(top + c.offset, data->radius, data->verticalRange, ColorF(1, 0, 0, 1), 0, data);
   EXPECT_EQ(drawnFaces(*instance, top + Point3F(0, 0, 5)), c.faces);
}

const SurfaceCase SurfaceCases[] = {
   {"EveryFaceWithoutFilters", "", "", Point3F(0, 0, 0), "top bottom +x -x +y -y"},
   {"GradientRangeKeepsTheFloor", "useGradientRange = true;", "", Point3F(0, 0, 0), "top"},
   {"InvertedRangeKeepsWallsAndUnderside", "useGradientRange = true; invertGradientRange = true;", "",
    Point3F(0, 0, 0), "bottom +x -x +y -y"},
   {"InstanceRangePreferred", "useGradientRange = true; preferDestinationGradients = true;",
    "useGradientRange = true; gradientRange = \"80 180\";", Point3F(0, 0, 0), "bottom +x -x +y -y"},
   {"InstanceRangeUnusedWithoutPreference", "useGradientRange = true; preferDestinationGradients = false;",
    "useGradientRange = true; gradientRange = \"80 180\";", Point3F(0, 0, 0), "top"},
   {"HorizontalOnly", "interiorHorizontalOnly = true;", "", Point3F(0, 0, 0), "top bottom"},
   {"VerticalIgnored", "interiorIgnoreVertical = true;", "", Point3F(0, 0, 0), "top bottom"},
   {"BackFacesIgnoredFromAbove", "interiorIgnoreBackfaces = true;", "", Point3F(0, 0, 0.25f), "top"},
   {"BesideTheSlab", "", "", Point3F(20, 0, 0), "none"},
   {"AboveTheVerticalRange", "", "", Point3F(0, 0, 3), "none"},
   {"ReachingDownFromAbove", "verticalRange = \"3.5 0\";", "", Point3F(0, 0, 3), "top +x -x +y -y"},
   {"BeyondTheCameraDistance", "distanceMax = 4; distanceFalloff = 2;", "", Point3F(0, 0, 0), "none"},
};

INSTANTIATE_TEST_SUITE_P(Slab, ZodiacInteriorTest, ::testing::ValuesIn(SurfaceCases),
                         [](const ::testing::TestParamInfo<SurfaceCase>& info) {
                            return std::string(info.param.name);
                         });
} // namespace
