// Static scenery shapes on a headless server, against the writer's shapes: the type bits and
// node transforms, the add errors, the line-of-sight details found by name (rays take the
// nearest hit over them), polygon lists, convexes a mover collides with, the scale refused or
// raised, the alpha fade, and the ghost with its lighting block.
#include "shapeWorldTest.h"
#include "collision/concretePolyList.h"
#include "collision/convex.h"
#include "core/bitStream.h"
#include "game/rigidShape.h"
#include "game/tsStatic.h"
#include "game/tsStaticConvex.h"
#include "math/mSphere.h"
#include "ts/tsShape.h"
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
class TSStaticTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
   }

   /// A TSStatic named name of the shape file (copied into the scratch folder) with more fields.
   void scenery(const char* name, const std::string& file, const std::string& fields = "")
   {
      copyShape(file);
      run(std::string("new TSStatic(") + name + ") { shapeName = \"" + at(file) + "\"; " + fields + " };");
   }

   static TSStatic* object(const char* name) { return dynamic_cast<TSStatic*>(Sim::findObject(name)); }
};

/// A vertical ray through the origin's column against static scenery.
std::string verticalRay(F32 from, F32 to)
{
   char text[160];
   std::snprintf(text, sizeof(text), "containerRayCast(\"0 0 %g\", \"0 0 %g\", %u)", double(from), double(to),
                 U32(StaticTSObjectType));
   return text;
}

/// A test class that sets its light ghost list itself.
class LitScenery : public TSStatic
{
public:
   void setLightGhosts(const std::vector<S32>& indices)
   {
      mLightGroupName = StringTable->insert("");
      mLightGhostIndices.clear();
      for (const S32 index : indices)
         mLightGhostIndices.push_back(index);
   }
};
} // namespace

// ---- Adding, type and nodes -------------------------------------------------------------------------

TEST_F(TSStaticTest, HasItsBitsAndGivesItsNodesInTheWorld)
{
   scenery("N", "node.dts", "position = \"10 20 30\"; scale = \"2 2 2\";");
   ASSERT_NE(object("N"), nullptr);
   EXPECT_EQ(eval("N.getType()"), "352321537");
   EXPECT_EQ(eval("N.getNodeTransform(\"mount0\")"), "12 24 36 1 0 0 0");
   EXPECT_EQ(eval("N.getNodeTransform(\"nope\")"), "10 20 30 1 0 0 0");
   EXPECT_TRUE(object("N")->isScopeAlways());
   EXPECT_EQ(eval("N.getWorldBox()"), "8 18 28 12 22 32");
}

TEST_F(TSStaticTest, RefusesToBeAddedWithoutAShape)
{
   EXPECT_EQ(eval("isObject(new TSStatic(A) {})"), "0");
   EXPECT_TRUE(printed("TSStatic::onAdd: no shape name!"));
   EXPECT_EQ(eval("isObject(new TSStatic(B) { shapeName = \"missing.dts\"; })"), "0");
   EXPECT_TRUE(printed("TSStatic::onAdd: unable to load shape: missing.dts"));
}

// ---- Details by name, rays --------------------------------------------------------------------------

struct LOSRow
{
   const char* file;
   std::vector<S32> los;
   const char* down; // hit point and normal of a ray from above
   const char* up;   // from below
};

