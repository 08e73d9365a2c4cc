// The free camera: fly mode's pitch limit, yaw wrap and speed; orbiting an object and a point;
// the editor's hooks; the ghost update and the control packet, over a local connection and
// as hand-made hostile packets.
#include "shapeWorldTest.h"
#include "core/bitStream.h"
#include "game/aiConnection.h"
#include "game/camera.h"
#include "game/pathCamera.h"
#include "game/trigger.h"
#include "platform/glApi.h"
#include <cmath>
#include <vector>
#include "ts/tsShape.h"
#include <limits>

namespace
{
// Shared fixture for the camera tests. newCamera builds cameras through script, so they are
// registered and can be named in later script calls. makeMove and sendControlPacket drive a camera
// without the tick loop or real network traffic.
class CameraTest : public ShapeWorldTest
{
protected:
   // The base set-up has to come first because the datablock is made by running script. newCamera
   // relies on the Observer datablock declared here.
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      Camera::bindVariables();
      run("datablock CameraData(Observer) { category = \"tests\"; };");
   }

   void TearDown() override
   {
      // The flag is a global that outlives the test, and two tests switch it on. Left set, it
      // would make cameras in later tests drop their orbits and fly.
      gEditorActive = false;
      ShapeWorldTest::TearDown();
   }

   /// A registered camera of that name at the position.
   static Camera* newCamera(const char* name, const char* position = "0 0 100")
   {
      run(std::string("new Camera(") + name + ") { dataBlock = Observer; position = \"" + position + "\"; };");
      Camera* camera = nullptr;
      Sim::findObject(name, camera);
      return camera;
   }

   // Sets one sideways and two turning inputs and leaves the rest of the Move at its defaults. The
   // angles are radians added in one tick.
   static Move makeMove(F32 x, F32 pitch, F32 yaw)
   {
      Move move;
      move.x = x;
      move.pitch = pitch;
      move.yaw = yaw;
      return move;
   }

   /// The camera's control packet as the server writes it for the connection, read back by
   /// the other camera on the client's side.
   void sendControlPacket(Camera* from, Camera* to)
   {
      // Writer and reader each open their own stream over this buffer, so reading starts at the
      // first byte. The reader is given the full 256 bytes and therefore cannot run out of data
      // here; the truncation test builds its own shorter stream for that.
      U8 buffer[256] = {};
      BitStream out(buffer, sizeof(buffer));
      from->writePacketData(mServer, &out);
      BitStream in(buffer, sizeof(buffer));
      to->readPacketData(mClient, &in);
   }
};

TEST_F(CameraTest, ACameraStartsHighUpAndIsGhostableOnlyWhileTheEditorIs)
{
   // Made with new and never registered, so the test frees it with a plain delete further down.
   Camera* camera = new Camera;
   EXPECT_EQ(camera->getPosition(), Point3F(0.0f, 0.0f, 100.0f));
   EXPECT_FALSE(camera->isGhostable());
   EXPECT_TRUE(camera->isCameraObject());
   camera->onEditorEnable();
   EXPECT_TRUE(camera->isGhostable());
   camera->onEditorDisable();
   EXPECT_FALSE(camera->isGhostable());
   delete camera;
   EXPECT_EQ(eval("isObject(new Camera() { dataBlock = DefaultTestShapeData; })"), "0")
      << "a camera takes only a camera datablock";
}

TEST_F(CameraTest, PitchStopsAtItsLimit)
{
   Camera* camera = newCamera("C1");
   ASSERT_NE(camera, nullptr);
   // Five steps of 0.5 ask for 2.5 radians. The limit, whose sine is about 0.9848, is near 1.396,
   // so the third tick already reaches it and the last two must not go past it.
   const Move up = makeMove(0.0f, 0.5f, 0.0f);
   for (int i = 0; i < 5; i++)
      camera->processTick(&up);
   EXPECT_EQ(camera->getRotation().x, Camera::MaxPitch);
   Point3F forward;
   // Column 1 is the forward axis, whose z is the sine of the pitch. The sign is left open by
   // mFabs, and with no yaw the x part must be exactly zero.
   camera->getTransform().getColumn(1, &forward);
   EXPECT_NEAR(mFabs(forward.z), 0.984797f, 1e-5f);
   EXPECT_EQ(forward.x, 0.0f);

   // From about 1.396 the pitch goes to 0.396, then -0.604, then would be -1.604, so three ticks
   // are just enough to reach the lower limit.
   const Move down = makeMove(0.0f, -1.0f, 0.0f);
   for (int i = 0; i < 3; i++)
      camera->processTick(&down);
   EXPECT_EQ(camera->getRotation().x, -Camera::MaxPitch);
}

