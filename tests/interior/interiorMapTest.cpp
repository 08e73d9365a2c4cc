// The map-file resource: both face forms of the hand-written cube, the texture axes of each
// form against values worked out by hand, the default worldspawn, the refusals and the messages
// of the broken files in tests/interior/data, the limits on hostile brushes (planes, numbers),
// and every prefix of a file.
#include "interiorTestFixture.h"

#include "interior/interiorMapResource.h"

#include <cmath>

using namespace interiorTest;

namespace
{
std::string mapBytes(const std::string& name)
{
   return readBytes(std::string(VELMAR_TEST_DATA) + "/" + name);
}

// The stream reads the string's own memory without a copy, so the text must live until create
// returns. It is opened for reading only, which is why casting away const does no harm to the
// text. The caller owns the result, which is null when the file is refused.
std::unique_ptr<InteriorMapResource> loadMapText(const std::string& text)
{
   MemStream stream(U32(text.size()), const_cast<char*>(text.data()), true, false);
   return std::unique_ptr<InteriorMapResource>(static_cast<InteriorMapResource*>(InteriorMapResource::create(stream)));
}

// True if some line holds the text as a part, for messages whose ends vary with names or numbers.
bool containsText(const std::vector<std::string>& lines, const std::string& text)
{
   for (const std::string& line : lines)
      if (line.find(text) != std::string::npos)
         return true;
   return false;
}

/// The worldspawn entity around one brush given as face lines.
std::string worldspawnWith(const std::string& faces)
{
   // The closing brace follows the faces directly, so the caller's text must end with a line
   // break.
   return "{\n\"classname\" \"worldspawn\"\n{\n" + faces + "}\n}\n";
}

// Most tests here parse text straight from memory through loadMapText. The extension is registered
// for the one that goes through the resource manager, and takeMessages lets a test tie the printed
// lines to a single load.
class InteriorMapTest : public InteriorTest
{
protected:
   void SetUp() override
   {
      InteriorTest::SetUp();
      ResourceManager->registerExtension(".map", InteriorMapResource::create);
   }

   /// The lines printed since the last call.
   std::vector<std::string> takeMessages()
   {
      // The texts are taken before the reset, which empties the log for the next load.
      std::vector<std::string> lines = logBufferTexts();
      resetLog();
      return lines;
   }
};

// Checks the one brush that the cube files share, centred on the origin with the given half size.
// A failed ASSERT leaves only this helper, and the calling test goes on.
void expectCubeBrush(const InteriorMapResource& map, F32 half)
{
   ASSERT_EQ(map.mBrushes.size(), 1u);
   const ConvexBrush& brush = *map.mBrushes[0];
   EXPECT_EQ(brush.mStatus, U32(ConvexBrush::Good)) << brush.mStatusText;
   EXPECT_EQ(brush.mFaces.mPolyList.size(), 6u);
   EXPECT_EQ(brush.mBounds.min, Point3F(-half, -half, -half));
   EXPECT_EQ(brush.mBounds.max, Point3F(half, half, half));
   EXPECT_EQ(brush.mID, 0);
   EXPECT_EQ(brush.mType, U32(ConvexBrush::Structural));
}
} // namespace

TEST_F(InteriorMapTest, TheCubeReadsInBothFaceForms)
{
   // Both files describe the same cube, so all checks but the one on the format are shared.
   for (const auto& [file, format] : {std::pair<const char*, U32>{"cube.map", InteriorMapResource::FormatBracketed},
                                      {"cubeShift.map", InteriorMapResource::FormatShiftRotateScale}})
   {
      SCOPED_TRACE(file);
      std::unique_ptr<InteriorMapResource> map = loadMapText(mapBytes(file));
      ASSERT_TRUE(map);
      expectCubeBrush(*map, 32);
      EXPECT_EQ(map->mTexGenFormat, format);
      ASSERT_EQ(map->mTextureNames.size(), 1u);
      EXPECT_STREQ(map->mTextureNames[0], "stone");
      // The name is stored as "stone" and found in any case; an unknown name gives -1.
      EXPECT_EQ(map->getTextureIndex("STONE"), 0);
      EXPECT_EQ(map->getTextureIndex("brick"), -1);
      ASSERT_TRUE(map->mWorldSpawn);
      EXPECT_EQ(map->mGeometryScale, 1.0f);

      // Every face's plane faces out of the cube: a ray from outside enters through it.
      const ConvexBrush& brush = *map->mBrushes[0];
      RayInfo hit;
      ASSERT_TRUE(const_cast<ConvexBrush&>(brush).castRay(Point3F(0, -64, 0), Point3F(0, 0, 0), &hit));
      // The ray is 64 units long and meets the face at y -32 after 32 of them, so t is 32 / 64 =
      // 0.5.
      EXPECT_EQ(hit.t, 0.5f);
      EXPECT_EQ(hit.normal, Point3F(0, -1, 0));
      ASSERT_TRUE(const_cast<ConvexBrush&>(brush).castRay(Point3F(0, 0, 64), Point3F(0, 0, 0), &hit));
      EXPECT_EQ(hit.normal, Point3F(0, 0, 1));
   }
}

