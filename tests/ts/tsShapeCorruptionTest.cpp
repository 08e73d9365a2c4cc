// Broken and cut files: every broken file the writer makes is refused with the line naming
// its check, and every golden file cut at every length is refused or loads whole.
#include "shapeTestFixture.h"

#include <filesystem>
#include <set>

namespace
{
struct BadFile
{
   const char* name; ///< bad_<name>.dts or .dsq
   const char* check; ///< part of the second line
};

// Rows quote numbers carried by the broken file, so a reworded message or a regenerated file means
// changing the row as well. Many of the bounds are exclusive: name index 13 of 13 names is already
// out, since the last valid one is 12. Rows that share a text, like the three for the header
// sizes, only show that this group of checks refused the file.
const BadFile sBadFiles[] = {
   {"header_start16_after_start8", "header sizes"},
   {"header_buffer_past_end", "header sizes"},
   {"header_negative_start8", "header sizes"},
   {"take_past_part", "take past its part: vertices"},
   {"guard", "guard mismatch"},
   {"name_without_nul", "name without its NUL"},
   {"name_index", "node 0 has name index 13 of 13 names"},
   {"node_parent_forward", "node 1 has parent 3, not in [-1, 1)"},
   {"node_parent_self", "node 2 has parent 2, not in [-1, 2)"},
   {"node_parent_other_subshape", "node 3 has parent 1 outside its sub-shape 1"},
   {"too_many_nodes", "more than 192 nodes"},
   {"member_set_words", "member set of 7 words"},
   {"member_beyond_nodes", "rotation member 9 at or above its count 4"},
   {"object_mesh_range", "object 0 meshes 50 + 2 outside the 6 meshes"},
   {"subshape_range", "sub-shape 0 range"},
   {"detail_subshape", "detail 0 sub-shape 3 of 1 sub-shapes"},
   {"smallest_visible_detail", "smallest visible detail 7 of 4 details"},
   {"few_object_states", "fewer object or decal states (1, 0) than objects or decals (2, 0)"},
   {"sequence_members_without_keys", "sequence 0 has members but 0 keys"},
   {"sequence_duration", "sequence 0 duration 0 is not finite and above 0"},
   {"sequence_duration_nan", "duration nan is not finite and above 0"},
   {"sequence_flags", "sequence 0 has bad flags 0x50"},
   {"sequence_keys_past_array", "sequence 0: rotation keys 3 + 4 past their array of 6"},
   {"sequence_trigger_range", "sequence 0 triggers 1 + 1 outside the 1 triggers"},
   {"sequence_ground_range", "sequence 8 ground frames 3 + 4 outside their arrays"},
   {"ground_in_v22", "sequence 0 has ground frames in a version 22 file"},
   {"mesh_short_vertices", "mesh 0 arrays short of 1 frames x 9 vertices per frame"},
   {"mesh_vertices_per_frame", "mesh 0 has 65537 vertices per frame, more than 65536"},
   {"mesh_index", "mesh 0 index 8 at or above its 8 vertices per frame"},
   {"mesh_primitive_past_indices", "mesh 0: primitive past the indices"},
   {"mesh_primitive_kind", "mesh 0: primitive of kind 2 or 3"},
   {"mesh_material", "mesh 0 material 9 at or above the 3 materials"},
   {"mesh_merge_index", "mesh 0 merge index 8 out of range"},
   {"mesh_parent_later", "parent mesh 1 of mesh 0 not an earlier mesh"},
   {"mesh_parent_small", "parent mesh 0 too small for the 9 vertices of mesh 1"},
   {"skin_bone_index", "skin weight 0: vertex 0 or bone 2 out of range"},
   {"sorted_cluster_range", "mesh 0 cluster 0 out of range"},
   {"sorted_cluster_cycle", "clusters are cyclic"},
   {"decal_starts_decreasing", "decal 0 start primitives decreasing"},
   {"decal_state_range", "decal 0 state 5 out of range of its 2 frames"},
   {"decal_object_range", "decal 0 range"},
   {"ifl_slot", "frame-list material 0 slot 7 of 3 materials"},
   {"billboard_no_views", "billboard detail 4 with 0 equator views"},
   {"billboard_no_dimension", "billboard detail 4 with 8 equator views and dimension 0"},
   {"billboard_missing_detail", "billboard detail 4 pictures detail 9, which is missing or a billboard"},
   {"billboard_of_billboard", "billboard detail 4 pictures detail 4, which is missing or a billboard"},
   {"billboard_too_many_pictures", "billboard detail 4 takes 16129 pictures"},
   {"material_count", "material count beyond the bytes left"},
   {"material_map_index", "material map index not -1 and not below the count"},
   {"bytes_missing", "material count beyond the bytes left"},
   {"bytes_left_over", "4 bytes left over after the material list"},
   {"old_subshape_counts", "old sub-shape 0 has a computed count of -5"},
   {"old_first_key", "sequence 0 first key 500 outside the first-key table"},
   {"old_first_skin", "detail 0 skins 5 + -4 outside the 1 skins"},
   {"old_count_beyond_bytes", "node count 40000000 beyond the"},
   {"dsq_member_beyond_nodes", "sequence 0 member 7 at or above the file's 4 nodes"},
   {"dsq_member_set_words", "member set of 8 words"},
   {"dsq_long_node_name", "node name of 304 bytes (0-255)"},
   {"dsq_object_members", "sequence 0: visibility member 2 outside the shape's 2"},
   {"dsq_keys_past_array", "sequence 0 keys outside the file's keys"},
   {"dsq_truncated", "trigger count 2 beyond the 14 bytes left"},
   // Indices at the ends of S32 that the shift into the shape's lists would overflow.
   {"dsq_first_trigger_overflow", "sequence 0 triggers outside their arrays"},
   {"old_base_rotation_overflow", "sequence 0: rotation keys -1 + "},
};

// GoogleTest finds this by argument-dependent lookup when it describes a parameter; without it a
// failing row would be shown as the raw bytes of its two pointers.
void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

// The name's prefix alone decides the kind. A row starting with dsq_ gets the other extension and
// is imported onto a shape instead of being read as one, so a new sequence row must keep the
// prefix.
bool isSequenceFile(const BadFile& bad) { return std::strncmp(bad.name, "dsq_", 4) == 0; }

// guard becomes bad_guard.dts and dsq_truncated becomes bad_dsq_truncated.dsq: the dsq_ prefix
// stays in the file name.
std::string fileOf(const BadFile& bad)
{
   return std::string("bad_") + bad.name + (isSequenceFile(bad) ? ".dsq" : ".dts");
}
} // namespace

