// The shape data model: what init derives (chains, scale kind, alpha bands, skipped levels,
// polygon counts, merge regions, translucency), detail bounds, accelerators, frame lists and
// material textures.
#include "shapeTestFixture.h"

#include "collision/convex.h"
#include "core/zipVolumeWriter.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"

#include <filesystem>

namespace
{
/// A shape built by hand over storage the test keeps: details and one sub-shape.
struct HandShape
{
   // Fill this before calling bind(), which hands over the vector's address and size as they are
   // at that moment. A later push_back could move the storage and would not change the size the
   // shape was given.
   std::vector<TSShape::Detail> details;
   // One zero serves all six sub-shape arrays, so the single sub-shape starts at node, object and
   // decal 0 and has none of them until a test sets its own counts.
   std::vector<S32> zeros = {0};
   TSShape shape;

   // Call it after the details are in and before init(). Any count a test wants other than zero
   // must be set afterwards, since this call resets all six arrays.
   void bind()
   {
      shape.details.set(details.data(), U32(details.size()));
      for (TSFixedArray<S32>* sub : {&shape.subShapeFirstNode, &shape.subShapeFirstObject, &shape.subShapeFirstDecal,
                                     &shape.subShapeNumNodes, &shape.subShapeNumObjects, &shape.subShapeNumDecals})
         sub->set(zeros.data(), 1);
   }
};

TSShape::Detail detail(S32 subShape, S32 objectDetail, F32 size)
{
   return {0, subShape, objectDetail, size, -1.0f, -1.0f, 0};
}

// T is deduced from the vector alone, so callers can write vertices and faces as bare nested
// braces. Earlier contents are discarded.
template <class T> void fill(Vector<T>& vector, std::initializer_list<T> values)
{
   vector.clear();
   for (const T& v : values)
      vector.push_back(v);
}

// Follows one link field, chosen by the caller as a member pointer, until an index is negative.
// From nodes[0].firstChild = 1 with links 1 -> 2 -> 3 -> -1 it returns {1, 2, 3}; a first index of
// -1 gives an empty list. A chain that loops would not end.
std::vector<S32> chain(const TSShape& s, S32 first, S32 TSShape::Node::*next)
{
   std::vector<S32> out;
   for (S32 i = first; i >= 0; i = s.nodes[U32(i)].*next)
      out.push_back(i);
   return out;
}
} // namespace

class TSShapeInitTest : public ShapeTest
{
};

TEST_F(TSShapeInitTest, ChildrenAndObjectsChainInFileOrder)
{
   std::unique_ptr<TSShape> box = readGolden("box_v24.dts");
   ASSERT_TRUE(box);
   EXPECT_EQ(chain(*box, box->nodes[0].firstChild, &TSShape::Node::nextSibling), (std::vector<S32>{1, 2, 3}));
   EXPECT_EQ(box->nodes[0].firstObject, 0);
   EXPECT_EQ(box->objects[0].nextSibling, 1);
   EXPECT_EQ(box->objects[1].nextSibling, -1);
   // Two roots in one shape: each without a parent, each its own chain.
   std::unique_ptr<TSShape> parts = readGolden("parts.dts");
   ASSERT_TRUE(parts);
   EXPECT_EQ(chain(*parts, parts->nodes[0].firstChild, &TSShape::Node::nextSibling), (std::vector<S32>{1, 2}));
   EXPECT_EQ(parts->nodes[1].firstObject, 0);
   EXPECT_EQ(parts->objects[0].nextSibling, 1);
   std::unique_ptr<TSShape> decal = readGolden("decal20.dts");
   ASSERT_TRUE(decal);
   EXPECT_EQ(decal->objects[0].firstDecal, 0);
}

