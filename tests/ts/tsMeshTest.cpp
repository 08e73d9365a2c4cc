// Meshes: strips and their conversion, polygon counts, skinning, hull planes and rays, support,
// features, bounds, the merge blend and the sharing of a skipped parent's arrays.
#include "shapeTestFixture.h"

#include "collision/concretePolyList.h"
#include "collision/convex.h"
#include "collision/rayInfo.h"

#include <cmath>

namespace
{
using Tri = std::vector<U16>;

// Collects the triangles in the order they are visited, so the tests check winding and sequence as
// well as membership. The casts are needed because the array views take pointers to non-const
// data.
std::vector<Tri> trianglesOf(const std::vector<TSMesh::Primitive>& prims, const std::vector<U16>& indices)
{
   std::vector<Tri> out;
   TSMesh::forEachTriangle(TSFixedArray<TSMesh::Primitive>(const_cast<TSMesh::Primitive*>(prims.data()), U32(prims.size())),
                           TSFixedArray<U16>(const_cast<U16*>(indices.data()), U32(indices.size())),
                           [&](U16 a, U16 b, U16 c, U32) { out.push_back({a, b, c}); });
   return out;
}

// The strip flag shares one word with the material number, which is why it is combined with OR and
// why expected material words in the tests may contain it.
TSMesh::Primitive strip(U16 start, U16 count, U32 material = 0)
{
   return {start, count, material | TSMesh::Primitive::Strip};
}

TSMesh::Primitive list(U16 start, U16 count, U32 material = 0) { return {start, count, material}; }

/// A mesh over storage the test keeps.
struct HandMesh
{
   std::vector<Point3F> verts, norms;
   std::vector<Point2F> tverts;
   std::vector<TSMesh::Primitive> prims;
   std::vector<U16> indices, merge;

   // The mesh gets pointers into the vectors, not copies. Call this after the vectors are filled,
   // and do not grow them afterwards: a reallocation would leave the mesh pointing at freed
   // memory. It also means that whatever the mesh writes appears in the vectors, which the merge
   // test uses.
   void bind(TSMesh& mesh)
   {
      mesh.mVerts.set(verts.data(), U32(verts.size()));
      mesh.mNorms.set(norms.data(), U32(norms.size()));
      mesh.mTVerts.set(tverts.data(), U32(tverts.size()));
      mesh.mPrimitives.set(prims.data(), U32(prims.size()));
      mesh.mIndices.set(indices.data(), U32(indices.size()));
      mesh.mMergeIndices.set(merge.data(), U32(merge.size()));
      mesh.mNumFrames = mesh.mNumMatFrames = 1;
      mesh.mVertsPerFrame = S32(verts.size());
   }
};
} // namespace

TEST(TSMeshTest, StripsUnrollWithAlternatingWindingAndDropDegenerateTriangles)
{
   // Every second triangle has its first two indices swapped to keep the facing: 11, 12, 13 comes
   // out as 12, 11, 13. In the next check the degenerate first triangle is dropped but still
   // counts for the alternation, so 10, 11, 12 comes out swapped as 11, 10, 12.
   EXPECT_EQ(trianglesOf({strip(0, 5)}, {10, 11, 12, 13, 14}),
             (std::vector<Tri>{{10, 11, 12}, {12, 11, 13}, {12, 13, 14}}));
   // A repeated index at the start costs the one triangle it makes degenerate.
   EXPECT_EQ(trianglesOf({strip(0, 5)}, {10, 10, 11, 12, 13}), (std::vector<Tri>{{11, 10, 12}, {11, 12, 13}}));
   // Lists go three at a time; a strip shorter than three makes nothing.
   EXPECT_EQ(trianglesOf({list(0, 6), strip(6, 2)}, {0, 1, 2, 3, 4, 5, 6, 7}), (std::vector<Tri>{{0, 1, 2}, {3, 4, 5}}));
}

