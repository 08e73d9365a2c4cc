// The script TCP and HTTP objects fed with socket events directly, as the game object hands
// them over: how received blocks become lines, binary data, the HTTP answer's body, and what a
// script may do to the object from inside its callbacks. Tags here name no real socket.
#include "../../console/simTestFixture.h"
#include "game/net/httpObject.h"
#include "game/net/tcpObject.h"
#include <gtest/gtest.h>

namespace
{
// The tag joins the two sides of each test: makePeer creates the script object on it, receive and
// notify put it in their events, and TCPObject::find looks the object up by it. What the callbacks
// echo collects in sOut, which the tests compare with the expected text.
const S32 Tag = 900001;

class TcpObjectTest : public SimTest
{
protected:
   // Cuts the bytes into events of at most MaxPacketDataSize, so a long string arrives as several
   // blocks. An empty string sends no event at all.
   static void receive(const std::string& bytes, S32 tag = Tag)
   {
      for (size_t at = 0; at < bytes.size(); at += MaxPacketDataSize)
      {
         ConnectedReceiveEvent event;
         const size_t n = std::min<size_t>(MaxPacketDataSize, bytes.size() - at);
         std::memcpy(event.data, bytes.data() + at, n);
         event.tag = U32(tag);
         // The size covers the event's fixed part as well as the n data bytes.
         event.size = U16(ConnectedReceiveEvent::BaseSize + n);
         TCPObject::processReceiveEvent(event);
      }
   }

   static void notify(U32 state, S32 tag = Tag)
   {
      ConnectedNotifyEvent event;
      event.state = state;
      event.tag = U32(tag);
      TCPObject::processNotifyEvent(event);
   }

   /// An object of the class named Peer on the test's tag whose callbacks echo.
   static void makePeer(const char* className = "TCPObject")
   {
      // Passing the tag as the creation argument attaches the object to it without connecting.
      // Tests that need other callbacks define the functions again afterwards.
      run(std::string("new ") + className + "(Peer, " + std::to_string(Tag) + ");\n" +
          "function Peer::onLine(%this, %line) { echo(\"line:\" @ %line); }\n"
          "function Peer::onDisconnect(%this) { echo(\"disconnect\"); }\n");
      ASSERT_NE(TCPObject::find(Tag), nullptr);
   }

