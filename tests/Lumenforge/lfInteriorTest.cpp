// The shader kit's interior data without a window: the vertices stay in client memory while
// there are no buffer objects, a surface's tangent frame follows its base texgen, and the
// generated material text escapes the names it carries.
#include "Lumenforge/lfInterior.h"
#include "Lumenforge/vertexBufferObject.h"
#include "console/stringEscape.h"
#include "math/mPlane.h"

#include <gtest/gtest.h>

#include <string>

TEST(LFInteriorTest, WithoutTheKitTheVerticesStayInClientMemory)
{
   ASSERT_EQ(gVBOManager, nullptr);
   LFInterior* data = LFInterior::initData();
   EXPECT_FALSE(data->beginRender(false, nullptr, nullptr, 0, Point3F(0, 0, 0))); // nothing built yet
   LFInterior::Vertex vertex = {};
   vertex.position.set(1, 2, 3);
   EXPECT_FALSE(data->buildVertexData(&vertex, 1));
   EXPECT_EQ(data->getVertexCount(), 1u);
   EXPECT_EQ(data->getVertexBuffer(), nullptr);
   EXPECT_EQ(data->getIndexBuffer(), nullptr);
   ASSERT_NE(data->getArrayBase(), nullptr);
   EXPECT_EQ(reinterpret_cast<const LFInterior::Vertex*>(data->getArrayBase())->position, Point3F(1, 2, 3));
   EXPECT_FALSE(data->isEnabled());
   EXPECT_FALSE(data->loadMaterials(nullptr, ""));
   EXPECT_FALSE(data->bindMaterial(0));
   EXPECT_FALSE(data->endRender());
   LFInterior::destroyData(data);
}

namespace
{
struct FrameCase
{
   const char* name;
   Point3F faceNormal;
   Point3F points[3];
   PlaneF s, t;
   Point3F tangent, binormal, normal;
};

std::string show(const Point3F& p)
{
   return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}
} // namespace

TEST(LFInteriorTest, TheSurfaceFrameFollowsTheBaseTexture)
{
   const FrameCase cases[] = {
      // A floor textured along x and y: the frame is the axes.
      {"floor", Point3F(0, 0, 1), {Point3F(0, 0, 0), Point3F(2, 0, 0), Point3F(0, 3, 0)}, PlaneF(1, 0, 0, 0),
       PlaneF(0, 1, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0), Point3F(0, 0, 1)},
      // The same texgen seen from below: the normal turns to the face's side.
      {"ceiling", Point3F(0, 0, -1), {Point3F(0, 0, 0), Point3F(2, 0, 0), Point3F(0, 3, 0)}, PlaneF(1, 0, 0, 0),
       PlaneF(0, 1, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0), Point3F(0, 0, -1)},
      // A wall at x = 5 textured along y and z: nothing varies along x, so tangent.x and
      // binormal.x are 0 and the rest is the wall's axes.
      {"wall x", Point3F(1, 0, 0), {Point3F(5, 0, 0), Point3F(5, 2, 0), Point3F(5, 0, 4)}, PlaneF(0, 1, 0, 0),
       PlaneF(0, 0, 1, 0), Point3F(0, 1, 0), Point3F(0, 0, 1), Point3F(1, 0, 0)},
      // A texture scaled and shifted: the directions stay unit length.
      {"scaled", Point3F(0, 0, 1), {Point3F(1, 1, 2), Point3F(4, 1, 2), Point3F(1, 6, 2)}, PlaneF(0.25f, 0, 0, 3),
       PlaneF(0, -0.5f, 0, 1), Point3F(1, 0, 0), Point3F(0, -1, 0), Point3F(0, 0, 1)},
      // A texgen that does not vary at all: tangent and binormal fall back to (0, 0, 1) and the
      // normal is the face's.
      {"constant", Point3F(0, 1, 0), {Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 0, 1)}, PlaneF(0, 0, 0, 1),
       PlaneF(0, 0, 0, 2), Point3F(0, 0, 1), Point3F(0, 0, 1), Point3F(0, 1, 0)},
   };
   for (const FrameCase& c : cases)
   {
      SCOPED_TRACE(c.name);
      const LFInterior::SurfaceFrame frame = LFInterior::computeSurfaceFrame(c.faceNormal, c.points, c.s, c.t);
      const auto same = [](const Point3F& a, const Point3F& b) {
         return (a - b).len() < 1e-5f;
      };
      EXPECT_TRUE(same(frame.tangent, c.tangent)) << show(frame.tangent);
      EXPECT_TRUE(same(frame.binormal, c.binormal)) << show(frame.binormal);
      EXPECT_TRUE(same(frame.normal, c.normal)) << show(frame.normal);
      EXPECT_EQ(frame.faceNormal, c.faceNormal);
   }
}

TEST(LFInteriorTest, TheGeneratedMaterialTextNamesTheTextureAndItsMap)
{
   char text[LFInterior::MaterialTextRoom];
   ASSERT_TRUE(LFInterior::formatMaterialText(text, "QMV/data/interiors", "stone"));
   EXPECT_STREQ(text, "new Material()\n{\n   mapTo = \"QMV/data/interiors/stone\";\n   Shader20 = InteriorParallax20;\n"
                      "   textures[0] = \"Lightmap\";\n   textures[1] = \"QMV/data/interiors/stone\";\n"
                      "   textures[2] = \"QMV/data/interiors/stone_height_auto\";\n   textures[3] = \"Fog\";\n\n"
                      "   samplers[0] = \"LightMap\";\n   samplers[1] = \"BaseTexture\";\n"
                      "   samplers[2] = \"NormalMap\";\n   samplers[3] = \"FogTexture\";\n};\n\n");
}

TEST(LFInteriorTest, NamesInTheMaterialTextAreEscapedAndTooLongATextIsRefused)
{
   char text[LFInterior::MaterialTextRoom];
   const char* name = "a\";quit();\"\\\n";
   ASSERT_TRUE(LFInterior::formatMaterialText(text, "dir", name));
   // The mapTo line holds one literal that collapses back to the name.
   const std::string all = text;
   const size_t open = all.find("mapTo = \"") + 9;
   const size_t close = all.find("\";\n", open);
   std::string literal = all.substr(open, close - open);
   ASSERT_TRUE(collapseEscape(literal.data()));
   EXPECT_STREQ(literal.c_str(), (std::string("dir/") + name).c_str());

   const std::string longName(700, 'n');
   EXPECT_FALSE(LFInterior::formatMaterialText(text, "dir", longName.c_str()));
   EXPECT_STREQ(text, "");
}