TEST_F(TSShapeInitTest, TheMostGeneralScaleKindOfTheSequencesMarksTheShape)
{
   std::unique_ptr<TSShape> anim = readGolden("anim.dts");
   ASSERT_TRUE(anim);
   EXPECT_EQ(anim->flags & TSShape::AnyScale, U32(TSShape::ArbitraryScale));
   HandShape hand;
   hand.bind();
   TSShape::Sequence uniform = {}, aligned = {};
   uniform.flags = TSShape::Sequence::UniformScale;
   // The second sequence asks for more than the first, so the shape must end with the aligned kind
   // alone under the AnyScale mask: neither the uniform kind before it nor the Cyclic bit beside
   // it may show there.
   aligned.flags = TSShape::Sequence::AlignedScale | TSShape::Sequence::Cyclic;
   hand.shape.sequences.push_back(uniform);
   hand.shape.sequences.push_back(aligned);
   hand.shape.init();
   EXPECT_EQ(hand.shape.flags & TSShape::AnyScale, U32(TSShape::AlignedScale));
}

TEST_F(TSShapeInitTest, AlphaBandsFollowTheNextDetail)
{
   struct Case
   {
      // One pair of alphaIn and alphaOut per detail, in detail order. For detail 0 of bb.dts the
      // pair is 0.15 and 0.1: the render tests see detail 1 fading in at intra-detail 0.2, detail
      // 0 fading out at 0.05, and detail 0 drawn by itself at 0.3.
      const char* file;
      std::vector<std::pair<F32, F32>> bands;
   };
   const Case cases[] = {
      // detail64 -> detail16: no band; detail16 before a collision detail: the last drawn;
      // collision details (negative size): 0/0.
      {"box_v24.dts", {{-1.0f, -1.0f}, {0.0f, -1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}}},
      // A detail before a billboard detail fades into it; the billboard is the last.
      {"bb.dts", {{0.15f, 0.1f}, {0.0f, -1.0f}}},
   };
   for (const Case& c : cases)
   {
      std::unique_ptr<TSShape> shape = readGolden(c.file);
      ASSERT_TRUE(shape) << c.file;
      // Both arrays are indexed by the expected count below, so a size mismatch has to stop the
      // test here.
      ASSERT_EQ(shape->alphaIn.size(), c.bands.size());
      for (U32 i = 0; i < c.bands.size(); i++)
      {
         EXPECT_EQ(shape->alphaIn[i], c.bands[i].first) << c.file << " detail " << i;
         EXPECT_EQ(shape->alphaOut[i], c.bands[i].second) << c.file << " detail " << i;
      }
   }
}

TEST_F(TSShapeInitTest, SkippedLevelsTakeTheFirstLoadedLevelsMeshes)
{
   HandShape hand;
   for (S32 i = 0; i < 6; i++)
      hand.details.push_back(detail(0, i, F32(100 - 10 * i)));
   // Bound only after the loop, because growing the vector moves its storage.
   hand.bind();
   hand.shape.smallestVisibleDL = 4;
   // A static setting, read while init() derives the levels, so it has to be in place before that
   // call.
   TSShapeInstance::smNumSkipLoadDetails = 2;
   hand.shape.init();
   std::vector<S32> objectDetails;
   for (const TSShape::Detail& d : hand.shape.details)
      objectDetails.push_back(d.objectDetailNum);
   // With two levels skipped, details 0 and 1 give up their own object details and use number 2,
   // the first one loaded. Details 2 to 5 keep theirs.
   EXPECT_EQ(objectDetails, (std::vector<S32>{2, 2, 2, 3, 4, 5}));
}

TEST_F(TSShapeInitTest, PolygonCountsAndTranslucencyOfTheGoldenShapes)
{
   std::unique_ptr<TSShape> box = readGolden("box_v24.dts");
   ASSERT_TRUE(box);
   std::vector<S32> polys;
   for (const TSShape::Detail& d : box->details)
      polys.push_back(d.polyCount);
   EXPECT_EQ(polys, (std::vector<S32>{12, 32, 12, 12}));
   // When nothing is translucent the index lands past the opaque objects and not on -1: 2 here,
   // and 1 for the sorted shape once its materials stop counting as surfaces.
   EXPECT_EQ(box->subShapeFirstTranslucentObject[0], 2) << "no translucent object";
   EXPECT_FALSE(box->flags & TSShape::HasTranslucency);

   std::unique_ptr<TSShape> glass = readGolden("sorted25.dts");
   ASSERT_TRUE(glass);
   EXPECT_EQ(glass->subShapeFirstTranslucentObject[0], 0);
   EXPECT_TRUE(glass->flags & TSShape::HasTranslucency);
   EXPECT_EQ(glass->details[0].polyCount, 8) << "the sorted mesh counts along its front chain";
   // A translucent material that is also an auxiliary map is no surface.
   for (U32 m = 0; m < glass->materialList->size(); m++)
      glass->materialList->setFlags(m, TSMaterialList::Translucent | TSMaterialList::DetailMapOnly);
   // Material flags are only taken into account when init() runs, so it has to run again after the
   // change. This second run must also clear HasTranslucency, which the first one had set.
   glass->init();
   EXPECT_EQ(glass->subShapeFirstTranslucentObject[0], 1);
   EXPECT_FALSE(glass->flags & TSShape::HasTranslucency);
}

