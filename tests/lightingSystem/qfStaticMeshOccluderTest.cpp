// A static mesh as a shadow caster: rays in the interior's space reach the mesh's faces through
// its transform and scale; only faces turned towards the ray shadow; translucent primitives and
// meshes that cannot be inverted or have a flat scale cast nothing.
#include "constructor/constructorSimpleMesh.h"
#include "lightingSystem/qfLightMap.h"
#include "lightingSystem/qfStaticMeshOccluder.h"

#include <gtest/gtest.h>

namespace
{
/// A 2 x 2 quad at z = 0 around the origin as one strip, its normals up (or down).
void makeQuad(ConstructorSimpleMesh& mesh, F32 normalZ, bool alpha = false, F32 halfLength = 1.0f)
{
   const Point3F corners[4] = {{-halfLength, -1, 0}, {halfLength, -1, 0}, {-halfLength, 1, 0}, {halfLength, 1, 0}};
   for (U32 i = 0; i < 4; ++i)
   {
      mesh.mVertices.push_back(corners[i]);
      mesh.mNormals.push_back(Point3F(0, 0, normalZ));
      mesh.mIndices.push_back(U16(i));
   }
   ConstructorSimpleMesh::Primitive primitive = {};
   primitive.alpha = alpha;
   primitive.count = 4;
   mesh.mPrimitives.push_back(primitive);
   mesh.calculateBounds();
}

struct MeshRay
{
   const char* name;
   F32 normalZ;      ///< 1: the quad faces up
   Point3F offset;   ///< the mesh's place in the interior
   F32 scale;
   Point3F start, end;
   bool hit;
};

const MeshRay kMeshRays[] = {
   {"DownOntoAnUpFace", 1, {0, 0, 0}, 1, {0.2f, 0.3f, 5}, {0.2f, 0.3f, -5}, true},
   {"UpThroughAnUpFaceFromBehind", 1, {0, 0, 0}, 1, {0.2f, 0.3f, -5}, {0.2f, 0.3f, 5}, false},
   {"UpOntoADownFace", -1, {0, 0, 0}, 1, {0.2f, 0.3f, -5}, {0.2f, 0.3f, 5}, true},
   {"DownThroughADownFaceFromBehind", -1, {0, 0, 0}, 1, {0.2f, 0.3f, 5}, {0.2f, 0.3f, -5}, false},
   {"BesideTheQuad", 1, {0, 0, 0}, 1, {1.5f, 0, 5}, {1.5f, 0, -5}, false},
   {"StopsAboveTheQuad", 1, {0, 0, 0}, 1, {0, 0, 5}, {0, 0, 0.5f}, false},
   {"SlantedAcrossBothTriangles", 1, {0, 0, 0}, 1, {-3, -0.5f, 2}, {3, 0.5f, -2}, true},
   {"MovedAndScaledInside", 1, {10, 0, 0}, 2, {11.5f, 1.5f, 5}, {11.5f, 1.5f, -5}, true},
   {"MovedAndScaledOutside", 1, {10, 0, 0}, 2, {7.5f, 0, 5}, {7.5f, 0, -5}, false},
   {"WhereTheUnmovedMeshWouldBe", 1, {10, 0, 0}, 2, {0, 0, 5}, {0, 0, -5}, false},
};

class StaticMeshRayTest : public ::testing::TestWithParam<MeshRay>
{
};
void PrintTo(const MeshRay& ray, std::ostream* out) { *out << ray.name; }

TEST_P(StaticMeshRayTest, ShadowsOnlyThroughAFaceTurnedToTheRay)
{
   const MeshRay& ray = GetParam();
   ConstructorSimpleMesh mesh;
   makeQuad(mesh, ray.normalZ);
   mesh.mTransform.setPosition(ray.offset);
   mesh.mScale.set(ray.scale, ray.scale, ray.scale);
   const qfStaticMeshOccluder occluder(mesh);
   ASSERT_EQ(occluder.getFaceCount(), 2u);
   EXPECT_EQ(occluder.castRay(ray.start, ray.end), ray.hit);
}

INSTANTIATE_TEST_SUITE_P(Rays, StaticMeshRayTest, ::testing::ValuesIn(kMeshRays),
                         [](const ::testing::TestParamInfo<MeshRay>& info) { return std::string(info.param.name); });

TEST(StaticMeshOccluderTest, TranslucentAndDegenerateMeshesCastNothing)
{
   ConstructorSimpleMesh translucent;
   makeQuad(translucent, 1, true);
   EXPECT_EQ(qfStaticMeshOccluder(translucent).getFaceCount(), 0u);

   ConstructorSimpleMesh flat;
   makeQuad(flat, 1);
   flat.mScale.set(1, 0, 1);
   const qfStaticMeshOccluder flatOccluder(flat);
   EXPECT_EQ(flatOccluder.getFaceCount(), 0u);
   EXPECT_FALSE(flatOccluder.castRay(Point3F(0, 0, 5), Point3F(0, 0, -5)));

   ConstructorSimpleMesh singular;
   makeQuad(singular, 1);
   singular.mTransform.setColumn(0, Point3F(0, 0, 0));
   EXPECT_EQ(qfStaticMeshOccluder(singular).getFaceCount(), 0u);
}

TEST(StaticMeshOccluderTest, AnAxisMostFacesStraddleIsNotSplit)
{
   ConstructorSimpleMesh rod;
   makeQuad(rod, 1, false, 100.0f);
   EXPECT_EQ(qfStaticMeshOccluder(rod).getTree().getExcludedAxis(), 0u);
   ConstructorSimpleMesh square;
   makeQuad(square, 1);
   // Both triangles straddle both middles of a square: x, the first, is excluded.
   EXPECT_EQ(qfStaticMeshOccluder(square).getTree().getExcludedAxis(), 0u);
}

TEST(StaticMeshOccluderTest, APassKeepsOneRecordPerMeshUntilItsScratchIsFreed)
{
   qfLightMap::freeScratch();
   ConstructorSimpleMesh mesh;
   makeQuad(mesh, 1);
   const qfStaticMeshOccluder& first = qfStaticMeshOccluder::find(mesh);
   EXPECT_EQ(&qfStaticMeshOccluder::find(mesh), &first);
   EXPECT_TRUE(first.castRay(Point3F(0, 0, 5), Point3F(0, 0, -5)));
   // Within the pass the record stands even if the mesh changes; the next pass builds it anew.
   mesh.mPrimitives[0].alpha = true;
   EXPECT_EQ(qfStaticMeshOccluder::find(mesh).getFaceCount(), 2u);
   qfLightMap::freeScratch();
   EXPECT_EQ(qfStaticMeshOccluder::find(mesh).getFaceCount(), 0u);
   qfLightMap::freeScratch();
}
} // namespace
