// The placed interior in one process: a server object and its ghost through a local game
// connection. The ghost loads the same file and takes the server's state; the initial update
// holds the fields in their order; lights switched on the server reach the ghost, also one that
// joins late; the ghost refuses the server's commands; a ghost whose CRC differs, a placement
// that is not finite and a zero scale are refused; ambient light below is sampled from the
// vertex colours of the surface hit; isPointInside asks the client's interiors.
#include "interiorGhostFixture.h"

#include "../sim/testBox.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "audio/audioEnvironment.h"
#include "interior/interiorInstance.h"
#include "interior/lightKeyGrouper.h"
#include "sim/netConnection.h"
#include "sim/netStringTable.h"

#include <filesystem>

using namespace interiorTest;

namespace
{
class InteriorInstanceTest : public InteriorGhostTest
{
};

} // namespace

TEST_F(InteriorInstanceTest, AServerInstanceLoadsItsFileWithItsCRC)
{
   InteriorInstance* room = place("room", Point3F(100, 0, 10));
   EXPECT_EQ(room->getNumDetailLevels(), 1u);
   EXPECT_NE(room->getCRC(), 0u);
   EXPECT_EQ(room->getObjBox().min, Point3F(-5, -5, -1));
   EXPECT_EQ(room->getWorldBox().max, Point3F(105, 5, 15));
   EXPECT_EQ(room->getType() & 0x1400000Bu, 0x14000009u); // static, interior, static rendered, occluder
   const InteriorInstance* minimal = place("minimal");
   EXPECT_EQ(minimal->getNumDetailLevels(), 0u);
   EXPECT_EQ(minimal->getObjBox().min, Point3F(0, 0, 0));
   EXPECT_EQ(minimal->getObjBox().max, Point3F(0, 0, 0));
   RayInfo info;
   EXPECT_FALSE(const_cast<InteriorInstance*>(minimal)->castRay(Point3F(0, 0, 1), Point3F(0, 0, -1), &info));
}

TEST_F(InteriorInstanceTest, TheGhostTakesTheServersStateAndLights)
{
   InteriorInstance* room = place("room", Point3F(3, 4, 5));
   room->activateLight("DOOR"); // on before the client joins
   connectLocally();
   exchange(6);
   InteriorInstance* ghost = ghostOf(room);
   ASSERT_NE(ghost, nullptr);
   EXPECT_TRUE(ghost->isClientObject());
   EXPECT_EQ(ghost->getCRC(), room->getCRC());
   EXPECT_EQ(ghost->getPosition(), Point3F(3, 4, 5));
   // The late joiner sees the door light on; the client runs the ambient lights itself.
   EXPECT_TRUE(ghost->getLightSet(0)->lights[0].active);
   EXPECT_FALSE(ghost->getLightSet(0)->lights[1].active);
   EXPECT_TRUE(ghost->getLightSet(0)->lights[2].active);
   EXPECT_FALSE(room->getLightSet(0)->lights[2].active);

   room->deactivateLight("door");
   room->activateLight("flick");
   room->setAlarmMode(true);
   room->setSkinBase("night");
   exchange(3);
   EXPECT_FALSE(ghost->getLightSet(0)->lights[0].active);
   EXPECT_TRUE(ghost->getLightSet(0)->lights[1].active);
   EXPECT_TRUE(ghost->inAlarmState());
   EXPECT_EQ(lowerCase(ghost->getSkinBase()), "night");

   MatrixF moved(true);
   moved.setPosition(Point3F(-7, 0, 1));
   room->setTransform(moved);
   exchange(3);
   EXPECT_EQ(ghost->getPosition(), Point3F(-7, 0, 1));

   // The whole state again (GL lighting changed): the ghost keeps the file it loaded and its CRC.
   const U32 crc = ghost->getCRC();
   const std::string id = room->getIdString();
   run(id + ".interiorFile = \"" + file("slab") + "\";" + id + ".useGLLighting = true;");
   exchange(3);
   EXPECT_TRUE(ghost->isUsingGLLighting());
   EXPECT_EQ(std::string(ghost->getInteriorFile()), file("room"));
   EXPECT_EQ(ghost->getCRC(), crc);
}

