// The telnet console with real loopback clients: the password prompts, both access levels,
// script lines that run and print back, and the disabled levels.
#include "../platform/netTestFixture.h"
#include "console/telnetConsole.h"
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>

namespace
{
const std::string Greeting = std::string("Velmar Telnet Remote Console\r\n\r\nEnter Password:") + '\0';
const std::string Retry = "Nope... try agian.\r\nEnter Password:";

std::string consoleLine(const std::string& text)
{
   return text + '\0' + "\r\n";
}
} // namespace

class TelnetConsoleNetTest : public NetTest
{
protected:
   int port = 0;

   void SetUp() override
   {
      NetTest::SetUp();
      TelnetConsole::create();
      Con::setVariable("Con::Prompt", "% ");
   }

   void TearDown() override
   {
      TelnetConsole::destroy();
      NetTest::TearDown();
   }

   void pass() override
   {
      Net::process();
      TelConsole->process();
      game->processEvents();
   }

   /// Runs passes until the client has received want in total; what it received.
   std::string readUntil(TestClient& client, const std::string& want, std::string got = "")
   {
      pumpUntil([&] {
         got += client.take();
         return got.size() >= want.size() || client.closedByPeer;
      });
      return got;
   }

   void expectReceive(TestClient& client, const std::string& want)
   {
      EXPECT_EQ(readUntil(client, want), want);
   }

   /// Opens the console's listener with these settings on some free port (kept in port).
   void listen(const char* telnetPassword, const char* listenPassword, bool remoteEcho)
   {
      port = listenOnSomePort([&](int candidate) {
         TelConsole->setTelnetParameters(candidate, telnetPassword, listenPassword, remoteEcho);
         return !logHas("unable to listen on port " + std::to_string(candidate));
      });
      ASSERT_NE(port, 0);
   }

   void connect(TestClient& client)
   {
      ASSERT_TRUE(client.connectTo(port));
      expectReceive(client, Greeting);
   }
};

TEST_F(TelnetConsoleNetTest, FullAccessSessionRunsScriptLines)
{
   listen("secret", "listen", false);
   TestClient client;
   connect(client);
   EXPECT_TRUE(logHas("Telnet connection from 127.0.0.1"));

   client.send("wrong\r\n");
   expectReceive(client, Retry);
   client.send("secret\r\n");
   expectReceive(client, "\r\n% ");

   // A completed line is echoed whole before it runs, with or without remote echo.
   const std::string line = "echo(\"sum \" @ 40 + 2);";
   client.send(line + "\n");
   expectReceive(client, line + "\r\n% " + consoleLine("sum 42"));
   EXPECT_FALSE(logHas("secret")) << "the password is never printed";
}

TEST_F(TelnetConsoleNetTest, ThirdWrongPasswordEndsTheClientAndDropsTheRest)
{
   listen("secret", "", false);
   TestClient client;
   connect(client);
   client.send("a\nb\nc\necho(\"never\");\nsecret\n");
   const std::string want = Retry + Retry + "Too many tries... cya.";
   EXPECT_EQ(readUntil(client, want + "x"), want);
   EXPECT_TRUE(client.closedByPeer);
   EXPECT_FALSE(logHas("never"));
}

TEST_F(TelnetConsoleNetTest, PasswordIsComparedOverTheWholeLine)
{
   listen("secret", "", false);
   TestClient client;
   connect(client);
   client.send("secretX\n");
   expectReceive(client, Retry);
   client.send("secre\n");
   expectReceive(client, Retry);
}

TEST_F(TelnetConsoleNetTest, ListenOnlyClientSeesLinesButRunsNothing)
{
   listen("secret", "listen", true);
   TestClient client;
   connect(client);
   client.send("listen\n");
   expectReceive(client, "\r\nConnected.\r\n");
   client.send("echo(\"typed\");\n");
   expectReceive(client, "\r\n");
   EXPECT_FALSE(logHas("typed"));
   Con::printf("from the game");
   expectReceive(client, consoleLine("from the game"));
}

TEST_F(TelnetConsoleNetTest, EmptyPasswordDisablesItsLevel)
{
   listen("secret", "", false);
   TestClient client;
   connect(client);
   client.send("\n");
   expectReceive(client, Retry);
   Con::printf("hidden");
   for (int i = 0; i < 20; i++)
      pass();
   EXPECT_EQ(client.take(), "");
}

TEST_F(TelnetConsoleNetTest, EchoAndBackspaceInFullAccess)
{
   listen("pw", "", true);
   TestClient client;
   connect(client);
   client.send("pw\n");
   expectReceive(client, "\r\n% ");
   client.send(std::string("\bab\bc"));
   expectReceive(client, std::string("ab\b \bc"));
}

TEST_F(TelnetConsoleNetTest, SamePortChangesNothingAndPortZeroCloses)
{
   listen("first", "", false);
   TelConsole->setTelnetParameters(port, "second", "", false);
   TestClient client;
   connect(client);
   client.send("first\n");
   expectReceive(client, "\r\n% ");

   TelConsole->setTelnetParameters(0, "x", "", false);
   TestClient refused;
   EXPECT_FALSE(refused.connectTo(port));
   // The connected client stays connected.
   client.send("echo(\"still\");\n");
   expectReceive(client, "echo(\"still\");\r\n% " + consoleLine("still"));
}

TEST_F(TelnetConsoleNetTest, UnparsableBindAddressOpensNoListener)
{
   // The console's own port, closed again, so that nothing else listens there.
   listen("secret", "", false);
   TelConsole->setTelnetParameters(0, "secret", "", false);
   Con::setVariable("Pref::Net::BindAddress", "nowhere");
   TelConsole->setTelnetParameters(port, "secret", "", false);
   TestClient client;
   EXPECT_FALSE(client.connectTo(port));
}

TEST_F(TelnetConsoleNetTest, ScriptFunctionOpensTheConsoleForNetcat)
{
   port = listenOnSomePort([&](int candidate) {
      Con::evaluate(("telnetSetParameters(" + std::to_string(candidate) + ", \"secret\", \"listen\");").c_str());
      return !logHas("unable to listen on port " + std::to_string(candidate));
   });
   ASSERT_NE(port, 0);

   // nc reads its input from a pipe and writes what it receives to another.
   int toNc[2], fromNc[2];
   ASSERT_EQ(pipe(toNc), 0);
   ASSERT_EQ(pipe(fromNc), 0);
   const pid_t child = fork();
   if (child == 0)
   {
      dup2(toNc[0], 0);
      dup2(fromNc[1], 1);
      ::close(toNc[1]);
      ::close(fromNc[0]);
      execlp("nc", "nc", "-N", "127.0.0.1", std::to_string(port).c_str(), static_cast<char*>(nullptr));
      _exit(127);
   }
   ::close(toNc[0]);
   ::close(fromNc[1]);
   fcntl(fromNc[0], F_SETFL, O_NONBLOCK);
   const std::string input = "secret\necho(\"from nc\");\n";
   ASSERT_EQ(write(toNc[1], input.data(), input.size()), ssize_t(input.size()));

   std::string got;
   const std::string want = Greeting + "\r\n% echo(\"from nc\");\r\n% " + consoleLine("from nc");
   pumpUntil([&] {
      char buffer[512];
      const ssize_t n = read(fromNc[0], buffer, sizeof(buffer));
      if (n > 0)
         got.append(buffer, size_t(n));
      return got.size() >= want.size();
   });
   EXPECT_EQ(got, want);
   ::close(toNc[1]);
   ::close(fromNc[0]);
   kill(child, SIGTERM);
   waitpid(child, nullptr, 0);
}
