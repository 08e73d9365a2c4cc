// The kit's camera on a server and over a local connection: its first readings, the script
// methods' texts and errors, fly motion with and without a trigger, the pitch limit, orbiting
// another camera and a point, the control packet's round trip, the client's first/third-person
// switch by distance, and received packets a hostile server could craft (a mode outside 1-4, a
// non-finite position).
#include "kitTest.h"

#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "game/processList.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "zph/zphCamera.h"

#include <cmath>
#include <vector>

namespace
{
/// A slab across the y axis, 1 thick at y -5, in the server container: rays meet its faces.
class QuarryWall : public SceneObject
{
   typedef SceneObject Parent;

public:
   DECLARE_CONOBJECT(QuarryWall);
   QuarryWall()
   {
      mObjectBox = Box3F(Point3F(-5.0f, -0.5f, -5.0f), Point3F(5.0f, 0.5f, 5.0f));
   }
   bool castRay(const Point3F& start, const Point3F& end, RayInfo* info) override
   {
      F32 t = 0.0f;
      Point3F normal;
      if (!mObjectBox.collideLine(start, end, &t, &normal))
         return false;
      info->t = t;
      info->normal = normal;
      info->object = this;
      return true;
   }
   /// Placed at (0, -5, 100) with that type and filed in the server container.
   void place(U32 typeMask)
   {
      mTypeMask = typeMask;
      MatrixF at(true);
      at.setPosition(Point3F(0.0f, -5.0f, 100.0f));
      setTransform(at);
      EXPECT_TRUE(gServerContainer.addObject(this));
   }
   ~QuarryWall() override
   {
      if (getContainer())
         getContainer()->removeObject(this);
   }
};
IMPLEMENT_CONOBJECT(QuarryWall);

class CameraTest : public KitTest
{
protected:
   void SetUp() override
   {
      KitTest::SetUp();
      run("datablock zphCameraData(CD) { category = \"kit\"; };");
   }

   static zphCamera* camera(const char* name)
   {
      run(std::string("new zphCamera(") + name + ") { dataBlock = CD; };");
      zphCamera* cam = dynamic_cast<zphCamera*>(Sim::findObject(name));
      EXPECT_NE(cam, nullptr);
      return cam;
   }

   /// The control packet the camera writes for the connection.
   /// The control packet data as a connection sends it: written once for its checksum, then for
   /// the packet.
   static std::vector<U8> packetOf(zphCamera* cam, GameConnection* connection, U32* bits)
   {
      cam->getPacketDataChecksum(connection);
      std::vector<U8> bytes(1024);
      BitStream out(bytes.data(), S32(bytes.size()));
      cam->writePacketData(connection, &out);
      EXPECT_TRUE(out.isValid());
      *bits = U32(out.getBitPosition());
      bytes.resize(out.getPosition() + 1);
      return bytes;
   }