TEST_F(InteriorMapTest, TextureAxesOfEachForm)
{
   // Three points in the plane z 32. The tests put different texture parts behind them, and the
   // five faces in rest close the cube.
   const std::string top = "( 32 0 32 ) ( 0 0 32 ) ( 0 32 32 ) ";
   const std::string rest = "( 0 32 -32 ) ( 0 0 -32 ) ( 32 0 -32 ) t 0 0 0 1 1\n"
                            "( 32 32 0 ) ( 32 0 0 ) ( 32 0 32 ) t 0 0 0 1 1\n"
                            "( -32 0 32 ) ( -32 0 0 ) ( -32 32 0 ) t 0 0 0 1 1\n"
                            "( 0 32 32 ) ( 0 32 0 ) ( 32 32 0 ) t 0 0 0 1 1\n"
                            "( 32 -32 0 ) ( 0 -32 0 ) ( 0 -32 32 ) t 0 0 0 1 1\n";

   // Shift 8 and 4, rotation 90, scale 2 and 4 on the top face: the base axes (1, 0, 0) and
   // (0, -1, 0) turn by 90 degrees in the x-y plane, then are divided by the scales.
   std::unique_ptr<InteriorMapResource> shifted = loadMapText(worldspawnWith(top + "t 8 4 90 2 4\n" + rest));
   ASSERT_TRUE(shifted);
   // Faces keep the order of the text, so the top face is number 0.
   const ConvexBrush::FaceInfo& face = shifted->mBrushes[0]->mFaceInfoList[0];
   // In floats the cosine of 90 degrees is a tiny number and not zero, so it is worked out here in
   // the same way and carried along. The first axis (1, 0) turns to (c, 1) and over 2 gives (c /
   // 2, 0.5). The second, (0, -1), turns to (1, -c) and over 4 gives (0.25, -c / 4).
   const F32 c = std::cos(90.0f / 180.0f * 3.1415927f);
   EXPECT_NEAR(face.texGen[0].x, c / 2, 1e-7);
   EXPECT_NEAR(face.texGen[0].y, 0.5f, 1e-7);
   EXPECT_EQ(face.texGen[0].z, 0.0f);
   // The shifts go into w as they are, not divided by the scales.
   EXPECT_EQ(face.texGen[0].w, 8.0f);
   EXPECT_NEAR(face.texGen[1].x, 0.25f, 1e-7);
   EXPECT_NEAR(face.texGen[1].y, -c / 4, 1e-7);
   EXPECT_EQ(face.texGen[1].w, 4.0f);
   EXPECT_EQ(face.texScale[0], 2.0f);
   EXPECT_EQ(face.texScale[1], 4.0f);

   // The bracketed axes keep their offsets and are divided by the scales; the rotation is
   // already in them. After a bracketed first face every face is read bracketed.
   std::string bracketed = top + "t [ 2 0 0 16 ] [ 0 -4 0 8 ] 45 2 4\n";
   // The other five faces of the cube in the bracketed form, with plain axes and a scale of 1, so
   // that the brush still closes and comes out Good.
   for (const char* face2 : {"( 0 32 -32 ) ( 0 0 -32 ) ( 32 0 -32 )", "( 32 32 0 ) ( 32 0 0 ) ( 32 0 32 )",
                             "( -32 0 32 ) ( -32 0 0 ) ( -32 32 0 )", "( 0 32 32 ) ( 0 32 0 ) ( 32 32 0 )",
                             "( 32 -32 0 ) ( 0 -32 0 ) ( 0 -32 32 )"})
      bracketed += std::string(face2) + " t [ 1 0 0 0 ] [ 0 1 0 0 ] 0 1 1\n";
   std::unique_ptr<InteriorMapResource> map = loadMapText(worldspawnWith(bracketed));
   ASSERT_TRUE(map);
   EXPECT_EQ(map->mBrushes[0]->mStatus, U32(ConvexBrush::Good));
   const ConvexBrush::FaceInfo& first = map->mBrushes[0]->mFaceInfoList[0];
   // (2, 0, 0) over 2 is (1, 0, 0) and (0, -4, 0) over 4 is (0, -1, 0), with the offsets 16 and 8
   // untouched. Had the rotation of 45 been applied too, both axes would lie askew.
   EXPECT_EQ(first.texGen[0], Point4F(1, 0, 0, 16));
   EXPECT_EQ(first.texGen[1], Point4F(0, -1, 0, 8));
}