TEST_F(CameraTest, YawLeavesPlusMinusPiForOneTickAndComesBackByOneTurn)
{
   Camera* camera = newCamera("C1");
   ASSERT_NE(camera, nullptr);
   const Move turn = makeMove(0.0f, 0.0f, 3.0f);
   camera->processTick(&turn);
   camera->processTick(&turn);
   // The yaw is 3, then 6. The tick that passes pi does not wrap its own result, so a reader of
   // the rotation can see a value outside plus or minus pi.
   EXPECT_EQ(camera->getRotation().z, 6.0f);
   camera->processTick(&turn);
   // The wrap comes before the new turn is added: 6 - 2pi is about -0.283, and adding 3 gives
   // about 2.717. The expectation repeats that order of operations because the floats are compared
   // exactly.
   EXPECT_EQ(camera->getRotation().z, (6.0f - M_2PI_F) + 3.0f);
}

TEST_F(CameraTest, FlyingFollowsTheCamerasOwnAxes)
{
   Camera* camera = newCamera("C1");
   ASSERT_NE(camera, nullptr);
   // The step uses the heading the tick started with; the turn shows in the next tick.
   const Move turnAndSlide = makeMove(1.0f, 0.0f, M_PI_F / 2.0f);
   camera->processTick(&turnAndSlide);
   // A full sideways move covers 1.28 units in a tick. It runs purely along x although the same
   // move turned the camera by a quarter circle.
   EXPECT_EQ(eval("C1.getPosition()"), "1.28 0 100");
   const Move slide = makeMove(1.0f, 0.0f, 0.0f);
   camera->processTick(&slide);
   const Point3F position = camera->getPosition();
   // The second step runs along y, since the quarter turn now counts, and x keeps its 1.28. Which
   // way along y is left open by mFabs.
   EXPECT_NEAR(position.x, 1.28f, 1e-5f);
   EXPECT_NEAR(mFabs(position.y), 1.28f, 1e-5f);
   EXPECT_EQ(position.z, 100.0f);
}

TEST_F(CameraTest, AnOrbitedObjectIsCircledAndItsPlaceKeptWhenItGoes)
{
   Camera* c1 = newCamera("C1");
   ASSERT_NE(newCamera("C2", "5 5 50"), nullptr);
   run("$ai = aiConnect(\"Bot\"); $ai.setControlObject(C1);"
       "C1.setOrbitMode(C2, \"0 0 0 0 0 1 0\", 2, 10, 10);");
   EXPECT_EQ(c1->getMode(), Camera::OrbitObjectMode);
   // Entering the orbit puts the camera on the centre itself; it backs away to its distance at the
   // next tick. The 8 units found there are the orbit's 10 less its 2.
   EXPECT_EQ(eval("C1.getPosition()"), "5 5 50");
   tick(1);
   EXPECT_EQ(eval("C1.getPosition()"), "5 -3 50") << "8 units behind the centre in open space";

   // Deleting the target must clear the camera's pointer to it. The orbit goes on about the
   // target's last place, so the eye stays at y 5 - 8 = -3 over further ticks.
   run("C2.delete();");
   EXPECT_EQ(c1->getMode(), Camera::OrbitPointMode);
   EXPECT_EQ(c1->getOrbitObject(), nullptr);
   tick(2);
   EXPECT_EQ(eval("C1.getPosition()"), "5 -3 50");

   // The camera is still orbiting a point here, so ending in fly mode shows that a refused call
   // drops the earlier orbit instead of keeping it.
   run("C1.setOrbitMode(99999, \"0 0 0 0 0 1 0\", 2, 10, 10);");
   EXPECT_TRUE(logContains("Cannot orbit non-existing object."));
   EXPECT_EQ(c1->getMode(), Camera::FlyMode);
}