   static void readInto(zphCamera* cam, GameConnection* connection, std::vector<U8> bytes)
   {
      NetConnection::clearLastError();
      BitStream in(bytes.data(), S32(bytes.size()));
      cam->readPacketData(connection, &in);
   }
};

TEST_F(CameraTest, FirstReadings)
{
   camera("Cam");
   const std::pair<const char*, const char*> cases[] = {
      {"Cam.getPosition()", "0.000000 0.000000 100.000000"},
      {"Cam.getMode()", "Fly"},
      {"Cam.getDamageState()", "Disabled"},
      {"Cam.getThirdPersonCOIOffset()", "0.000000 0.000000 2.000000"},
      {"Cam.getThirdPersonOffset()", "0.000000 0.000000 0.000000"},
   };
   for (const auto& c : cases)
      EXPECT_EQ(eval(c.first), c.second) << c.first;
}

TEST_F(CameraTest, ScriptModesAndTheirErrors)
{
   camera("Cam");
   EXPECT_EQ(eval("Cam.setCameraSubject(\"NoSuch\")"), "0");
   EXPECT_TRUE(printed("Camera subject \"NoSuch\" not found."));
   run("Cam.setThirdPersonMode();");
   EXPECT_EQ(eval("Cam.getMode()"), "ThirdPerson");
   run("new ScriptObject(PlainQuarry); Cam.setOrbitMode(PlainQuarry, \"0 0 0 0 0 1 0\", 1, 10, 5);");
   EXPECT_TRUE(printed("Cannot orbit non-existing object."));
   EXPECT_EQ(eval("Cam.getMode()"), "Fly");
   EXPECT_EQ(eval("Cam.setThirdPersonDistance(4.5)"), "1");
   EXPECT_EQ(eval("Cam.getThirdPersonDistance()"), "4.5");
   run("Cam.setThirdPersonOffset(\"1 -3\", \"0 0 1.5\");");
   EXPECT_EQ(eval("Cam.getThirdPersonOffset()"), "1.000000 -3.000000 0.000000");
   EXPECT_EQ(eval("Cam.getThirdPersonCOIOffset()"), "0.000000 0.000000 1.500000");
   run("PlainQuarry.delete();");
}

TEST_F(CameraTest, FlyMovesAlongItsViewAndPitchStops)
{
   const struct
   {
      bool trigger;
      const char* position;
   } cases[] = {{false, "0.000000 12.800000 100.000000"}, {true, "0.000000 25.600000 100.000000"}};
   for (const auto& c : cases)
   {
      zphCamera* cam = camera("Flyer");
      Move move;
      move.y = 1.0f;
      move.trigger[0] = c.trigger;
      for (int tick = 0; tick < 10; ++tick)
         cam->processTick(&move);
      EXPECT_EQ(eval("Flyer.getPosition()"), c.position);
      run("Flyer.delete();");
   }
   zphCamera* cam = camera("Nodder");
   Move nod;
   nod.pitch = 0.3f;
   for (int tick = 0; tick < 20; ++tick)
      cam->processTick(&nod);
   EXPECT_FLOAT_EQ(cam->getRotation().x, 1.3962f);
}

TEST_F(CameraTest, AnAIConnectionsMovesFlyItThroughTheServersTicks)
{
   // The same figures as from direct moves, the moves now coming from the connection that
   // controls the camera on each 32 ms tick of the server's process list.
   const struct
   {
      const char* trigger;
      const char* position;
   } cases[] = {{"0", "0.000000 12.800000 100.000000"}, {"1", "0.000000 25.600000 100.000000"}};
   for (const auto& c : cases)
   {
      camera("Flyer");
      run(std::string("$quarryAI = aiConnect(\"QuarryPilot\"); $quarryAI.setControlObject(Flyer);"
                      "$quarryAI.setMove(\"y\", 1); $quarryAI.setTrigger(0, ") + c.trigger + ");");
      for (int tick = 0; tick < 10; ++tick)
      {
         Sim::advanceTime(ProcessList::TickMs);
         gServerProcessList.advanceServerTime(ProcessList::TickMs);
      }
      EXPECT_EQ(eval("Flyer.getPosition()"), c.position) << c.trigger;
      run("$quarryAI.delete(); Flyer.delete();");
   }
}

TEST_F(CameraTest, OrbitsAnotherCameraAndAPoint)
{
   camera("Hub");
   zphCamera* cam = camera("Orbiter");
   run("Orbiter.setOrbitMode(Hub, \"0 0 0 0 0 1 0\", 1, 10, 5);");
   EXPECT_EQ(eval("Orbiter.getMode()"), "Orbit");
   cam->processTick(nullptr);
   EXPECT_EQ(eval("Orbiter.getPosition()"), "0.000000 -9.000000 100.000000");
   // The orbited object's deletion leaves the camera circling its place.
   run("Hub.delete();");
   EXPECT_EQ(eval("Orbiter.getMode()"), "Unknown");
   cam->enterOrbit(nullptr, Point3F(5, 5, 5), AngAxisF(Point3F(0, 0, 1), 0.0f), 0, 1, 1, false);
   EXPECT_EQ(eval("Orbiter.getMode()"), "Unknown");
}

TEST_F(CameraTest, ControlPacketRoundTripAndFirstPersonSwitch)
{
   connectLocally();
   zphCamera* server = camera("ServerCam");
   zphCamera* client = camera("ClientCam");
   client->setNetFlags(NetObject::IsGhost);
   server->setTransform(MatrixF(true));
   run("ServerCam.setThirdPersonDistance(0.5); ServerCam.setThirdPersonOffset(\"0 0 0\");");
   U32 bits = 0;
   readInto(client, mClient, packetOf(server, mServer, &bits));
   ASSERT_FALSE(NetConnection::hasLastError()) << NetConnection::getLastError();
   EXPECT_FLOAT_EQ(client->getThirdPersonDistance(), 0.5f);
   EXPECT_TRUE(mClient->wantsFirstPerson());
   run("ServerCam.setThirdPersonDistance(2.0); ServerCam.setThirdPersonOffset(\"0 0 0\");");
   readInto(client, mClient, packetOf(server, mServer, &bits));
   EXPECT_FALSE(mClient->wantsFirstPerson());
   // A packet without third-person values leaves them alone.
   readInto(client, mClient, packetOf(server, mServer, &bits));
   EXPECT_FLOAT_EQ(client->getThirdPersonDistance(), 2.0f);
   // The two snaps asked for go out in the next two third-person packets, one each (the packets
   // before take the camera's first snap).
   run("ServerCam.setThirdPersonMode();");
   for (int i = 0; i < 3; i++)
      readInto(client, mClient, packetOf(server, mServer, &bits));
   const S32 snaps = client->getSnapCounter();
   run("ServerCam.setThirdPersonSnap();");
   for (int i = 0; i < 3; i++)
      readInto(client, mClient, packetOf(server, mServer, &bits));
   EXPECT_EQ(client->getSnapCounter(), snaps + 2);
}

TEST_F(CameraTest, HostilePacketsFail)
{
   connectLocally();
   zphCamera* server = camera("ServerCam");
   zphCamera* client = camera("ClientCam");
   client->setNetFlags(NetObject::IsGhost);

   // A fly camera's packet ends with its mode: its last three bits, all set, give mode 7.
   U32 bits = 0;
   std::vector<U8> bytes = packetOf(server, mServer, &bits);
   for (U32 bit = bits - 3; bit < bits; ++bit)
      bytes[bit >> 3] |= U8(1u << (bit & 7));
   readInto(client, mClient, bytes);
   EXPECT_TRUE(NetConnection::hasLastError());

   MatrixF hostile(true);
   hostile.setPosition(Point3F(std::nanf(""), 0, 0));
   static_cast<SceneObject*>(server)->SceneObject::setTransform(hostile);
   readInto(client, mClient, packetOf(server, mServer, &bits));
   EXPECT_TRUE(NetConnection::hasLastError());
   EXPECT_EQ(eval("ClientCam.getPosition()"), "0.000000 0.000000 100.000000");
   NetConnection::clearLastError();
}

TEST_F(CameraTest, ThirdPersonPullsInFrontOfAWallInTheMask)
{
   // The subject at (0, 0, 100) looks along +y; the camera wants 10 behind it, and the line from
   // the centre of interest (0, 0, 102) meets the wall's near face at (0, -4.5, 101.1). Pulled
   // 0.4 from there towards the centre of interest.
   const struct
   {
      const char* wall;
      U32 typeMask; ///< 0 for no wall
      Point3F position;
   } cases[] = {
      {"none", 0, Point3F(0.0f, -10.0f, 100.0f)},
      {"interior", InteriorObjectType, Point3F(0.0f, -4.107767f, 101.178444f)},
      {"terrain", TerrainObjectType, Point3F(0.0f, -4.107767f, 101.178444f)},
      {"shape (not in the mask)", ShapeBaseObjectType, Point3F(0.0f, -10.0f, 100.0f)},
   };
   for (const auto& c : cases)
   {
      QuarryWall wall;
      if (c.typeMask)
         wall.place(c.typeMask);
      camera("Quarry");
      zphCamera* cam = camera("Follower");
      run("Follower.setCameraSubject(Quarry); Follower.setThirdPersonOffset(\"0 -10 0\"); Follower.setThirdPersonMode();");
      cam->processTick(nullptr);
      const Point3F at = cam->getPosition();
      EXPECT_NEAR(at.x, c.position.x, 1e-4f) << c.wall;
      EXPECT_NEAR(at.y, c.position.y, 1e-4f) << c.wall;
      EXPECT_NEAR(at.z, c.position.z, 1e-4f) << c.wall;
      run("Follower.delete(); Quarry.delete();");
   }
}

TEST_F(CameraTest, ThirdPersonCatchesUpSmoothlyOnTheClientAndJumpsWhenItMust)
{
   camera("Quarry");
   zphCamera* cam = camera("Follower");
   run("Follower.setCameraSubject(Quarry); Follower.setThirdPersonOffset(\"0 -10 0\"); Follower.setThirdPersonMode();");
   const auto followerY = [&] { return cam->getRenderPosition().y; };
   // The first step snaps (the counter starts at one), then the camera closes 8 x seconds of the
   // gap a step, and a step longer than 0.125 s jumps.
   cam->advanceTime(0.01f);
   EXPECT_FLOAT_EQ(followerY(), -10.0f);
   EXPECT_EQ(cam->getSnapCounter(), 0);
   run("Quarry.setTransform(\"0 4 100 1 0 0 0\");");
   const struct
   {
      F32 seconds;
      F32 y;
   } steps[] = {{0.05f, -8.4f}, {0.05f, -7.44f}, {0.2f, -6.0f}};
   for (const auto& step : steps)
   {
      cam->advanceTime(step.seconds);
      EXPECT_NEAR(followerY(), step.y, 1e-4f) << step.seconds;
   }
   // A wall that comes between the camera and where it wants to be makes it jump in front of it.
   run("Quarry.setTransform(\"0 0 100 1 0 0 0\");");
   cam->advanceTime(0.2f);
   EXPECT_FLOAT_EQ(followerY(), -10.0f);
   QuarryWall wall;
   wall.place(InteriorObjectType);
   cam->advanceTime(0.01f);
   EXPECT_NEAR(followerY(), -4.107767f, 1e-4f);
   run("Follower.delete(); Quarry.delete();");
}
} // namespace