TEST_F(TSStaticTest, LineOfSightDetailsComeFromTheNamesAndRaysTakeTheNearestHit)
{
   const LOSRow rows[] = {
      // Collision-1 is detail 3: LOS-12 (3 + 9) stands in for it.
      {"los.dts", {4}, "0 0 2 0 0 1", "0 0 1.5 0 0 -1"},
      // Without LOS-12 the collision detail is its own.
      {"losplain.dts", {3}, "0 0 1 0 0 1", "0 0 -1 0 0 -1"},
      // LOS-5, which no collision detail names, takes part too and is hit first from above.
      {"los5.dts", {4, 5}, "0 0 3 0 0 1", "0 0 1.5 0 0 -1"},
   };
   for (const LOSRow& row : rows)
   {
      SCOPED_TRACE(row.file);
      scenery("L", row.file);
      TSStatic* s = object("L");
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(std::vector<S32>(s->getLOSDetails().begin(), s->getLOSDetails().end()), row.los);
      ASSERT_EQ(s->getCollisionDetails().size(), 1u);
      EXPECT_EQ(s->getCollisionDetails()[0], 3);
      // The names are read through lower-cased copies: the shape's own stay as they were.
      EXPECT_STREQ(s->getShape()->getName(s->getShape()->details[3].nameIndex), "Collision-1");
      EXPECT_EQ(eval(verticalRay(10.0f, -10.0f)), s->getIdString() + std::string(" ") + row.down);
      EXPECT_EQ(eval(verticalRay(-10.0f, 10.0f)), s->getIdString() + std::string(" ") + row.up);
      run("L.delete();");
   }
}

TEST_F(TSStaticTest, RaysAndPolygonListsFollowThePlacementAndScale)
{
   scenery("G", "crate.dts", "position = \"5 0 0\"; scale = \"2 2 4\";");
   TSStatic* s = object("G");
   ASSERT_NE(s, nullptr);
   char ray[160];
   std::snprintf(ray, sizeof(ray), "containerRayCast(\"5 0 10\", \"5 0 -10\", %u)", U32(StaticObjectType));
   EXPECT_EQ(eval(ray), s->getIdString() + std::string(" 5 0 2 0 0 1"));

   ConcretePolyList list;
   EXPECT_TRUE(s->buildPolyList(&list, s->getWorldBox(), SphereF()));
   ASSERT_FALSE(list.mVertexList.empty());
   Box3F bounds(list.mVertexList[0], list.mVertexList[0]);
   for (const Point3F& p : list.mVertexList)
      bounds.extend(p);
   EXPECT_EQ(bounds.min, Point3F(4.0f, -1.0f, -2.0f));
   EXPECT_EQ(bounds.max, Point3F(6.0f, 1.0f, 2.0f));
}

// ---- Convexes ---------------------------------------------------------------------------------------

TEST_F(TSStaticTest, GivesAMoverOneConvexPerCollisionDetailOnce)
{
   scenery("G", "crate.dts", "position = \"0 0 3\";");
   TSStatic* s = object("G");
   ASSERT_NE(s, nullptr);
   Convex mover;
   Box3F far(Point3F(20, 20, 20), Point3F(21, 21, 21));
   s->buildConvex(far, &mover);
   EXPECT_EQ(mover.getWorkingList().workingLink.next, &mover.getWorkingList());

   const Box3F near(Point3F(-1, -1, 2), Point3F(1, 1, 4));
   s->buildConvex(near, &mover);
   s->buildConvex(near, &mover);
   std::vector<Convex*> found;
   for (CollisionWorkingList* node = mover.getWorkingList().workingLink.next; node != &mover.getWorkingList();
        node = node->workingLink.next)
      found.push_back(node->convex);
   ASSERT_EQ(found.size(), 1u);
   ASSERT_EQ(found[0]->getType(), Convex::StaticShapeConvexType);
   TSStaticConvex* hull = static_cast<TSStaticConvex*>(found[0]);
   EXPECT_EQ(hull->getObject(), s);
   EXPECT_EQ(hull->getHullIndex(), 0);
   EXPECT_EQ(hull->getNode(), 0);
   EXPECT_EQ(hull->getTransform().getPosition(), Point3F(0.0f, 0.0f, 3.0f));
   EXPECT_EQ(hull->support(Point3F(1.0f, 1.0f, 1.0f)), Point3F(0.5f, 0.5f, 0.5f));

   ConvexFeature feature;
   hull->getFeatures(hull->getTransform(), Point3F(0.0f, 0.0f, 1.0f), &feature);
   EXPECT_EQ(feature.object, s);
   ASSERT_FALSE(feature.faceList.empty());
   for (const Point3F& p : feature.vertexList)
      EXPECT_FLOAT_EQ(p.z - 3.0f, p.z > 3.0f ? 0.5f : -0.5f);

   ConcretePolyList list;
   hull->getPolyList(&list);
   EXPECT_EQ(list.mPolyList.size(), 12u);
   mover.collectGarbage();
}