class TSShapeCorruptionTest : public ShapeTest, public ::testing::WithParamInterface<BadFile>
{
};

TEST_P(TSShapeCorruptionTest, IsRefusedNamingItsCheck)
{
   const BadFile& bad = GetParam();
   const std::vector<U8> bytes = goldenBytes(fileOf(bad));
   std::string second;
   if (isSequenceFile(bad))
   {
      // A sequence file is imported into an existing shape, so a good box is loaded first. The
      // assertion has to end the test on a null result, because the lines below dereference the
      // pointer.
      std::unique_ptr<TSShape> shape = readGolden("box_v24.dts");
      ASSERT_TRUE(shape);
      const std::string before = dumpShape(*shape);
      EXPECT_FALSE(shape->importSequences(bytes.data(), U32(bytes.size())));
      // A false result alone would not show that the import had already appended sequences or keys
      // before it met the bad value; comparing the dumps from before and after does.
      EXPECT_EQ(dumpShape(*shape), before) << "a refused import changed the shape";
      EXPECT_TRUE(printed("Sequence import failed: bad sequence file.", ConsoleLogEntry::Error)) << errors();
      second = "TSShape::importSequences - ";
   }
   else
   {
      EXPECT_FALSE(readShape(bytes));
      EXPECT_TRUE(printed("Error: bad shape file.", ConsoleLogEntry::Error)) << errors();
      second = "TSShape::read - ";
   }
   // Both texts are required: the prefix shows which of the two entry points refused the file, and
   // the row's text shows which check did.
   EXPECT_TRUE(errorMentions(second + "") && errorMentions(bad.check)) << "expected: " << bad.check << "\n"
                                                                       << errors();
}