TEST(TSMeshTest, PolygonCountsAStripByItsIndicesLessTwoAndAListByThirds)
{
   TSMesh mesh;
   HandMesh data;
   // All indices are the same, so every triangle would be degenerate. The count must still be 10 -
   // 2 = 8 for the strip and 9 / 3 = 3 for the list, since it is taken from the primitive lengths
   // and not from the indices.
   data.indices.assign(19, 0);
   data.prims = {strip(0, 10), list(10, 9)};
   data.bind(mesh);
   EXPECT_EQ(mesh.getNumPolys(), 8 + 3);
}

TEST(TSMeshTest, PrimitiveConversionKeepsShapesOrJoinsTriangleLists)
{
   // The pairs hold start and count for each primitive, and words holds its material word, so
   // pairs has twice as many entries as words.
   struct Case
   {
      const char* label;
      bool useTriangles;
      std::vector<S16> pairs;
      std::vector<S32> words;
      std::vector<std::vector<U32>> expected; // start, count, material word per primitive
      std::vector<U16> expectedIndices;
   };
   const S32 stripWord = S32(TSMesh::Primitive::Strip);
   const std::vector<S16> indices = {0, 1, 2, 3, 4, 5, 6};
   // In the first row the kept primitives copy their own indices, so index 4, used by both,
   // appears twice and the starts become 0 and 3. In the second row the strip 0, 1, 2, 3 unrolls
   // to two triangles and the list adds a third: nine indices under material 5, with the strip
   // flag gone. In the third the flag also goes, but the differing materials keep the lists apart.
   const Case cases[] = {
      {"off: a 2-index strip disappears, a 3-index strip stays a strip",
       false, {0, 2, 2, 3, 4, 3}, {stripWord, stripWord | 1, 2},
       {{0, 3, U32(stripWord | 1)}, {3, 3, 2}}, {2, 3, 4, 4, 5, 6}},
      {"on: adjacent primitives of one material become one triangle list",
       true, {0, 4, 4, 3}, {stripWord | 5, 5},
       {{0, 9, 5}}, {0, 1, 2, 2, 1, 3, 4, 5, 6}},
      {"on: a new material starts a new list", true, {0, 3, 3, 3}, {1, stripWord | 2},
       {{0, 3, 1}, {3, 3, 2}}, {0, 1, 2, 3, 4, 5}},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.label);
      S32 prims = 0, count = 0;
      const char* error = nullptr;
      // With null outputs the call just counts. The results size the two vectors, and the second
      // call with the same input fills them; both calls must agree on the counts or the second
      // would write past the end.
      ASSERT_TRUE(TSMesh::convertPrimitives(c.pairs.data(), c.words.data(), S32(c.words.size()), indices.data(),
                                            S32(indices.size()), c.useTriangles, nullptr, nullptr, prims, count, error));
      std::vector<TSMesh::Primitive> out(static_cast<size_t>(prims));
      std::vector<U16> outIndices(static_cast<size_t>(count));
      TSMesh::convertPrimitives(c.pairs.data(), c.words.data(), S32(c.words.size()), indices.data(), S32(indices.size()),
                                c.useTriangles, out.data(), outIndices.data(), prims, count, error);
      ASSERT_EQ(out.size(), c.expected.size());
      for (size_t i = 0; i < out.size(); i++)
         EXPECT_EQ((std::vector<U32>{out[i].start, out[i].numElements, out[i].matIndex}), c.expected[i]);
      EXPECT_EQ(outIndices, c.expectedIndices);
   }
   S32 prims = 0, count = 0;
   const char* error = nullptr;
   // Start 5 with count 3 needs indices 5, 6 and 7, but the seven given end at 6.
   const std::vector<S16> pastEnd = {5, 3};
   const std::vector<S32> word = {0};
   EXPECT_FALSE(TSMesh::convertPrimitives(pastEnd.data(), word.data(), 1, indices.data(), 7, false, nullptr, nullptr,
                                          prims, count, error));
   EXPECT_STREQ(error, "primitive past the indices");
}

