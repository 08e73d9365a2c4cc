// The script TCP and HTTP objects over real loopback sockets. The program runs a mod whose
// objects talk to small Python peers (each binds port 0 and prints its port first); a listening
// object is driven in this process, with the game object routing the socket events.
#include "../../platform/netTestFixture.h"
#include "../programRun.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/resManager.h"
#include "game/main.h"
#include "game/net/tcpObject.h"
#include <gtest/gtest.h>

namespace
{
/// A Python peer from the test data, started with its arguments; its port is the first line it
/// prints. Destruction waits for it to end (each peer ends after its exchange, or its own
/// timeout).
class PythonPeer
{
public:
   PythonPeer(const std::string& script, const std::string& arguments = "")
   {
      const std::string command = "timeout 60 python3 " VELMAR_TEST_DATA "/" + script + " " + arguments;
      mPipe = popen(command.c_str(), "r");
      char line[32];
      if (mPipe && std::fgets(line, sizeof(line), mPipe))
         port = std::atoi(line);
   }
   ~PythonPeer()
   {
      if (mPipe)
         pclose(mPipe);
   }
   PythonPeer(const PythonPeer&) = delete;
   PythonPeer& operator=(const PythonPeer&) = delete;

   int port = 0;

private:
   FILE* mPipe = nullptr;
};

/// The script with every "PORT" replaced by the port.
std::string withPort(std::string script, int port)
{
   for (size_t at; (at = script.find("PORT")) != std::string::npos;)
      script.replace(at, 4, std::to_string(port));
   return script;
}

std::string readFile(const std::string& path)
{
   std::ifstream in(path, std::ios::binary);
   std::stringstream text;
   text << in.rdbuf();
   return text.str();
}

const char* const Runner = "timeout -k 2 30";

TEST(TcpObjectProgramNetTest, LinesAcrossPacketsThenBinaryBlockThenPeerClose)
{
   PythonPeer peer("tcpPeer.py");
   ASSERT_GT(peer.port, 0);
   const std::string script = withPort(
      "new TCPObject(Peer);\n"
      "function Peer::onConnected(%this) { echo(\"connected\"); %this.send(\"hel\", \"lo\\n\"); }\n"
      "function Peer::onConnectFailed(%this) { echo(\"connect failed\"); quit(); }\n"
      "function Peer::onLine(%this, %line) {\n"
      "   echo(\"line:\" @ %line);\n"
      "   if (%line $= \"BINARY\") %this.setBinary(1);\n"
      "}\n"
      "function Peer::onDisconnect(%this) {\n"
      "   echo(\"peer closed\");\n"
      "   %this.saveBufferToFile(\"data/block.bin\");\n"
      "   quit();\n"
      "}\n"
      "Peer.connect(\"127.0.0.1:PORT\");\n",
      peer.port);
   const ProgramRun run = runProgram({{"QMV/main.cs", script}}, {}, "", "", Runner);
   EXPECT_TRUE(containsInOrder(run.log, {"connected\n", "line:you said hello\n", "line:line two\n",
                                         "line:line three\n", "line:BINARY\n", "peer closed\n"}))
      << run.log;
   std::string block;
   for (int i = 0; i < 3000; i++)
      block += char((i * 7) % 256);
   EXPECT_EQ(readFile(run.dir + "/data/block.bin"), block);
}

TEST(TcpObjectProgramNetTest, HttpGetPlainGetChunkedAndPost)
{
   PythonPeer peer("httpPeer.py", "3");
   ASSERT_GT(peer.port, 0);
   // Each request starts when the server has closed the one before.
   const std::string script = withPort(
      "new HTTPObject(Web);\n"
      "function Web::onDNSResolved(%this) { echo(\"resolved\"); }\n"
      "function Web::onConnectFailed(%this) { echo(\"connect failed\"); quit(); }\n"
      "function Web::onLine(%this, %line) { echo(\"line:\" @ %line); }\n"
      "function Web::onDisconnect(%this) {\n"
      "   echo(\"closed\");\n"
      "   $step++;\n"
      "   if ($step == 1) %this.get(\"127.0.0.1:PORT\", \"/chunked\");\n"
      "   else if ($step == 2) %this.post(\"127.0.0.1:PORT\", \"/form\", \"name=a b&x=1\");\n"
      "   else quit();\n"
      "}\n"
      "Web.get(\"localhost:PORT\", \"/plain page\", \"q=a b&c\");\n",
      peer.port);
   const ProgramRun run = runProgram({{"QMV/main.cs", script}}, {}, "", "", Runner);
   EXPECT_TRUE(containsInOrder(run.log, {"resolved\n", "line:path /plain%20page?q=a%20b%26c\n", "line:host localhost\n",
                                         "line:plain body\n", "line:no line end\n", "closed\n",
                                         "line:path /chunked\n", "line:host 127.0.0.1\n", "line:chunked body\n",
                                         "line:last\n", "closed\n",
                                         "line:path /form\n", "line:type application/x-www-form-urlencoded\n",
                                         "line:posted name=a b&x=1\n", "line:after b'\\r\\n\\r\\n'\n", "closed\n"}))
      << run.log;
   // Status lines and headers never reach the script.
   EXPECT_EQ(run.log.find("line:HTTP/"), std::string::npos);
   EXPECT_EQ(run.log.find("line:Content-Type"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// A listening object in this process

class TcpListenNetTest : public ConsoleTest
{
protected:
   void SetUp() override
   {
      ConsoleTest::SetUp();
      ResourceManagerImpl::create();
      Sim::init();
      Namespace::global()->addCommand(StringTable->insert("echo"), echoCb, "", 0, 0);
      sOut.clear();
      Con::setVariable("Pref::Net::BindAddress", "");
      game = new DemoGame;
      ASSERT_TRUE(Net::init());
   }

   void TearDown() override
   {
      Sim::shutdown();
      Net::shutdown();
      delete game;
      ResourceManagerImpl::destroy();
      ConsoleTest::TearDown();
   }

   /// Runs the network part of main-loop passes until done() or five seconds passed.
   bool pumpUntil(const std::function<bool()>& done)
   {
      for (int pass = 0; pass < 500; pass++)
      {
         Net::process();
         game->processEvents();
         if (done())
            return true;
         std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return false;
   }

   DemoGame* game = nullptr;
};

TEST_F(TcpListenNetTest, AcceptedConnectionTakenOverByScriptOrClosed)
{
   Con::evaluate("new TCPObject(Srv);\n"
                 "function Srv::onConnectRequest(%this, %address, %tag) {\n"
                 "   echo(\"request from \" @ getSubStr(%address, 0, 13));\n"
                 "   if ($takeIt) new TCPObject(Conn, %tag);\n"
                 "}\n"
                 "function Conn::onLine(%this, %line) { echo(\"line:\" @ %line); %this.send(\"echo \", %line, \"\\n\"); }\n"
                 "function Conn::onDisconnect(%this) { echo(\"client gone\"); }\n",
                 false, nullptr);
   TCPObject* server = dynamic_cast<TCPObject*>(Sim::findObject("Srv"));
   ASSERT_NE(server, nullptr);
   const int port = listenOnSomePort([&](int p) {
      server->listen(U16(p));
      return server->getTag() != InvalidSocket;
   });
   ASSERT_GT(port, 0);
   EXPECT_EQ(server->getState(), U32(TCPObject::StateListening));

   Con::setBoolVariable("takeIt", true);
   TestClient client;
   ASSERT_TRUE(client.connectTo(port));
   client.send("hi\nthere\n");
   std::string answer;
   ASSERT_TRUE(pumpUntil([&] {
      answer += client.take();
      return answer == "echo hi\necho there\n";
   })) << sOut << answer;
   EXPECT_TRUE(sOut.find("request from IP:127.0.0.1:") != std::string::npos) << sOut;
   client.close();
   ASSERT_TRUE(pumpUntil([] { return sOut.find("client gone") != std::string::npos; })) << sOut;

   // A request no script object takes over is closed, not left open.
   Con::setBoolVariable("takeIt", false);
   TestClient ignored;
   ASSERT_TRUE(ignored.connectTo(port));
   ASSERT_TRUE(pumpUntil([&] {
      ignored.take();
      return ignored.closedByPeer;
   }));
}
} // namespace