   static std::string readFile(const std::string& path)
   {
      std::ifstream in(path, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
   }
};

struct LineCase
{
   const char* name;
   // Each string is received on its own, so the split between two of them is a block boundary.
   std::vector<std::string> blocks;
   bool disconnect;
   const char* lines; ///< what the callbacks echo
};

void PrintTo(const LineCase& c, std::ostream* out)
{
   *out << c.name;
}

// A line ends at a line feed or a zero byte, and at most one return before the line feed is
// removed: "a\rb\r\r\n" gives "a\rb\r". The zero byte row passes a length of 4, since the string
// would otherwise stop at the zero.
const LineCase sLineCases[] = {
   {"LineFinishedByALaterBlock", {"ab\r\ncd", "\n"}, false, "line:ab\nline:cd\n"},
   {"ReturnAndLineFeedInTwoBlocks", {"ab\r", "\nc\n"}, false, "line:ab\nline:c\n"},
   {"ZeroByteEndsALine", {std::string("x\0y\n", 4)}, false, "line:x\nline:y\n"},
   {"EmptyLinesAreLines", {"\n\r\n"}, false, "line:\nline:\n"},
   {"OnlyTheLastReturnIsRemoved", {"a\rb\r\r\n"}, false, "line:a\rb\r\n"},
   {"UnfinishedLineWaits", {"abc"}, false, ""},
   {"UnfinishedLineDeliveredOnDisconnect", {"body", " end"}, true, "line:body end\ndisconnect\n"},
   {"NothingPendingOnDisconnect", {"a\n"}, true, "line:a\ndisconnect\n"},
};

class TcpObjectLineTest : public TcpObjectTest, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(TcpObjectLineTest, SplitsBlocksIntoLines)
{
   makePeer();
   for (const std::string& block : GetParam().blocks)
      receive(block);
   // A disconnect delivers the unfinished line first and only then calls onDisconnect.
   if (GetParam().disconnect)
      notify(Disconnected);
   EXPECT_EQ(sOut, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, TcpObjectLineTest, ::testing::ValuesIn(sLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(TcpObjectTest, OverlongLineIsCutAtTheLimit)
{
   run("new TCPObject(Peer, " + std::to_string(Tag) +
       ");\nfunction Peer::onLine(%this, %line) { echo(strlen(%line) @ \":\" @ getSubStr(%line, 0, 3)); }\n");
   // The 5000 bytes past the limit are discarded up to the line feed. They form no line of their
   // own, and "next" arrives whole with its length of 4.
   receive(std::string(TCPObject::MaxLineLength + 5000, 'x') + "\nnext\n");
   EXPECT_EQ(sOut, std::to_string(TCPObject::MaxLineLength) + ":xxx\n4:nex\n");
   EXPECT_TRUE(logContains("cut"));
}

TEST_F(TcpObjectTest, UnknownTagIsReportedAndEmptyBlockIgnored)
{
   makePeer();
   receive("data\n", Tag + 1);
   EXPECT_TRUE(logContains("Got bad connected receive event."));
   ConnectedReceiveEvent empty;
   empty.tag = U32(Tag);
   TCPObject::processReceiveEvent(empty);
   EXPECT_EQ(sOut, "");
}

TEST_F(TcpObjectTest, NotifyStatesSetStateAndCallScript)
{
   makePeer();
   run("function Peer::onDNSResolved(%this) { echo(\"resolved\"); }\n"
       "function Peer::onDNSFailed(%this) { echo(\"dnsFailed\"); }\n"
       "function Peer::onConnected(%this) { echo(\"connected\"); }\n"
       "function Peer::onConnectFailed(%this) { echo(\"connectFailed\"); }\n");
   TCPObject* peer = TCPObject::find(Tag);
   // The steps run in order on one object. Connected appears a second time so that Disconnected
   // starts from a connected state, and the unknown state 77 calls nothing and leaves the object
   // idle.
   const struct
   {
      U32 event;
      U32 state;
      const char* echoed;
   } steps[] = {
      {DNSResolved, TCPObject::StateResolved, "resolved\n"}, {DNSFailed, TCPObject::StateIdle, "dnsFailed\n"},
      {Connected, TCPObject::StateConnected, "connected\n"}, {ConnectFailed, TCPObject::StateIdle, "connectFailed\n"},
      {Connected, TCPObject::StateConnected, "connected\n"}, {Disconnected, TCPObject::StateIdle, "disconnect\n"},
      {77, TCPObject::StateIdle, ""},
   };
   for (const auto& step : steps)
   {
      sOut.clear();
      notify(step.event);
      EXPECT_EQ(peer->getState(), step.state) << step.event;
      EXPECT_EQ(sOut, step.echoed) << step.event;
   }
}

TEST_F(TcpObjectTest, BinaryBlockKeepsEveryByteAndSavesToFile)
{
   makePeer();
   // A text line switches the object to binary mode; the rest of the same block is binary.
   run("function Peer::onLine(%this, %line) { echo(\"line:\" @ %line); %this.setBinary(1); }\n");
   // Since 7 and 256 share no factor, any 256 bytes in a row hold every byte value once, including
   // zero, return and line feed, which would end or change a line in text mode.
   std::string block;
   for (int i = 0; i < 3000; i++)
      block += char(i * 7);
   // The first 100 binary bytes share a block with the text line, so the mode set inside onLine
   // must apply to the rest of the block being read.
   receive("HEAD\n" + block.substr(0, 100));
   receive(block.substr(100));
   EXPECT_EQ(sOut, "line:HEAD\n");
   run("Peer.saveBufferToFile(\"" + at("got.bin") + "\");");
   EXPECT_EQ(readFile(at("got.bin")), block);

   // Disconnecting frees the block: a later save writes an empty file.
   notify(Disconnected);
   run("Peer.saveBufferToFile(\"" + at("after.bin") + "\");");
   EXPECT_EQ(readFile(at("after.bin")), "");
}

TEST_F(TcpObjectTest, BinarySizeReplacesBufferAndModeSwitchBack)
{
   makePeer();
   // Setting a size switches to binary mode by itself, without setBinary.
   run("Peer.setBinarySize(16);");
   EXPECT_TRUE(TCPObject::find(Tag)->isBinary());
   receive("0123456789abcdefXYZ");
   // A new size starts a new buffer, so the bytes received before it are gone and the file holds
   // just "ab".
   run("Peer.setBinarySize(4);");
   receive("ab");
   run("Peer.saveBufferToFile(\"" + at("small.bin") + "\");");
   EXPECT_EQ(readFile(at("small.bin")), "ab");
   // Back to lines: the binary bytes are not taken for a pending line.
   run("Peer.setBinary(0);");
   receive("line\n");
   EXPECT_EQ(sOut, "line:line\n");
}

TEST_F(TcpObjectTest, SaveRefusesPathsOutsideTheWorkingDirectory)
{
   makePeer();
   run("Peer.setBinary(1);");
   receive("data");
   // Besides the parent and absolute paths, a bare name with no directory is refused too.
   for (const char* path : {"../escape.bin", "/tmp/velmar_abs.bin", "noDirectory.bin"})
   {
      run(std::string("Peer.saveBufferToFile(\"") + path + "\");");
      EXPECT_FALSE(std::filesystem::exists(path)) << path;
   }
   EXPECT_TRUE(logContains("TCPObject::saveBufferToFile - unable to open ../escape.bin"));
}

TEST_F(TcpObjectTest, DeletedInsideItsOwnOnLine)
{
   makePeer();
   run("function Peer::onLine(%this, %line) { echo(\"line:\" @ %line); %this.delete(); }\n");
   // The object is gone after "one", so the loop over the block must stop without touching it
   // again: "two" is not delivered and "three" is not kept.
   receive("one\ntwo\nthree");
   EXPECT_EQ(sOut, "line:one\n");
   EXPECT_EQ(TCPObject::find(Tag), nullptr);
   // Later events for the tag find nobody.
   receive("four\n");
   notify(Disconnected);
   EXPECT_EQ(sOut, "line:one\n");
}

TEST_F(TcpObjectTest, DeletedByTheLastLineOfADisconnect)
{
   makePeer();
   run("function Peer::onLine(%this, %line) { echo(\"line:\" @ %line); %this.delete(); }\n");
   // With no line end the text waits, and the disconnect delivers it. That callback deletes the
   // object, so onDisconnect must not follow, and the output has no "disconnect".
   receive("pending");
   notify(Disconnected);
   EXPECT_EQ(sOut, "line:pending\n");
   EXPECT_EQ(TCPObject::find(Tag), nullptr);
}

TEST_F(TcpObjectTest, DisconnectInsideOnLineStopsTheBlock)
{
   makePeer();
   run("function Peer::onLine(%this, %line) { echo(\"line:\" @ %line); %this.disconnect(); }\n");
   // Disconnecting from the script drops the rest of the block and releases the tag at once.
   // onDisconnect is not called for a close the script asked for.
   receive("one\ntwo\n");
   EXPECT_EQ(sOut, "line:one\n");
   EXPECT_EQ(TCPObject::find(Tag), nullptr);
}

TEST_F(TcpObjectTest, CreationTakesAtMostOneArgument)
{
   // The name is not counted as an argument: 5 and 6 are two, so creation fails and no object
   // named Two exists.
   run("$made = new TCPObject(Two, 5, 6);");
   EXPECT_EQ(eval("isObject(Two)"), "0");
   run("$made = new TCPObject(Idle);");
   EXPECT_EQ(eval("Idle.getGroup().getName()"), "TCPGroup");
}

// ---------------------------------------------------------------------------------------------
// HTTP answers

struct AnswerCase
{
   const char* name;
   std::string answer;
   bool disconnect;
   const char* lines;
};

void PrintTo(const AnswerCase& c, std::ostream* out)
{
   *out << c.name;
}

// In the chunked rows the size line counts data bytes: "hel" is 3, "lo\nw" is 4 and "orld\nlast"
// is 9. The zero chunk ends the body, so "last" is delivered without a line end or a disconnect.
// Header name and value match in any case, but "gzip, chunked" does not match, and its size line
// "2" comes through as text.
const AnswerCase sAnswerCases[] = {
   {"PlainBodyLastLineOnClose",
    "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nhello\r\nworld", true, "line:hello\nline:world\ndisconnect\n"},
   {"HeadersAreNotDelivered", "HTTP/1.0 404 Not Found\r\nX: y\r\n\r\n", true, "disconnect\n"},
   {"OneChunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", false, "line:hello\n"},
   {"LineAcrossChunks",
    "HTTP/1.1 200 OK\r\ntransfer-encoding: CHUNKED\r\n\r\n3\r\nhel\r\n4;ext=1\r\nlo\nw\r\n9\r\norld\nlast\r\n0\r\n\r\n", false,
    "line:hello\nline:world\nline:last\n"},
   {"DataAfterLastChunkDropped", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\nextra\n", true,
    "line:ab\ndisconnect\n"},
   {"ChunkedHeaderNeedsExactValue",
    "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n2\r\nab\r\n", false, "line:2\nline:ab\n"},
};

class HttpAnswerTest : public TcpObjectTest, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P(HttpAnswerTest, WholeAndByteByByte)
{
   makePeer("HTTPObject");
   receive(GetParam().answer);
   if (GetParam().disconnect)
      notify(Disconnected);
   EXPECT_EQ(sOut, GetParam().lines);
   // Frees the name and the tag, so the second pass starts with a new object and no parsing state
   // left from the first.
   run("Peer.delete();");

   sOut.clear();
   makePeer("HTTPObject");
   // One byte per event puts a block boundary at every position, including between return and line
   // feed and inside headers and chunk sizes. The lines must be the same as for the whole answer.
   for (char c : GetParam().answer)
      receive(std::string(1, c));
   if (GetParam().disconnect)
      notify(Disconnected);
   EXPECT_EQ(sOut, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpAnswerTest, ::testing::ValuesIn(sAnswerCases),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST_F(TcpObjectTest, HttpObjectDeletedInsideAChunk)
{
   makePeer("HTTPObject");
   run("function Peer::onLine(%this, %line) { echo(\"line:\" @ %line); %this.delete(); }\n");
   // The chunk's 8 bytes are "one\ntwo\n". Deletion at the first line has to stop both the line
   // splitting and the chunk reading around it.
   receive("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8\r\none\ntwo\n\r\n0\r\n\r\n");
   EXPECT_EQ(sOut, "line:one\n");
   EXPECT_EQ(TCPObject::find(Tag), nullptr);
}

TEST(HttpTarget, EncodesReservedBytesAndStopsBeforeTheLimit)
{
   char out[HTTPObject::MaxTargetLength];
   // Slash, dot, question mark and equals sign pass unchanged, while the ampersand, hyphen,
   // underscore and tilde are encoded. Bytes above 127 are encoded one by one, so the two-byte
   // character becomes %C3%A9.
   HTTPObject::encodeTarget("/a b/c.cs?x=1&y=\"#$%'+-_~\x01\xC3\xA9/", out);
   EXPECT_STREQ(out, "/a%20b/c.cs?x=1%26y=%22%23%24%25%27%2B%2D%5F%7E%01%C3%A9/");

   const std::string plain(9000, 'a');
   HTTPObject::encodeTarget(plain.c_str(), out);
   // Each source byte needs room for a three-character escape and the terminator, even if it is
   // copied plain, so plain text stops at the limit minus 3.
   EXPECT_EQ(std::strlen(out), size_t(HTTPObject::MaxTargetLength - 3));
   const std::string spaces(9000, ' ');
   HTTPObject::encodeTarget(spaces.c_str(), out);
   const size_t length = std::strlen(out);
   EXPECT_LT(length, size_t(HTTPObject::MaxTargetLength));
   // Each space becomes the three characters %20, so a length divisible by 3 shows that no escape
   // was cut in half.
   EXPECT_EQ(length % 3, 0u);
}
} // namespace