TEST_F(InteriorInstanceTest, AudioReferencesReachTheGhost)
{
   run("datablock AudioEnvironment(Cave) { note = \"reverb\"; };");
   InteriorInstance* room = place("room");
   run(std::string(room->getIdString()) + ".audioEnvironment = Cave;");
   connectLocally();
   exchange(6);
   InteriorInstance* ghost = ghostOf(room);
   ASSERT_NE(ghost, nullptr);
   ASSERT_NE(ghost->getAudioEnvironment(), nullptr);
   EXPECT_EQ(lowerCase(ghost->getAudioEnvironment()->getName()), "cave");
   EXPECT_EQ(ghost->getAudioProfile(), nullptr);
   // An inspector apply that changes them marks them for the ghosts.
   NetObject::collectDirtyMasks();
   room->beforeInspectorApply();
   run(std::string(room->getIdString()) + ".audioEnvironment = \"\";");
   room->afterInspectorApply();
   EXPECT_EQ(room->getDirtyMask() & InteriorInstance::AudioMask, U32(InteriorInstance::AudioMask));
   exchange(3);
   EXPECT_EQ(ghost->getAudioEnvironment(), nullptr);
}

TEST_F(InteriorInstanceTest, UnchangedSkinsAndAlarmsWithoutAlarmMapsMarkNothing)
{
   InteriorInstance* slab = place("slab");
   InteriorInstance* room = place("room");
   NetObject::collectDirtyMasks();
   for (InteriorInstance* interior : {slab, room})
      interior->clearMaskBits(0xFFFFFFFF);
   room->setSkinBase("BASE");
   EXPECT_EQ(room->getDirtyMask(), 0u);
   slab->setAlarmMode(true);
   EXPECT_FALSE(slab->inAlarmState());
   EXPECT_EQ(slab->getDirtyMask(), 0u);
   run(std::string(room->getIdString()) + ".setAlarmMode(\"oN\");");
   EXPECT_TRUE(room->inAlarmState());
   EXPECT_EQ(room->getDirtyMask(), U32(InteriorInstance::AlarmStateMask));
}

TEST_F(InteriorInstanceTest, LightsSwitchOnceAndMarkTheirGroup)
{
   InteriorInstance* room = place("room");
   NetObject::collectDirtyMasks();
   room->clearMaskBits(0xFFFFFFFF);
   // Two triggerable lights: door (key 0) in the group of bit 3, flick in that of bit 4.
   EXPECT_EQ(room->getLightKeyGrouper()->getKeyMask(LightKeyGrouper::makeKey(0, 1)), 1u << 4);
   room->activateLight("flick");
   EXPECT_EQ(room->getDirtyMask(), 1u << 4);
   room->clearMaskBits(0xFFFFFFFF);
   room->activateLight("Flick");
   EXPECT_EQ(room->getDirtyMask(), 0u);
   room->activateLight("amb"); // ambient lights are not switched by name
   EXPECT_FALSE(room->getLightSet(0)->lights[2].active);
   // The state's colour reached the slot of the floor's second light slot.
   EXPECT_EQ(room->getLightSet(0)->slots[1].color, ColorI(255, 0, 0, 255));
   EXPECT_EQ(room->getLightSet(0)->slots[1].intensityMap, 16u);
   EXPECT_TRUE(room->getLightSet(0)->isDirty(10));

   resetLog();
   room->echoTriggerableLights();
   const std::vector<std::string> lines = logBufferTexts();
   EXPECT_TRUE(logHas(lines, "  2 Triggerable lights:"));
   EXPECT_TRUE(logHas(lines, "  - door [TriggerableRamp, Duration: 1000, NumStates: 2]"));
   EXPECT_TRUE(logHas(lines, "  - flick [TriggerableFlicker, Duration: 300, NumStates: 2]"));
}