TEST_F(TSShapeInitTest, EachObjectOwnsAMergeRegionAsLargeAsItsLargestMergeList)
{
   HandShape hand;
   hand.details.push_back(detail(0, 0, 10));
   // The second and third values are the mesh count and the first mesh: object 0 has meshes 0 and
   // 1, object 1 has mesh 2. bind() leaves the sub-shape's object count at zero, so the expected
   // regions depend on the shape's object list and not on that count.
   std::vector<TSShape::Object> objects = {{0, 2, 0, -1, -1, -1}, {0, 1, 2, -1, -1, -1}};
   hand.bind();
   hand.shape.objects.set(objects.data(), 2);
   std::vector<U16> merges[3] = {{0, 1, 2}, {0, 1, 2, 3, 4}, {0, 1}};
   for (std::vector<U16>& merge : merges)
   {
      TSMesh* mesh = new TSMesh; // the shape deletes its meshes
      mesh->mMergeIndices.set(merge.data(), U32(merge.size()));
      hand.shape.meshes.push_back(mesh);
   }
   hand.shape.init();
   // The merge lists hold 3, 5 and 2 indices. Object 0 needs max(3, 5) = 5 entries, and both its
   // meshes start at 0 because they share that region. Object 1 starts at 5 and needs 2, which
   // makes the whole buffer 5 + 2 = 7.
   EXPECT_EQ(hand.shape.meshes[0]->mMergeBufferStart, 0);
   EXPECT_EQ(hand.shape.meshes[1]->mMergeBufferStart, 0);
   EXPECT_EQ(hand.shape.meshes[2]->mMergeBufferStart, 5);
   EXPECT_EQ(hand.shape.mergeBufferSize, 7);
}

TEST_F(TSShapeInitTest, DetailBoundsHoldTheDetailsMeshesInTheRestPose)
{
   std::unique_ptr<TSShape> box = readGolden("box_v24.dts");
   ASSERT_TRUE(box);
   Box3F bounds;
   box->computeDetailBounds(0, bounds);
   EXPECT_EQ(bounds.min, Point3F(-1, -3, -6)) << "the box hangs on the root at (1, 0, 0)";
   EXPECT_EQ(bounds.max, Point3F(3, 3, 6));
   // An invalid detail number must leave the caller's box as it was, so the box starts with values
   // that no computed result here would have.
   Box3F untouched(Point3F(7, 7, 7), Point3F(8, 8, 8));
   box->computeDetailBounds(-1, untouched);
   EXPECT_EQ(untouched.min, Point3F(7, 7, 7));
   // A collision detail reaching past the shape's own bounds keeps its own extent.
   std::unique_ptr<TSShape> big = readGolden("boxbig.dts");
   ASSERT_TRUE(big);
   // The box is reused on purpose of the check: it still holds a maximum z of 6 from the first
   // shape, so a result of 3 shows that the call replaces the old extent and does not grow it.
   big->computeDetailBounds(big->findDetailByName("Collision-1"), bounds);
   EXPECT_EQ(bounds.max, Point3F(3, 3, 3));
   EXPECT_EQ(big->bounds.max, Point3F(1, 1, 1));
}

