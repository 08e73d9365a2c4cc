// Tagged strings: the global table's formatting, a connection's 32-slot string cache and its
// packing of strings and handles, remote commands between two connections over the test pipe,
// and the script functions that make and format tagged strings.
#include "netTestPipe.h"
#include "sim/connectionStringTable.h"
#include "sim/remoteCommandEvent.h"
#include <tuple>

namespace
{
const U32 GameGroup = 0;

std::string tag(U32 id)
{
   return std::string(1, StringTagPrefixByte) + std::to_string(id);
}

/// A tagged string's script text for the text (the table keeps it for the run).
std::string tagOf(const char* text)
{
   const U32 id = gNetStringTable->addString(text);
   gNetStringTable->incScriptRef(id);
   return tag(id);
}
} // namespace

class TaggedStringTest : public NetTest
{
protected:
   void SetUp() override
   {
      NetTest::SetUp();
      NetStringTable::create();
   }

   /// Both ends carry tagged strings.
   void connectTranslating()
   {
      connect();
      mClient->setTranslatesStrings(true);
      mServer->setTranslatesStrings(true);
   }

   /// Sends a command from the client to the server with the given script arguments.
   bool commandToServer(const std::vector<std::string>& arguments)
   {
      std::vector<const char*> argv;
      for (const std::string& argument : arguments)
         argv.push_back(argument.c_str());
      return RemoteCommandEvent::send(mClient, S32(argv.size()), argv.data());
   }

   /// Packs text on the client: the bit count, what the server unpacks and the kind bits.
   std::tuple<S32, std::string, U32> packRoundTrip(const std::string& text)
   {
      U8 buffer[256] = {};
      BitStream out(buffer, sizeof(buffer));
      mClient->packString(&out, text.c_str());
      BitStream in(buffer, sizeof(buffer));
      char read[NetConnection::StringArgumentSize];
      mServer->unpackString(&in, read);
      EXPECT_EQ(in.getBitPosition(), out.getBitPosition()) << text;
      return {out.getBitPosition(), read, buffer[0] & 3u};
   }
};

TEST_F(TaggedStringTest, ExpandStringSubstitutesArguments)
{
   struct Case
   {
      const char* format;
      std::vector<const char*> args;
      const char* expected; // after "<tag><id> "
   };
   const std::string taggedArg = tagOf("ignored") + " Bob";
   const Case cases[] = {
      {"%2 hits %1", {"A", "B"}, "B hits A"},
      {"%1 met %2", {taggedArg.c_str(), "x"}, "Bob met x"},
      {"%3 is missing", {"A"}, " is missing"},
      {"100%% sure %q", {}, "100% sure q"},
      {"ends with %", {}, "ends with "},
   };
   for (const Case& c : cases)
   {
      const U32 id = gNetStringTable->addString(c.format);
      char buffer[128];
      gNetStringTable->expandString(id, buffer, sizeof(buffer), U32(c.args.size()), const_cast<const char**>(c.args.data()));
      EXPECT_EQ(std::string(buffer), tag(id) + " " + c.expected) << c.format;
      gNetStringTable->removeString(id);
   }

   char buffer[64];
   gNetStringTable->expandString(0, buffer, sizeof(buffer), 0, nullptr);
   EXPECT_EQ(std::string(buffer), tag(0) + " <NULL>");
   // Cut at size - 1 characters, terminated.
   const U32 id = gNetStringTable->addString("a long text that does not fit");
   gNetStringTable->expandString(id, buffer, 10, 0, nullptr);
   EXPECT_EQ(std::string(buffer).size(), 9u);
   gNetStringTable->removeString(id);
}

TEST_F(TaggedStringTest, HandlesCountReferences)
{
   const U32 before = gNetStringTable->addString("handle text");
   {
      NetStringHandle a("handle text");
      EXPECT_EQ(a.getIndex(), before);
      NetStringHandle b = a;
      b = NetStringHandle("another");
      EXPECT_STREQ(b.getString(), "another");
   }
   // Only the first reference is left: dropping it frees the id.
   gNetStringTable->removeString(before);
   EXPECT_EQ(gNetStringTable->lookupString(before), nullptr);
   EXPECT_TRUE(NetStringHandle::fromId(before).isNull());
}