TEST_F(CameraTest, APointIsOrbitedAtItsDistanceWhileScriptNamesOnlyObjects)
{
   Camera* c1 = newCamera("C1");
   run("$ai = aiConnect(\"Bot\"); $ai.setControlObject(C1);");
   // Without an object the given point becomes the centre. The eye settles 4 - 1 = 3 units behind
   // it, at y 20 - 3 = 17.
   c1->enterOrbit(nullptr, Point3F(10.0f, 20.0f, 30.0f), AngAxisF(Point3F(0, 0, 1), 0.0f), 1.0f, 4.0f, 4.0f, true);
   EXPECT_EQ(c1->getMode(), Camera::OrbitPointMode);
   tick(1);
   EXPECT_EQ(eval("C1.getPosition()"), "10 17 30");

   run("C1.setOrbitMode(\"\", \"1 2 3 0 0 1 0\", 1, 4, 4, true);");
   EXPECT_TRUE(logContains("Cannot orbit non-existing object."));
   EXPECT_EQ(c1->getMode(), Camera::FlyMode);
}

TEST_F(CameraTest, AWallBehindTheOrbitCentrePullsTheEyeInFrontOfIt)
{
   // The box's faces lie 2 units either side of x 1 and 3 either side of y: centred at y 4,
   // its face towards the camera is at y 7, three units behind a centre at y 10.
   ResourceManager->registerExtension(".dts", TSShape::createFromStream);
   copyShape("box_v24.dts");
   run("datablock StaticShapeData(Wall) { shapeFile = \"" + at("box_v24.dts") + "\"; };"
       "new StaticShape(W) { dataBlock = Wall; position = \"0 4 0\"; };"
       "$ai = aiConnect(\"Bot\");");
   Camera* c1 = newCamera("C1");
   run("$ai.setControlObject(C1);");
   // The unobstructed eye would be 10 - 2 = 8 units back, at y 2, which is inside the box (y 1 to
   // 7). The ray from the centre meets the near face after 3 units, so the eye stops there.
   c1->enterOrbit(nullptr, Point3F(1.0f, 10.0f, 0.0f), AngAxisF(Point3F(0, 0, 1), 0.0f), 2.0f, 10.0f, 10.0f, false);
   tick(1);
   EXPECT_EQ(eval("C1.getPosition()"), "1 7.05 0") << "0.05 in front of the face, along a normal met head on";
   // The pulled-in distance is not remembered: one tick after the wall has gone, the eye is back
   // at the full 8 units.
   run("W.delete();");
   tick(1);
   EXPECT_EQ(eval("C1.getPosition()"), "1 2 0") << "in open space the whole distance";
}

TEST_F(CameraTest, WhileTheEditorIsActiveEveryTickFlies)
{
   Camera* c1 = newCamera("C1");
   newCamera("C2", "5 5 50");
   run("C1.setOrbitMode(C2, \"0 0 0 0 0 1 0\", 2, 10, 10);");
   // The camera is in an orbit at this point. A single tick with the flag set, even with a move
   // that asks for nothing, must switch it to flight and let go of the object.
   gEditorActive = true;
   const Move still;
   c1->processTick(&still);
   EXPECT_EQ(c1->getMode(), Camera::FlyMode);
   EXPECT_EQ(c1->getOrbitObject(), nullptr);
}

namespace
{
/// The GL calls of the editor's wire cube, kept as world points under the modelview matrices
/// given; installed for one test.
struct WireRecorder
{
   // The recorder's state is static because GL entry points are plain functions with no object to
   // carry it. The constructor resets what the last recorder left.
   static inline std::vector<MatrixF> stack;
   static inline std::vector<GLenum> loops;
   static inline std::vector<Point3F> points;
   static inline bool cullingDisabled = false;
   static inline std::vector<U32> installed;

   static void APIENTRY pushMatrix() { stack.push_back(stack.back()); }
   static void APIENTRY popMatrix() { stack.pop_back(); }
   // The mode is ignored, so matrix calls in any mode land on the one stack. That suits drawing
   // code that changes nothing but the modelview matrix.
   static void APIENTRY matrixMode(GLenum) {}
   static void APIENTRY multMatrixf(const GLfloat* columns)
   {
      MatrixF matrix;
      for (U32 i = 0; i < 16; i++)
         matrix[i] = columns[i];
      // GL hands matrices over column by column while MatrixF stores rows, so a straight copy has
      // to be transposed before it is multiplied in.
      matrix.transpose();
      stack.back().mul(matrix);
   }
   static void APIENTRY scalef(GLfloat x, GLfloat y, GLfloat z) { stack.back().scale(Point3F(x, y, z)); }
   static void APIENTRY begin(GLenum mode) { loops.push_back(mode); }
   static void APIENTRY end() {}
   static void APIENTRY vertex3f(GLfloat x, GLfloat y, GLfloat z)
   {
      // The point is transformed at once, by the matrix in force at this call, so a later pop does
      // not alter what was recorded.
      Point3F point(x, y, z);
      stack.back().mulP(point);
      points.push_back(point);
   }
   static void APIENTRY color3f(GLfloat, GLfloat, GLfloat) {}
   // Once seen, culling stays marked as disabled, whatever other capabilities are switched off
   // afterwards.
   static void APIENTRY disable(GLenum cap) { cullingDisabled = cullingDisabled || cap == GL_CULL_FACE; }