TEST_F(TSShapeInitTest, DetailBoundsPlaceAnObjectOnANodeOfAnotherSubShape)
{
   // Sub-shape 0 holds node 0 and the object; the object hangs on node 1, which lies outside
   // that sub-shape, at (5, 0, 0).
   HandShape hand;
   hand.details.push_back(detail(0, 0, 10));
   std::vector<TSShape::Node> nodes = {{0, -1, -1, -1, -1}, {0, -1, -1, -1, -1}};
   // Zeros with 32767 in the last place are the identity rotation at 16-bit full scale, so only
   // the translations move the mesh.
   std::vector<TSShape::Quat16> rotations = {{0, 0, 0, 32767}, {0, 0, 0, 32767}};
   std::vector<Point3F> translations = {{0, 0, 0}, {5, 0, 0}};
   std::vector<TSShape::Object> objects = {{0, 1, 0, 1, -1, -1}};
   std::vector<S32> one = {1};
   hand.bind();
   hand.shape.nodes.set(nodes.data(), 2);
   hand.shape.defaultRotations.set(rotations.data(), 2);
   hand.shape.defaultTranslations.set(translations.data(), 2);
   hand.shape.objects.set(objects.data(), 1);
   // Must follow bind(), which set these counts to zero. A node count of 1 is what puts node 1
   // outside the sub-shape, while the shape itself has two nodes.
   hand.shape.subShapeNumNodes.set(one.data(), 1);
   hand.shape.subShapeNumObjects.set(one.data(), 1);
   std::vector<Point3F> verts = {{-1, -1, -1}, {1, 1, 1}};
   TSMesh* mesh = new TSMesh; // the shape deletes its meshes
   mesh->mVerts.set(verts.data(), 2);
   // The vertex array is read as frames times vertices per frame, so 1 * 2 has to match the two
   // vertices set above.
   mesh->mNumFrames = 1;
   mesh->mVertsPerFrame = 2;
   hand.shape.meshes.push_back(mesh);
   Box3F bounds;
   hand.shape.computeDetailBounds(0, bounds);
   // The mesh spans -1 to 1 and node 1 stands at x = 5, giving 4 to 6. Placing the object by node
   // 0 instead would give -1 to 1.
   EXPECT_EQ(bounds.min, Point3F(4, -1, -1));
   EXPECT_EQ(bounds.max, Point3F(6, 1, 1));
}

// ---- accelerators ----

class TSShapeAcceleratorTest : public ShapeTest
{
};

TEST_F(TSShapeAcceleratorTest, TheBoxsCollisionDetailKeepsEachCornerOnce)
{
   std::unique_ptr<TSShape> box = readGolden("box_v24.dts");
   ASSERT_TRUE(box);
   const S32 collision = box->findDetailByName("Collision-1");
   // The shape keeps the accelerator and hands back the same pointer on later calls, so the test
   // must not delete it. The pointer and the emit reference taken from it are finished with once
   // init() runs below.
   TSShape::ConvexHullAccelerator* accelerator = box->getAccelerator(collision);
   ASSERT_NE(accelerator, nullptr);
   EXPECT_EQ(box->getAccelerator(collision), accelerator) << "built once";
   EXPECT_EQ(box->getAccelerator(-1), nullptr);
   EXPECT_EQ(accelerator->numVerts, 8);
   EXPECT_EQ(accelerator->normalList.size(), 12u);
   ASSERT_EQ(accelerator->emitStrings.size(), 8u);
   // A corner: the six triangles of its three faces, the seven corners they touch, and their
   // 9 sides and 3 diagonals.
   const Vector<U16>& emit = accelerator->emitStrings[0];
   ASSERT_GE(emit.size(), 1u);
   // An emit string is a vertex count and the vertices, an edge count and two entries per edge,
   // then a face count and four entries per face. The 7 includes the corner itself; only the
   // opposite corner is left out. The edge count is thus at index 8, the face count at 8 + 1 + 24
   // = 33, and the length is 58.
   EXPECT_EQ(emit[0], 7);
   EXPECT_EQ(emit[1 + 7], 12);
   EXPECT_EQ(emit[1 + 7 + 1 + 2 * 12], 6);
   EXPECT_EQ(emit.size(), 1u + 7 + 1 + 24 + 1 + 6 * 4);
   box->init();
   EXPECT_EQ(box->detailCollisionAccelerators[U32(collision)], nullptr) << "init drops accelerators";
}