TEST_F(InteriorMapTest, AMapWithoutWorldspawnGetsTheDefaultOne)
{
   std::unique_ptr<InteriorMapResource> map = loadMapText(mapBytes("noWorldspawn.map"));
   ASSERT_TRUE(map);
   // The file brings one entity of its own. The default worldspawn is added behind it, so the
   // indices of the entities read do not shift.
   ASSERT_EQ(map->mEntities.size(), 2u);
   EXPECT_STREQ(map->mEntities[0]->className, "detail");
   EXPECT_EQ(map->mBrushes[0]->mType, U32(ConvexBrush::Detail));
   const InteriorMapResource::Entity* world = map->mWorldSpawn;
   ASSERT_EQ(world, map->mEntities[1]);
   const std::vector<std::pair<std::string, std::string>> expected = {
      {"classname", "worldspawn"},  {"detail_number", "0"},          {"min_pixels", "250"},
      {"geometry_scale", "1.0"},     {"light_geometry_scale", "32.0"}, {"ambient_color", "0 0 0"},
      {"emergency_ambient_color", "0 0 0"}, {"mapversion", "220"}};
   // The count is settled first, since the loop indexes both lists by the expected size. The keys
   // must also come in this order.
   ASSERT_EQ(world->keys.size(), expected.size());
   for (size_t i = 0; i < expected.size(); i++)
   {
      // Interned texts keep the spelling the string table met first.
      EXPECT_STRCASEEQ(world->keys[i], expected[i].first.c_str());
      EXPECT_STRCASEEQ(world->values[i], expected[i].second.c_str());
   }
   EXPECT_EQ(map->mGeometryScale, 1.0f);
   // Keys are found in any case, and a key the entity lacks gives null, not an empty text.
   EXPECT_STREQ(InteriorMapResource::getEntityValue(world, "MIN_PIXELS"), "250");
   EXPECT_EQ(InteriorMapResource::getEntityValue(world, "nothing"), nullptr);
}

TEST_F(InteriorMapTest, EntitiesKeysAndBrushTypes)
{
   // "DETAIL" makes detail brushes; a patch between brushes is skipped, and after it the
   // entity goes on with its next brush.
   std::unique_ptr<InteriorMapResource> detail = loadMapText(mapBytes("detail.map"));
   ASSERT_TRUE(detail);
   ASSERT_EQ(detail->mBrushes.size(), 1u);
   EXPECT_EQ(detail->mBrushes[0]->mType, U32(ConvexBrush::Detail));
   // The brush points back to the entity that holds it, here the second one in the file.
   EXPECT_EQ(detail->mBrushes[0]->mOwner, detail->mEntities[1]);

   std::unique_ptr<InteriorMapResource> patch = loadMapText(mapBytes("patch.map"));
   ASSERT_TRUE(patch);
   expectCubeBrush(*patch, 32);
   // Reading on after the patch stays inside the same entity and does not start a new one.
   EXPECT_EQ(patch->mEntities.size(), 1u);

   // Brush classes by name; a key's value is the next token on its line.
   std::unique_ptr<InteriorMapResource> scaled = loadMapText(mapBytes("cubeScaled.map"));
   ASSERT_TRUE(scaled);
   EXPECT_EQ(scaled->mGeometryScale, 2.0f);
   // The key keeps its text "2", while the number parsed from it is held apart in mGeometryScale.
   EXPECT_STREQ(InteriorMapResource::getEntityValue(scaled->mWorldSpawn, "Geometry_Scale"), "2");
   takeMessages();
}