TEST_F(TSStaticTest, ARigidShapeComesToRestOnScenery)
{
   scenery("Ground", "ground.dts");
   copyShape("crate.dts");
   run("datablock RigidShapeData(Crate) { shapeFile = \"" + at("crate.dts") +
       "\"; bodyRestitution = 0.2; bodyFriction = 0.5; integration = 4; };"
       "new RigidShape(C) { dataBlock = Crate; position = \"0 0 1.5\"; };");
   RigidShape* c = dynamic_cast<RigidShape*>(Sim::findObject("C"));
   ASSERT_NE(c, nullptr);
   tick(60);
   EXPECT_TRUE(c->getRigid().atRest);
   EXPECT_NEAR(0.5f, c->getPosition().z, 0.11f);
}

// ---- Scale ------------------------------------------------------------------------------------------

// An axis of 0 or one that is not finite is refused by the scale field and setScale, as for
// every object; an axis too small to divide by is raised with a warning on the server.
TEST_F(TSStaticTest, AnEmptyScaleAxisIsRaisedWithAWarningOnTheServer)
{
   scenery("Z", "crate.dts", "scale = \"1e-30 1 -1e-30\";");
   TSStatic* s = object("Z");
   ASSERT_NE(s, nullptr);
   EXPECT_EQ(s->getScale(), Point3F(TSStatic::MinScale, 1.0f, -TSStatic::MinScale));
   EXPECT_TRUE(printedPrefix("TSStatic::setScale: scale (1e-30 1 -1e-30)"));
   sLines.clear();
   run("Z.setScale(\"2 nan 3\"); Z.scale = \"0 1 -0\";");
   EXPECT_EQ(s->getScale(), Point3F(TSStatic::MinScale, 1.0f, -TSStatic::MinScale));
   EXPECT_TRUE(errorMentions("scale \"2 nan 3\" is not finite"));
   EXPECT_TRUE(errorMentions("scale \"0 1 -0\" has an axis of 0"));
}

// ---- The alpha fade ---------------------------------------------------------------------------------

struct FadeRow
{
   const char* fields;
   F32 distance;
   F32 alpha; // negative: not drawn
};

TEST_F(TSStaticTest, TheFadeFollowsTheDistanceInsideTheBandOnly)
{
   const FadeRow rows[] = {
      {"", 90.0f, 1.0f},
      {"", 100.0f, 1.0f},
      {"", 125.0f, 0.5f},
      {"", 150.0f, -1.0f},
      {"", 400.0f, -1.0f},
      {"ALODInverse = 1;", 90.0f, -1.0f},
      {"ALODInverse = 1;", 100.0f, -1.0f},
      {"ALODInverse = 1;", 125.0f, 0.5f},
      {"ALODInverse = 1;", 150.0f, 1.0f},
      {"ALODInverse = 1;", 151.0f, 1.0f},
      // No band: no fade at any distance.
      {"ALODStart = 0.1;", 1000.0f, 1.0f},
      {"ALODStart = 200; ALODEnd = 150;", 180.0f, 1.0f},
      {"ALODStart = 150; ALODEnd = 150;", 150.0f, -1.0f},
      {"ALODStart = 150; ALODEnd = 150; ALODInverse = 1;", 150.0f, -1.0f},
   };
   for (const FadeRow& row : rows)
   {
      SCOPED_TRACE(std::string(row.fields) + " at " + std::to_string(row.distance));
      scenery("F", "crate.dts", row.fields);
      ASSERT_NE(object("F"), nullptr);
      EXPECT_EQ(object("F")->computeAlpha(row.distance), row.alpha);
      run("F.delete();");
   }
}