TEST_F(TSShapeAcceleratorTest, VerticesAreKeptOnceInFirstSeenOrderAndUnusedOnesDropped)
{
   ConvexFeature features;
   // 0 and 3 are the same point (and so are -0 and 0); 4 is used by no face.
   fill(features.vertexList, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-0.0f, 0, 0}, {9, 9, 9}, {0, 0, 1}});
   fill(features.faceList, {{Point3F(0, 0, 1), {0, 1, 2}}, {Point3F(0, -1, 0), {3, 1, 5}}});
   // Built directly and not through getAccelerator(), so no shape holds it and the test has to
   // free it.
   std::unique_ptr<TSShape::ConvexHullAccelerator> accelerator(TSShape::buildAccelerator(features));
   ASSERT_TRUE(accelerator);
   ASSERT_EQ(accelerator->vertexList.size(), 4u);
   // Input vertices 0, 1, 2 and 5 become 0, 1, 2 and 3, and input vertex 3 maps to 0. The second
   // face {3, 1, 5} therefore refers to {0, 1, 3}.
   EXPECT_EQ(accelerator->vertexList[3], Point3F(0, 0, 1));
   EXPECT_EQ(accelerator->normalList.size(), 2u);
   // Vertex 0 is in both faces: both listed, in face order.
   const Vector<U16>& emit = accelerator->emitStrings[0];
   // Steps over the vertex and edge blocks to the face count: 1 + 4 + 1 + 2 * 5 = 16 here, as the
   // two faces share one of their six sides. Face entries follow at +1 and, four further on, at
   // +5, each starting with the face number.
   const U32 faces = 1 + emit[0] + 1 + 2 * emit[1 + emit[0]];
   EXPECT_EQ(emit[faces], 2);
   EXPECT_EQ(emit[faces + 1], 0);
   EXPECT_EQ(emit[faces + 5], 1);
}

TEST_F(TSShapeAcceleratorTest, FacesInThePlaneOfAListedFaceJoinOnlyAboveTheDotProductOf0_999)
{
   ConvexFeature features;
   // Each face has three points of its own, so faces 1 and 2 do not touch vertex 0 and can enter
   // its emit string only through the comparison of normals.
   fill(features.vertexList,
        {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}, {5, 6, 5}, {5, 5, 6}, {7, 7, 7}, {7, 8, 7}, {7, 7, 8}});
   const F32 atLimit = 0.999f;
   const F32 above = 0.9995f;
   fill(features.faceList, {
                              {Point3F(1, 0, 0), {0, 1, 2}},
                              {Point3F(atLimit, std::sqrt(1 - atLimit * atLimit), 0), {3, 4, 5}},
                              {Point3F(above, std::sqrt(1 - above * above), 0), {6, 7, 8}},
                           });
   // The limit case means something only if the float dot product is exactly 0.999f; a rounding
   // step either way would test a different side of the strict comparison.
   ASSERT_EQ(mDot(features.faceList[0].normal, features.faceList[1].normal), 0.999f);
   std::unique_ptr<TSShape::ConvexHullAccelerator> accelerator(TSShape::buildAccelerator(features));
   ASSERT_TRUE(accelerator);
   const Vector<U16>& emit = accelerator->emitStrings[0];
   const U32 faces = 1 + emit[0] + 1 + 2 * emit[1 + emit[0]];
   ASSERT_EQ(emit[faces], 2) << "the face at exactly 0.999 stays out";
   EXPECT_EQ(emit[faces + 1], 0);
   // Face 1 is passed over and face 2 is listed, although its points lie at x = 7 and those of
   // face 0 at x = 0. The direction of the normal decides, not the distance between the planes.
   EXPECT_EQ(emit[faces + 5], 2);
}

// ---- frame lists and textures ----

