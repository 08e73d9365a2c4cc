// The terrain editor headless: the hashed selection against a map, the brushes' shapes and soft
// weights, soft selection, grid access at the block's edge, the actions on the test hills
// through processAction with undo and redo, the console methods' texts, attaching, mirroring
// and the modified flags.
#include "editorTestFixture.h"

#include "editor/terrainActions.h"
#include "editor/terrainEditor.h"
#include "interior/interiorInstance.h"
#include "interior/interiorResource.h"
#include "math/mRandom.h"
#include "terrain/terrData.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <cstdio>
#include <map>
#include <utility>

namespace
{
// Each test gets its own test hills and an editor already attached to them. Edits go through
// script calls, as a user's would, and are mostly checked against the heights stored in the
// terrain file.
class TerrainEditorTest : public EditorTest
{
protected:
   void SetUp() override
   {
      EditorTest::SetUp();
      // The cursor has to exist before the editor does: an editor that can't find it fails in
      // onAdd and is not registered.
      run("new GuiCursor(EditorArrowCursor);");
      run("makeTestTerrain(\"" + at("hills.ter") + "\");");
      mBlock = find<TerrainBlock>(
         eval("new TerrainBlock(Terrain) { terrainFile = \"" + at("hills.ter") + "\"; squareSize = 8; }").c_str());
      ASSERT_NE(mBlock, nullptr);
      mEditor = find<TerrainEditor>(eval("new TerrainEditor(TE) { profile = GuiDefaultProfile; }").c_str());
      ASSERT_NE(mEditor, nullptr);
      run("TE.attachTerrain(Terrain);");
   }

   /// The stored height of square (x, y): world height x 32.
   U16 height(S32 x, S32 y) const { return mBlock->getTerrainFile()->getHeight(x, y); }

   /// A box brush of the size at grid (x, y), with processAction working on it.
   void boxBrushAt(S32 x, S32 y, S32 size)
   {
      // setBrushPos comes last because moving the brush is what copies the heights into it.
      // Calling this again for the same place therefore also refreshes a brush whose heights are
      // out of date. processUsesBrush stays on afterwards.
      run("TE.processUsesBrush = true; TE.setBrushType(box); TE.setBrushSize(" + std::to_string(size) + ", " +
          std::to_string(size) + "); TE.setBrushPos(" + std::to_string(x) + ", " + std::to_string(y) + ");");
   }

