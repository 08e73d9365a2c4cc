// Reading shape files: the hand listing of the smallest shape, the version matrix of the box,
// and the edge cases of the reader's version branches.
#include "shapeTestFixture.h"

#include "core/memStream.h"

class TSShapeReadTest : public ShapeTest
{
};

TEST_F(TSShapeReadTest, TheHandListingOfTheSmallestShapeReadsAsListed)
{
   const std::vector<U8> listed = listingBytes(std::string(VELMAR_TEST_DATA) + "/min24.listing");
   ASSERT_EQ(listed.size(), 649u);
   // The written golden file must match the hand listing byte for byte, so the values checked
   // below hold for both.
   EXPECT_EQ(goldenBytes("min24.dts"), listed);
   std::unique_ptr<TSShape> shape = readShape(listed);
   ASSERT_TRUE(shape);
   EXPECT_EQ(shape->readVersion, 24);
   EXPECT_EQ(shape->exporterVersion, 116);
   ASSERT_EQ(shape->nodes.size(), 1u);
   EXPECT_EQ(lowerCase(shape->getName(shape->nodes[0].nameIndex)), "root");
   EXPECT_EQ(shape->nodes[0].parentIndex, -1);
   ASSERT_EQ(shape->objects.size(), 1u);
   EXPECT_EQ(lowerCase(shape->getName(shape->objects[0].nameIndex)), "tri");
   EXPECT_EQ(shape->nodes[0].firstObject, 0);
   ASSERT_EQ(shape->details.size(), 1u);
   EXPECT_EQ(shape->details[0].size, 2.0f);
   EXPECT_EQ(shape->details[0].polyCount, 1);
   // Follows from the geometry: from the centre (3, 4, 0) to the vertex (0, 8, 0) is the square
   // root of 9 + 16, which is 5. The single mesh has the same radius.
   EXPECT_EQ(shape->radius, 5.0f);
   EXPECT_EQ(shape->center, Point3F(3, 4, 0));
   ASSERT_EQ(shape->meshes.size(), 1u);
   const TSMesh* mesh = shape->meshes[0];
   ASSERT_NE(mesh, nullptr);
   EXPECT_EQ(mesh->mVerts.size(), 3u);
   EXPECT_EQ(mesh->mVerts[2], Point3F(0, 8, 0));
   EXPECT_EQ(mesh->mRadius, 5.0f);
   ASSERT_EQ(mesh->mIndices.size(), 3u);
   EXPECT_EQ(mesh->mIndices[1], 1);
   ASSERT_TRUE(shape->materialList);
   EXPECT_STREQ(shape->materialList->getMaterialName(0), "tri");
   EXPECT_EQ(shape->materialList->getFlags(0), 3u);
   // The lookups use other cases than the names compared above, so they pass only if the search
   // ignores case; a name that is not there gives -1.
   EXPECT_EQ(shape->findName("ROOT"), shape->nodes[0].nameIndex);
   EXPECT_EQ(shape->findNodeByName("Root"), 0);
   EXPECT_EQ(shape->findDetailByName("DETAIL1"), 0);
   EXPECT_EQ(shape->findName("nothing"), -1);
}

struct BoxFile
{
   const char* file;
   S32 version;
   S32 exporter;
};

void PrintTo(const BoxFile& box, std::ostream* out) { *out << box.file; }

class TSShapeVersionMatrixTest : public ShapeTest, public ::testing::WithParamInterface<BoxFile>
{
};

TEST_P(TSShapeVersionMatrixTest, EveryVersionOfTheBoxLoadsToTheSameShape)
{
   std::unique_ptr<TSShape> reference = readGolden("box_v25.dts");
   ASSERT_TRUE(reference);
   std::unique_ptr<TSShape> shape = readGolden(GetParam().file);
   ASSERT_TRUE(shape) << GetParam().file << "\n" << errors();
   EXPECT_EQ(shape->readVersion, GetParam().version);
   EXPECT_EQ(shape->exporterVersion, GetParam().exporter);
   const std::string expected = dumpShape(*reference);
   const std::string dumped = dumpShape(*shape);
   if (dumped != expected)
   {
      // The first line that differs tells more than two whole dumps.
      std::istringstream a(expected), b(dumped);
      std::string la, lb;
      S32 line = 0;
      while (std::getline(a, la) && std::getline(b, lb) && la == lb)
         line++;
      ADD_FAILURE() << "line " << line << ":\n  v25: " << la << "\n  got: " << lb;
   }
}

// Version 25 is missing because it is the reference. The two files from exporter 115 must give the
// same box, so the exporter number may not affect this shape.
const BoxFile sBoxFiles[] = {
   {"box_v13.dts", 13, 116}, {"box_v15.dts", 15, 116},      {"box_v16.dts", 16, 116}, {"box_v17.dts", 17, 116},
   {"box_v18.dts", 18, 116}, {"box_v18_e115.dts", 18, 115}, {"box_v19.dts", 19, 116}, {"box_v20.dts", 20, 116},
   {"box_v21.dts", 21, 116}, {"box_v22.dts", 22, 116},      {"box_v23.dts", 23, 116}, {"box_v24.dts", 24, 116},
   {"box_v24_e115.dts", 24, 115},
};

INSTANTIATE_TEST_SUITE_P(Box, TSShapeVersionMatrixTest, ::testing::ValuesIn(sBoxFiles),
                         [](const ::testing::TestParamInfo<BoxFile>& info) {
                            // The name is cut at the dot, which GoogleTest does not allow in a
                            // test name: box_v18_e115.dts becomes box_v18_e115.
                            std::string name = info.param.file;
                            return name.substr(0, name.find('.'));
                         });

