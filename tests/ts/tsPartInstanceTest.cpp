// Part instances: breaking the parts shape (a root with "left" and "right" below it, two boxes
// on each) by shatter and break probabilities, and the parts' bounds, details and drawing.
#include "instanceTestFixture.h"
#include "tsGLRecorder.h"

#include "math/mRandom.h"
#include "ts/tsPartInstance.h"

#include <memory>

namespace
{
/// The object names of each part, in order.
std::vector<std::vector<std::string>> groups(const TSShapeInstance& instance, const Vector<TSPartInstance*>& parts)
{
   std::vector<std::vector<std::string>> out;
   const TSShape& shape = *instance.getShape();
   for (const TSPartInstance* part : parts)
   {
      // A part without objects still gets its empty list, so a comparison with the expected groups
      // fails if breakShape lets an empty part through.
      out.emplace_back();
      for (U32 i = 0; i < part->getObjectCount(); i++)
         out.back().push_back(shape.getName(part->getObject(i)->object->nameIndex));
   }
   return out;
}

// The tests own the parts that breakShape appends. Clearing the vector after the deletes leaves no
// dangling pointers, so the same vector can be handed to breakShape again.
void freeParts(Vector<TSPartInstance*>& parts)
{
   for (TSPartInstance* part : parts)
      delete part;
   parts.clear();
}

typedef std::vector<std::vector<std::string>> Groups;

struct BreakCase
{
   const char* name;
   std::vector<F32> shatter, breaks; ///< empty: none given
   // How many entries of the two arrays count. It can be smaller than the vectors, but a vector
   // that is not empty needs at least this many entries.
   S32 depth;
   Groups expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }

// The two last rows differ in depth alone. With depth 2 the root takes shatter entry 0 (0.0, stays
// whole) and the nodes "left" and "right" take entry 1 (1.0), so their four objects come apart.
// With depth 1 entry 0 serves those nodes too, and all four objects stay together.
const BreakCase sBreakCases[] = {
   {"WithoutProbabilitiesEveryObjectIsAPart", {}, {}, 1, {{"left1"}, {"left2"}, {"right1"}, {"right2"}}},
   {"NeverShatteringNorBreakingKeepsTheTreeWhole", {0.0f}, {0.0f}, 1, {{"left1", "left2", "right1", "right2"}}},
   {"AlwaysShatteringSplitsEveryObject", {1.0f}, {1.0f}, 1, {{"left1"}, {"left2"}, {"right1"}, {"right2"}}},
   {"NotShatteringButAlwaysBreakingGivesANodeItsOwnPart", {0.0f}, {1.0f}, 1, {{"left1", "left2"}, {"right1", "right2"}}},
   {"DeeperNodesTakeTheLastEntry", {0.0f, 1.0f}, {0.0f, 0.0f}, 2, {{"left1"}, {"left2"}, {"right1"}, {"right2"}}},
   {"OneEntryServesEveryDepth", {0.0f, 1.0f}, {0.0f, 0.0f}, 1, {{"left1", "left2", "right1", "right2"}}},
};

class BreakTest : public InstanceTest, public ::testing::WithParamInterface<BreakCase>
{
};
} // namespace

TEST_P(BreakTest, GroupsTheObjectsByTheProbabilities)
{
   const BreakCase& c = GetParam();
   TSShapeInstance instance(shape("parts.dts"), false);
   Vector<TSPartInstance*> parts;
   // Null and zero are different inputs: without arrays every object becomes a part of its own,
   // while a probability of 0.0 keeps the tree in one piece.
   TSPartInstance::breakShape(&instance, 0, parts, c.shatter.empty() ? nullptr : c.shatter.data(),
                              c.breaks.empty() ? nullptr : c.breaks.data(), c.depth);
   EXPECT_EQ(groups(instance, parts), c.expected);
   freeParts(parts);
}

