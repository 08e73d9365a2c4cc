// Sequence import onto the box: every sequence-file version appends the same sequence, nodes
// map by name without case (repeated names to the shape's nodes of that name in order), the
// refusals print their texts and leave the shape alone; and the old-shape conversion's
// exporter rule.
#include "shapeTestFixture.h"

namespace
{
/// The dump of the sequences appended after the first count (keys decoded through their bases).
std::string appendedSequences(const TSShape& shape, U32 first)
{
   const std::string all = dumpShape(shape);
   std::string out;
   std::istringstream lines(all);
   U32 sequence = 0;
   bool in = false;
   for (std::string line; std::getline(lines, line);)
   {
      if (line.rfind("sequence ", 0) == 0)
         in = sequence++ >= first;
      else if (line.rfind("  ", 0) != 0)
         in = false;
      if (in && line.find("trigger") == std::string::npos)
         out += line + "\n";
   }
   return out;
}

std::vector<U8> fileBytes(const char* name) { return goldenBytes(name); }
} // namespace

class TSShapeImportTest : public ShapeTest
{
protected:
   void SetUp() override
   {
      ShapeTest::SetUp();
      mShape = readGolden("box_v24.dts");
      ASSERT_TRUE(mShape);
   }
   bool import(const char* file)
   {
      const std::vector<U8> bytes = fileBytes(file);
      return mShape->importSequences(bytes.data(), U32(bytes.size()));
   }
   std::unique_ptr<TSShape> mShape;
};

TEST_F(TSShapeImportTest, EveryVersionOfTheSequenceFileAppendsTheSameSequence)
{
   ASSERT_TRUE(import("run_v25.dsq")) << errors();
   const std::string expected = appendedSequences(*mShape, 3);
   ASSERT_FALSE(expected.empty());
   for (const char* file : {"run_v8.dsq", "run_v16.dsq", "run_v17.dsq", "run_v21.dsq", "run_v22.dsq", "run_v24.dsq"})
   {
      // A fresh shape for each file; the fixture (and its scratch directory) stays the one.
      mShape = readGolden("box_v24.dts");
      ASSERT_TRUE(mShape);
      ASSERT_TRUE(import(file)) << file << "\n" << errors();
      EXPECT_EQ(appendedSequences(*mShape, 3), expected) << file;
   }
}

TEST_F(TSShapeImportTest, NodesMapByNameIgnoringCaseAndRepeatedNamesInOrder)
{
   ASSERT_TRUE(import("run_v24.dsq")) << errors();
   ASSERT_EQ(mShape->sequences.size(), 4u);
   const TSShape::Sequence& run = mShape->sequences[3];
   EXPECT_EQ(lowerCase(mShape->getName(run.nameIndex)), "run");
   EXPECT_EQ(mShape->findSequenceByName("RUN"), 3);
   // File nodes ARM, Mount0, arm, Root: the first "arm" of the shape (node 2), mount0 (1),
   // the second "arm" (3) and root (0).
   EXPECT_EQ(fmt(run.rotationMatters), "{0 1 2 3 }");
   EXPECT_EQ(fmt(run.translationMatters), "{0 1 2 3 }");
   // The keys travel with their nodes: the file's "ARM" (turned +0.5 at key 1) is shape node 2,
   // "arm" (-0.5) node 3; members are counted in the shape's order.
   const S32 K = run.numKeyframes;
   const QuatF armFirst = mShape->nodeRotations[U32(run.baseRotation + 2 * K + 1)].getQuatF();
   const QuatF armSecond = mShape->nodeRotations[U32(run.baseRotation + 3 * K + 1)].getQuatF();
   EXPECT_GT(armFirst.x, 0.2f);
   EXPECT_LT(armSecond.x, -0.2f);
   EXPECT_EQ(mShape->nodeTranslations[U32(run.baseTranslation + 1 * K + 1)], Point3F(0, 2, 3.5f));
   // Triggers of files above version 8 follow the shape's own.
   EXPECT_EQ(run.firstTrigger, 1);
   EXPECT_EQ(run.numTriggers, 2);
   EXPECT_EQ(mShape->triggers.size(), 3u);
   EXPECT_EQ(mShape->triggers[2].pos, 0.75f);
}

TEST_F(TSShapeImportTest, AVersion8FileHasNoTriggers)
{
   ASSERT_TRUE(import("run_v8.dsq")) << errors();
   EXPECT_EQ(mShape->sequences[3].numTriggers, 0);
   EXPECT_EQ(mShape->triggers.size(), 1u);
}

TEST_F(TSShapeImportTest, ImportingTwiceAppendsTwice)
{
   ASSERT_TRUE(import("run_v24.dsq"));
   const U32 rotations = mShape->nodeRotations.size();
   ASSERT_TRUE(import("run_v24.dsq"));
   EXPECT_EQ(mShape->sequences.size(), 5u);
   EXPECT_EQ(mShape->nodeRotations.size(), rotations + 12);
   EXPECT_EQ(appendedSequences(*mShape, 3).size(), 2 * appendedSequences(*mShape, 4).size());
}

TEST_F(TSShapeImportTest, RefusedFilesPrintTheirTextsAndLeaveTheShapeAlone)
{
   struct Case
   {
      const char* file;
      const char* text;
   };
   const Case cases[] = {
      {"run_arm3.dsq", "Sequence import failed: sequence node \"ARM\" duplicated more in sequence than in shape."},
      {"nonode.dsq", "Sequence import failed:  sequence node \"Bip01 X\" not found in base shape."},
      {"newer.dsq", "Sequence import failed:  shape exporter newer than running executable."},
   };
   const std::string before = dumpShape(*mShape);
   const U32 names = mShape->names.size();
   for (const Case& c : cases)
   {
      EXPECT_FALSE(import(c.file)) << c.file;
      EXPECT_TRUE(printed(c.text, ConsoleLogEntry::Error)) << c.file << "\n" << errors();
      EXPECT_EQ(dumpShape(*mShape), before) << c.file;
      EXPECT_EQ(mShape->names.size(), names) << c.file;
   }
}

class TSShapeOldVersionTest : public ShapeTest
{
};

TEST_F(TSShapeOldVersionTest, OlderExportersGiveTranslucentClampedMaterialsAClearedBorder)
{
   std::unique_ptr<TSShape> older = readGolden("glass_e115.dts");
   std::unique_ptr<TSShape> newer = readGolden("glass_e116.dts");
   ASSERT_TRUE(older && newer);
   EXPECT_TRUE(printed("... Shape with old version."));
   const U32 border = TSMaterialList::MipMap_ZeroBorder;
   EXPECT_EQ(older->materialList->getFlags(0), TSMaterialList::Translucent | border) << "translucent, clamped";
   EXPECT_EQ(older->materialList->getFlags(1), U32(TSMaterialList::Translucent | TSMaterialList::S_Wrap));
   EXPECT_EQ(older->materialList->getFlags(2), 0u);
   for (U32 m = 0; m < 3; m++)
      EXPECT_FALSE(newer->materialList->getFlags(m) & border) << m;
}
