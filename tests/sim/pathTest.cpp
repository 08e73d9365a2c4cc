// Paths and markers: sequence numbers, the stable sort, the mission's breadth-first numbering,
// the server table's times, the events that carry paths to a client over the test pipe (and
// their refusals), and the client table in a demo's start block.
#include "netTestPipe.h"
#include "core/bitStream.h"
#include "sim/pathManager.h"
#include "sim/simPath.h"
#include <vector>

namespace
{
class PathTest : public NetTest
{
protected:
   void SetUp() override
   {
      NetTest::SetUp();
      PathManager::create(true);
      PathManager::create(false);
   }

   void TearDown() override
   {
      NetTest::TearDown();
      PathManager::destroy(true);
      PathManager::destroy(false);
   }

   static std::string script(const std::string& text) { return SimTest::run(text); }

   /// A path of count markers named Name1.., at x = 10 (i - 1), each msToNext ms apart.
   static std::string pathScript(const std::string& name, U32 count, U32 msToNext = 1000)
   {
      std::string text = "new Path(" + name + ") {";
      for (U32 i = 1; i <= count; i++)
         text += "new Marker(" + name + std::to_string(i) + ") { position = \"" + std::to_string(10 * (i - 1)) +
                 " 0 0\"; msToNext = " + std::to_string(msToNext) + "; };";
      return text + "};";
   }

