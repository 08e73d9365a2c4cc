// Sound effects between two copies of the program on loopback, with the sounds of
// tests/zph/data/sounds: audio banks as a client with audio receives them (a playIndex out of
// range arrives as -1, names after the first empty one are not sent, a client lacking one of a
// bank's files fails its datablock transfer), and a non-looping sound effect of infinite
// lifetime started by a dedicated server, which cannot measure the sound: the server keeps -1,
// the client gives the effect its sound's length and plays the whole sound, measured in the
// recording of OpenAL's wave back end.
#include "../audioConfig.h"
#include "../netPrograms.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

using namespace netPrograms;

namespace
{
// Returns the file's bytes unchanged, binary mode and stream-buffer iterators skipping no
// whitespace. A file that cannot be opened gives an empty string, not an error, so the trouble
// would show only later, in the program that is handed it.
std::string soundFile(const char* name)
{
   std::ifstream file(std::string(VELMAR_TEST_DATA) + "/sounds/" + name, std::ios::binary);
   return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

/// The caster's shape: the demo's crate.
std::string crate()
{
   std::ifstream in(VELMAR_TEST_DATA "/../../../game/QMV/data/crate.dts", std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(in), {});
}

// The banks sit on either side of the limits: playIndex 31 is kept while 40 arrives as -1, and
// GapBank leaves index 3 empty so that its name at index 4 lies beyond the gap. BanksIn is sent
// from onDataBlocksDone, so only a client that completed the transfer runs its handler. The server
// counts drops and quits after the second, so it serves exactly two clients in turn.
const char* const BankServerScript = R"X(
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock AudioDescription(BankTone) { volume = 1; };
datablock zphAudioBank(FarBank) { description = BankTone; path = "QMV/sounds"; filenames[0] = "a.ogg"; playIndex = 40; };
datablock zphAudioBank(EdgeBank) { description = BankTone; path = "QMV/sounds"; filenames[0] = "a.ogg"; playIndex = 31; };
datablock zphAudioBank(GapBank) { description = BankTone; path = "QMV/sounds"; filenames[0] = "a.ogg";
   filenames[1] = "b.ogg"; filenames[2] = "a.ogg"; filenames[4] = "b.ogg"; };
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }
function GameConnection::onDataBlocksDone(%this, %sequence)
{
   commandToClient(%this, 'BanksIn', FarBank.getId(), EdgeBank.getId(), GapBank.getId());
}
function GameConnection::onDrop(%this, %reason) { $clients++; if ($clients == 2) schedule(300, 0, quit); }
schedule(120000, 0, quit);
)X";

// The text in more is placed before the connection is made, so its handlers exist when the
// server's first command arrives; they end the session through the global $c. A connection error
// also leads to an ordinary quit, so an exit code of 0 does not show that the transfer worked, and
// the tests must look at the log.
std::string clientScript(int port, const std::string& more = "")
{
   return "setNetPort(0);\n"
          "echo(\"CLIENT audio\" SPC OpenALInitDriver());\n"
          "function GameConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\"); "
          "schedule(200, 0, quit); }\n" +
          more +
          "$c = new GameConnection();\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) + "\");\nschedule(60000, 0, quit);\n";
}

// Index 2 is the last name before the gap and should arrive; index 3 was empty on the server;
// index 4 was set there but should read empty here. Deleting $c is what makes the server count
// this client as gone.
const char* const BankReport = R"X(
function clientCmdBanksIn(%far, %edge, %gap)
{
   echo("CLIENT playIndex" SPC %far.playIndex SPC %edge.playIndex);
   echo("CLIENT names [" @ %gap.filenames[2] @ "] [" @ %gap.filenames[3] @ "] [" @ %gap.filenames[4] @ "]");
   $c.delete();
   schedule(200, 0, quit);
}
)X";
} // namespace

TEST(SoundNetTest, BanksArriveAsSentAndAClientLackingAFileFailsItsTransfer)
{
   useAudioConfig("alsoft-null.conf");
   Program server;
   server.run(BankServerScript);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();

   Program whole;
   whole.run(clientScript(port, BankReport), {{"QMV/sounds/a.ogg", soundFile("a.ogg")}, {"QMV/sounds/b.ogg", soundFile("b.ogg")}});
   ASSERT_EQ(whole.wait(90), 0) << whole.log();
   // This client is given a.ogg but not b.ogg, which GapBank names at index 1, before the gap, so
   // the missing file is one that really is sent.
   Program lacking;
   lacking.run(clientScript(port, BankReport), {{"QMV/sounds/a.ogg", soundFile("a.ogg")}});
   ASSERT_EQ(lacking.wait(90), 0) << lacking.log();
   server.stop();

   EXPECT_TRUE(contains(server.log(), "zphAudioBank(GapBank): filenames after the first empty one are not sent."))
      << server.log();
   // The first line checked proves that OpenAL started; the header's rule about missing files is
   // for a client with audio, so the rest would mean little without it.
   const std::string log = whole.log();
   EXPECT_TRUE(contains(log, "CLIENT audio 1")) << log;
   EXPECT_TRUE(contains(log, "CLIENT playIndex -1 31\n")) << log;
   EXPECT_TRUE(contains(log, "CLIENT names [a.ogg] [] []\n")) << log;

   // Both halves are needed: no report shows that the transfer was never completed, and the error
   // line shows that the client was told so instead of merely running into its time limit.
   EXPECT_FALSE(contains(lacking.log(), "CLIENT playIndex")) << lacking.log();
   EXPECT_TRUE(contains(lacking.log(), "CLIENT error [")) << lacking.log();
}