// Kinds and sizes: 2 kind bits, then nothing, 5 slot bits, sign + size flags + 7/15/31 bits,
// or the text.
TEST_F(TaggedStringTest, StringsPackByKind)
{
   connectTranslating();
   struct Case
   {
      std::string text;
      U32 kind;             // the first two bits
      S32 bits;             // -1: packed as text, length not checked
      std::string readBack;
   };
   const Case cases[] = {
      {"", 0, 2, ""},
      {tag(7), 2, 7, tag(7)},
      {"-7", 3, 11, "-7"},
      {"127", 3, 11, "127"},
      {"128", 3, 20, "128"},
      {"40000", 3, 36, "40000"},
      {"-2147483647", 3, 36, "-2147483647"},
      {"007", 1, -1, "007"},
      {"-2147483648", 1, -1, "-2147483648"},
      {"99999999999", 1, -1, "99999999999"},
      {"12 apples", 1, -1, "12 apples"},
   };
   for (const Case& c : cases)
   {
      const auto [bits, read, kind] = packRoundTrip(c.text);
      EXPECT_EQ(read, c.readBack) << c.text;
      EXPECT_EQ(kind, c.kind) << c.text;
      if (c.bits >= 0)
      {
         EXPECT_EQ(bits, c.bits) << c.text;
      }
   }
}

TEST_F(TaggedStringTest, The33rdStringEvictsTheLeastRecentlyUsed)
{
   connectTranslating();
   std::vector<NetStringHandle> strings;
   for (U32 i = 0; i < 33; i++)
      strings.emplace_back(("string " + std::to_string(i)).c_str());
   for (U32 i = 0; i < 32; i++)
      EXPECT_EQ(mClient->checkString(strings[i]), i);
   // Using string 0 again makes string 1 the least recently used.
   bool received = true;
   EXPECT_EQ(mClient->checkString(strings[0], &received), 0u);
   EXPECT_FALSE(received);
   EXPECT_EQ(mClient->checkString(strings[32]), 1u);
   EXPECT_EQ(mClient->getNetSendId(strings[1]), 0u);
   ASSERT_TRUE(runUntil([&] { return !mClient->hasUnackedSentEvents(); }));
   // The server's slot 1 ends on the newest string, announced after the old one.
   EXPECT_EQ(mServer->lookupRemoteString(1), strings[32]);
   EXPECT_EQ(mServer->lookupRemoteString(31), strings[31]);
   EXPECT_TRUE(logContains("Mapping string: string 32 to index: 1"));
}

TEST_F(TaggedStringTest, AHandleTravelsWholeUntilItsSlotIsConfirmed)
{
   connectTranslating();
   const NetStringHandle name("a player name of some length");
   const auto pack = [&] {
      U8 buffer[256] = {};
      BitStream out(buffer, sizeof(buffer));
      mClient->packStringHandle(&out, name);
      BitStream in(buffer, sizeof(buffer));
      EXPECT_EQ(mServer->unpackStringHandle(&in), name);
      return out.getBitPosition();
   };
   EXPECT_GT(pack(), 40);
   ASSERT_TRUE(runUntil([&] { return !mClient->hasUnackedSentEvents(); }));
   EXPECT_EQ(pack(), 1 + 1 + 5);

   U8 buffer[8] = {};
   BitStream out(buffer, sizeof(buffer));
   mClient->packStringHandle(&out, NetStringHandle());
   EXPECT_EQ(out.getBitPosition(), 1);
}

TEST_F(TaggedStringTest, RemoteCommandsExpandTheirTaggedArguments)
{
   connectTranslating();
   SimTest::run("function serverCmdKill(%client, %what, %a, %b) { $kill = (%client $= " +
                std::to_string(mServer->getId()) +
                ") SPC getSubStr(%what, strpos(%what, \" \") + 1, 100) @ \"|\" @ %a @ \"|\" @ %b; }"
                "function serverCmdTwo(%client, %a, %b) { $two = %a SPC \"[\" @ %b @ \"]\"; }");
   ASSERT_TRUE(commandToServer({tagOf("Kill"), tagOf("%1 killed %2"), "A", "B"}));
   ASSERT_TRUE(commandToServer({tagOf("Two"), "word", ""}));
   ASSERT_TRUE(runUntil([&] { return !mClient->hasUnackedSentEvents(); }));
   EXPECT_STREQ(Con::getVariable("$kill"), "1 A killed B|A|B");
   // The trailing empty argument is dropped: the function sees one argument and an empty second.
   EXPECT_STREQ(Con::getVariable("$two"), "word []");
   EXPECT_TRUE(mServer->errors.empty());
}