class TSShapeFilesTest : public ShapeTest
{
protected:
   // The texture manager comes up after the base fixture and goes down before it in TearDown().
   // The .png entry gives the resource manager a constructor for the texture files the tests copy
   // in.
   void SetUp() override
   {
      ShapeTest::SetUp();
      TextureManager::create();
      ResourceManager->registerExtension(".png", constructBitmapPNG);
   }
   void TearDown() override
   {
      TextureManager::destroy();
      ShapeTest::TearDown();
   }
   // Copies a file into the scratch directory, replacing one of the same name. Tests call scan()
   // once their files are in place, so that the resource manager can find them.
   void place(const std::string& from, const std::string& name)
   {
      std::filesystem::copy_file(from, at(name), std::filesystem::copy_options::overwrite_existing);
   }
   void scan() { ResourceManager->setModPathsFromText(mScratch.c_str()); }
   /// The golden shape with its frame lists set up from the scratch directory, which holds the
   /// golden frame list (when one is named).
   std::unique_ptr<TSShape> withFrames(const char* shapeFile, const char* listFile)
   {
      // A null name leaves the list file out, which is how a test gets a shape whose frame list
      // cannot be found.
      if (listFile)
         place(std::string(VELMAR_SHAPES_DIR) + "/" + listFile, listFile);
      scan();
      std::unique_ptr<TSShape> shape = readGolden(shapeFile);
      if (shape)
         shape->loadIflFrames(mScratch.c_str());
      return shape;
   }
};

TEST_F(TSShapeFilesTest, FrameListsAppendOneHeldMaterialPerFrame)
{
   std::unique_ptr<TSShape> quad = withFrames("quad.dts", "quad.ifl");
   ASSERT_TRUE(quad);
   const TSShape::IflMaterial& ifl = quad->iflMaterials[0];
   // The shape's own material is in slot 0, so the three frames go to slots 1 to 3 and the list
   // grows to 4.
   EXPECT_EQ(ifl.firstFrame, 1);
   EXPECT_EQ(ifl.numFrames, 3);
   EXPECT_EQ(ifl.firstFrameOffTimeIndex, 0);
   ASSERT_EQ(quad->materialList->size(), 4u);
   // CR LF lines, a tab before the name and spaces before the count, an empty line skipped.
   EXPECT_STREQ(quad->materialList->getMaterialName(1), "red");
   EXPECT_STREQ(quad->materialList->getMaterialName(2), "green");
   EXPECT_STREQ(quad->materialList->getMaterialName(3), "blue");
   EXPECT_EQ(quad->materialList->getFlags(2), U32(TSMaterialList::IflFrame));
   EXPECT_EQ(quad->materialList->getReflectanceMap(2), 2);
   ASSERT_EQ(quad->iflFrameOffTimes.size(), 3u);
   // Off times are running totals in steps of a thirtieth of a second, not the length of each
   // frame: the first frame ends after 3 steps and the third after 9.
   EXPECT_EQ(quad->iflFrameOffTimes[0], 3.0f * 0.033333335f);
   EXPECT_EQ(quad->iflFrameOffTimes[2], 9.0f * 0.033333335f);
   EXPECT_TRUE(quad->flags & TSShape::IflInit);
   // The IflInit flag is already set, and a repeated call must not append the frames a second
   // time.
   quad->loadIflFrames(mScratch.c_str());
   EXPECT_EQ(quad->materialList->size(), 4u) << "once per shape";
}

TEST_F(TSShapeFilesTest, AFrameWithoutCountIsHeldOneFrameAndAMissingListShowsItsSlot)
{
   std::unique_ptr<TSShape> box = withFrames("box_v24.dts", "anim.ifl");
   ASSERT_TRUE(box);
   ASSERT_EQ(box->iflFrameOffTimes.size(), 2u);
   EXPECT_EQ(box->iflFrameOffTimes[0], 1.0f * 0.033333335f);
   // The first frame has no count and lasts 1 step; the second lasts 2, so it ends at 1 + 2 = 3.
   EXPECT_EQ(box->iflFrameOffTimes[1], 3.0f * 0.033333335f);
   EXPECT_STREQ(box->materialList->getMaterialName(3), "frame0");

   std::unique_ptr<TSShape> quad = withFrames("quad.dts", nullptr); // no quad.ifl here
   ASSERT_TRUE(quad);
   // With no list to read, the first frame points back at the material's own slot and the frame
   // count stays 0, so no materials are appended.
   EXPECT_EQ(quad->iflMaterials[0].firstFrame, quad->iflMaterials[0].materialSlot);
   EXPECT_EQ(quad->iflMaterials[0].numFrames, 0);
   EXPECT_EQ(quad->materialList->size(), 1u);
}