// The merge vertices are the last ones of the frame, as many as there are merge indices: here
// vertices 2 and 3. The blend is the share of its own place that a vertex keeps, so at 0.25 vertex
// 2 moves from (8, 8, 8) to (2, 2, 2), three quarters of the way to vertex 0. Vertex 3 has itself
// as target and stays put.
TEST(TSMeshTest, MergeBlendMovesMergeVerticesTowardTheirTargetsAndRestores)
{
   TSMesh mesh;
   HandMesh data;
   data.verts = {{0, 0, 0}, {4, 0, 0}, {8, 8, 8}, {2, 2, 2}};
   data.norms.assign(4, Point3F(0, 0, 1));
   data.tverts = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
   data.merge = {0, 3}; // the two merge vertices: to vertex 0, and to the saved copy of itself
   data.bind(mesh);
   mesh.setMergeBlend(0, 0, 0.25f);
   EXPECT_EQ(data.verts[2], Point3F(8, 8, 8) * 0.25f + Point3F(0, 0, 0) * 0.75f);
   EXPECT_EQ(data.verts[3], Point3F(2, 2, 2) * 0.25f + Point3F(2, 2, 2) * 0.75f);
   EXPECT_EQ(data.tverts[2].x, 1 * 0.25f + 0 * 0.75f);
   // The blend overwrote the bound arrays, so the original positions and texture coordinates must
   // come back from what the mesh saved.
   mesh.restoreMerge(0, 0);
   EXPECT_EQ(data.verts[2], Point3F(8, 8, 8));
   EXPECT_EQ(data.tverts[2].x, 1.0f);
}

TEST(TSMeshTest, BoundsOfAFrameUnderAMatrixAndOfNothing)
{
   TSMesh mesh;
   HandMesh data;
   data.verts = {{-1, -2, 0}, {3, 2, 0}};
   data.norms.assign(2, Point3F(0, 0, 1));
   data.bind(mesh);
   MatrixF move(true);
   move.setPosition(Point3F(10, 0, 0));
   Box3F box;
   Point3F center;
   F32 radius = 0;
   // The x range -1 to 3 moves to 9 to 13. The radius is measured from the centre to the farthest
   // vertex, here 2 along x and 2 along y, hence the square root of 8.
   mesh.computeBounds(move, box, 0, &center, &radius);
   EXPECT_EQ(box.min, Point3F(9, -2, 0));
   EXPECT_EQ(box.max, Point3F(13, 2, 0));
   EXPECT_EQ(center, Point3F(11, 0, 0));
   EXPECT_EQ(radius, std::sqrt(8.0f));
   // A mesh without vertices has to give a zero box and radius. The outputs still hold the
   // previous results, so leaving them untouched would be noticed.
   TSMesh empty;
   empty.computeBounds(move, box, -1, &center, &radius);
   EXPECT_EQ(box.max, Point3F(0, 0, 0));
   EXPECT_EQ(radius, 0.0f);
}

// ---- skinning ----

namespace
{
/// Two bones over test storage: bone 0 on node 0, bone 1 on node 1, both bound at identity.
struct HandSkin
{
   std::vector<Point3F> initial, initialNorms;
   std::vector<MatrixF> binds = {MatrixF(true), MatrixF(true)};
   std::vector<S32> nodes = {0, 1};
   // These two and the weights run in parallel: entry i adds bone boneIndex[i] to vertex
   // vertexIndex[i] with weight[i].
   std::vector<S32> vertexIndex, boneIndex;
   std::vector<F32> weight;
   TSSkinMesh mesh;

   // As with HandMesh, the mesh points into these vectors, so they must be filled first and keep
   // their size afterwards.
   void bind()
   {
      mesh.mInitialVerts.set(initial.data(), U32(initial.size()));
      mesh.mInitialNorms.set(initialNorms.data(), U32(initialNorms.size()));
      mesh.mInitialTransforms.set(binds.data(), U32(binds.size()));
      mesh.mNodeIndex.set(nodes.data(), U32(nodes.size()));
      mesh.mVertexIndex.set(vertexIndex.data(), U32(vertexIndex.size()));
      mesh.mBoneIndex.set(boneIndex.data(), U32(boneIndex.size()));
      mesh.mWeight.set(weight.data(), U32(weight.size()));
      mesh.mNumFrames = 1;
      mesh.mVertsPerFrame = S32(initial.size());
   }
};
} // namespace