TEST_F(TaggedStringTest, ACommandMustBeATag)
{
   connectTranslating();
   EXPECT_FALSE(commandToServer({"Kill", "x"}));
   EXPECT_TRUE(logContains("Remote Command Error - command must be a tag."));
   EXPECT_FALSE(mClient->hasUnackedSentEvents());
}

// 200 commands under loss, duplication and reordering: each arrives once and in order, and
// the command's text was announced once (the slot is confirmed before long).
TEST_F(TaggedStringTest, ManyCommandsArriveInOrderUnderLoss)
{
   connectTranslating();
   mPipe.loss = 0.2f;
   mPipe.duplicate = 0.1f;
   mPipe.reorder = 0.2f;
   SimTest::run("$got = \"\"; function serverCmdCount(%client, %n) { $got = $got SPC %n; }");
   std::string expected;
   const std::string command = tagOf("Count");
   for (U32 n = 0; n < 200; n++)
   {
      ASSERT_TRUE(commandToServer({command, std::to_string(n)}));
      expected += " " + std::to_string(n);
      if (n % 4 == 3)
         tick();
   }
   ASSERT_TRUE(runUntil([&] { return !mClient->hasUnackedSentEvents(); }));
   EXPECT_EQ(Con::getVariable("$got"), expected);
   size_t mappings = 0;
   for (const std::string& line : logBufferTexts())
      mappings += line.find("Mapping string: Count to index") != std::string::npos;
   EXPECT_EQ(mappings, 1u);
}

// A hostile peer: a count above 20, or a first argument that is neither a tag nor has a space,
// is an invalid packet; an unmapped slot calls an unknown function, which the console reports.
TEST_F(TaggedStringTest, HostileCommandsAreRefused)
{
   connectTranslating();
   const U32 classId = U32(RemoteCommandEvent::getStaticClassRep()->getClassId(GameGroup));
   const U32 classCount = AbstractClassRep::getClassCount(GameGroup, AbstractClassRep::ClassTypeEvent);
   struct Case
   {
      const char* name;
      U32 count;
      std::vector<std::string> args;
      bool invalid;
   };
   const Case cases[] = {
      {"count above 20", 21, {}, true},
      {"count 0", 0, {}, true},
      {"plain word first", 1, {"nospace"}, true},
      {"unmapped slot", 1, {tag(9)}, false},
   };
   for (const Case& c : cases)
   {
      mServer->errors.clear();
      NetConnection::clearLastError();
      sendRawBody(mClient, [&](BitStream* stream) {
         stream->writeFlag(true); // one unordered event
         stream->writeClassId(classId, classCount);
         stream->writeInt(c.count, RemoteCommandEvent::CommandArgsBits);
         for (const std::string& arg : c.args)
            mClient->packString(stream, arg.c_str());
         stream->writeFlag(false);
         stream->writeFlag(false);
      });
      EXPECT_EQ(!mServer->errors.empty(), c.invalid) << c.name;
   }
   EXPECT_TRUE(logContains("serverCmd<NULL>: Unknown command."));
}

TEST_F(TaggedStringTest, ScriptFunctionsMakeReadAndFormatTags)
{
   const std::string t = eval("addTaggedString(\"%1-%3\")");
   ASSERT_EQ(t[0], StringTagPrefixByte);
   EXPECT_EQ(eval("getTaggedString(\"" + t + "\")"), "%1-%3");
   EXPECT_EQ(eval("getTaggedString(\"" + t.substr(1) + "\")"), "%1-%3");
   EXPECT_EQ(eval("buildTaggedString(\"" + t + "\", \"x\")"), "x-");
   EXPECT_EQ(eval("buildTaggedString(\"" + t + "\", \"x\", \"y\", \"z\")"), "x-z");
   // A value that does not fit the 511 characters stops the output.
   const std::string big(600, 'v');
   EXPECT_EQ(eval("buildTaggedString(\"" + t + "\", \"" + big + "\")"), "");

   SimTest::run("removeTaggedString(\"" + t + "\");");
   EXPECT_EQ(eval("getTaggedString(\"" + t + "\")"), "");
   // A script reference that is not held: the error when code still holds the string.
   const U32 held = gNetStringTable->addString("held by code");
   SimTest::run("removeTaggedString(\"" + tag(held) + "\");");
   EXPECT_TRUE(logContains("removeTaggedString failed!  Ref count is already 0 for string: held by code"));
   EXPECT_EQ(std::string(gNetStringTable->lookupString(held)), "held by code");
   gNetStringTable->removeString(held);
}