// GoogleTest accepts only letters, digits and underscores in these names and allows no duplicates,
// so the names in the table must keep to both rules.
INSTANTIATE_TEST_SUITE_P(Writer, TSShapeCorruptionTest, ::testing::ValuesIn(sBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// Equality of the sets catches both directions: a broken file without a row, which would otherwise
// go untested, and a row whose file is gone. Sets also make the order of the directory listing
// irrelevant.
TEST(TSShapeCorruptionListTest, EveryBrokenFileTheWriterMakesIsInTheTable)
{
   std::set<std::string> listed;
   for (const BadFile& bad : sBadFiles)
      listed.insert(fileOf(bad));
   std::set<std::string> written;
   for (const auto& entry : std::filesystem::directory_iterator(VELMAR_SHAPES_DIR))
      if (entry.path().filename().string().rfind("bad_", 0) == 0)
         written.insert(entry.path().filename().string());
   EXPECT_EQ(written, listed);
}

namespace
{
/// Every golden shape; each cut of it must be refused or load whole.
const char* const sGoldenShapes[] = {
   "min24.dts",   "box_v13.dts",  "box_v15.dts",  "box_v16.dts",   "box_v17.dts", "box_v18.dts", "box_v19.dts",
   "box_v20.dts", "box_v21.dts",  "box_v22.dts",  "box_v23.dts",   "box_v24.dts", "box_v25.dts", "skin_v21.dts",
   "skin_v22.dts", "skin_v23.dts", "skin_v24.dts", "anim.dts",     "quad.dts",    "sorted25.dts", "decal20.dts",
   "decal18.dts", "bb.dts",       "gun.dts",      "mounts.dts",    "player.dts",  "floor.dts",   "boxbig.dts",
   "parts.dts",   "glass_e115.dts",
};
} // namespace

class TSShapeCutTest : public ShapeTest
{
protected:
   void SetUp() override
   {
      ShapeTest::SetUp();
      // Thousands of refusals print two lines each: none is kept.
      PrintedLines::stop();
      Con::setBoolVariable("Con::logBufferEnabled", false);
   }
   // Undoes SetUp in reverse order. The log flag is a console variable and not a member of the
   // fixture, so leaving it off would carry over to tests that run later in the same process.
   void TearDown() override
   {
      Con::setBoolVariable("Con::logBufferEnabled", true);
      PrintedLines::start();
      ShapeTest::TearDown();
   }
};

TEST_F(TSShapeCutTest, EveryGoldenShapeCutAtEveryLengthIsRefusedOrLoadsWhole)
{
   for (const char* file : sGoldenShapes)
   {
      const std::vector<U8> bytes = goldenBytes(file);
      std::unique_ptr<TSShape> whole = readShape(bytes);
      ASSERT_TRUE(whole) << file;
      const std::string expected = dumpShape(*whole);
      // Cuts run from 0 bytes, an empty file, to one byte short of the whole. Every cut starts
      // reading from the beginning again, so the time can grow with the square of the file size;
      // large shapes in the list are expensive.
      for (size_t cut = 0; cut < bytes.size(); cut++)
      {
         // The prefix is copied into a vector of its own, so the reader gets a buffer that ends at
         // the cut and not one with the rest of the file behind it.
         const std::vector<U8> part(bytes.begin(), bytes.begin() + cut);
         std::unique_ptr<TSShape> shape = readShape(part);
         // A cut file carries less than the whole: it never loads as something else.
         if (shape)
         {
            EXPECT_EQ(dumpShape(*shape), expected) << file << " cut at " << cut;
         }
      }
   }
}

TEST_F(TSShapeCutTest, EverySequenceFileCutAtEveryLengthIsRefusedLeavingTheShapeAlone)
{
   // One shape serves all files and cuts, which works only because a refusal must leave it as it
   // was. Unlike the shape test above, no cut may succeed here, not even one that loses only the
   // last byte.
   std::unique_ptr<TSShape> shape = readGolden("box_v24.dts");
   ASSERT_TRUE(shape);
   const std::string before = dumpShape(*shape);
   for (const char* file : {"run_v8.dsq", "run_v16.dsq", "run_v17.dsq", "run_v21.dsq", "run_v22.dsq", "run_v24.dsq",
                            "run_v25.dsq"})
   {
      const std::vector<U8> bytes = goldenBytes(file);
      for (size_t cut = 0; cut < bytes.size(); cut++)
      {
         // Here the buffer is still the whole file and only the length shrinks, so the import must
         // go by the length it is given: the bytes after it are present and would read as valid
         // data.
         EXPECT_FALSE(shape->importSequences(bytes.data(), U32(cut))) << file << " cut at " << cut;
         // Asserts instead of expecting, since a changed shape would fail the later comparisons
         // too and bury the first cut that changed it.
         ASSERT_EQ(dumpShape(*shape), before) << file << " cut at " << cut;
      }
   }
}