   /// The server connection joins the client group and the client has its paths.
   void connectWithPaths()
   {
      connect();
      Sim::getClientGroup()->addObject(mServer);
      script(std::string(mServer->getIdString()) + ".transmitPaths();");
   }
};

TEST_F(PathTest, MissionPathsAreNumberedBreadthFirst)
{
   script("new SimGroup(MissionGroup) {" + pathScript("PA", 2) + "new SimGroup(Deeper) {" + pathScript("PC", 2) +
       "};" + pathScript("PB", 2) + "};");
   EXPECT_EQ(eval("PA.getPathId() SPC PB.getPathId() SPC PC.getPathId()"), "-1 -1 -1");
   script("pathOnMissionLoadDone();");
   EXPECT_EQ(eval("PA.getPathId() SPC PB.getPathId() SPC PC.getPathId()"), "0 1 2");
   EXPECT_EQ(gServerPathManager->getPathCount(), 3u);
}

TEST_F(PathTest, WithoutAMissionGroupNothingHappens)
{
   script(pathScript("Lone", 2));
   EXPECT_EQ(script("pathOnMissionLoadDone();"), "");
   EXPECT_EQ(eval("Lone.getPathId()"), "-1");
   EXPECT_EQ(gServerPathManager->getPathCount(), 0u);
}

TEST_F(PathTest, MarkersTakeTheirPlaceAsSequenceNumberAndSortAfterOtherMembers)
{
   script("new SimGroup(MissionGroup) {" + pathScript("P", 4) + "};");
   EXPECT_EQ(eval("P1.seqNum SPC P2.seqNum SPC P3.seqNum SPC P4.seqNum"), "1 2 3 4");
   EXPECT_EQ(eval("P1.type SPC P1.smoothingType SPC P1.msToNext SPC P1.getType()"), "Normal Spline 1000 64");
   script("P2.type = \"Position Only\";");
   EXPECT_EQ(eval("P2.type"), "Position Only");

   // Sequence numbers 3, 1, 2, 4 and a script object added last: the object sorts first, the
   // markers by number, and only markers become knots.
   script("P1.seqNum = 3; P2.seqNum = 1; P3.seqNum = 2; P.add(new ScriptObject(PathNoteObject));");
   script("pathOnMissionLoadDone();");
   // By id: a name may read back in the spelling the case-insensitive string table first saw.
   EXPECT_EQ(eval("P.getObject(0) SPC P.getObject(1) SPC P.getObject(2) SPC P.getObject(3) SPC P.getObject(4)"),
             eval("PathNoteObject.getId() SPC P2.getId() SPC P3.getId() SPC P1.getId() SPC P4.getId()"));
   const PathManager::PathEntry* entry = gServerPathManager->getPath(0);
   ASSERT_NE(entry, nullptr);
   ASSERT_EQ(entry->positions.size(), 4u);
   const F32 xs[] = {10, 20, 0, 30};
   for (U32 i = 0; i < 4; i++)
      EXPECT_EQ(entry->positions[i].x, xs[i]) << i;

   // Equal numbers keep their order (the sort is stable); a marker added to an indexed path
   // rebuilds it.
   script("P1.seqNum = 1; P2.seqNum = 1; P3.seqNum = 1; P4.seqNum = 1;"
       "P.add(new Marker(Late) { position = \"99 0 0\"; });");
   EXPECT_EQ(eval("Late.seqNum"), "6");
   ASSERT_EQ(entry->positions.size(), 5u);
   const F32 after[] = {10, 20, 0, 30, 99};
   for (U32 i = 0; i < 5; i++)
      EXPECT_EQ(entry->positions[i].x, after[i]) << i;
}

TEST_F(PathTest, TotalTimesAndTheirBits)
{
   script("new SimGroup(MissionGroup) {" + pathScript("Four", 4) + pathScript("Still", 1, 0) + pathScript("One", 1, 1) +
       "};");
   script("pathOnMissionLoadDone();");
   struct Case
   {
      U32 id;
      U32 totalTime, bits;
   } cases[] = {{0, 4000, 12}, {1, 0, 1}, {2, 1, 1}};
   for (const Case& c : cases)
   {
      EXPECT_EQ(gServerPathManager->getPathTotalTime(c.id), c.totalTime) << c.id;
      EXPECT_EQ(gServerPathManager->getTotalTimeBits(c.id), c.bits) << c.id;
   }
   EXPECT_EQ(gServerPathManager->getPathTotalTime(3), 0u);
   EXPECT_TRUE(logContains("PathManager::getPathTotalTime - no path 3"));
   EXPECT_EQ(gServerPathManager->getTotalTimeBits(99), 0u);
   EXPECT_TRUE(logContains("PathManager::getTotalTimeBits - no path 99"));
   script("clearServerPaths();");
   EXPECT_EQ(gServerPathManager->getPathCount(), 0u);
}

TEST_F(PathTest, AClientGetsEveryPathAndLaterChanges)
{
   script("new SimGroup(MissionGroup) {" + pathScript("PA", 3) + pathScript("PB", 2) + "};");
   script("pathOnMissionLoadDone();");
   // Something the client held from an earlier mission goes with the first event.
   gClientPathManager->newPath();
   gClientPathManager->newPath();
   gClientPathManager->newPath();
   connectWithPaths();
   ASSERT_TRUE(runUntil([] { return gClientPathManager->getPathCount() == 2; }));
   EXPECT_TRUE(mServer->getMissionPathsSent());
   const PathManager::PathEntry* a = gClientPathManager->getPath(0);
   ASSERT_EQ(a->positions.size(), 3u);
   EXPECT_EQ(a->positions[2].x, 20.0f);
   EXPECT_EQ(a->totalTime, 3000u);
   EXPECT_EQ(a->rotations.size(), 3u);
   EXPECT_EQ(a->smoothingTypes[0], 1u);

   // A marker moved and its path rebuilt reaches the client as a replacement.
   script("PB2.position = \"7 8 9\"; PB2.msToNext = 250;");
   dynamic_cast<Path*>(Sim::findObject("PB"))->rebuildPath();
   ASSERT_TRUE(runUntil([] { return gClientPathManager->getPath(1)->totalTime == 1250; }));
   EXPECT_EQ(gClientPathManager->getPath(1)->positions[1], Point3F(7, 8, 9));
   EXPECT_EQ(gClientPathManager->getPathCount(), 2u);
   EXPECT_TRUE(mClient->errors.empty());
}

TEST_F(PathTest, APathOfTooManyMarkersIsRefusedOnTheServerAndTheLargestAllowedArrives)
{
   script("new SimGroup(MissionGroup) {" + pathScript("Long", 60) + pathScript("Full", PathManager::MaxKnots) + "};");
   script("pathOnMissionLoadDone();");
   EXPECT_TRUE(logContains("Path::rebuildPath - path Long has 60 markers; a path sends at most 40"));
   EXPECT_EQ(gServerPathManager->getPath(0)->positions.size(), 0u);
   connectWithPaths();
   ASSERT_TRUE(runUntil([] { return gClientPathManager->getPathCount() == 2; }));
   EXPECT_EQ(gClientPathManager->getPath(1)->positions.size(), U32(PathManager::MaxKnots));
   EXPECT_TRUE(mClient->errors.empty());
   EXPECT_TRUE(mServer->errors.empty());
}

/// An event's bytes as the server writes them, with the count field replaced.
std::vector<U8> eventBytes(U32 modifiedPath, bool clear, U32 count, U32 knots)
{
   std::vector<U8> buffer(64 + knots * 36);
   BitStream stream(buffer.data(), S32(buffer.size()));
   stream.write(modifiedPath);
   stream.writeFlag(clear);
   stream.write(U32(1000));
   stream.write(count);
   for (U32 i = 0; i < knots * 9; i++)
      stream.write(i % 9 == 6 ? 1.0f : 0.0f);
   buffer.resize(stream.getPosition());
   return buffer;
}

TEST_F(PathTest, AnEventIsReadOnlyWhenItsCountFitsAndItsIndexHasAPlace)
{
   struct Case
   {
      const char* name;
      U32 count, knots;
      bool valid;
   } cases[] = {
      {"a count the bytes hold", 2, 2, true},
      {"a count one knot beyond the bytes", 3, 2, false},
      {"a huge count", 0x7FFFFFFF, 1, false},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      std::vector<U8> bytes = eventBytes(0, true, c.count, c.knots);
      BitStream in(bytes.data(), S32(bytes.size()));
      NetConnection::clearLastError();
      PathManagerEvent event;
      event.unpack(nullptr, &in);
      EXPECT_EQ(NetConnection::hasLastError(), !c.valid);
      if (!c.valid)
      {
         EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet PathManagerEvent::unpack()");
         EXPECT_EQ(event.getEntry().positions.capacity(), 0u) << "nothing is allocated for a refused count";
      }
   }
   NetConnection::clearLastError();

   // The client table takes the next index or an existing one, never one beyond.
   PathManager::PathEntry entry;
   entry.totalTime = 5;
   EXPECT_TRUE(gClientPathManager->applyEntry(0, true, entry));
   EXPECT_TRUE(gClientPathManager->applyEntry(1, false, entry));
   EXPECT_TRUE(gClientPathManager->applyEntry(0, false, PathManager::PathEntry()));
   EXPECT_FALSE(gClientPathManager->applyEntry(3, false, entry));
   EXPECT_EQ(gClientPathManager->getPathCount(), 2u);
   EXPECT_EQ(gClientPathManager->getPath(0)->totalTime, 0u);
   EXPECT_EQ(gClientPathManager->getPath(1)->totalTime, 5u);
}

TEST_F(PathTest, AnEventNamingAPathBeyondTheClientTableEndsTheConnection)
{
   connect();
   PathManager::PathEntry entry;
   mServer->postNetEvent(new PathManagerEvent(5, false, entry));
   ASSERT_TRUE(runUntil([&] { return !mClient->errors.empty(); }));
   EXPECT_EQ(mClient->errors[0], "Invalid packet PathManagerEvent::process()");
   EXPECT_EQ(gClientPathManager->getPathCount(), 0u);
}

/// Whether the bits of needle occur in haystack at any bit offset.
bool containsBits(const U8* haystack, U32 bytes, const std::vector<U8>& needle, U32 needleBits)
{
   auto bit = [](const U8* data, U32 i) { return (data[i >> 3] >> (i & 7)) & 1; };
   for (U32 start = 0; start + needleBits <= bytes * 8; start++)
   {
      U32 i = 0;
      while (i < needleBits && bit(haystack, start + i) == bit(needle.data(), i))
         i++;
      if (i == needleBits)
         return true;
   }
   return false;
}

TEST_F(PathTest, TheClientTableTravelsInTheDemoStartBlockWithoutRotations)
{
   script("new SimGroup(MissionGroup) {" + pathScript("P", 4) + "};");
   script("pathOnMissionLoadDone();");
   connectWithPaths();
   ASSERT_TRUE(runUntil([] { return gClientPathManager->getPathCount() == 1; }));

   ResizeBitStream block(1500);
   mClient->writeDemoStartBlock(&block);
   ASSERT_TRUE(block.isValid());
   // One entry of 4000 ms and four points, each (x, 0, 0) and 1000 ms.
   U8 expected[128] = {};
   BitStream pattern(expected, sizeof(expected));
   pattern.write(U32(1));
   pattern.write(U32(4000));
   pattern.write(U32(4));
   for (U32 i = 0; i < 4; i++)
   {
      pattern.write(F32(10 * i));
      pattern.write(0.0f);
      pattern.write(0.0f);
      pattern.write(U32(1000));
   }
   EXPECT_TRUE(containsBits(block.getBuffer(), block.getPosition(),
                            std::vector<U8>(expected, expected + sizeof(expected)), U32(pattern.getBitPosition())));

   // Read back into a table that held something else: the same times and points.
   PathManager copy(false);
   copy.newPath();
   copy.newPath();
   ResizeBitStream state(1500);
   ASSERT_TRUE(gClientPathManager->writeDemoState(&state));
   BitStream in(state.getBuffer(), S32(state.getPosition()));
   ASSERT_TRUE(copy.readDemoState(&in));
   ASSERT_EQ(copy.getPathCount(), 1u);
   EXPECT_EQ(copy.getPath(0)->totalTime, 4000u);
   EXPECT_EQ(copy.getPath(0)->positions[3], Point3F(30, 0, 0));
   EXPECT_EQ(copy.getPath(0)->rotations.size(), 0u);

   // Cut anywhere before the last point, the state is refused and the table left empty.
   for (U32 bytes = 0; bytes + 16 <= state.getPosition(); bytes += 7)
   {
      BitStream cut(state.getBuffer(), S32(bytes));
      EXPECT_FALSE(copy.readDemoState(&cut)) << bytes;
      EXPECT_EQ(copy.getPathCount(), 0u);
   }
}
} // namespace