INSTANTIATE_TEST_SUITE_P(Probabilities, BreakTest, ::testing::ValuesIn(sBreakCases),
                         [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

// The expected groups come from a second walk fed with the same random numbers, so this test pins
// the order and the number of draws as well as the outcome. Example: draws 0.7, 0.2, 0.6, 0.9,
// 0.3. The root is not shattered (0.5 <= 0.7) and opens part 0; left is not shattered and joins it
// (0.5 <= 0.9); right is shattered (0.3), giving right1 and right2 a part each.
TEST_F(InstanceTest, EvenOddsFollowThePartsGenerator)
{
   // The walk of the Part, node by node (root, left, right), on a copy of the generator.
   const F32 even = 0.5f;
   for (S32 seed : {1, 7, 1234, 99999})
   {
      MRandomR250 draws(seed);
      Groups expected;
      std::vector<std::vector<std::string>> objects = {{}, {"left1", "left2"}, {"right1", "right2"}};
      // root's part (or none) passes to its children; each child decides for itself.
      S32 rootPart = -1;
      for (U32 n = 0; n < 3; n++)
      {
         const S32 inherited = n == 0 ? -1 : rootPart;
         S32 part = -1;
         if (even <= draws.randF())
         {
            // The draw stands before the test of inherited so that it is used up even when there
            // is nothing to join. Swapping the operands would skip a draw at the root and shift
            // every later decision.
            const bool join = even <= draws.randF() && inherited >= 0;
            if (join)
               part = inherited;
            else
            {
               // A part is opened even for a node without objects, such as the root, because its
               // children may still join it.
               expected.emplace_back();
               part = S32(expected.size()) - 1;
            }
            for (const std::string& o : objects[n])
               expected[U32(part)].push_back(o);
         }
         else
            for (const std::string& o : objects[n])
               expected.push_back({o});
         // Left and right are siblings, so neither may pass its part to the other. A shattered
         // root leaves -1 here, and its children can then join nothing.
         if (n == 0)
            rootPart = part;
      }
      // Empty parts are removed after the walk, not during it, since rootPart and part are indices
      // into expected.
      Groups kept;
      for (const auto& g : expected)
         if (!g.empty())
            kept.push_back(g);

      TSShapeInstance instance(shape("parts.dts"), false);
      // Seeded right before the break and again for every seed, so that breakShape's first draw
      // matches the first one of the walk above.
      TSPartInstance::randomGenerator().setSeed(seed);
      Vector<TSPartInstance*> parts;
      TSPartInstance::breakShape(&instance, 0, parts, &even, &even, 1);
      EXPECT_EQ(groups(instance, parts), kept) << "seed " << seed;
      freeParts(parts);
   }
}

TEST_F(InstanceTest, AHiddenObjectJoinsNoPartAndAnEmptyPartIsDropped)
{
   TSShapeInstance instance(shape("parts.dts"), false);
   instance.mMeshObjects[0].visible = 0.0f;  // left1
   instance.mMeshObjects[1].visible = 0.01f; // left2: joins, though it never draws
   instance.mMeshObjects[2].visible = 0.0f;
   instance.mMeshObjects[3].visible = 0.0f;
   const F32 never = 0.0f, always = 1.0f;
   Vector<TSPartInstance*> parts;
   // Nothing shatters and every node breaks off, so left's part holds left2 alone, and the parts
   // of the root and of right end up without objects and must not appear.
   TSPartInstance::breakShape(&instance, 0, parts, &never, &always, 1);
   EXPECT_EQ(groups(instance, parts), (Groups{{"left2"}}));
   freeParts(parts);
   // The emptiness checked next shows that this call appends nothing, because freeParts has
   // already cleared the vector.
   TSPartInstance::breakShape(&instance, 5, parts, nullptr, nullptr, 1);
   EXPECT_TRUE(parts.empty());
}

TEST_F(InstanceTest, APartHasBoundsAtDetailZeroPolygonCountsAndTheSourcesDetail)
{
   TSShapeInstance instance(shape("parts.dts"), false);
   TSPartInstance part(&instance, 0);
   part.computeBounds();
   EXPECT_EQ(part.getBounds().min, Point3F(-3, -2, -2));
   EXPECT_EQ(part.getBounds().max, Point3F(-1, 2, 2));
   EXPECT_EQ(part.getCenter(), Point3F(-2, 0, 0));
   // Half the box's extents are 1, 2 and 2, and sqrt(1 + 4 + 4) = 3: the radius reaches from the
   // centre to a corner.
   EXPECT_EQ(part.getRadius(), 3.0f);
   EXPECT_EQ(part.getPolyCount(0), 12);
   // Detail numbers outside the range, below zero or one past the last, count no polygons instead
   // of being an error.
   EXPECT_EQ(part.getPolyCount(-1), 0);
   EXPECT_EQ(part.getPolyCount(part.getNumDetails()), 0);
   part.selectCurrentDetail(1e9f);
   EXPECT_EQ(part.getCurrentDetail(), instance.getCurrentDetail());
   EXPECT_EQ(part.getCurrentDetail(), 0);
}

TEST_F(InstanceTest, APartDrawsOnlyItsObjectsAndPutsTheGLStateBack)
{
   TSGLRecorder gl;
   gl.install();
   TSShapeInstance instance(shape("parts.dts"));
   TSPartInstance part(&instance);
   part.addObject(2);
   part.addObject(3);
   // Taken after the instance and the part are set up, so that the comparison covers what render
   // itself changes.
   const TSGLRecorder::State before = gl.s;
   part.render(0, nullptr);
   EXPECT_EQ(gl.draws.size(), 2u);
   EXPECT_EQ(gl.draws[0].modelview.m[12], 2.0); // the right node
   EXPECT_TRUE(gl.s == before);
   EXPECT_EQ(gl.pushes, gl.pops);
   // A negative detail draws nothing: the count stays at the two draws of the first call.
   part.render(-1, nullptr);
   EXPECT_EQ(gl.draws.size(), 2u);
   TSGLRecorder::uninstall();
}
