// The demo mod's network game (game/QMV/main.cs run by the program itself) as a user and a
// hostile peer meet it: a password is never echoed, a client answers no connect requests, a
// peer's escape sequences reach the terminal shown escaped, and a client whose connection
// cannot be made, fails or goes silent says why and quits.
#include "../netPrograms.h"
#include "programRun.h"
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace
{
using namespace netPrograms;

/// The demo mod's script, with lines of a test after it.
std::string demoMod(const std::string& extra = "")
{
   const std::string demo = readFile(VELMAR_DEMO_MOD);
   EXPECT_FALSE(demo.empty());
   return demo + extra;
}

/// A dedicated demo server on a port the system picks; its port, or "" when it did not start.
std::string startServer(Program& server, const std::vector<std::string>& extraArguments = {})
{
   std::vector<std::string> arguments = {"-dedicated", "-port", "0"};
   arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
   server.run(demoMod(), {}, VELMAR_BINARY_DIR "/velmar", arguments);
   std::string port;
   return server.waitForLine("Dedicated server listening on UDP port ", &port) ? port.substr(0, port.find(' ')) : "";
}

/// Whether a connect challenge request to the port on loopback gets any answer within a second.
bool answersAChallenge(int port)
{
   const int peer = ::socket(AF_INET, SOCK_DGRAM, 0);
   sockaddr_in to = {};
   to.sin_family = AF_INET;
   to.sin_port = htons(uint16_t(port));
   to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
   const uint8_t request[5] = {26, 1, 2, 3, 4}; // type, then the handshake sequence
   ::sendto(peer, request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
   pollfd p = {peer, POLLIN, 0};
   const bool answered = ::poll(&p, 1, 1000) > 0;
   ::close(peer);
   return answered;
}
} // namespace

// Both sides started with a password: neither prints it, the client answers no connect
// requests while it plays, and the client's name, which carries an escape sequence that would
// clear a terminal, shows escaped on the server's terminal and as it came in its console.log.
TEST(DemoModNetTest, PasswordsStayHiddenClientsServeNoOneAndPeerTextIsShownEscaped)
{
   Program server;
   const std::string port = startServer(server, {"-password", "swordfish"});
   ASSERT_FALSE(port.empty()) << server.log();
   const std::string name = "Eve\x1b[2J";
   Program client;
   client.run(demoMod(), {}, VELMAR_BINARY_DIR "/velmar",
              {"-connect", "127.0.0.1:" + port, "-name", name, "-password", "swordfish"});
   std::string clientPort;
   ASSERT_TRUE(client.waitForLine("UDP initialized on port ", &clientPort)) << client.log();
   ASSERT_TRUE(client.waitForLine("Connected.")) << client.log();
   EXPECT_TRUE(answersAChallenge(std::atoi(port.c_str()))) << "the server does answer";
   EXPECT_FALSE(answersAChallenge(std::atoi(clientPort.c_str())));
   ASSERT_EQ(client.wait(60), 0) << client.log();
   ASSERT_TRUE(server.waitForLine("[chat] " + name + ": Hello from " + name + "!")) << server.log();
   server.stop();

   for (const Program* program : {&server, &client})
   {
      EXPECT_FALSE(contains(program->log(), "swordfish")) << program->log();
      EXPECT_FALSE(contains(readFile(program->dir() + "/output.txt"), "swordfish"));
      EXPECT_TRUE(contains(program->log(), ": (hidden)")) << program->log();
   }
   const std::string terminal = readFile(server.dir() + "/output.txt");
   EXPECT_TRUE(contains(terminal, "[chat] Eve\\x1B[2J: Hello from Eve\\x1B[2J!")) << terminal;
   EXPECT_FALSE(contains(terminal, "\x1b")) << terminal;
}

// A -connect address that cannot be used, a wrong join password (which the server refuses,
// logging the reason), and a connection that breaks on a malformed packet (from the relay, in
// the server's name): the client says why and quits.
TEST(DemoModNetTest, AClientSaysWhyAndQuitsWhenItCannotPlay)
{
   Program unusable;
   unusable.run(demoMod(), {}, VELMAR_BINARY_DIR "/velmar", {"-connect", "[::1]:28000"});
   ASSERT_EQ(unusable.wait(30), 0) << unusable.log();
   EXPECT_TRUE(contains(unusable.log(), "NetConnection::connect: invalid address - [::1]:28000")) << unusable.log();
   EXPECT_TRUE(contains(unusable.log(), "Could not join [::1]:28000: Invalid address")) << unusable.log();

   Program server;
   const std::string port = startServer(server, {"-password", "swordfish"});
   ASSERT_FALSE(port.empty()) << server.log();
   Program guessing;
   guessing.run(demoMod(), {}, VELMAR_BINARY_DIR "/velmar", {"-connect", "127.0.0.1:" + port, "-password", "guess"});
   std::string guessingPort;
   ASSERT_TRUE(guessing.waitForLine("UDP initialized on port ", &guessingPort)) << guessing.log();
   ASSERT_EQ(guessing.wait(30), 0) << guessing.log();
   EXPECT_TRUE(contains(guessing.log(), "Could not join 127.0.0.1:" + port + ": CHR_PASSWORD")) << guessing.log();
   EXPECT_TRUE(server.waitForLine("Refused the connection of IP:127.0.0.1:" + guessingPort.substr(0, guessingPort.find(' ')) +
                                  ": CHR_PASSWORD"))
      << server.log();
   EXPECT_FALSE(contains(server.log(), "guess")) << server.log();

   Relay relay;
   const int relayPort = relay.run(std::atoi(port.c_str()), {"--inject", "outofrange@10/0:s2c"});
   ASSERT_GT(relayPort, 0);
   Program broken;
   broken.run(demoMod(), {}, VELMAR_BINARY_DIR "/velmar",
              {"-connect", "127.0.0.1:" + std::to_string(relayPort), "-password", "swordfish"});
   ASSERT_EQ(broken.wait(30), 0) << broken.log();
   EXPECT_TRUE(contains(broken.log(), "The connection to the server failed: Invalid packet.")) << broken.log();
   EXPECT_FALSE(contains(broken.log(), "Done driving")) << broken.log();
}

// The server vanishes while the client plays (a longer drive than the demo's, so the client is
// still there when its connection times out): the client says why and quits. The time-out
// takes some 70 s of pings the program's clock spaces out, hence a slow test.
TEST(DemoModSlowTest, AClientSaysWhyAndQuitsWhenItsServerGoesSilent)
{
   Program server;
   const std::string port = startServer(server);
   ASSERT_FALSE(port.empty()) << server.log();
   Program client;
   client.run(demoMod("$Demo::DriveSeconds = 120;\n"), {}, VELMAR_BINARY_DIR "/velmar",
              {"-connect", "127.0.0.1:" + port});
   ASSERT_TRUE(client.waitForLine("The server gave us shape ")) << client.log();
   server.kill();
   ASSERT_EQ(client.wait(120), 0) << client.log();
   EXPECT_TRUE(containsInOrder(client.log(), {"Connection to server timed out", "The server stopped answering; giving up."}))
      << client.log();
}