   // Points one table entry at a recording function and notes its index for the destructor. It is
   // a template because the functions' signatures differ.
   template <typename F> static void point(U32 index, F function)
   {
      gGLEntries[index].active = gGLEntries[index].loaded = reinterpret_cast<GLProc>(function);
      installed.push_back(index);
   }
   WireRecorder()
   {
      // The identity at the bottom keeps back() valid, as it may not be called on an empty vector.
      // A size of 1 after drawing therefore means that pushes and pops balanced.
      stack = {MatrixF(true)};
      loops.clear();
      points.clear();
      cullingDisabled = false;
      point(GLIndex_glPushMatrix, pushMatrix);
      point(GLIndex_glPopMatrix, popMatrix);
      point(GLIndex_glMatrixMode, matrixMode);
      point(GLIndex_glMultMatrixf, multMatrixf);
      point(GLIndex_glScalef, scalef);
      point(GLIndex_glBegin, begin);
      point(GLIndex_glEnd, end);
      point(GLIndex_glVertex3f, vertex3f);
      point(GLIndex_glColor3f, color3f);
      point(GLIndex_glDisable, disable);
   }
   ~WireRecorder()
   {
      // The entries go back to their stubs, not to whatever they held before the recorder. The
      // index list is then emptied, since it is static and the next recorder would otherwise add
      // to it.
      for (U32 index : installed)
         gGLEntries[index].active = gGLEntries[index].loaded = GLBinding::getStub(index);
      installed.clear();
   }
};
} // namespace

// The editor shows a camera, free or on a path, as the edges of a cube two units wide about
// its place, in its transform and scale; nothing at all while the editor sleeps.
TEST_F(CameraTest, WhileTheEditorIsActiveACameraDrawsTheEdgesOfItsCube)
{
   // The path camera is stretched to twice its height, so its expected half size is 1, 1, 2. That
   // tells a cube drawn in the object's scale from one of fixed size.
   run("datablock PathCameraData(Track) { category = \"tests\"; };"
       "new PathCamera(P) { dataBlock = Track; position = \"-4 0 2\"; scale = \"1 1 2\"; };");
   Camera* flying = newCamera("C1", "10 20 30");
   PathCamera* onPath = dynamic_cast<PathCamera*>(Sim::findObject("P"));
   ASSERT_TRUE(flying && onPath);
   const struct
   {
      ShapeBase* camera;
      Point3F half; ///< the cube's half size along x, y and z
   } cameras[] = {{flying, Point3F(1, 1, 1)}, {onPath, Point3F(1, 1, 2)}};
   for (const auto& c : cameras)
   {
      SCOPED_TRACE(c.camera->getName());
      {
         // This recorder lives in its own block so that it is gone before the next is made. If the
         // two overlapped, the first to be destroyed would unhook the other.
         WireRecorder gl;
         gEditorActive = false;
         c.camera->renderImage(nullptr, nullptr);
         EXPECT_TRUE(WireRecorder::points.empty());
      }
      WireRecorder gl;
      gEditorActive = true;
      c.camera->renderImage(nullptr, nullptr);
      // Six faces are drawn as closed loops of four corners, which makes the 24 points checked
      // below.
      EXPECT_EQ(WireRecorder::loops, std::vector<GLenum>(6, GL_LINE_LOOP));
      EXPECT_TRUE(WireRecorder::cullingDisabled);
      EXPECT_EQ(WireRecorder::stack.size(), 1u) << "the matrix is put back";
      ASSERT_EQ(WireRecorder::points.size(), 24u);
      // Every point is a corner of the box about the camera's place.
      const Point3F place = c.camera->getPosition();
      // On each axis a corner lies exactly one half size from the centre. For the path camera at z
      // 2 with half height 2, the corners are at z 0 and 4.
      for (const Point3F& point : WireRecorder::points)
         for (U32 axis = 0; axis < 3; axis++)
            EXPECT_NEAR(std::fabs(point[axis] - place[axis]), c.half[axis], 1e-4f) << "axis " << axis;
   }
}