TEST(TSSkinMeshTest, HalfWeightsOnBonesOfOneTransformKeepTheTransformedVertex)
{
   HandSkin skin;
   skin.initial = {{1, 2, 3}, {5, 5, 5}};
   skin.initialNorms = {{0, 0, 1}, {1, 0, 0}};
   skin.vertexIndex = {0, 0};
   skin.boneIndex = {0, 1};
   skin.weight = {0.5f, 0.5f};
   skin.bind();
   MatrixF pose[2];
   pose[0].set(Point3F(0, 0, 0.7f), Point3F(4, 5, 6));
   pose[1] = pose[0];
   // The pose is in force while this object lives, so it needs a name: an unnamed temporary would
   // end with its own statement and skin() would find no pose.
   TSSkinMesh::NodeTransforms using_(pose, 2);
   ASSERT_TRUE(skin.mesh.skin());
   Point3F moved;
   pose[0].mulP(Point3F(1, 2, 3), &moved);
   // Two halves of the same transformed point add up to it without rounding, which allows an exact
   // comparison.
   EXPECT_EQ(TSSkinMesh::getSkinnedVerts()[0], moved);
   // A vertex no entry names is the origin, whatever was skinned before.
   EXPECT_EQ(TSSkinMesh::getSkinnedVerts()[1], Point3F(0, 0, 0));
}

// Vertex 0 has two separate runs, entry 0 and entry 2. A new run starts the vertex afresh, so the
// full weight of the first is lost and 0.25 times (1, 0, 0) remains. Data for a vertex with
// several bones must therefore keep its entries next to each other.
TEST(TSSkinMeshTest, OnlyTheLastRunOfAVertexsEntriesCounts)
{
   HandSkin skin;
   skin.initial = {{1, 0, 0}, {0, 1, 0}};
   skin.initialNorms = {{0, 0, 1}, {0, 0, 1}};
   skin.vertexIndex = {0, 1, 0};
   skin.boneIndex = {0, 0, 1};
   skin.weight = {1.0f, 1.0f, 0.25f};
   skin.bind();
   const MatrixF pose[2] = {MatrixF(true), MatrixF(true)};
   TSSkinMesh::NodeTransforms using_(pose, 2);
   ASSERT_TRUE(skin.mesh.skin());
   EXPECT_EQ(TSSkinMesh::getSkinnedVerts()[0], Point3F(0.25f, 0, 0));
}

TEST(TSSkinMeshTest, ShortNormalsStayAsTheyAreAndLongerOnesAreNormalised)
{
   HandSkin skin;
   skin.initial = {{0, 0, 0}, {0, 0, 0}};
   // A squared length of 0.005, short enough for skinning to leave the normal alone. The other
   // normal has length 5 and must be scaled.
   const F32 shortLength = std::sqrt(0.005f);
   skin.initialNorms = {{shortLength, 0, 0}, {0, 3, 4}};
   skin.vertexIndex = {0, 1};
   skin.boneIndex = {0, 0};
   skin.weight = {1.0f, 1.0f};
   skin.bind();
   const MatrixF pose[2] = {MatrixF(true), MatrixF(true)};
   TSSkinMesh::NodeTransforms using_(pose, 2);
   ASSERT_TRUE(skin.mesh.skin());
   EXPECT_EQ(TSSkinMesh::getSkinnedNorms()[0], Point3F(shortLength, 0, 0));
   // The bit-level estimate and one Newton step: close to unit length, not exactly.
   EXPECT_NEAR(TSSkinMesh::getSkinnedNorms()[1].len(), 1.0f, 2e-3f);
   // The approximate scale is applied to all axes alike, so the direction is kept far more closely
   // than the length: z to y stays 4 to 3.
   EXPECT_NEAR(TSSkinMesh::getSkinnedNorms()[1].z / TSSkinMesh::getSkinnedNorms()[1].y, 4.0f / 3.0f, 1e-6f);
   // Without a pose there is nothing to skin with.
   TSSkinMesh::NodeTransforms none(nullptr, 0);
   EXPECT_FALSE(skin.mesh.skin());
}