TEST_F(InteriorMapTest, BrokenFilesGiveTheirMessages)
{
   struct Case
   {
      const char* file;
      bool loads;
      std::vector<const char*> lines; ///< printed in this order
      S32 goodBrushes;
   };
   // A broken brush or entity does not refuse the file: the map loads without that brush being
   // good. primitives.map is the one case that gives no map, so its brush count is never looked
   // at.
   const std::vector<Case> cases = {
      {"badPoints.map",
       true,
       {"This brush was exported improperly with badly formed plane points. Please validate the brushes in your "
        "modelling tool before export."},
       0},
      {"threePlanes.map",
       true,
       {"This brush only has 3 planes which is insufficent to create a convex volume. Possibly a badly formatted "
        ".map?"},
       0},
      {"primitives.map",
       false,
       {"The latest Quake 3 format is incompatible with this version of Kelbrand. Please use an older format."},
       0},
      {"door.map", true, {"InteriorMapResource::parseEntity() unknown entity door with brushes"}, 0},
      {"version2.map",
       true,
       {"InteriorMapResource::parseEntity() unknown brush entity - token is brushDef3 line 6",
        "This brush has a face that could not be read."},
       0},
      {"quote.map", true, {"End of line reached before end of quote.  Quote started: (: 2)"}, 1},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.file);
      // Drops what the case before has printed, so a message can only come from this file.
      takeMessages();
      std::unique_ptr<InteriorMapResource> map = loadMapText(mapBytes(c.file));
      const std::vector<std::string> lines = takeMessages();
      EXPECT_EQ(bool(map), c.loads);
      // The place in the log is kept from one expected line to the next, so each search goes on
      // where the last one stopped. Other lines may stand between them, but for version2.map the
      // unknown token must not come after the face that could not be read.
      size_t at = 0;
      for (const char* expected : c.lines)
      {
         while (at < lines.size() && lines[at] != expected)
            at++;
         EXPECT_LT(at, lines.size()) << "no line \"" << expected << "\" (in order) among:\n"
                                     << ::testing::PrintToString(lines);
      }
      if (!map)
         continue;
      S32 good = 0;
      // Each good brush counts as 1. In quote.map the unclosed quote costs no brush, and one is
      // still good.
      for (const ConvexBrush* brush : map->mBrushes)
         good += brush->mStatus == ConvexBrush::Good;
      EXPECT_EQ(good, c.goodBrushes);
   }
   // The collinear face's plane is (1, 0, 0, 0) and its brush keeps the reader's status.
   std::unique_ptr<InteriorMapResource> bad = loadMapText(mapBytes("badPoints.map"));
   // The maps of the loop are gone by now, so the file is loaded once more to look into its brush.
   ASSERT_TRUE(bad);
   EXPECT_EQ(bad->mBrushes[0]->mStatus, U32(ConvexBrush::Malformed));
   const PlaneF& plane = bad->mBrushes[0]->mFaces.mPlaneList[0];
   // As a Point4F the plane is compared with its distance included, in one check.
   EXPECT_EQ(Point4F(plane.x, plane.y, plane.z, plane.d), Point4F(1, 0, 0, 0));
}

TEST_F(InteriorMapTest, TheUnclosedQuoteNamesTheFileBeingLoaded)
{
   std::ofstream(at("quote.map"), std::ios::binary) << mapBytes("quote.map");
   // The file is new on disk and has to be made known before it can be loaded by name.
   ResourceManager->addCreatedPath(at("quote.map").c_str());
   takeMessages();
   ResourceHandle<InteriorMapResource> map(ResourceManager->load(at("quote.map").c_str()));
   EXPECT_TRUE(map.getObject());
   // Loaded by name, the message holds the path before the line number. From memory, as in the
   // test above, that place is empty: "(: 2)".
   EXPECT_TRUE(containsText(takeMessages(), "Quote started: (" + at("quote.map") + ": 2)"));
}