namespace
{
// The order of callbacks matters: datablocks first, then ghosting, and the effectron starts only
// once the always-scoped ghosts have arrived, so that the client already has Caster to resolve the
// "caster" constraint. The effectron lasts 3 s, well beyond the 1 s beep, so its own end cannot be
// what cuts the sound.
const char* const SoundServerScript = R"X(
setNetPort(0);
echo("PORT" SPC getNetPort());
new SimGroup(MissionCleanup);
datablock StaticShapeData(CasterData) { shapeFile = "QMV/data/crate.dts"; };
// At the client's listener (no control object: the origin), so that the sound is heard whole.
new StaticShape(Caster) { dataBlock = CasterData; position = "0 0 0"; };
MissionCleanup.add(Caster);
Caster.setScopeAlways();
datablock AudioDescription(OnceTone) { volume = 1; isLooping = false; };
datablock AudioProfile(BeepSound) { filename = "QMV/sounds/beep.wav"; description = OnceTone; };
datablock zphEffectWrapperData(BeepW) { effect = BeepSound; lifetime = -1; posConstraint = "caster"; };
datablock zphEffectronData(BeepFx) { duration = 3; addEffect = BeepW; };
echo("SERVER lifetime" SPC BeepW.lifetime);
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }
function GameConnection::onDataBlocksDone(%this, %sequence) { %this.activateGhosting(); }
function GameConnection::onGhostAlwaysObjectsReceived(%this)
{
   zphNewClientNotify(%this);
   startEffectron(BeepFx, Caster, "caster");
   commandToClient(%this, 'Started', BeepW.getId());
}
function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }
schedule(90000, 0, quit);
)X";

// Reads the lifetime from the client's copy of the wrapper, then stays for 3.5 s, longer than the
// effectron's 3 s, so that a second playing would also be recorded.
const char* const SoundClientPart = R"X(
function clientCmdStarted(%wrapper)
{
   echo("CLIENT lifetime" SPC %wrapper.lifetime);
   schedule(3500, 0, leave);
}
function leave() { $c.delete(); schedule(200, 0, quit); }
)X";

/// The longest run of 10 ms windows (220 samples at 22050 Hz) that hold sound.
U32 longestSoundingRun(const std::vector<S16>& samples)
{
   U32 run = 0, longest = 0;
   // Only full windows are counted: 1000 samples make 4 windows and the last 120 are ignored.
   // Written with w + 1 the test needs no subtraction, so an empty recording simply gives 0.
   for (size_t w = 0; (w + 1) * 220 <= samples.size(); w++)
   {
      // A double, because squares of 16-bit samples reach about 1.07e9 and 220 of them would
      // overflow a 32-bit sum.
      double energy = 0;
      for (size_t i = w * 220; i < (w + 1) * 220; i++)
         energy += double(samples[i]) * samples[i];
      // A window sounds if its root mean square is above 300; a steady level of exactly 300 counts
      // as silence. One silent window sets the run back to 0, so separate sounds are not added
      // together.
      run = std::sqrt(energy / 220) > 300 ? run + 1 : 0;
      longest = std::max(longest, run);
   }
   return longest;
}
} // namespace

TEST(SoundNetTest, ADedicatedServerLeavesTheLifetimeToItsClientWhichPlaysTheWholeSound)
{
   const std::string beep = soundFile("beep.wav");
   Program server;
   server.run(SoundServerScript, {{"QMV/sounds/beep.wav", beep}, {"QMV/data/crate.dts", crate()}});
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();

   // A writable array, not a pointer to a literal, because mkdtemp replaces the six X characters
   // in place.
   char pattern[] = "/tmp/velmarBeepXXXXXX";
   const std::string folder = mkdtemp(pattern);
   const std::string recording = folder + "/heard.wav";
   useWaveConfig(folder + "/wave.conf", recording, false);
   Program client;
   client.run(clientScript(port, SoundClientPart), {{"QMV/sounds/beep.wav", beep}, {"QMV/data/crate.dts", crate()}});
   // The recording is read only after the client has exited, when nothing more will be written to
   // it.
   ASSERT_EQ(client.wait(90), 0) << client.log();
   server.stop();

   EXPECT_TRUE(contains(server.log(), "SERVER lifetime -1\n")) << server.log();
   EXPECT_FALSE(contains(server.log(), "zphEA_SoundDesc::prepEffect()")) << server.log();
   // Fatal, because the bounds below are worked out from this length of 1 s.
   ASSERT_TRUE(contains(client.log(), "CLIENT lifetime 1\n")) << client.log();
   // The 1 s beep, whole: not cut at once by a lifetime of 0, and not played twice.
   const std::vector<S16> samples = readRecording(recording);
   const U32 sounding = longestSoundingRun(samples);
   // One second is 100 windows of 10 ms, and the bounds leave room for quiet edges and for partly
   // filled windows. A sound cut at once would give close to 0, and two playings back to back
   // about 200.
   EXPECT_GE(sounding, 80u) << client.log();
   EXPECT_LE(sounding, 105u);
   std::filesystem::remove_all(folder);
}