class TSSkinMeshFileTest : public ShapeTest
{
};

TEST_F(TSSkinMeshFileTest, EverySkinVersionGivesTheReferenceVerticesForOnePose)
{
   std::vector<Point3F> reference;
   std::ifstream in(std::string(VELMAR_TEST_DATA) + "/skin_pose.reference");
   for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '#')
      {
         std::istringstream values(line);
         Point3F p;
         values >> p.x >> p.y >> p.z;
         reference.push_back(p);
      }
   // Also catches a reference file that could not be opened, since the loop above then reads
   // nothing.
   ASSERT_EQ(reference.size(), 8u);
   // The root at rest; bone1 turned 0.5 about x (y toward z) at its rest place (0, 0, 4).
   MatrixF pose[2];
   pose[0].identity();
   pose[1].identity();
   const F32 c = std::cos(0.5f), s = std::sin(0.5f);
   pose[1](1, 1) = c;
   pose[1](1, 2) = -s;
   pose[1](2, 1) = s;
   pose[1](2, 2) = c;
   pose[1].setPosition(Point3F(0, 0, 4));
   std::vector<Point3F> first;
   // The first file sets the result that the other versions must match exactly, while the stored
   // reference allows 1e-5 for rounding. An error common to all versions would pass the first
   // comparison but not the second.
   for (const char* file : {"skin_v24.dts", "skin_v23.dts", "skin_v22.dts", "skin_v21.dts"})
   {
      std::unique_ptr<TSShape> shape = readGolden(file);
      ASSERT_TRUE(shape) << file << errors();
      ASSERT_EQ(shape->objects.size(), 1u) << file;
      TSMesh* mesh = shape->getObjectMesh(shape->objects[0], 0);
      // The type has to be checked before the static_cast below, which does no check of its own.
      ASSERT_TRUE(mesh && mesh->getMeshType() == TSMesh::SkinMeshType) << file;
      TSSkinMesh::NodeTransforms using_(pose, 2);
      ASSERT_TRUE(static_cast<TSSkinMesh*>(mesh)->skin());
      const Vector<Point3F>& skinned = TSSkinMesh::getSkinnedVerts();
      ASSERT_EQ(skinned.size(), 8u);
      // The skinned vertices live in a static buffer that the next skin() call reuses, so they are
      // copied before the next file is handled.
      std::vector<Point3F> got(skinned.begin(), skinned.end());
      if (first.empty())
         first = got;
      EXPECT_EQ(got, first) << file << " skins otherwise than skin_v24.dts";
      for (U32 v = 0; v < 8; v++)
         for (U32 axis = 0; axis < 3; axis++)
            EXPECT_NEAR(got[v][axis], reference[v][axis], 1e-5f) << file << " vertex " << v;
   }
}

// One mesh is asked under two poses in turn. Because the skinned vertices are shared, a query that
// relied on an earlier skinning would answer for the wrong pose.
TEST_F(TSSkinMeshFileTest, RaysAndPolygonsFollowTheQueryingInstancesPose)
{
   std::unique_ptr<TSShape> shape = readGolden("skin_v24.dts");
   ASSERT_TRUE(shape);
   TSMesh* mesh = shape->getObjectMesh(shape->objects[0], 0);
   MatrixF rest[2], lifted[2];
   rest[0].identity();
   rest[1].identity();
   rest[1].setPosition(Point3F(0, 0, 4));
   // The whole column moved 10 along x.
   lifted[0].identity();
   lifted[0].setPosition(Point3F(10, 0, 0));
   lifted[1] = rest[1];
   lifted[1].setPosition(Point3F(10, 0, 4));
   RayInfo hit;
   // Along x through the column's bottom half: in the rest pose the ray crosses it.
   const Point3F start(-5, 0, 0.5f), end(5, 0, 0.5f);
   {
      TSSkinMesh::NodeTransforms using_(rest, 2);
      EXPECT_TRUE(mesh->castRay(0, start, end, &hit));
      EXPECT_EQ(hit.normal, Point3F(-1, 0, 0));
   }
   {
      TSSkinMesh::NodeTransforms using_(lifted, 2);
      // The column now stands around x = 10, beyond the end of the ray at x = 5.
      EXPECT_FALSE(mesh->castRay(0, start, end, &hit));
      ConcretePolyList polys;
      U32 key = 0;
      EXPECT_TRUE(mesh->buildPolyList(0, &polys, key));
      ASSERT_EQ(polys.mVertexList.size(), 8u);
      // The vertex at (-1, -1, 0) in the rest pose must arrive moved by 10, so the polygons use
      // the new pose too.
      EXPECT_EQ(polys.mVertexList[0], Point3F(9, -1, 0));
   }
}

