// InteriorMap on both sides in one process: the hosted client's ghost loads the same file at
// its geometry scale and answers the client container's rays as the server object does; the
// first update carries the placement, the file name and the render mode; hostile updates are
// refused; buildConvex gives one convex per drawn brush type a box reaches, once.
#include "interiorGhostFixture.h"

#include "collision/concretePolyList.h"
#include "collision/convex.h"
#include "interior/interiorMap.h"
#include "interior/interiorMapConvex.h"
#include "interior/interiorMapResource.h"
#include "sim/container.h"
#include "sim/objectTypes.h"

#include <cmath>
#include <functional>

using namespace interiorTest;

namespace
{
// Adds the map files to the base fixture. placeMap makes a registered server object from one of
// them, and update gives the bytes such an object would send, so a test can compare the two sides
// or feed an update to a ghost by hand.
class InteriorMapGhostTest : public InteriorGhostTest
{
protected:
   void SetUp() override
   {
      InteriorGhostTest::SetUp();
      // The extension must be known before the first map is placed, since registering the object
      // loads its file through the resource manager.
      ResourceManager->registerExtension(".map", InteriorMapResource::create);
      for (const char* name : {"cube.map", "cubeScaled.map", "detail.map"})
         writeFile(name, readBytes(std::string(VELMAR_TEST_DATA) + "/" + name));
   }

   // The file and the placement are set before registerObject, which loads the file and puts the
   // object into the world. A failed registration is reported but the pointer is still returned.
   // The object is noted in mObjects, the fixture's list of placed objects.
   InteriorMap* placeMap(const char* name, const Point3F& position = Point3F(0, 0, 0))
   {
      InteriorMap* map = new InteriorMap;
      map->setDataField(StringTable->insert("File"), nullptr, (mScratch + "/" + name).c_str());
      MatrixF placement(true);
      placement.setPosition(position);
      map->setTransform(placement);
      EXPECT_TRUE(map->registerObject());
      Sim::getRootGroup()->addObject(map);
      mObjects.push_back(map);
      return map;
   }

   // Packs without a connection into a packet-sized buffer, then cuts the buffer to the bytes
   // written, so a reader meets the end of the data where the writer stopped.
   static std::vector<U8> update(InteriorMap* map, U32 mask)
   {
      std::vector<U8> buffer(1500);
      BitStream stream(buffer.data(), S32(buffer.size()));
      map->packUpdate(nullptr, mask, &stream);
      buffer.resize(stream.getPosition());
      return buffer;
   }
};
} // namespace

TEST_F(InteriorMapGhostTest, TheHostedClientsGhostAnswersRaysAtTheGeometryScale)
{
   // Both objects use one file, whose geometry scale of 2 turns the half size of 32 into 16. They
   // stand 90 units apart so that a ray at one cannot meet the other.
   InteriorMap* server = placeMap("cubeScaled.map", Point3F(10, 0, 0));
   InteriorMap* second = placeMap("cubeScaled.map", Point3F(100, 0, 0));
   connectLocally();
   mServer->objectLocalScopeAlways(server);
   exchange(6);
   InteriorMap* ghost = dynamic_cast<InteriorMap*>(mClient->resolveGhost(mServer->getGhostIndex(server)));
   // The checks below read through the pointer, so the test stops here if the ghost did not arrive
   // or is of another class.
   ASSERT_NE(ghost, nullptr);
   EXPECT_STREQ(ghost->getDataField(StringTable->insert("File"), nullptr), (mScratch + "/cubeScaled.map").c_str());

   // The server, a second object on the file and the ghost all see the cube at half its size.
   for (const auto& [container, x] : {std::pair<Container*, F32>{&gServerContainer, 10.0f},
                                      {&gServerContainer, 100.0f}, {&gClientContainer, 10.0f}})
   {
      SCOPED_TRACE(x);
      RayInfo hit;
      // The ray runs 64 units along +y and enters the cube through the face at y -16, whose normal
      // points back at the start.
      ASSERT_TRUE(container->castRay(Point3F(x, -64, 0), Point3F(x, 0, 0), InteriorMapObjectType, &hit));
      EXPECT_EQ(hit.point, Point3F(x, -16, 0));
      EXPECT_EQ(hit.normal, Point3F(0, -1, 0));
      EXPECT_EQ(hit.material, U32(-1));
      // At z 17 the ray passes one unit over the scaled top at 16. A cube left at its full half
      // size of 32 would still be hit.
      EXPECT_FALSE(container->castRay(Point3F(x, -64, 17), Point3F(x, 0, 17), InteriorMapObjectType, &hit));
   }
   // The placement moves the box but not its size: 10 - 16 = -6 in x, and -16 in y and z.
   EXPECT_EQ(ghost->getWorldBox().min, Point3F(-6, -16, -16));
   // One shared resource means the scale belongs to the file. Applied again for the second object,
   // it would have left a cube of half size 8.
   EXPECT_EQ(second->getResource(), server->getResource());
}

