// The message vector: lines inserted, deleted and looked up by script with their bounds
// checks and errors, the dump file, and the spectator notices: the replay of existing lines
// to a new spectator, the deletions told to one that leaves, and the deletions and the
// vector's end told to every spectator when the vector is deleted.
#include "guiTestFixture.h"
#include "gui/utility/messageVector.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace
{
// Script creates the vector under the name Chat and C++ finds the same object through mVector, so
// a change made by run() is visible to both.
class MessageVectorTest : public GuiTest
{
protected:
   void SetUp() override
   {
      GuiTest::SetUp();
      run("new MessageVector(Chat);");
      mVector = find<MessageVector>("Chat");
   }

   /// Records "code:index" for each notice.
   static void record(void* key, MessageVector::MessageCode code, U32 index)
   {
      // The key is both the spectator's identity and the address of the vector that receives its
      // notices, which lets several spectators share this callback. That vector must outlive the
      // registration.
      static_cast<std::vector<std::string>*>(key)->push_back(std::to_string(code) + ":" + std::to_string(index));
   }

   static std::string readFile(const std::string& name)
   {
      // Binary mode keeps the \r\n pairs as they were written, so the dump tests compare exact
      // bytes.
      std::ifstream in(name, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
   }

   MessageVector* mVector = nullptr;
};
} // namespace

TEST_F(MessageVectorTest, LinesFromScript)
{
   // The front push puts "a" before "b", giving a, b, c; "a" gets no tag and reads back as 0.
   run("Chat.pushBackLine(\"b\", 2); Chat.pushFrontLine(\"a\"); Chat.pushBackLine(\"c\", 2);");
   EXPECT_EQ(eval("Chat.getNumLines()"), "3");
   EXPECT_EQ(eval("Chat.getLineText(0) @ Chat.getLineTag(0) @ Chat.getLineText(2) @ Chat.getLineTag(2)"), "a0c2");
   // The first line with a tag.
   EXPECT_EQ(eval("Chat.getLineIndexByTag(2) SPC Chat.getLineTextByTag(2)"), "1 b");
   // An unknown tag gives index -1 and empty text, so the joined result is just "-1".
   EXPECT_EQ(eval("Chat.getLineIndexByTag(7) @ Chat.getLineTextByTag(7)"), "-1");
   EXPECT_EQ(eval("Chat.insertLine(3, \"d\", 4)"), "1");
   EXPECT_EQ(eval("Chat.insertLine(5, \"e\")"), "0");
   EXPECT_EQ(eval("Chat.insertLine(-1, \"e\")"), "0");
   EXPECT_EQ(eval("Chat.getNumLines() SPC Chat.getLineText(3)"), "4 d");
   // The lines are a, b, c, d, so 4 is one past the end. Only the last call deletes, and the pops
   // then take d and b, leaving c.
   EXPECT_EQ(eval("Chat.deleteLine(4) SPC Chat.deleteLine(-1) SPC Chat.deleteLine(0)"), "0 0 1");
   EXPECT_EQ(eval("Chat.popBackLine() SPC Chat.popFrontLine() SPC Chat.getNumLines()"), "1 1 1");
   EXPECT_EQ(eval("Chat.getLineText(0)"), "c");
}

TEST_F(MessageVectorTest, ErrorsOnEmptyAndOutOfBounds)
{
   EXPECT_EQ(eval("Chat.popFrontLine()"), "0");
   EXPECT_TRUE(logContains("MessageVector::popFrontLine(): underflow"));
   EXPECT_EQ(eval("Chat.popBackLine()"), "0");
   EXPECT_TRUE(logContains("MessageVector::popBackLine(): underflow"));
   EXPECT_EQ(eval("Chat.getLineText(0)"), "");
   EXPECT_TRUE(logContains("MessageVector::getLineText(con): out of bounds line"));
   EXPECT_EQ(eval("Chat.getLineTag(-3)"), "0");
   EXPECT_TRUE(logContains("MessageVector::getLineTag(con): out of bounds line"));
}

TEST_F(MessageVectorTest, DumpWritesCountAndTaggedLines)
{
   run("Chat.dump(\"" + mScratch + "/empty.txt\");");
   EXPECT_EQ(readFile(mScratch + "/empty.txt"), "0\r\n");
   EXPECT_TRUE(logContains("Dumping message vector Chat to " + mScratch + "/empty.txt..."));
   run("Chat.pushBackLine(\"hello there\", 5); Chat.pushBackLine(\"two\\nrows\", -1);"
       "Chat.dump(\"" + mScratch + "/chat.txt\", \"header\");");
   // The count is of messages, not rows of text: the newline inside the second message is written
   // as it stands.
   EXPECT_EQ(readFile(mScratch + "/chat.txt"), "header\r\n2\r\n5 hello there\r\n-1 two\nrows\r\n");
   // The file name passes the path check.
   run("Chat.dump(\"../outside.txt\");");
   EXPECT_FALSE(std::ifstream("../outside.txt").good());
}

TEST_F(MessageVectorTest, SpectatorsHearEveryChange)
{
   run("Chat.pushBackLine(\"a\", 0); Chat.pushBackLine(\"b\", 0); Chat.pushBackLine(\"c\", 0);");
   std::vector<std::string> first;
   std::vector<std::string> second;
   mVector->registerSpectator(record, &first);
   EXPECT_EQ(first, (std::vector<std::string>{"0:0", "0:1", "0:2"}));
   // Registering again changes nothing.
   mVector->registerSpectator(record, &first);
   EXPECT_EQ(first.size(), 3u);
   mVector->registerSpectator(record, &second);
   first.clear();
   second.clear();
   // The lines a, b, c become a, x, b, c, then x, b, c. Clearing reports the deletions from the
   // last index down, so each index is valid for the lines still left.
   run("Chat.insertLine(1, \"x\"); Chat.deleteLine(0); Chat.clear();");
   const std::vector<std::string> changes = {"0:1", "1:0", "1:2", "1:1", "1:0"};
   EXPECT_EQ(first, changes);
   EXPECT_EQ(second, changes);
   run("Chat.pushBackLine(\"a\", 0); Chat.pushBackLine(\"b\", 0);");
   first.clear();
   mVector->unregisterSpectator(&first);
   // The leaving spectator is told of deletions, but the lines stay: with "c" added below, the
   // final delete still reports indices 2, 1 and 0 to the other spectator.
   EXPECT_EQ(first, (std::vector<std::string>{"1:1", "1:0"}));
   mVector->unregisterSpectator(&first);
   EXPECT_TRUE(logContains("MessageVector::unregisterSpectator: tried to unregister a spectator that isn't subscribed!"));
   run("Chat.pushBackLine(\"c\", 0);");
   EXPECT_EQ(first.size(), 2u);
   second.clear();
   run("Chat.delete();");
   EXPECT_EQ(second, (std::vector<std::string>{"1:2", "1:1", "1:0", "2:0"}));
}