TEST_F(InteriorMapTest, HostileBrushesAreRefusedNotBuilt)
{
   // A brush of 2,000 planes (faces of a polygonal prism) is refused whole; the cube beside it
   // still builds.
   std::string faces;
   // Each face is an upright plane through two points above each other on a circle of radius 100
   // and a third point half a radian further on. That one is about 49 units away, so the three are
   // never in one line and the planes are well formed. Only their number can be the reason for a
   // refusal.
   for (int i = 0; i < 2000; i++)
   {
      const double a = i * 2 * M_PI / 2000, b = a + 0.5;
      faces += "( " + std::to_string(100 * std::cos(a)) + " " + std::to_string(100 * std::sin(a)) + " 0 ) ( " +
               std::to_string(100 * std::cos(a)) + " " + std::to_string(100 * std::sin(a)) + " 10 ) ( " +
               std::to_string(100 * std::cos(b)) + " " + std::to_string(100 * std::sin(b)) + " 0 ) t 0 0 0 1 1\n";
   }
   const std::string cube = mapBytes("cubeShift.map");
   // The cube's file text follows the closed worldspawn, so its brush is the second one.
   const std::string text = worldspawnWith(faces) + cube;
   takeMessages();
   std::unique_ptr<InteriorMapResource> map = loadMapText(text);
   ASSERT_TRUE(map);
   ASSERT_EQ(map->mBrushes.size(), 2u);
   EXPECT_EQ(map->mBrushes[0]->mStatus, U32(ConvexBrush::Refused));
   // Faces past the limit are not stored, so the length of the text does not decide how much
   // memory a brush takes.
   EXPECT_LE(map->mBrushes[0]->mFaceInfoList.size(), U32(InteriorMapResource::MaxBrushPlanes));
   // The reader has to find the end of the refused brush for the one after it to be read at all.
   EXPECT_EQ(map->mBrushes[1]->mStatus, U32(ConvexBrush::Good));
   EXPECT_TRUE(containsText(takeMessages(), "This brush has more than 256 planes."));

   // Numbers that are not finite, or not numbers, spoil their brush; a geometry scale that is
   // not a positive number is 1.0 with a warning.
   const std::string cubeFaces = cube.substr(cube.find("( 32 0 32 )"));
   // 1e40 is beyond the largest float, about 3.4e38, and becomes infinite. "nan" and "inf" are
   // read as numbers and fail the same check. "zero" is no number, and the last case lacks a
   // closing bracket, so these two fail while the face is being read.
   for (const auto& [first, message] :
        {std::pair<const char*, const char*>{"( 1e40 0 32 ) ( 0 0 32 ) ( 0 32 32 ) t 0 0 0 1 1\n",
                                             "This brush holds a number that is not finite."},
         {"( nan 0 32 ) ( 0 0 32 ) ( 0 32 32 ) t 0 0 0 1 1\n", "This brush holds a number that is not finite."},
         {"( 32 0 32 ) ( 0 0 32 ) ( 0 32 32 ) t 0 0 0 inf 1\n", "This brush holds a number that is not finite."},
         {"( 32 zero 32 ) ( 0 0 32 ) ( 0 32 32 ) t 0 0 0 1 1\n", "This brush has a face that could not be read."},
         {"( 32 0 32 ( 0 0 32 ) ( 0 32 32 ) t 0 0 0 1 1\n", "This brush has a face that could not be read."}})
   {
      SCOPED_TRACE(first);
      std::unique_ptr<InteriorMapResource> spoiled =
         loadMapText("{\n\"classname\" \"worldspawn\"\n{\n" + std::string(first) + cubeFaces);
      ASSERT_TRUE(spoiled);
      ASSERT_EQ(spoiled->mBrushes.size(), 1u);
      EXPECT_EQ(spoiled->mBrushes[0]->mStatus, U32(ConvexBrush::Refused));
      EXPECT_TRUE(containsText(takeMessages(), message));
   }
   // A negative number, zero, a value that is no number and a word. None of them refuses the map,
   // which has no brush here as only the scale matters.
   for (const char* scale : {"-2", "0", "nan", "big"})
   {
      SCOPED_TRACE(scale);
      std::unique_ptr<InteriorMapResource> odd =
         loadMapText("{\n\"classname\" \"worldspawn\"\n\"geometry_scale\" \"" + std::string(scale) + "\"\n}\n");
      ASSERT_TRUE(odd);
      EXPECT_EQ(odd->mGeometryScale, 1.0f);
      EXPECT_TRUE(containsText(takeMessages(), "is not a positive number; 1.0 is used"));
   }
}

TEST_F(InteriorMapTest, EveryPrefixOfTheCubeLoadsOrIsRefused)
{
   const std::string text = mapBytes("cube.map");
   // Runs from the empty text to the whole file, cutting it inside every token, quote and brace. A
   // null result is fine; a map that does load may hold no brush that was left without a verdict.
   for (size_t n = 0; n <= text.size(); n++)
   {
      std::unique_ptr<InteriorMapResource> map = loadMapText(text.substr(0, n));
      if (!map)
         continue;
      for (const ConvexBrush* brush : map->mBrushes)
         EXPECT_NE(brush->mStatus, U32(ConvexBrush::Unprocessed));
   }
   // The loop accepts a refusal at any length, so the whole file is asked for once more and must
   // load.
   EXPECT_TRUE(loadMapText(text));
}