   // Both are plain pointers to objects that script can delete; mBlock must not be used once a
   // test has deleted Terrain.
   TerrainBlock* mBlock = nullptr;
   TerrainEditor* mEditor = nullptr;
};

GridInfo pointAt(S32 x, S32 y, F32 h = 0.0f)
{
   GridInfo info;
   info.gridPos.set(x, y);
   info.height = h;
   return info;
}

TEST(TerrainSelection, HashesOfGridPositions)
{
   // The exact values are pinned, so a change to the hash function shows up here even if the
   // selection still works with it. The last case covers negative coordinates.
   const struct
   {
      S32 x, y;
      U32 hash;
   } cases[] = {{0, 0, 314}, {1, 0, 602}, {10, 10, 901}, {-1, -1, 569}};
   for (const auto& c : cases)
      EXPECT_EQ(Selection::hash(Point2I(c.x, c.y)), c.hash) << c.x << " " << c.y;
}

// Seeded inserts, replaces, erases and lookups on a small grid (so that chains collide and
// erases hit the middle and the last entry), checked against a map after every operation.
TEST(TerrainSelection, MatchesAMapOverSeededOperations)
{
   Selection selection;
   std::map<std::pair<S32, S32>, F32> model;
   // The fixed seed repeats the same operations on each run, so a failing step can be reached
   // again.
   MRandomLCG random(1234);
   bool erasedLast = false, erasedMiddle = false;
   for (U32 step = 0; step < 100000; step++)
   {
      // Coordinates run from -20 to 19, which gives 1600 positions for 100000 steps. Positions
      // come up again often, so operations meet both held and absent points.
      const S32 x = S32(random.randI() % 40) - 20, y = S32(random.randI() % 40) - 20;
      const auto key = std::make_pair(x, y);
      // The step number gives each operation its own height, and a stale value can't pass for the
      // new one. An F32 holds whole numbers of this size exactly.
      const F32 h = F32(step);
      switch (random.randI() % 4)
      {
      case 0:
         // A point already held is refused and keeps its old height; emplace treats an existing
         // key the same way.
         ASSERT_EQ(selection.insertIfAbsent(pointAt(x, y, h)), !model.count(key));
         model.emplace(key, h);
         break;
      case 1:
         // replace only changes a held point and never adds one. The model needs the check below
         // because model[key] would insert a missing key.
         ASSERT_EQ(selection.replace(pointAt(x, y, h)), model.count(key) == 1);
         if (model.count(key))
            model[key] = h;
         break;
      case 2:
      {
         // The index has to be read before the erase. It tells whether the entry is the last of
         // the list or has others after it, and the two flags prove at the end that both cases
         // took place.
         const S32 index = selection.indexOf(Point2I(x, y));
         erasedLast = erasedLast || (index >= 0 && U32(index) + 1 == selection.size());
         erasedMiddle = erasedMiddle || (index >= 0 && U32(index) + 1 < selection.size());
         ASSERT_EQ(selection.erase(Point2I(x, y)), model.erase(key) == 1);
         break;
      }
      default:
      {
         GridInfo found;
         const bool held = selection.lookup(Point2I(x, y), found);
         ASSERT_EQ(held, model.count(key) == 1);
         if (held)
         {
            ASSERT_EQ(found.height, model[key]);
         }
      }
      }
      ASSERT_EQ(selection.size(), model.size());
   }
   EXPECT_TRUE(erasedLast);
   EXPECT_TRUE(erasedMiddle);
   // The per-step lookups touch one random position at a time; this pass checks every point that
   // is left.
   for (const auto& [key, h] : model)
   {
      GridInfo found;
      ASSERT_TRUE(selection.lookup(Point2I(key.first, key.second), found));
      EXPECT_EQ(found.height, h);
   }
   selection.clear();
   // An empty selection averages to 0 and does not divide by its size of zero.
   EXPECT_EQ(selection.averageHeight(), 0.0f);
   GridInfo none;
   EXPECT_FALSE(selection.lookup(Point2I(0, 0), none));
}

TEST_F(TerrainEditorTest, EllipseBrushesHoldThePointsInsideTheirEllipse)
{
   // Point counts for sizes 1 to 8. They fit the points at most w / 2 from the brush's middle. For
   // w = 4 the offsets are 0.5 and 1.5 and the radius is 2: the four corners are 2.12 away and
   // drop out, leaving 16 - 4 = 12.
   const U32 counts[] = {1, 4, 9, 12, 21, 32, 37, 52};
   run("TE.setBrushType(ellipse);");
   for (S32 w = 1; w <= 8; w++)
   {
      ASSERT_TRUE(mEditor->setBrushSize(w, w));
      mEditor->getBrush().setGridPosition(Point2I(100, 100));
      EXPECT_EQ(mEditor->getBrush().size(), counts[w - 1]) << w;
   }
}

TEST_F(TerrainEditorTest, BoxBrushesCoverTheirSquareAndWeighTheirRingsSoftly)
{
   run("TE.setBrushType(box);");
   mEditor->setBrushSize(4, 4);
   mEditor->getBrush().setGridPosition(Point2I(50, 60));
   S32 minX = 1000, maxX = -1000, minY = 1000, maxY = -1000;
   for (const GridInfo& info : mEditor->getBrush())
   {
      minX = getMin(minX, info.gridPos.x), maxX = getMax(maxX, info.gridPos.x);
      minY = getMin(minY, info.gridPos.y), maxY = getMax(maxY, info.gridPos.y);
   }
   EXPECT_EQ(mEditor->getBrush().size(), 16u);
   // An even size has no middle point. Size 4 reaches one square below the position and two above
   // it: 49 to 52 around 50.
   EXPECT_EQ(minX, 49);
   EXPECT_EQ(maxX, 52);
   EXPECT_EQ(minY, 59);
   EXPECT_EQ(maxY, 62);

   run("TE.enableSoftBrushes = true;");
   // A ring weighs about 1 / size. The weights are compared as text to seven decimals, so the
   // small float error of the calculation is part of the expected value: 0.2000002 and not
   // 0.2000000.
   const struct
   {
      S32 size;
      const char* ring; ///< to seven decimals
   } cases[] = {{5, "0.2000002"}, {3, "0.3333330"}, {1, "1.0000000"}};
   for (const auto& c : cases)
   {
      mEditor->setBrushSize(c.size, c.size);
      mEditor->getBrush().setGridPosition(Point2I(50, 60));
      const S32 half = (c.size - 1) / 2;
      for (const GridInfo& info : mEditor->getBrush())
      {
         // Only the outermost ring is checked. For size 5, half is 2, so these are the points
         // exactly 2 away from the position in x or y.
         const bool ring = std::abs(info.gridPos.x - 50) == half || std::abs(info.gridPos.y - 60) == half;
         char weight[32];
         std::snprintf(weight, sizeof weight, "%.7f", double(info.weight));
         if (ring)
         {
            EXPECT_STREQ(weight, c.ring) << c.size;
         }
      }
      // A brush of one point is its own outer ring and has to carry the full weight exactly, not
      // just to seven decimals.
      if (c.size == 1)
      {
         EXPECT_EQ(mEditor->getBrush()[0].weight, 1.0f);
      }
   }
}

TEST_F(TerrainEditorTest, SoftSelectionWeighsByDistanceUpToTheRadius)
{
   boxBrushAt(100, 100, 1);
   run("TE.softSelectRadius = 48; TE.processAction(softSelect);");
   // Squares are 8 units wide, so a radius of 48 reaches 6 squares and the weight is 1 - d * 8 /
   // 48. One square away that is 0.833333. At d = 6 the weight is 0, but the point is still
   // selected.
   const F32 weights[] = {1.0f, 0.833333f, 0.666667f, 0.5f, 0.333333f, 0.166667f, 0.0f};
   Selection& selection = mEditor->getSelection();
   for (S32 d = 0; d <= 6; d++)
   {
      GridInfo info;
      ASSERT_TRUE(selection.lookup(Point2I(100 + d, 100), info)) << d;
      EXPECT_NEAR(info.weight, weights[d], 1e-6f) << d;
      // Only the brush's own point counts as selected directly; the others came in through the
      // radius.
      EXPECT_EQ(info.primarySelect, d == 0);
   }
   GridInfo info;
   // Seven squares are 56 units away, outside the radius, so these points are absent rather than
   // held with weight 0.
   EXPECT_FALSE(selection.lookup(Point2I(107, 100), info));
   EXPECT_FALSE(selection.lookup(Point2I(100, 107), info));

   // Radius 0 changes nothing, not even the brush's own point.
   run("TE.clearSelection(); TE.softSelectRadius = 0; TE.processAction(softSelect);");
   EXPECT_EQ(selection.size(), 0u);
}

TEST_F(TerrainEditorTest, ABrushAtTheCornerReadsTheWrappedSquares)
{
   mEditor->setBrushSize(3, 3);
   mEditor->getBrush().setGridPosition(Point2I(0, 0));
   // Points into the brush's own list, so the brush must not move while this is in use.
   const GridInfo* corner = nullptr;
   for (const GridInfo& info : mEditor->getBrush())
      if (info.gridPos == Point2I(-1, -1))
         corner = &info;
   ASSERT_NE(corner, nullptr);
   // The point keeps its grid position of (-1, -1), but its height is read from the opposite
   // corner: -1 wraps to 255 on a block of 256 squares. Stored heights are divided by 32 to give
   // world units.
   EXPECT_EQ(corner->height, F32(height(255, 255)) / 32.0f);
   Point3F world;
   // Wrapping applies to reading heights only; converting to a world position reports points
   // outside the block with false.
   EXPECT_FALSE(mEditor->gridPointToWorld(Point2I(-1, -1), world));
   EXPECT_TRUE(mEditor->gridPointToWorld(Point2I(0, 0), world));
   EXPECT_EQ(eval("TE.getBrushPos()"), "0 0");
}

TEST_F(TerrainEditorTest, SetHeightUndoAndRedoOnTheHills)
{
   // The untouched hill, as the reference for undo: 20000 is 625 world units. The square at 66 is
   // the first one outside a brush of size 3 at 64.
   EXPECT_EQ(height(64, 64), 20000);
   EXPECT_EQ(height(63, 64), 19379);
   EXPECT_EQ(height(63, 63), 19125);
   EXPECT_EQ(height(66, 64), 18769);
   boxBrushAt(64, 64, 3);
   run("TE.processAction(setHeight);");
   for (S32 x = 63; x <= 65; x++)
      for (S32 y = 63; y <= 65; y++)
         EXPECT_EQ(height(x, y), 3200) << x << " " << y;
   EXPECT_EQ(height(66, 64), 18769);
   EXPECT_EQ(eval("TE.isDirty"), "1");
   run("TE.undo();");
   EXPECT_EQ(height(64, 64), 20000);
   EXPECT_EQ(height(63, 64), 19379);
   EXPECT_EQ(height(63, 63), 19125);
   run("TE.redo();");
   EXPECT_EQ(height(64, 64), 3200);
   EXPECT_EQ(height(63, 63), 3200);
}

TEST_F(TerrainEditorTest, RaiseStopsOneStepAboveTheCentreAndSmoothMovesToTheMean)
{
   boxBrushAt(64, 64, 3);
   run("TE.processAction(raiseHeight);");
   // Both points rise by 10 stored units, 0.3125 in world units, so the slope between them is
   // kept.
   EXPECT_EQ(height(64, 64), 20010);
   EXPECT_EQ(height(63, 64), 19389);
   run("TE.undo();");
   EXPECT_EQ(height(64, 64), 20000);

   // The brush holds copies taken when it moved: moved again, it reads the restored heights.
   boxBrushAt(64, 64, 3);
   // The mean in the brush's order (x outer, y inner), each point moved the whole way to it.
   F32 sum = 0.0f, before[3][3];
   // The order of the additions matters because float sums depend on it. The exact comparison
   // below needs the same mean as the editor's, to the last bit.
   for (S32 x = 63; x <= 65; x++)
      for (S32 y = 63; y <= 65; y++)
         sum += before[x - 63][y - 63] = F32(height(x, y)) * 0.03125f;
   const F32 mean = sum / 9.0f;
   run("TE.smoothFactor = 1.5; TE.processAction(smoothHeight);");
   // A factor above 1 is limited to 1, so points can't be moved past the mean.
   EXPECT_EQ(eval("TE.smoothFactor"), "1");
   for (S32 x = 63; x <= 65; x++)
      for (S32 y = 63; y <= 65; y++)
      {
         const F32 h = before[x - 63][y - 63];
         // The arithmetic is written out in full, with factor and weight both 1, instead of using
         // the mean directly: the float steps can round differently. The cast cuts off fractions,
         // so a point can end up to one stored unit below the mean, which the next check allows
         // for.
         EXPECT_EQ(height(x, y), U16((h + 1.0f * (mean - h) * 1.0f) * 32.0f)) << x << " " << y;
         EXPECT_NEAR(F32(height(x, y)) / 32.0f, mean, 1.0f / 32.0f);
      }
}

TEST_F(TerrainEditorTest, ASoftSelectionFromOnePointThenSetHeight)
{
   boxBrushAt(64, 64, 1);
   run("TE.softSelectRadius = 50; TE.processAction(softSelect); TE.processUsesBrush = false;"
       "TE.setHeightVal = 100; TE.processAction(setHeight);");
   // With radius 50, the point 6 squares or 48 units away has a weight of only 0.04, yet it gets
   // the full 100: setHeight does not scale by weight. Points at 7 squares (56 units) and at 4 by
   // 5 squares (about 51.2 units) are outside and keep their heights.
   EXPECT_EQ(height(70, 64), 3200);
   EXPECT_NE(height(71, 64), 3200);
   EXPECT_NE(height(68, 69), 3200);
}

TEST_F(TerrainEditorTest, UndoKeepsNineteenStrokes)
{
   boxBrushAt(64, 64, 1);
   // Stroke i sets height i, stored as i * 32, so the height tells which stroke the undo list has
   // reached.
   for (S32 i = 1; i <= 22; i++)
      run("TE.setHeightVal = " + std::to_string(i) + "; TE.processAction(setHeight);");
   EXPECT_EQ(height(64, 64), 22 * 32);
   EXPECT_EQ(mEditor->undoCount(), 19u);
   for (S32 i = 0; i < 19; i++)
      run("TE.undo();");
   // 22 strokes less 19 undos leaves stroke 3, 3 * 32 = 96. The earlier strokes are no longer in
   // the list, so one more undo changes nothing.
   EXPECT_EQ(height(64, 64), 96);
   run("TE.undo();");
   EXPECT_EQ(height(64, 64), 96);
}

TEST_F(TerrainEditorTest, ConsoleTexts)
{
   run("TE.setBrushSize(3, 3);");
   // One size just under the range and one just over it, on different axes. A refused size leaves
   // the old one in place on both axes.
   for (const char* bad : {"0, 5", "41, 1"})
   {
      run(std::string("TE.setBrushSize(") + bad + ");");
      EXPECT_TRUE(logContains("TerrainEditor::cSetBrushSize: invalid brush dimension. [1-40].")) << bad;
      EXPECT_EQ(mEditor->getBrushSize(), Point2I(3, 3)) << bad;
   }
   run("TE.setBrushSize(40, 40);");
   EXPECT_EQ(mEditor->getBrushSize(), Point2I(40, 40));
   EXPECT_EQ(eval("TE.getNumActions()"), "17");
   EXPECT_EQ(eval("TE.getActionName(16)"), "clearModified");
   // The 17 actions have indices 0 to 16; the first index past the end gives an empty name.
   EXPECT_EQ(eval("TE.getActionName(17)"), "");
   EXPECT_EQ(eval("TE.getActionName(0)"), "select");
   // Action names are matched without regard to case, and the current action is reported in its
   // registered spelling.
   run("TE.setAction(RAISEHEIGHT);");
   EXPECT_EQ(eval("TE.getCurrentAction()"), "raiseHeight");
   run("TE.processAction(\"bogus\");");
   EXPECT_TRUE(logContains("TerrainEditor::cProcessAction: invalid action name 'bogus'."));

   run("new TerrainEditor(Loose) { profile = GuiDefaultProfile; }; Loose.undo();");
   EXPECT_TRUE(logContains("TerrainEditor::undoAction: not attached to a terrain block!"));
   run("Loose.attachTerrain(x);");
   EXPECT_TRUE(logContains("TerrainEditor::attach: failed to attach to object 'x'"));
   run("Loose.delete();");
   // This part comes last: without the cursor no further editor can be created. The failed editor
   // does not stay behind as an object.
   run("EditorArrowCursor.delete(); new TerrainEditor(NoCursor) { profile = GuiDefaultProfile; };");
   EXPECT_TRUE(logContains("TerrainEditor::onAdd: failed to load cursor"));
   EXPECT_EQ(eval("isObject(NoCursor)"), "0");
}

TEST_F(TerrainEditorTest, ReattachingClearsTheUndoList)
{
   run("makeTestTerrain(\"" + at("other.ter") + "\");");
   TerrainBlock* other =
      find<TerrainBlock>(eval("new TerrainBlock(Other) { terrainFile = \"" + at("other.ter") + "\"; }").c_str());
   ASSERT_NE(other, nullptr);
   boxBrushAt(64, 64, 3);
   run("TE.processAction(setHeight);");
   // The stroke was made on Terrain. If it stayed in the list, this undo could write Terrain's
   // heights into Other.
   run("TE.attachTerrain(Other); TE.undo();");
   EXPECT_EQ(other->getTerrainFile()->getHeight(64, 64), 20000);
   EXPECT_EQ(mEditor->undoCount(), 0u);
   // The block going drops it and its lists.
   run("TE.attachTerrain(Terrain); TE.processUsesBrush = true; TE.processAction(setHeight); Terrain.delete();");
   EXPECT_EQ(mEditor->getTerrainBlock(), nullptr);
   EXPECT_EQ(mEditor->undoCount(), 0u);
}

TEST_F(TerrainEditorTest, MirrorCopiesRowsAndUndoRestoresThem)
{
   TerrainFile* file = mBlock->getTerrainFile();
   for (S32 y = 0; y < 256; y++)
      for (S32 x = 0; x < 256; x++)
         file->mHeightMap[TerrainFile::squareIndex(x, y)] = U16(y * 100 + x);
   run("TE.mirrorTerrain(0);");
   for (S32 y = 0; y < 128; y++)
      for (S32 x = 0; x < 256; x += 17)
         ASSERT_EQ(height(x, y), height(x, 255 - y)) << x << " " << y;
   EXPECT_EQ(eval("TE.isDirty"), "1");
   run("TE.undo();");
   for (S32 y = 0; y < 256; y += 5)
      for (S32 x = 0; x < 256; x += 13)
         ASSERT_EQ(height(x, y), U16(y * 100 + x)) << x << " " << y;
   // A negative index does nothing.
   run("TE.mirrorTerrain(-1);");
   EXPECT_EQ(height(3, 3), 303);
}

TEST_F(TerrainEditorTest, ClearedModifiedFlagsStayClearInTheSavedFile)
{
   boxBrushAt(64, 64, 5);
   run("TE.processAction(setModified);");
   // Proves that the flag was really set; otherwise the check on the saved file would pass without
   // clearing anything.
   EXPECT_TRUE(mBlock->getTerrainFile()->mMaterialMap[TerrainFile::squareIndex(64, 64)].flags & TerrainFile::Modified);
   run("TE.clearModifiedFlags(); Terrain.save(\"" + at("saved.ter") + "\");");
   const std::vector<U8> bytes = readBytes(at("saved.ter"));
   ASSERT_FALSE(bytes.empty());
   ResourceManager->addCreatedPath(at("saved.ter").c_str());
   TerrainFile* saved = TerrainFile::read(bytes.data(), U32(bytes.size()), "saved.ter");
   ASSERT_NE(saved, nullptr);
   // Each square is checked, not just the 5 by 5 under the brush. The file from read() belongs to
   // the test, which deletes it below.
   for (const TerrainFile::Material& material : saved->mMaterialMap)
      ASSERT_EQ(material.flags & TerrainFile::Modified, 0);
   delete saved;
}
// The interior tests' closed room (its zone inside [-4, 4] x [-4, 4] x [0, 4]) placed at
// (102, 102, 8) from the block's corner over ground flat at height 10: the zone covers x and y
// 98 .. 106 from the corner, so the
// squares of 8 units at columns and rows 12 and 13 touch it, and no others.
TEST_F(TerrainEditorTest, SquaresInsideAnInteriorsZonesAreMarkedEmpty)
{
   ResourceManager->registerExtension(".dif", InteriorResource::create);
   std::filesystem::copy_file(std::string(VELMAR_DIF_DIR) + "/room.dif", at("room.dif"));
   ResourceManager->addCreatedPath(at("room.dif").c_str());
   TerrainFile* file = mBlock->getTerrainFile();
   for (U16& h : file->mHeightMap)
      h = 320;
   // A square marked empty far from the room: the command has to clear this old mark as well as
   // set the new ones.
   file->mMaterialMap[TerrainFile::squareIndex(200, 200)].flags = TerrainFile::EmptySquare;
   // Heights and flags were written straight into the file's arrays, so the grid map is rebuilt
   // from them before the editor uses it.
   mBlock->buildGridMap();
   const Point3F origin = mBlock->getPosition();
   char position[64];
   // At z = 8 the zone spans heights 8 to 12, so the ground at 10 passes through it. In x and y,
   // 98 / 8 = 12.25 and 106 / 8 = 13.25 give squares 12 and 13.
   std::snprintf(position, sizeof position, "%g %g %g", origin.x + 102.0f, origin.y + 102.0f, origin.z + 8.0f);
   ASSERT_NE(find<InteriorInstance>(eval("new InteriorInstance(Room) { interiorFile = \"" + at("room.dif") +
                                         "\"; position = \"" + position + "\"; }")
                                       .c_str()),
             nullptr);
   // Remember the length of the log, so that only lines written by the command are compared. They
   // must be exactly these four, with the column first and in this order.
   const size_t before = logBufferTexts().size();
   run("TE.markEmptySquares();");
   const std::vector<std::string> lines = logBufferTexts();
   EXPECT_EQ(std::vector<std::string>(lines.begin() + long(before), lines.end()),
             (std::vector<std::string>{"12 12", "12 13", "13 12", "13 13"}));
   for (S32 x = 0; x < 256; x++)
      for (S32 y = 0; y < 256; y++)
      {
         const bool inside = (x == 12 || x == 13) && (y == 12 || y == 13);
         // Covers the whole block, including the square at (200, 200), which must no longer be
         // empty.
         ASSERT_EQ(file->isEmptySquare(x, y), inside) << x << " " << y;
      }
   ResourceManager->purge();
}
} // namespace