TEST_F(TSShapeReadTest, TheVersionWordKeepsTheExporterInItsHighBits)
{
   std::unique_ptr<TSShape> shape = readGolden("box_v24_e115.dts");
   ASSERT_TRUE(shape);
   EXPECT_EQ(shape->readVersion, 24);
   EXPECT_EQ(shape->exporterVersion, 115);
}

TEST_F(TSShapeReadTest, Version26IsRefusedWithItsText)
{
   EXPECT_FALSE(readGolden("v26.dts"));
   EXPECT_TRUE(printed("Error: attempt to load a version 26 dts-shape, can currently only load version 25 and before."));
}

TEST_F(TSShapeReadTest, Version21SplitsTenNodeStatesOfFourNodesAndRebasesTheSequences)
{
   std::unique_ptr<TSShape> shape = readGolden("box_v21.dts");
   ASSERT_TRUE(shape);
   EXPECT_EQ(shape->nodes.size(), 4u);
   EXPECT_EQ(shape->nodeRotations.size(), 6u);
   EXPECT_EQ(shape->nodeTranslations.size(), 6u);
   const S32 spin = shape->findSequenceByName("Spin");
   // Asserted because a missing sequence gives -1, which becomes a huge index once converted to
   // U32 below.
   ASSERT_GE(spin, 0);
   EXPECT_EQ(shape->sequences[U32(spin)].baseRotation, 0);
   // Ten states less one for each of the four nodes leave the six rotations counted above. The
   // base of 4 is an index into those six, so the keys of Open start at the fifth.
   EXPECT_EQ(shape->sequences[U32(shape->findSequenceByName("Open"))].baseRotation, 4);
}

TEST_F(TSShapeReadTest, Versions22And23LeaveTheGroundArraysEmpty)
{
   for (const char* file : {"box_v22.dts", "box_v23.dts"})
   {
      std::unique_ptr<TSShape> shape = readGolden(file);
      ASSERT_TRUE(shape) << file;
      EXPECT_TRUE(shape->groundTranslations.empty());
      EXPECT_TRUE(shape->groundRotations.empty());
   }
   // The counterpart: a shape that does carry ground frames keeps them, so the empty arrays above
   // are not simply what the reader leaves for any file.
   std::unique_ptr<TSShape> anim = readGolden("anim.dts");
   ASSERT_TRUE(anim);
   EXPECT_EQ(anim->groundTranslations.size(), 4u);
}

TEST_F(TSShapeReadTest, SkippingOneLevelNullsTheFirstMeshOfEveryObject)
{
   std::unique_ptr<TSShape> all = readGolden("box_v24.dts");
   ASSERT_TRUE(all);
   EXPECT_NE(all->meshes[0], nullptr);
   // Set only after the box has been loaded once in full. That first load shows that mesh 0 is
   // present in the file, so the nulls below come from the skip.
   TSShapeInstance::smNumSkipLoadDetails = 1;
   for (const char* file : {"box_v24.dts", "box_v18.dts", "box_v15.dts"})
   {
      std::unique_ptr<TSShape> shape = readGolden(file);
      ASSERT_TRUE(shape) << file;
      for (const TSShape::Object& o : shape->objects)
         EXPECT_EQ(shape->meshes[U32(o.startMeshIndex)], nullptr) << file;
      // Skipped meshes stay in the list as null entries, so the start indices of the objects
      // remain valid and the other levels keep their places.
      EXPECT_NE(shape->meshes[1], nullptr) << file;
      EXPECT_NE(shape->meshes[4], nullptr) << file;
      // The skipped level draws the first loaded one.
      EXPECT_EQ(shape->details[0].objectDetailNum, 1) << file;
   }
}

TEST_F(TSShapeReadTest, ANullMeshCostsTheFileOneTypeWord)
{
   // min24 with a second mesh of type 4: one more word in the 32-bit part, before guard 17.
   std::vector<U8> bytes = listingBytes(std::string(VELMAR_TEST_DATA) + "/min24.listing");
   const U32 four = 4;
   // Byte 508, which is word 123 after the 16 header bytes. The inserted word takes the host's
   // byte order, as do the words patched below.
   bytes.insert(bytes.begin() + 16 + 4 * 123, reinterpret_cast<const U8*>(&four),
                reinterpret_cast<const U8*>(&four) + 4);
   // The 32-bit part is now one word longer and the shape has one mesh more, so three header words
   // and the word at byte 76 each go up by one. They all lie before the insertion at byte 508, so
   // their offsets have not moved.
   for (U32 at : {4u, 8u, 12u, 16u + 4 * 15})
   {
      U32 word;
      // Copied out and back with memcpy, since reading a U32 through a pointer into a byte vector
      // would break the aliasing rules.
      std::memcpy(&word, &bytes[at], 4);
      word++;
      std::memcpy(&bytes[at], &word, 4);
   }
   std::unique_ptr<TSShape> shape = readShape(bytes);
   ASSERT_TRUE(shape);
   ASSERT_EQ(shape->meshes.size(), 2u);
   EXPECT_NE(shape->meshes[0], nullptr);
   // The null mesh keeps its place in the list: the count is 2 and the second entry is null, so
   // mesh indices in the file still match.
   EXPECT_EQ(shape->meshes[1], nullptr);
}