TEST_F(CameraTest, TheGhostUpdateCarriesNothingForTheControllingClientAndLeavesNoBitsDirty)
{
   Camera* camera = newCamera("C1");
   connectLocally();
   mServer->setControlObject(camera);
   // Packs one ghost update into a fresh stream and returns its length in bits, rounded to whole
   // bytes. The mask that packUpdate reports as still dirty goes to left.
   auto bitsOf = [&](NetConnection* connection, U32 mask, U32* left) {
      U8 buffer[256] = {};
      BitStream stream(buffer, sizeof(buffer));
      *left = camera->packUpdate(connection, mask, &stream);
      return stream.getPosition() * 8;
   };
   // Starts at a nonzero value so that the zero expected next must have come from packUpdate.
   U32 left = 1;
   const U32 controlled = bitsOf(mServer, Camera::MoveMask, &left);
   EXPECT_EQ(left, 0u);
   // A null connection stands for a client that does not control the camera. The difference in
   // length from the controlling one is what the move data costs.
   const U32 other = bitsOf(nullptr, Camera::MoveMask, &left);
   // With the initial update bit set, the controlling client is not spared the data: its update is
   // as long as anyone else's.
   const U32 initial = bitsOf(mServer, Camera::MoveMask | GameBase::InitialUpdateMask, &left);
   EXPECT_EQ(bitsOf(nullptr, Camera::MoveMask | GameBase::InitialUpdateMask, &left), initial);
   // A bit stream's position counts whole bytes: the five floats and a flag show as 20 or 21.
   EXPECT_GE(other - controlled, 160u);
   EXPECT_LE(other - controlled, 168u);
   bitsOf(nullptr, ShapeBase::DamageMask, &left);
   EXPECT_EQ(left, 0u) << "not even the shape part's bits stay dirty";
}

TEST_F(CameraTest, TheControlPacketCarriesFlightAndSendsAnUnghostedOrbitAsItsCentre)
{
   Camera* from = newCamera("C1", "1 2 3");
   Camera* to = newCamera("C3");
   Camera* orbited = newCamera("C2", "5 5 50");
   connectLocally();
   const Move turn = makeMove(0.0f, 0.25f, 0.5f);
   // Gives the sender a rotation of its own. The receiver starts at another place and unturned, so
   // the equal values below must have travelled in the packet.
   from->processTick(&turn);
   sendControlPacket(from, to);
   EXPECT_FALSE(NetConnection::hasLastError());
   EXPECT_EQ(to->getPosition(), from->getPosition());
   EXPECT_EQ(to->getRotation(), from->getRotation());
   EXPECT_EQ(to->getMode(), Camera::FlyMode);

   from->enterOrbit(orbited, Point3F(0, 0, 0), AngAxisF(Point3F(0, 0, 1), 0.0f), 2.0f, 10.0f, 6.0f, true);
   // The case depends on the orbited camera having no ghost on this connection, because the server
   // then has no index to send and sends the centre as a point.
   ASSERT_EQ(mServer->getGhostIndex(orbited), -1);
   sendControlPacket(from, to);
   EXPECT_EQ(to->getMode(), Camera::OrbitPointMode);
   EXPECT_EQ(to->getOrbitObject(), nullptr);
   // The tolerance allows for the centre being sent as a compressed point, unlike the position and
   // rotation above, which must match exactly.
   EXPECT_NEAR(to->getOrbitPosition().x, 5.0f, 0.01f);
   EXPECT_NEAR(to->getOrbitPosition().y, 5.0f, 0.01f);
   EXPECT_NEAR(to->getOrbitPosition().z, 50.0f, 0.01f);
   EXPECT_EQ(eval("C3.getPosition()"), "5 5 50");
}

/// A control packet written by hand after the shape part: position, view, mode and what the
/// mode adds.
struct ControlPacket
{
   // The defaults form a valid flying packet, so each case below edits just the fields it is
   // about.
   Point3F position = Point3F(1.0f, 2.0f, 3.0f);
   F32 pitch = 0.0f, yaw = 0.0f;
   U32 mode = Camera::FlyMode;
   F32 distance = 4.0f;
   S32 ghostIndex = 0;
};

