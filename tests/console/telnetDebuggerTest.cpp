// The telnet debugger with a real loopback client. While execution is stopped the main thread
// stays inside the interpreter, so the client side of a stop runs on a thread of its own.
#include "../platform/netTestFixture.h"
#include "console/codeBlock.h"
#include "console/telnetDebugger.h"
#include <sys/time.h>

namespace
{
/// A debugger client: blocking reads with a timeout, one protocol line at a time.
class DebugClient : public TestClient
{
public:
   std::string buffered;

   bool open(int port)
   {
      if (!connectTo(port))
         return false;
      timeval timeout = {5, 0};
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
      return true;
   }
   /// The next line without its CR LF; "<timeout>" or "<closed>" when none comes.
   std::string line()
   {
      for (;;)
      {
         const size_t end = buffered.find("\r\n");
         if (end != std::string::npos)
         {
            std::string got = buffered.substr(0, end);
            buffered.erase(0, end + 2);
            return got;
         }
         char chunk[4096];
         const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
         if (n == 0)
            return "<closed>";
         if (n < 0)
            return "<timeout>";
         buffered.append(chunk, size_t(n));
      }
   }
   /// The next line that is not console output.
   std::string reply()
   {
      std::string got;
      do
         got = line();
      while (got.rfind("COUT ", 0) == 0);
      return got;
   }
   void command(const std::string& text) { send(text + "\n"); }
};

const char* const ScriptName = "scripts/dbg.cs";
const char* const Script = "function add(%a, %b)\n"       // 1
                           "{\n"                          // 2
                           "   %sum = %a + %b;\n"         // 3
                           "   return %sum;\n"            // 4
                           "}\n"                          // 5
                           "$result = add(2, 3);\n"       // 6
                           "// a comment\n"               // 7
                           "echo(\"done \" @ $result);\n"; // 8
} // namespace

class TelnetDebuggerNetTest : public NetTest
{
protected:
   int port = 0;
   DebugClient client;

   void SetUp() override
   {
      NetTest::SetUp();
      TelnetDebugger::create();
   }

   void TearDown() override
   {
      client.close();
      TelnetDebugger::destroy();
      NetTest::TearDown();
   }

   void pass() override
   {
      Net::process();
      TelDebugger->process();
      game->processEvents();
   }

   /// Opens the debugger's listener with these settings on some free port (kept in port).
   void listen(const char* password, bool waitForClient = false)
   {
      port = listenOnSomePort([&](int candidate) {
         TelDebugger->setParameters(candidate, password, waitForClient);
         return !logHas("unable to listen on port " + std::to_string(candidate));
      });
      ASSERT_NE(port, 0);
   }

   void connectClient()
   {
      listen("pw");
      ASSERT_TRUE(client.open(port));
      client.command("pw");
      ASSERT_TRUE(pumpUntil([&] { return TelDebugger->isConnected(); }));
      EXPECT_EQ(client.line(), "PASS Connected.");
   }