// ---- hulls, rays and the other queries, on the box's collision mesh ----

class TSMeshQueryTest : public ShapeTest
{
protected:
   // The base set-up runs first because loading the shape relies on the fixture.
   void SetUp() override
   {
      ShapeTest::SetUp();
      mShape = readGolden("box_v24.dts");
      ASSERT_TRUE(mShape);
      mBox = mShape->meshes[4]; // Col-1 at Collision-1: the box 4 x 6 x 12 about the origin
      ASSERT_NE(mBox, nullptr);
   }
   // Owns the meshes; mBox points into it and is valid no longer than the shape.
   std::unique_ptr<TSShape> mShape;
   TSMesh* mBox = nullptr;
};

TEST_F(TSMeshQueryTest, TheHullOfABoxIsItsSixFacePlanes)
{
   // The box's twelve triangles lie in six planes, so the two triangles of each side must share
   // one.
   mBox->buildConvexHull();
   EXPECT_EQ(mBox->mPlanesPerFrame, 6);
   // A point's distance from a plane is its dot product with the normal less the constant. For the
   // bottom, with normal (0, 0, -1) and constant 6, the centre gives 0 - 6 = -6, behind the plane.
   for (U32 i = 0; i < 6; i++)
   {
      // Outward normals: the box's centre lies behind every plane.
      EXPECT_LT(mDot(mBox->mPlaneNormals[i], Point3F(0, 0, 0)) - mBox->mPlaneConstants[i], 0.0f);
      EXPECT_EQ(mBox->mPlaneNormals[i].lenSquared(), 1.0f);
   }
}

TEST_F(TSMeshQueryTest, RaysHitFromOutsideAndMissFromInside)
{
   struct Case
   {
      const char* label;
      Point3F start, end;
      bool hit;
      F32 t;
      Point3F normal;
   };
   // With half sizes 2, 3 and 6, the first ray meets z = -6 after 14 of its 40 units and the third
   // meets x = 2 after 10 of 24. A ray ending on the surface counts as a hit with t = 1; one that
   // starts inside does not hit on its way out.
   const Case cases[] = {
      {"up through the bottom", {0, 0, -20}, {0, 0, 20}, true, 14.0f / 40.0f, {0, 0, -1}},
      {"ending exactly on the bottom", {0, 0, -20}, {0, 0, -6}, true, 1.0f, {0, 0, -1}},
      {"in from +x", {12, 1, 1}, {-12, 1, 1}, true, 10.0f / 24.0f, {1, 0, 0}},
      {"starting inside", {0, 0, 0}, {0, 0, 20}, false, 0, {}},
      {"passing beside", {10, 0, -20}, {10, 0, 20}, false, 0, {}},
      {"stopping short", {0, 0, -20}, {0, 0, -7}, false, 0, {}},
   };
   for (const Case& c : cases)
   {
      RayInfo hit;
      EXPECT_EQ(mBox->castRay(0, c.start, c.end, &hit), c.hit) << c.label;
      // The hit record is compared on a hit alone, as a miss promises nothing about its contents.
      if (c.hit)
      {
         EXPECT_EQ(hit.t, c.t) << c.label;
         EXPECT_EQ(hit.normal, c.normal) << c.label;
         EXPECT_EQ(hit.material, 0u) << c.label;
      }
   }
   EXPECT_FALSE(mBox->castRay(1, Point3F(0, 0, -20), Point3F(0, 0, 20), nullptr)) << "a frame the mesh lacks";
}