TEST_F(InteriorInstanceTest, TheInitialUpdateHoldsTheStateInItsOrder)
{
   InteriorInstance* room = place("room", Point3F(1, 2, 3));
   room->setSkinBase("night");
   run(std::string(room->getIdString()) + ".useGradientRange = true;" + room->getIdString() +
       ".gradientRange = \"60 0\";");

   std::vector<U8> expected(1500);
   BitStream stream(expected.data(), S32(expected.size()));
   stream.writeFlag(true);
   stream.write(room->getCRC());
   stream.writeString(file("room").c_str());
   stream.writeFlag(false); // showTerrainInside
   const MatrixF& placement = room->getTransform();
   for (U32 i = 0; i < 16; i++)
      stream.write(placement[i]);
   for (F32 s : {1.0f, 1.0f, 1.0f})
      stream.write(s);
   stream.writeFlag(false); // alarm
   stream.writeString("night");
   stream.writeFlag(false); // no audio profile
   stream.writeFlag(false); // no audio environment
   stream.writeFlag(false); // GL lighting
   stream.writeFlag(false); // zodiacs
   stream.writeFlag(true);  // the gradient range: not inverted, the cosines in order
   stream.writeFlag(false);
   stream.write(mCos(mDegToRad(60.0f)));
   stream.write(1.0f);
   expected.resize(stream.getPosition());
   EXPECT_EQ(initialUpdate(room), expected);
}

TEST_F(InteriorInstanceTest, AGhostWhoseFileDiffersIsRefused)
{
   InteriorInstance* room = place("room");
   std::vector<U8> update = initialUpdate(room);
   update[1] ^= 0x10; // a bit of the CRC, right after the initial flag

   InteriorInstance* ghost = new InteriorInstance;
   ghost->setNetFlags(ghost->getNetFlags() | NetObject::IsGhost);
   BitStream in(update.data(), S32(update.size()));
   ghost->unpackUpdate(nullptr, &in);
   NetConnection::clearLastError();
   EXPECT_FALSE(ghost->registerObject());
   EXPECT_EQ(std::string(NetConnection::getLastError()),
             "Local interior file '" + file("room") + "' does not match version on server.");
   delete ghost;
}

TEST_F(InteriorInstanceTest, PlacementsThatAreNotFiniteAreRefusedOnBothSides)
{
   InteriorInstance* room = place("room");
   std::vector<U8> update = initialUpdate(room);
   // The transform's first float follows the flag, the CRC, the file name and a flag.
   const size_t matrixBit = 1 + 32 + 8 + 8 * file("room").size() + 1;
   ASSERT_EQ(matrixBit % 8, 2u);
   std::vector<U8> bad = update;
   for (size_t bit = matrixBit; bit < matrixBit + 32; bit++)
      bad[bit / 8] |= U8(1 << (bit % 8)); // all ones: a NaN
   InteriorInstance* ghost = new InteriorInstance;
   ghost->setNetFlags(ghost->getNetFlags() | NetObject::IsGhost);
   NetConnection::clearLastError();
   BitStream in(bad.data(), S32(bad.size()));
   ghost->unpackUpdate(nullptr, &in);
   EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet InteriorInstance::unpackUpdate()");
   delete ghost;

   // On the server: a transform that is not finite is not taken; a zero scale stops onAdd.
   MatrixF broken(true);
   broken[3] = std::numeric_limits<F32>::infinity();
   room->setTransform(broken);
   EXPECT_EQ(room->getPosition(), Point3F(0, 0, 0));
   // (The scale field refuses an axis of 0 itself; code can still set one.)
   InteriorInstance* flat = new InteriorInstance;
   flat->setDataField(StringTable->insert("interiorFile"), nullptr, file("room").c_str());
   flat->setDataField(StringTable->insert("scale"), nullptr, "1 0 1");
   EXPECT_EQ(flat->getScale(), Point3F(1.0f, 1.0f, 1.0f));
   flat->setScale(Point3F(1.0f, 0.0f, 1.0f));
   EXPECT_FALSE(flat->registerObject());
   delete flat;
}