   void passes(int count)
   {
      for (int i = 0; i < count; i++)
      {
         pass();
         std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
   }

   /// Sends a command and runs passes until its reply has come back.
   std::string ask(const std::string& command)
   {
      client.command(command);
      std::string got;
      std::thread reader([&] { got = client.reply(); });
      pumpUntil([&] { return !got.empty(); });
      reader.join();
      return got;
   }

   /// Runs the script while the client thread drives the debugger.
   void runWhileClient(const char* script, const std::function<void()>& session, const char* name = ScriptName)
   {
      std::thread driver(session);
      Con::evaluate(script, false, name);
      driver.join();
   }
};

TEST_F(TelnetDebuggerNetTest, PublishesItsVersion)
{
   EXPECT_EQ(Con::getIntVariable("$dbgVersion"), 2);
}

TEST_F(TelnetDebuggerNetTest, BreakpointStopsShowsStackEvaluatesStepsAndContinues)
{
   connectClient();
   // Set before the file is loaded: it attaches when the file's code block appears.
   client.command("BRKSET scripts/dbg.cs 3 false 0 true");
   EXPECT_EQ(ask("FILELIST").rfind("FILELISTOUT", 0), 0u);

   std::vector<std::string> transcript;
   runWhileClient(Script, [&] {
      transcript.push_back(client.reply()); // LOAD
      transcript.push_back(client.reply()); // BREAK at line 3
      client.command("EVAL 1 0 %a + %b");
      transcript.push_back(client.reply());
      client.command("EVAL 2 1 $result");
      transcript.push_back(client.reply());
      client.command("STEPIN");
      transcript.push_back(client.reply()); // RUNNING
      transcript.push_back(client.reply()); // BREAK at line 4
      client.command("EVAL 3 0 %sum");
      transcript.push_back(client.reply());
      client.command("CONTINUE");
      transcript.push_back(client.reply());
      transcript.push_back(client.line()); // the echo after the run went on
   });
   EXPECT_EQ(transcript, (std::vector<std::string>{
                            "LOAD scripts/dbg.cs",
                            "BREAK scripts/dbg.cs 3 add scripts/dbg.cs 6 <none>",
                            "EVALOUT 1 5",
                            "EVALOUT 2 \"\"",
                            "RUNNING",
                            "BREAK scripts/dbg.cs 4 add scripts/dbg.cs 6 <none>",
                            "EVALOUT 3 5",
                            "RUNNING",
                            "COUT done 5",
                         }));
   EXPECT_EQ(Con::getIntVariable("$result"), 5);
}

TEST_F(TelnetDebuggerNetTest, StepOverRunsTheCallWithoutStopping)
{
   connectClient();
   client.command("BRKSET scripts/dbg.cs 6 false 0 true");
   ask("FILELIST");
   std::vector<std::string> transcript;
   runWhileClient(Script, [&] {
      client.reply(); // LOAD
      transcript.push_back(client.reply());
      client.command("STEPOVER");
      transcript.push_back(client.reply());
      transcript.push_back(client.reply());
      client.command("CONTINUE");
      transcript.push_back(client.reply());
   });
   EXPECT_EQ(transcript, (std::vector<std::string>{
                            "BREAK scripts/dbg.cs 6 <none>",
                            "RUNNING",
                            "BREAK scripts/dbg.cs 8 <none>",
                            "RUNNING",
                         }));
}

TEST_F(TelnetDebuggerNetTest, PassCountStopsOnEveryThirdHit)
{
   connectClient();
   client.command("BRKSET scripts/loop.cs 2 false 3 true");
   ask("FILELIST");
   std::vector<std::string> stops;
   runWhileClient("for (%i = 1; %i <= 7; %i++)\n"
                  "   $hits++;\n",
                  [&] {
                     client.reply(); // LOAD
                     for (int stop = 0; stop < 2; stop++)
                     {
                        if (client.reply().rfind("BREAK", 0) != 0)
                           return;
                        client.command("EVAL x 0 %i");
                        stops.push_back(client.reply());
                        client.command("CONTINUE");
                        client.reply();
                     }
                  },
                  "scripts/loop.cs");
   EXPECT_EQ(stops, (std::vector<std::string>{"EVALOUT x 3", "EVALOUT x 6"}));
   EXPECT_EQ(Con::getIntVariable("$hits"), 7);
}

// A watch names an array element by its joined name as the code does by its indices: a global
// and a local of two indices, one of them a text with a space, read both ways and in any case.
TEST_F(TelnetDebuggerNetTest, WatchesReadElementsByTheirJoinedNames)
{
   connectClient();
   client.command("BRKSET scripts/watch.cs 4 false 0 true");
   ask("FILELIST");
   std::vector<std::string> watches;
   runWhileClient("function fill(%p)\n"                                          // 1
                  "{\n"                                                          // 2
                  "   for (%i = 0; %i < 2; %i++) { $inv[%p, \"Ammo\"] += 5; %h[%p, \"x y\"] = %i + 7; %h[%p, \"ab\"] = %p; }\n" // 3
                  "   return %h[%p, \"x y\"];\n"                                 // 4
                  "}\n"                                                          // 5
                  "fill(2);\n",                                                  // 6
                  [&] {
                     client.reply(); // LOAD
                     if (client.reply().rfind("BREAK", 0) != 0)
                        return;
                     for (const char* watch : {"$inv2_ammo", "$INV[2, \"AMMO\"]", "%h[2, \"X Y\"]", "%h2_AB", "%H[%p, \"ab\"]"})
                     {
                        client.command(std::string("EVAL w 0 ") + watch);
                        watches.push_back(client.reply());
                     }
                     client.command("CONTINUE");
                     client.reply();
                  },
                  "scripts/watch.cs");
   EXPECT_EQ(watches, (std::vector<std::string>{"EVALOUT w 10", "EVALOUT w 10", "EVALOUT w 8", "EVALOUT w 2",
                                                "EVALOUT w 2"}));
}

TEST_F(TelnetDebuggerNetTest, BreakpointsOnLinesWithoutCodeMoveOrAreDropped)
{
   Con::evaluate(Script, false, ScriptName); // the function keeps the block loaded
   connectClient();
   EXPECT_EQ(ask("BRKSET scripts/dbg.cs 7 false 0 true"), "BRKMOV scripts/dbg.cs 7 8");
   EXPECT_EQ(ask("BRKSET scripts/dbg.cs 40 false 0 true"), "BRKCLR scripts/dbg.cs 40");
   EXPECT_EQ(ask("BREAKLIST scripts/dbg.cs"), "BREAKLISTOUT scripts/dbg.cs 2 2 4 1 1");
   EXPECT_EQ(ask("BREAKLIST nothing.cs"), "DBGERR No such file!");
   EXPECT_EQ(ask("NONSENSE"), "DBGERR Invalid command!");
   EXPECT_EQ(ask("BRKVARSET x 1 y"), "addVariableBreakpoint");
}

TEST_F(TelnetDebuggerNetTest, ClearOnHitStopsOnce)
{
   connectClient();
   client.command("BRKSET scripts/clear.cs 2 true 0 true");
   ask("FILELIST");
   int breaks = 0;
   runWhileClient("for (%i = 1; %i <= 3; %i++)\n"
                  "   $n++;\n"
                  "echo(\"end\");\n",
                  [&] {
                     for (std::string got = client.reply(); got != "COUT end" && got[0] != '<'; got = client.line())
                        if (got.rfind("BREAK", 0) == 0)
                        {
                           breaks++;
                           client.command("CONTINUE");
                        }
                  },
                  "scripts/clear.cs");
   EXPECT_EQ(breaks, 1);
}

TEST_F(TelnetDebuggerNetTest, ClientThatLeavesWhileStoppedLetsTheProgramGoOn)
{
   connectClient();
   client.command("BRKSET scripts/dbg.cs 3 false 0 true");
   ask("FILELIST");
   runWhileClient(Script, [&] {
      client.reply();
      client.reply();
      client.close();
   });
   EXPECT_EQ(Con::getIntVariable("$result"), 5);
   EXPECT_FALSE(TelDebugger->isConnected());
}

TEST_F(TelnetDebuggerNetTest, PasswordRulesAndASecondClient)
{
   listen("pw");
   ASSERT_TRUE(client.open(port));
   ASSERT_TRUE(pumpUntil([&] { return logHas("Debugger connection from 127.0.0.1"); }));
   DebugClient second;
   ASSERT_TRUE(second.open(port));
   passes(30);
   EXPECT_EQ(second.line(), "<closed>");

   client.command("pwx");
   passes(30);
   EXPECT_EQ(client.line(), "PASS WrongPassword.");
   EXPECT_EQ(client.line(), "<closed>");

   // An empty password admits nobody.
   TelDebugger->setParameters(port, "", false);
   DebugClient third;
   ASSERT_TRUE(third.open(port));
   third.command("");
   third.command("x");
   passes(30);
   EXPECT_EQ(third.line(), "PASS WrongPassword.");
}

TEST_F(TelnetDebuggerNetTest, OverlongCommandDisconnects)
{
   connectClient();
   client.send(std::string(TelnetDebugger::LineBufferSize, 'A'));
   ASSERT_TRUE(pumpUntil([&] { return !TelDebugger->isConnected(); }));
   EXPECT_EQ(client.line(), "<closed>");
}

TEST_F(TelnetDebuggerNetTest, WaitingForAClientNeverHangsWithoutAListener)
{
   listen("pw");
   TelDebugger->setParameters(0, "pw", true);
   Con::setVariable("Pref::Net::BindAddress", "not an address");
   Con::evaluate(("dbgSetParameters(" + std::to_string(port) + ", \"pw\", true);").c_str());
   EXPECT_EQ(Con::evaluate("return dbgIsConnected();"), std::string("0"));
}

TEST_F(TelnetDebuggerNetTest, WaitForClientReturnsAfterPasswordAndContinue)
{
   // The port is found free without waiting; the waiting call then listens on it again.
   listen("pw");
   std::thread remote([&] {
      // A connection that reaches the first listener before the waiting call listens again
      // goes down with that listener, so the client tries again until the waiting debugger
      // lets it in.
      for (int i = 0; i < 500; i++)
      {
         DebugClient late;
         if (late.open(port))
         {
            late.command("pw");
            if (late.line() == "PASS Connected.")
            {
               late.command("CONTINUE");
               late.line(); // held open until the debugger goes
               return;
            }
         }
         std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
   });
   TelDebugger->setParameters(port, "pw", true);
   EXPECT_TRUE(TelDebugger->isConnected());
   TelDebugger->disconnect();
   remote.join();
}

// With a client attached, a recursive call of one number (which the interpreter otherwise
// makes inside the caller's loop) shows every frame at a stop, evaluates in the frame asked
// for, steps out and gives its result.
TEST_F(TelnetDebuggerNetTest, ARecursiveNumberCallShowsItsFramesAndStepsOut)
{
   const char* const name = "scripts/rdbg.cs";
   const char* const script = "function rDbg(%n) {\n"         // 1
                              "   if (%n < 1) return 0;\n"     // 2
                              "   return rDbg(%n - 1) + %n;\n" // 3
                              "}\n"                            // 4
                              "$result = rDbg(3);\n"           // 5
                              "echo(\"done \" @ $result);\n";  // 6
   connectClient();
   client.command("BRKSET scripts/rdbg.cs 2 false 0 %n==0");
   ask("FILELIST");
   std::vector<std::string> transcript;
   runWhileClient(
      script,
      [&] {
         client.reply(); // LOAD
         transcript.push_back(client.reply());
         client.command("EVAL 1 0 %n");
         transcript.push_back(client.reply());
         client.command("EVAL 2 2 %n");
         transcript.push_back(client.reply());
         client.command("STEPOUT");
         transcript.push_back(client.reply());
         transcript.push_back(client.reply());
         client.command("EVAL 3 0 %n");
         transcript.push_back(client.reply());
         client.command("CONTINUE");
         transcript.push_back(client.reply());
         transcript.push_back(client.line());
      },
      name);
   // Stepping out goes on to the next line begun in a frame outside: the callers each end
   // the line they were in, so the next is the file's.
   EXPECT_EQ(transcript, (std::vector<std::string>{
                            "BREAK scripts/rdbg.cs 2 rDbg scripts/rdbg.cs 3 rDbg scripts/rdbg.cs 3 rDbg scripts/rdbg.cs 3"
                            " rDbg scripts/rdbg.cs 5 <none>",
                            "EVALOUT 1 0",
                            "EVALOUT 2 2",
                            "RUNNING",
                            "BREAK scripts/rdbg.cs 6 <none>",
                            "EVALOUT 3 \"\"",
                            "RUNNING",
                            "COUT done 6",
                         }));
   EXPECT_EQ(Con::getIntVariable("$result"), 6);
}