// ---- The ghost --------------------------------------------------------------------------------------

TEST_F(TSStaticTest, TheGhostTakesThePlacementShapeAndLightingBlock)
{
   scenery("N", "node.dts",
           "position = \"1 2 3\"; rotation = \"0 0 1 1.5\"; scale = \"2 3 4\"; ALODStart = 20; ALODEnd = 40; "
           "ALODInverse = 1; useCustomAmbientLighting = 1; customAmbientLighting = \"1 0 0 1\"; receiveSunLight = 0;");
   TSStatic* s = object("N");
   ASSERT_NE(s, nullptr);
   connectLocally();
   exchange(4);
   TSStatic* ghost = ghostOf<TSStatic>(s);
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(0, std::memcmp(&ghost->getTransform(), &s->getTransform(), sizeof(MatrixF)));
   EXPECT_EQ(0, std::memcmp(&ghost->getRenderTransform(), &s->getTransform(), sizeof(MatrixF)));
   EXPECT_EQ(ghost->getScale(), s->getScale());
   EXPECT_STREQ(ghost->getShapeName(), s->getShapeName());
   ASSERT_NE(ghost->getShapeInstance(), nullptr);
   EXPECT_EQ(std::string(ghost->getDataField(StringTable->insert("ALODStart"), nullptr)), "20");
   EXPECT_EQ(std::string(ghost->getDataField(StringTable->insert("ALODInverse"), nullptr)), "1");
   EXPECT_EQ(std::string(ghost->getDataField(StringTable->insert("receiveSunLight"), nullptr)), "0");
   EXPECT_EQ(std::string(ghost->getDataField(StringTable->insert("customAmbientLighting"), nullptr)), "1 0 0 1");
   EXPECT_EQ(ghost->getLOSDetails().size(), s->getLOSDetails().size());

   // A later move reaches it.
   run("N.setTransform(\"7 8 9 0 0 1 0\");");
   exchange(3);
   EXPECT_EQ(ghost->getTransform().getPosition(), Point3F(7.0f, 8.0f, 9.0f));
}

TEST_F(TSStaticTest, AtMostSevenLightGhostsTravelAndAZeroScaleIsRefused)
{
   copyShape("node.dts");
   LitScenery* s = new LitScenery;
   s->setDataField(StringTable->insert("shapeName"), nullptr, at("node.dts").c_str());
   ASSERT_TRUE(s->registerObject());
   s->setLightGhosts({1, 2, 3, 4, 5, 6, 7, 8, 9});
   U8 buffer[1024] = {};
   BitStream out(buffer, sizeof(buffer));
   s->packUpdate(nullptr, 0xFFFFFFFF, &out);
   const U32 bits = out.getBitPosition();

   TSStatic reader;
   BitStream in(buffer, sizeof(buffer));
   reader.unpackUpdate(nullptr, &in);
   EXPECT_FALSE(NetConnection::hasLastError());
   EXPECT_EQ(in.getBitPosition(), bits);
   ASSERT_EQ(reader.getLightGhostIndices().size(), 7u);
   EXPECT_EQ(reader.getLightGhostIndices()[6], 7);

   // The same update with a scale of 0 on y (the first scale float follows the 16 of the matrix).
   const F32 zero = 0.0f;
   std::memcpy(buffer + 17 * 4, &zero, 4);
   TSStatic refused;
   BitStream again(buffer, sizeof(buffer));
   refused.unpackUpdate(nullptr, &again);
   EXPECT_TRUE(NetConnection::hasLastError());
   NetConnection::clearLastError();
   EXPECT_EQ(refused.getScale(), Point3F(1.0f, 1.0f, 1.0f));
   s->deleteObject();
}
