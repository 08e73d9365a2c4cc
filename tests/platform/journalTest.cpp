// The journal: records written as posted, played back one per pass, values handed back in
// order, a cut record ending playback, and the file's permissions.
#include "core/fileStream.h"
#include "platform/gameInterface.h"
#include <cstring>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Keeps a copy of each input event dispatched, whether it came from the journal or was live.
class JournalGame : public GameInterface
{
public:
   std::vector<InputEvent> inputs;
   void processInputEvent(const InputEvent* event) override { inputs.push_back(*event); }
};

std::string journalPath(const char* name)
{
   // The process id keeps test programs running at the same time apart, and the name keeps the
   // tests of one program apart.
   return std::string(::testing::TempDir()) + "journal_" + std::to_string(getpid()) + "_" + name;
}

InputEvent keyEvent(U16 code, U8 action)
{
   InputEvent e;
   e.deviceType = KeyboardDeviceType;
   e.objectType = KeyObject;
   e.objectInstance = code;
   e.action = action;
   e.character = 'k';
   return e;
}
} // namespace

TEST(Journal, ARecordedRunPlaysBackTheSameEventsAndValues)
{
   const std::string path = journalPath("roundtrip");
   {
      JournalGame recorder;
      ASSERT_TRUE(recorder.startJournalRecording(path.c_str()));
      // While recording, the value passes through unchanged and is written to the journal.
      // Playback must ask for values and events in the same order as they were recorded: the
      // number first, then the two keys.
      EXPECT_EQ(recorder.journalU32(1234), 1234u);
      const InputEvent make = keyEvent(40, MakeAction);
      const InputEvent brk = keyEvent(40, BreakAction);
      recorder.postEvent(&make);
      recorder.postEvent(&brk);
      // Pushes buffered records out to the file, which is opened again below for playback.
      recorder.getJournalStream()->flush();
   }
   struct stat st;
   ASSERT_EQ(stat(path.c_str(), &st), 0);
   // The mask drops the file type bits; what is left must be read and write for the owner alone.
   EXPECT_EQ(st.st_mode & 0777, 0600u);

   JournalGame player;
   ASSERT_TRUE(player.startJournalPlayback(path.c_str(), false));
   // The caller's 99 is ignored: playback hands back the recorded 1234.
   EXPECT_EQ(player.journalU32(99), 1234u);
   const InputEvent live = keyEvent(7, MakeAction);
   player.postEvent(&live); // live input is dropped while playing
   // Each call plays one record and dispatches it at once. The processEvents after them would
   // bring out the live key 7 if it had been queued, making three inputs instead of two.
   player.playJournalEvent();
   player.playJournalEvent();
   player.processEvents();
   ASSERT_EQ(player.inputs.size(), 2u);
   const InputEvent expected = keyEvent(40, MakeAction);
   // Compares the whole record, so fields that keyEvent does not set must survive the round trip
   // as well.
   EXPECT_EQ(0, std::memcmp(&player.inputs[0], &expected, sizeof(InputEvent)));
   EXPECT_EQ(player.inputs[1].action, BreakAction);

   // The end of the journal goes on live.
   player.playJournalEvent();
   EXPECT_EQ(player.journalMode, GameInterface::JournalOff);
   EXPECT_TRUE(player.running);
   std::remove(path.c_str());
}

TEST(Journal, ACutRecordEndsPlaybackWithoutDispatchingIt)
{
   const std::string path = journalPath("cut");
   {
      const InputEvent make = keyEvent(40, MakeAction);
      FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_TRUE(f);
      std::fwrite(&make, sizeof(make), 1, f);
      // The second record stops 3 bytes early, so its header promises more than the file holds.
      // Only the first may be dispatched.
      std::fwrite(&make, sizeof(make) - 3, 1, f);
      std::fclose(f);
   }
   JournalGame player;
   // With true as second argument the end of the journal also stops the game; with false, as in
   // the round trip, the game goes on live.
   ASSERT_TRUE(player.startJournalPlayback(path.c_str(), true));
   player.playJournalEvent();
   player.playJournalEvent();
   EXPECT_EQ(player.inputs.size(), 1u);
   EXPECT_FALSE(player.running); // stop at end
   std::remove(path.c_str());
}

TEST(Journal, ADamagedSizeEndsPlayback)
{
   const std::string path = journalPath("damaged");
   {
      // A record's size counts its header too. The two U16 fields alone take 4 bytes, so a size of
      // 2 is impossible and must end playback without an event.
      const U16 header[2] = {InputEventType, 2};
      FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_TRUE(f);
      std::fwrite(header, sizeof(header), 1, f);
      std::fclose(f);
   }
   JournalGame player;
   ASSERT_TRUE(player.startJournalPlayback(path.c_str(), false));
   player.playJournalEvent();
   EXPECT_TRUE(player.inputs.empty());
   EXPECT_EQ(player.journalMode, GameInterface::JournalOff);
   std::remove(path.c_str());
}

// A journal that cannot be opened counts as one already at its end: the next playJournalEvent
// stops the game, because stopping at the end was asked for.
TEST(Journal, AMissingJournalPlaysNothing)
{
   JournalGame player;
   EXPECT_FALSE(player.startJournalPlayback(journalPath("missing").c_str(), true));
   player.playJournalEvent();
   EXPECT_FALSE(player.running);
}