TEST_F(InteriorInstanceTest, TheGhostRefusesTheServersCommands)
{
   InteriorInstance* room = place("room");
   connectLocally();
   exchange(6);
   InteriorInstance* ghost = ghostOf(room);
   ASSERT_NE(ghost, nullptr);
   const std::string id = ghost->getIdString();
   resetLog();
   run(id + ".setAlarmMode(\"on\");" + id + ".activateLight(\"door\");" + id + ".magicButton();");
   const std::vector<std::string> lines = logBufferTexts();
   EXPECT_TRUE(logHas(lines, "InteriorInstance: client objects may not receive console commands.  Ignored"));
   EXPECT_TRUE(logHas(lines, "InteriorInstance: client objects may not receive console commands. Ignored"));
   EXPECT_FALSE(ghost->inAlarmState());
   EXPECT_FALSE(ghost->getLightSet(0)->lights[0].active);
   EXPECT_EQ(eval(id + ".getNumDetailLevels()"), "1");
   // The server forces the level of its local ghost.
   run(std::string(room->getIdString()) + ".setDetailLevel(2);");
   EXPECT_EQ(ghost->getForcedDetailLevel(), 2);
}

TEST_F(InteriorInstanceTest, IsPointInsideAsksTheSurfaceBelowOnTheClient)
{
   place("room");
   connectLocally();
   exchange(6);
   EXPECT_EQ(eval("isPointInside(\"0 0 2\")"), "1");
   EXPECT_EQ(eval("isPointInside(0, 0, 10)"), "0");
   EXPECT_EQ(eval("isPointInside(\"0 0 2\")"), "1");
   resetLog();
   // A bad call answers the last result.
   EXPECT_EQ(eval("isPointInside(\"1 2\")"), "1");
   EXPECT_EQ(eval("isPointInside(1, 2)"), "1");
   EXPECT_TRUE(logHas(logBufferTexts(), "cIsPointInside: invalid parameters"));
}

TEST_F(InteriorInstanceTest, AmbientLightIsInterpolatedFromTheHitSurfacesVertexColours)
{
   InteriorInstance* floor = place("floor");
   connectLocally();
   exchange(6);
   InteriorInstance* ghost = ghostOf(floor);
   ASSERT_NE(ghost, nullptr);
   // The top (surface 5) has the strip (0, 0), (0, 10), (10, 0), (10, 10) at windings 20-23.
   Vector<ColorI>& colors = ghost->getVertexColors(0);
   colors.setSize(24);
   for (ColorI& c : colors)
      c = ColorI(255, 255, 255, 255);
   colors[20] = ColorI(255, 0, 0, 255);
   colors[21] = ColorI(0, 255, 0, 255);
   colors[22] = ColorI(0, 0, 255, 255);
   colors[23] = ColorI(0, 0, 0, 255);

   auto ambientAt = [&](const Point3F& centre) {
      TestBox* box = new TestBox(Box3F(-1, -1, -1, 1, 1, 1));
      box->setNetFlags(box->getNetFlags() | NetObject::IsGhost);
      EXPECT_TRUE(box->registerObject());
      mObjects.push_back(box);
      box->setPosition(centre);
      ColorF color;
      EXPECT_TRUE(box->getLightingAmbientColor(&color));
      EXPECT_TRUE(box->getAmbientCache().valid);
      return color;
   };
   // (2, 2) in the first triangle: 60 % red, 20 % green, 20 % blue.
   const ColorF first = ambientAt(Point3F(2, 2, 5));
   EXPECT_NEAR(first.red, 0.6f, 1e-4f);
   EXPECT_NEAR(first.green, 0.2f, 1e-4f);
   EXPECT_NEAR(first.blue, 0.2f, 1e-4f);
   // (8, 8) in the second: 20 % blue at (10, 0), 20 % green at (0, 10), 60 % black.
   const ColorF second = ambientAt(Point3F(8, 8, 5));
   EXPECT_NEAR(second.red, 0.0f, 1e-4f);
   EXPECT_NEAR(second.green, 0.2f, 1e-4f);
   EXPECT_NEAR(second.blue, 0.2f, 1e-4f);
}