TEST_F(TSMeshQueryTest, SupportFeaturesAndPolygonsOfTheBox)
{
   // The value passed in is the one to beat, so the search starts very low. The corner (2, 3, 6)
   // gives 2 + 3 + 6 = 11 along (1, 1, 1).
   F32 best = -1e30f;
   Point3F point;
   mBox->support(0, Point3F(1, 1, 1), &best, &point);
   EXPECT_EQ(point, Point3F(2, 3, 6));
   EXPECT_EQ(best, 11.0f);
   const F32 higher = 100.0f;
   best = higher;
   mBox->support(0, Point3F(1, 1, 1), &best, &point);
   EXPECT_EQ(best, higher) << "a support that does not beat the value passed in leaves it";

   ConvexFeature features;
   mBox->getFeatures(0, MatrixF(true), Point3F(0, 0, 1), &features, nullptr);
   EXPECT_EQ(features.vertexList.size(), 8u);
   EXPECT_EQ(features.faceList.size(), 12u);
   // Twelve triangles have 36 sides, and each is shared by two triangles, so 18 edges remain once
   // duplicates are merged.
   EXPECT_EQ(features.edgeList.size(), 18u); // 12 sides and 6 diagonals
   for (const ConvexFeature::Face& face : features.faceList)
   {
      // Clockwise from outside: (p1 - p0) x (p2 - p0) points against the outward normal.
      const Point3F& p0 = features.vertexList[U32(face.vertex[0])];
      const Point3F& p1 = features.vertexList[U32(face.vertex[1])];
      const Point3F& p2 = features.vertexList[U32(face.vertex[2])];
      EXPECT_LT(mDot(mCross(p1 - p0, p2 - p0), face.normal), 0.0f);
      EXPECT_GT(mDot(face.normal, p0), 0.0f);
   }

   ConcretePolyList polys;
   // The key runs on from the caller's value, one step per triangle: 7 + 12 = 19. Starting above
   // zero shows that it is advanced and not reset, which lets several meshes share one numbering.
   U32 key = 7;
   EXPECT_TRUE(mBox->buildPolyList(0, &polys, key));
   EXPECT_EQ(key, 19u);
   EXPECT_EQ(polys.mPolyList.size(), 12u);
   EXPECT_EQ(polys.mVertexList.size(), 8u);
}

TEST_F(TSMeshQueryTest, AKeptMeshWhoseParentWasSkippedKeepsCopiesOfItsArrays)
{
   // A static setting that the loader reads, so it must be set before the shape is read. With one
   // detail skipped, mesh 0 is not kept, though the child still names it as its parent.
   TSShapeInstance::smNumSkipLoadDetails = 1;
   std::unique_ptr<TSShape> shared = readGolden("shared.dts");
   ASSERT_TRUE(shared) << errors();
   EXPECT_EQ(shared->meshes[0], nullptr);
   const TSMesh* child = shared->meshes[1];
   ASSERT_NE(child, nullptr);
   EXPECT_EQ(child->mParentMesh, 0);
   ASSERT_EQ(child->mVerts.size(), 8u);
   // Comparing the last vertex shows that the arrays hold the parent's data and do not just have
   // the right size.
   EXPECT_EQ(child->mVerts[7], Point3F(2, 3, 6));
   EXPECT_EQ(child->mNorms.size(), 8u);
   EXPECT_EQ(child->mTVerts.size(), 8u);
   // Loads every detail again, so that the same file now keeps the parent. Equal addresses then
   // show shared storage, where equal contents would also fit a copy.
   TSShapeInstance::smNumSkipLoadDetails = 0;
   std::unique_ptr<TSShape> whole = readGolden("shared.dts");
   ASSERT_TRUE(whole);
   EXPECT_EQ(whole->meshes[1]->mVerts.address(), whole->meshes[0]->mVerts.address()) << "kept parents are shared";
}