TEST_F(CameraTest, HostileControlPacketsAreRefusedWhole)
{
   struct Case
   {
      const char* name;
      void (*edit)(ControlPacket&);
      bool refused;
      S32 mode; // what the reader is left in when it is not refused
   } cases[] = {
       {"a position that is not a number", [](ControlPacket& p) { p.position.x = std::numeric_limits<F32>::quiet_NaN(); },
        true, 0},
       {"an infinite yaw", [](ControlPacket& p) { p.yaw = std::numeric_limits<F32>::infinity(); }, true, 0},
       {"an orbit distance that is not a number",
        [](ControlPacket& p) {
           p.mode = Camera::OrbitPointMode;
           p.distance = std::numeric_limits<F32>::quiet_NaN();
        },
        true, 0},
       {"mode 7 flies", [](ControlPacket& p) { p.mode = 7; }, false, Camera::FlyMode},
       {"mode 0 flies", [](ControlPacket& p) { p.mode = 0; }, false, Camera::FlyMode},
       {"an unknown orbit ghost leaves no object",
        [](ControlPacket& p) {
           p.mode = Camera::OrbitObjectMode;
           // An index for which the client has no ghost. The packet is still accepted: the mode is
           // taken over and the object stays null.
           p.ghostIndex = 4000;
        },
        false,
        Camera::OrbitObjectMode},
   };
   Camera* writer = newCamera("C1");
   Camera* reader = newCamera("C3", "7 8 9");
   connectLocally();
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      ControlPacket packet;
      c.edit(packet);
      U8 buffer[256] = {};
      BitStream out(buffer, sizeof(buffer));
      // The qualified call writes the shape part alone. The camera's part then follows by hand, in
      // the order the reader expects, so that bad values can be put into it.
      writer->ShapeBase::writePacketData(mServer, &out);
      out.write(packet.position.x);
      out.write(packet.position.y);
      out.write(packet.position.z);
      // Compressed points are written relative to this point, so it must be set before the orbit
      // centre is written.
      out.setCompressionPoint(packet.position);
      out.write(packet.pitch);
      out.write(packet.yaw);
      out.writeInt(packet.mode, Camera::ModeBits);
      // The three orbit distances share one value, so a bad number in the packet reaches all of
      // them.
      if (packet.mode == Camera::OrbitObjectMode || packet.mode == Camera::OrbitPointMode)
         for (int i = 0; i < 3; i++)
            out.write(packet.distance);
      if (packet.mode == Camera::OrbitObjectMode)
      {
         out.writeFlag(false);
         out.writeInt(U32(packet.ghostIndex), Camera::OrbitGhostIndexBits);
      }
      if (packet.mode == Camera::OrbitPointMode)
         out.writeCompressedPoint(Point3F(1, 1, 1));

      MatrixF start(true);
      start.setPosition(Point3F(7.0f, 8.0f, 9.0f));
      // An accepted case moves the reader to (1, 2, 3). Putting it back lets the refused cases
      // show that the position did not change.
      reader->setTransform(start);
      // The last error is shared by all connections and persists, so one left by an earlier case
      // would be mistaken for this one's.
      NetConnection::clearLastError();
      BitStream in(buffer, sizeof(buffer));
      reader->readPacketData(mClient, &in);
      if (c.refused)
      {
         EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet Camera::readPacketData()");
         EXPECT_EQ(reader->getPosition(), Point3F(7.0f, 8.0f, 9.0f));
      }
      else
      {
         EXPECT_FALSE(NetConnection::hasLastError());
         EXPECT_EQ(reader->getMode(), c.mode);
         EXPECT_EQ(reader->getOrbitObject(), nullptr);
         EXPECT_EQ(reader->getPosition(), Point3F(1.0f, 2.0f, 3.0f));
      }
   }
   NetConnection::clearLastError();
}

TEST_F(CameraTest, ATruncatedControlPacketIsRefused)
{
   Camera* writer = newCamera("C1");
   Camera* reader = newCamera("C3", "7 8 9");
   connectLocally();
   U8 buffer[256] = {};
   BitStream out(buffer, sizeof(buffer));
   writer->writePacketData(mServer, &out);
   // The bytes are all still in the buffer; the smaller size given to the stream is what ends the
   // data four bytes early.
   BitStream in(buffer, out.getPosition() - 4);
   reader->readPacketData(mClient, &in);
   EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet Camera::readPacketData()");
   // The position comes early in the camera's part, ahead of the cut, yet it must not be applied:
   // nothing is taken over until the whole packet has been read.
   EXPECT_EQ(reader->getPosition(), Point3F(7.0f, 8.0f, 9.0f));
   NetConnection::clearLastError();
}
} // namespace