TEST_F(InteriorMapGhostTest, HostileUpdatesAreRefused)
{
   InteriorMap* server = placeMap("cube.map");
   // With every mask bit set the update holds all the parts a first update can carry.
   const std::vector<U8> good = update(server, 0xFFFFFFFF);
   struct Case
   {
      const char* name;
      std::function<void(BitStream&)> write;
   };
   // The writers capture this matrix by reference, so it has to live as long as the list of cases.
   const MatrixF placement(true);
   const std::vector<Case> cases = {
      {"zeroScale",
       [&](BitStream& s) {
          // A true first flag announces the placement part: transform, three scale factors and
          // file name. The flag after it tells whether a render mode follows. Only the middle
          // factor is bad here, so nothing else can cause the refusal.
          s.writeFlag(true);
          s.writeAffineTransform(placement);
          for (F32 v : {1.0f, 0.0f, 1.0f})
             s.write(v);
          s.writeString("cube.map");
          s.writeFlag(false);
       }},
      {"nanScale",
       [&](BitStream& s) {
          s.writeFlag(true);
          s.writeAffineTransform(placement);
          for (F32 v : {1.0f, std::nanf(""), 1.0f})
             s.write(v);
          s.writeString("cube.map");
          s.writeFlag(false);
       }},
      {"renderMode11",
       [&](BitStream& s) {
          // Without the placement part the render mode is the only value sent, and 11 has to be
          // refused by itself.
          s.writeFlag(false);
          s.writeFlag(true);
          s.write(U32(11));
       }},
      {"cut", [&](BitStream& s) { s.writeFlag(true); }},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      std::vector<U8> bytes(64);
      BitStream out(bytes.data(), S32(bytes.size()));
      c.write(out);
      // Cutting the buffer matters most for the last case: its lone flag promises a placement, and
      // the reader runs out of data instead of finding zeros.
      bytes.resize(out.getPosition());
      // The error text is shared by all connections. Left standing, the text of one case would let
      // the next one pass without a refusal.
      NetConnection::clearLastError();
      InteriorMap ghost;
      BitStream in(bytes.data(), S32(bytes.size()));
      ghost.unpackUpdate(nullptr, &in);
      EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet InteriorMap::unpackUpdate()");
   }

   // The real first update reads back whole.
   NetConnection::clearLastError();
   InteriorMap ghost;
   // The stream wants writable memory, so the constant bytes are copied first.
   std::vector<U8> bytes = good;
   BitStream in(bytes.data(), S32(bytes.size()));
   ghost.unpackUpdate(nullptr, &in);
   EXPECT_STREQ(NetConnection::getLastError(), "");
   EXPECT_STREQ(ghost.getDataField(StringTable->insert("File"), nullptr), (mScratch + "/cube.map").c_str());
   EXPECT_EQ(ghost.getRenderMode(), 0u);
}

TEST_F(InteriorMapGhostTest, ConvexesComeOncePerDrawnBrushTheBoxReaches)
{
   InteriorMap* map = placeMap("detail.map");
   Convex working;
   // The box overlaps just a corner of the brush. The second call with the same box must find the
   // convex already in the working list and add nothing.
   map->buildConvex(Box3F(-40, -40, -40, -30, -30, -30), &working);
   map->buildConvex(Box3F(-40, -40, -40, -30, -30, -30), &working);
   U32 count = 0;
   // The working list is a ring that starts and ends at its own head, so the walk stops on coming
   // back to it.
   for (CollisionWorkingList* entry = working.getWorkingList().workingLink.next; entry != &working.getWorkingList();
        entry = entry->workingLink.next)
   {
      count++;
      EXPECT_EQ(entry->convex->getType(), S32(Convex::MapInteriorConvexType));
      ConcretePolyList list;
      entry->convex->getPolyList(&list);
      EXPECT_EQ(list.mPolyList.size(), 6u);
      // The brush reaches 32 on each axis, and the scale of 2 makes that 64.
      EXPECT_EQ(entry->convex->getBoundingBoxTransformed(MatrixF(true), Point3F(2, 2, 2)).max, Point3F(64, 64, 64));
   }
   EXPECT_EQ(count, 1u);
   Convex far;
   map->buildConvex(Box3F(100, 100, 100, 110, 110, 110), &far);
   // An empty ring's head points to itself, which shows that a box out of reach adds no convex.
   EXPECT_EQ(far.getWorkingList().workingLink.next, &far.getWorkingList());
}

TEST_F(InteriorMapGhostTest, TexturePathsComeFromTheFilesDirectory)
{
   // Backslashes read as slashes; the directory keeps its last slash.
   InteriorMap* map = new InteriorMap;
   std::string name = mScratch + "\\cube.map";
   map->setDataField(StringTable->insert("File"), nullptr, name.c_str());
   ASSERT_TRUE(map->registerObject());
   mObjects.push_back(map);
   EXPECT_STREQ(map->getFilePath(), (mScratch + "/").c_str());
   EXPECT_STREQ(map->getTexturePath(), (mScratch + "/").c_str());

   // A file in the working directory: its paths reduce to the relative form, empty.
   std::ofstream("cube.map", std::ios::binary) << readBytes(std::string(VELMAR_TEST_DATA) + "/cube.map");
   // The file was written just now, so the resource manager is told of it before registerObject
   // asks for it.
   ResourceManager->addCreatedPath("cube.map");
   InteriorMap* here = new InteriorMap;
   here->setDataField(StringTable->insert("File"), nullptr, "cube.map");
   ASSERT_TRUE(here->registerObject());
   mObjects.push_back(here);
   EXPECT_STREQ(here->getFilePath(), "");
   EXPECT_STREQ(here->getTexturePath(), "");
   // Empty paths alone could also come from an object without a file, so the load is checked as
   // well.
   EXPECT_TRUE(here->isLoaded());
}