TEST_F(TSShapeFilesTest, AFrameNamingAPathOutsideIsRefused)
{
   TSShape shape;
   shape.materialList = new TSMaterialList;
   shape.materialList->pushMaterial("list.ifl", TSMaterialList::IflMaterial);
   TSShape::IflMaterial ifl = {0, 0, -1, -1, 0};
   // The refused line comes first, so the test also shows that reading goes on after it: ok.png is
   // still taken, as the only frame, and lands in slot 1 without its extension.
   const std::string text = "/etc/passwd 2\nok.png 4\n";
   shape.readIflFrames(ifl, text.data(), U32(text.size()), "list.ifl");
   EXPECT_EQ(ifl.numFrames, 1);
   EXPECT_STREQ(shape.materialList->getMaterialName(1), "ok");
   EXPECT_TRUE(errorMentions("TSShape::loadIflFrames - refused frame /etc/passwd in list.ifl"));
}

TEST_F(TSShapeFilesTest, ShapesLoadThroughTheResourceManagerFromFilesAndZipMembers)
{
   ResourceManager->registerExtension(".dts", TSShape::createFromStream);
   const std::vector<U8> bytes = goldenBytes("box_v24.dts");
   place(std::string(VELMAR_SHAPES_DIR) + "/box_v24.dts", "plain.dts");
   {
      // The writer has its own scope and is closed before scan(), so the archive is complete on
      // disk when the resource manager looks at it.
      ZipVolumeWriter writer;
      ASSERT_TRUE(writer.open(at("pack.zip").c_str()));
      ASSERT_TRUE(writer.addMember("stored.dts", bytes.data(), U32(bytes.size()), Zip::Stored));
      ASSERT_TRUE(writer.addMember("packed.dts", bytes.data(), U32(bytes.size()), Zip::Deflated));
      ASSERT_TRUE(writer.close());
   }
   // Dropping just the last byte is the smallest truncation. The load must fail with a null handle
   // and an error, not return a shape with a shortened material list.
   writeTextFile(at("cut.dts"), std::string(bytes.begin(), bytes.end() - 1));
   scan();
   // Members of pack.zip are addressed as if the archive were a directory named pack, and stored
   // and deflated members must load alike.
   for (const char* name : {"plain.dts", "pack/stored.dts", "pack/packed.dts"})
   {
      ResourceHandle<TSShape> shape(at(name).c_str());
      ASSERT_FALSE(shape.isNull()) << name << "\n" << errors();
      EXPECT_EQ(shape->materialList->size(), 3u) << "the list ends at the last byte";
   }
   ResourceHandle<TSShape> cut(at("cut.dts").c_str());
   EXPECT_TRUE(cut.isNull());
   EXPECT_TRUE(printed("Error: bad shape file."));
}

TEST_F(TSShapeFilesTest, MaterialTexturesLoadFromTheShapesDirectory)
{
   // No blue texture is copied, so bb.dts, which names one, must report failure below while the
   // box still succeeds.
   for (const char* name : {"red.png", "green.png"})
      place(std::string(VELMAR_TEST_DATA) + "/textures/" + name, name);
   scan();
   std::unique_ptr<TSShape> box = readGolden("box_v24.dts");
   ASSERT_TRUE(box);
   EXPECT_TRUE(box->loadMaterialTextures(mScratch.c_str())) << "every named material found its texture";
   EXPECT_EQ(box->materialList->getTextureType(), TexMesh);
   EXPECT_TRUE(box->materialList->getClampToEdge());
   std::unique_ptr<TSShape> bb = readGolden("bb.dts"); // red, green and blue
   ASSERT_TRUE(bb);
   EXPECT_FALSE(bb->loadMaterialTextures(mScratch.c_str()));
   // A shape without a material list has no texture to miss, so this counts as success.
   TSShape bare;
   EXPECT_TRUE(bare.loadMaterialTextures(mScratch.c_str()));
}
