// The audio layer through script on OpenAL Soft's null back end: the buffer lengths of real
// files (plain, in zip members, the ".ogg" fallback), handles, the gain table, scoring over the
// 16 hardware sources, stream times, the console functions' failure table and the datablocks'
// repairs. Each case runs in a process of its own (the library reads its config when loaded).
#include "audioFixture.h"

#include "audio/audioBuffer.h"
#include "audio/audioDataBlock.h"
#include "audio/audioEnvironment.h"
#include "audio/audioStreamSource.h"
#include "core/bitStream.h"
#include "core/zipVolumeWriter.h"
#include <limits>

// Each length is asked for through script as whole milliseconds. A file the layer can't turn into
// a buffer answers 0 and prints a message, so both the number and the message are checked for each
// entry.
TEST_F(AudioTest, TheLengthsOfRealFiles)
{
   // The oggenc file as a stored and a deflated zip member, and as "t.ogg" for "t.wav".
   const std::string ogg = readBytes(data("tone1s.ogg"));
   {
      // The writer lives in a block of its own, so it is closed and destroyed before the archive
      // is scanned and read.
      ZipVolumeWriter writer;
      ASSERT_TRUE(writer.open(at("pack.zip").c_str()));
      ASSERT_TRUE(writer.addMember("stored.ogg", ogg.data(), U32(ogg.size()), Zip::Stored));
      ASSERT_TRUE(writer.addMember("deflated.ogg", ogg.data(), U32(ogg.size()), Zip::Deflated));
      ASSERT_TRUE(writer.close());
   }
   // There is no "t.wav" in the directory, so the table's "t.wav" entry can reach 1000 ms only by
   // falling back to this file.
   place(data("tone1s.ogg"), "t.ogg");
   place(std::string(VELMAR_AUDIO_SOUNDS) + "/tenSeconds.wav", "tenSeconds.wav");
   // SetUp scanned the directory before the archive, "t.ogg" and "tenSeconds.wav" were put there.
   // Without a second scan the resource manager would not know them. Zip members are then named by
   // the archive's name without its extension, as in "pack/stored.ogg".
   scan();
   ASSERT_EQ(eval("OpenALInitDriver()"), "1");

   struct Case
   {
      const char* file;
      const char* length;
      bool invalid; // "alxGetWaveLen: invalid buffer"
   };
   const Case cases[] = {
      {"tone1s.wav", "1000", false},      {"stereo8.wav", "499", false},     {"ffmpeg.wav", "1000", false},
      {"pipe.wav", "500", false},         {"tenSeconds.wav", "10000", false}, {"bits24.wav", "0", true},
      {"float.wav", "0", true},           {"three.wav", "0", true},           {"tone1s.ogg", "1000", false},
      {"pack/stored.ogg", "1000", false}, {"pack/deflated.ogg", "1000", false}, {"t.wav", "1000", false},
      {"three.ogg", "0", true},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.file);
      // Printed lines pile up from case to case. Without the clear, the message from "bits24.wav"
      // would still be found for "tone1s.ogg", where none is expected.
      sLines.clear();
      EXPECT_EQ(eval("alxGetWaveLen(\"" + at(c.file) + "\")"), c.length);
      EXPECT_EQ(printed("alxGetWaveLen: invalid buffer"), c.invalid);
   }
   // The pipe's data size claims 2 GiB: what is read is what is there.
   ResourceHandle<AudioBuffer> pipe = AudioBuffer::findOrCreate(at("pipe.wav").c_str());
   ASSERT_FALSE(pipe.isNull());
   ALint size = 0;
   // Asks OpenAL how many bytes the buffer really holds. 22,050 bytes over the 500 ms in the table
   // is 44,100 bytes a second, which fits 16-bit mono at 22,050 Hz.
   alGetBufferi(pipe->loadALBuffer(), AL_SIZE, &size);
   EXPECT_EQ(size, 22050);
   EXPECT_EQ(eval("alxGetWaveLen(\"" + at("none.wav") + "\")"), "0");
}

// The resource can be found while no driver is open; what waits for the driver is the OpenAL
// buffer. The same resource handle is asked before and after, so an early 0 must not be remembered
// as the final answer.
TEST_F(AudioTest, NoBufferBeforeTheDriver)
{
   ResourceHandle<AudioBuffer> buffer = AudioBuffer::findOrCreate(at("tone1s.wav").c_str());
   ASSERT_FALSE(buffer.isNull());
   EXPECT_EQ(buffer->loadALBuffer(), 0u);
   EXPECT_EQ(eval("alGetString(\"AL_VERSION\")"), "");
   ASSERT_EQ(eval("OpenALInitDriver()"), "1");
   EXPECT_NE(buffer->loadALBuffer(), 0u);
   // rfind with position 0 matches at the very start, so this is a prefix test: the library's
   // release number after "ALSOFT" may differ.
   EXPECT_EQ(eval("alGetString(\"AL_VERSION\")").rfind("1.1 ALSOFT", 0), 0u);
}

// The counter fills the low 28 bits of a handle, and the looping and streaming bits 0x80000000 and
// 0x40000000 lie above it. It wraps to 1 and skips 0, because 0 is what a failed create or play
// returns.
TEST(AudioHandleTest, TheCounterWrapsToOne)
{
   EXPECT_EQ(Audio::nextHandleCounter(0), 1u);
   EXPECT_EQ(Audio::nextHandleCounter(1), 2u);
   EXPECT_EQ(Audio::nextHandleCounter(0x0FFFFFFE), 0x0FFFFFFFu);
   EXPECT_EQ(Audio::nextHandleCounter(0x0FFFFFFF), 1u);
}

TEST(AudioGainTest, EveryTableEntryRoundTrips)
{
   // Multiples of 1/128 are exact in binary floating point, so the round trip can be compared for
   // equality. It also needs the 128 gains to differ from each other: two equal entries could not
   // both map back to their own index.
   for (U32 i = 0; i < 128; i++)
   {
      SCOPED_TRACE(i);
      const F32 gain = Audio::linearToGain(F32(i) / 128.0f);
      EXPECT_EQ(Audio::gainToLinear(gain), F32(i) / 128.0f);
   }
   // Out-of-range input is clamped at both ends: a negative volume is silence and a gain above 1
   // reads as full volume. 1.0 lies one step past the loop's last input, 127/128, and still gives
   // full gain.
   EXPECT_EQ(Audio::linearToGain(-1.0f), 0.0f);
   EXPECT_EQ(Audio::linearToGain(1.0f), 1.0f);
   EXPECT_EQ(Audio::gainToLinear(1.5f), 1.0f);
}

// A gain has two scales: AL_GAIN is what the device gets, AL_GAIN_LINEAR is the volume on the
// 128-step scale. The layer stores the linear one, so a gain set by script is first moved to a
// table entry and can read back changed.
TEST_F(AudioTest, GainsAreKeptLinearAndSentThroughTheTable)
{
   startDriver();
   declare("datablock AudioDescription(Loop) { isLooping = true; };"
           "datablock AudioProfile(Hum) { filename = \"" + at("tone1s.wav") + "\"; description = Loop; };");
   const std::string handle = eval("alxPlay(Hum)");
   ASSERT_NE(handle, "0");
   // A looping sound keeps its source while the cases run, where the one-second tone played once
   // might end. Its handle prints as a negative number, so the text is parsed as a signed 64-bit
   // value and then narrowed to the handle's bits.
   const U32 source = Audio::findSource(AUDIOHANDLE(std::stoll(handle)));
   ASSERT_NE(source, Audio::InvalidSource);
   struct Case
   {
      const char* given;
      const char* linear;
      const char* read;
      F32 sent;
   };
   // 0.5 is entry 117, and 117/128 prints as 0.914062. 0.45 lies between entries 116 (0.43) and
   // 117 (0.5) and takes the lower one: 116/128 is 0.90625, and it reads back as 0.43. 2.0 is
   // clamped to 1.
   for (const Case& c : {Case{"0.5", "0.914062", "0.5", 0.5f}, Case{"0.45", "0.90625", "0.43", 0.43f},
                         Case{"2.0", "1", "1", 1.0f}})
   {
      SCOPED_TRACE(c.given);
      run("alxSourcef(\"" + handle + "\", \"AL_GAIN\", " + c.given + ");");
      EXPECT_EQ(eval("alxGetSourcef(\"" + handle + "\", \"AL_GAIN_LINEAR\")"), c.linear);
      // The lower-case name is deliberate: enum names from script are matched without regard to
      // case.
      EXPECT_EQ(eval("alxGetSourcef(\"" + handle + "\", \"al_gain\")"), c.read);
      ALfloat sent = -1;
      // Reads the source straight from OpenAL, past the layer's own record. The starting -1
      // matches no expected value, so a query that fails and writes nothing can't pass.
      alGetSourcef(source, AL_GAIN, &sent);
      EXPECT_EQ(sent, c.sent);
   }
   run("alxListenerf(\"AL_GAIN_LINEAR\", 0.5);");
   EXPECT_EQ(eval("alxGetListenerf(\"AL_GAIN\")"), "0.123");
   EXPECT_EQ(eval("alxGetListenerf(\"AL_GAIN_LINEAR\")"), "0.5");
}

TEST_F(AudioTest, SixteenSourcesAreSharedByScore)
{
   startDriver();
   // The volumes set the ranking: 0.6 beats 0.5, and 0.05 is below what is worth a source. The
   // muted pair has channel 3 to itself, so turning that channel down leaves the sounds on the
   // default channel 0 alone.
   declare("datablock AudioDescription(HalfLoop) { volume = 0.5; isLooping = true; };"
           "datablock AudioDescription(HalfOnce) { volume = 0.5; };"
           "datablock AudioDescription(Louder) { volume = 0.6; };"
           "datablock AudioDescription(Faint) { volume = 0.05; };"
           "datablock AudioDescription(Muted) { volume = 1; type = 3; };"
           "datablock AudioDescription(MutedLoop) { volume = 1; type = 3; isLooping = true; };");
   const std::string tone = "\"" + at("tone1s.wav") + "\"";
   std::vector<std::string> loops;
   // Loops hold their sources for as long as the test needs them; sixteen one-shots of a
   // one-second tone would free theirs during the checks.
   for (U32 i = 0; i < Audio::MaxSources; i++)
   {
      loops.push_back(eval("alxPlay(alxCreateSource(HalfLoop, " + tone + "))"));
      ASSERT_NE(loops.back(), "0") << i;
   }
   ASSERT_EQ(Audio::getSourceCount(), 16u);
   // A newcomer must score higher than a playing sound to take its source, and 0.5 against 0.5
   // does not. A one-shot that gets no source is refused with 0, while a loop in the same position
   // gets a handle and waits.
   EXPECT_EQ(eval("alxCreateSource(HalfOnce, " + tone + ")"), "0") << "as loud as every playing sound";
   const std::string pending = eval("alxCreateSource(HalfLoop, " + tone + ")");
   ASSERT_NE(pending, "0") << "a looping sound waits as a record";
   EXPECT_EQ(Audio::findSource(handleOf(pending)), Audio::InvalidSource);
   EXPECT_EQ(eval("alxCreateSource(Faint, " + tone + ")"), "0") << "0.05 is too quiet";

   // A louder one-shot takes the first slot; the loop culled there comes back once it has
   // ended (and no sooner than 500 ms later).
   const U32 firstSource = Audio::findSource(handleOf(loops[0]));
   // 0.6 outranks the sixteen loops at 0.5, and among equals the first slot gives way. The loop's
   // source had to be noted before this call, since afterwards its handle no longer leads to one.
   const std::string shot = eval("alxPlay(alxCreateSource(Louder, " + tone + "))");
   ASSERT_NE(shot, "0");
   EXPECT_EQ(Audio::findSource(handleOf(shot)), firstSource);
   EXPECT_EQ(Audio::findSource(handleOf(loops[0])), Audio::InvalidSource);
   EXPECT_TRUE(Audio::findStream(handleOf(loops[0])) == nullptr);
   bool backWhileTheShotPlayed = false;
   // Sources are handed back inside Audio::update, so the poll has to call it. The flag gathers
   // over all polls with |=, so a single moment with both the shot and the loop on a source is
   // enough to fail the check below.
   const bool back = waitFor([&] {
      Audio::update();
      const bool shotPlaying = eval("alxIsPlaying(" + shot + ")") == "1";
      const bool loopBack = Audio::findSource(handleOf(loops[0])) != Audio::InvalidSource;
      backWhileTheShotPlayed |= loopBack && shotPlaying;
      return loopBack;
   });
   EXPECT_TRUE(back);
   EXPECT_FALSE(backWhileTheShotPlayed);
   // The loop plays again under its old handle and without another alxPlay: the record remembers
   // that it was playing.
   EXPECT_EQ(eval("alxIsPlaying(\"" + loops[0] + "\")"), "1");

   // A channel at 0 refuses one-shots and keeps its loops silent until it is raised.
   run("alxStopAll();");
   EXPECT_EQ(eval("alxSetChannelVolume(3, 0)"), "1");
   EXPECT_EQ(eval("alxCreateSource(Muted, " + tone + ")"), "0");
   const std::string quiet = eval("alxPlay(alxCreateSource(MutedLoop, " + tone + "))");
   ASSERT_NE(quiet, "0");
   // Waiting loops get their chance in an update, so checking straight after alxPlay would prove
   // little. Several updates must pass without the silent loop taking one of the free sources.
   for (int i = 0; i < 3; i++)
      Audio::update();
   EXPECT_EQ(Audio::findSource(handleOf(quiet)), Audio::InvalidSource);
   run("alxSetChannelVolume(3, 1);");
   EXPECT_TRUE(waitFor([&] {
      Audio::update();
      return Audio::findSource(handleOf(quiet)) != Audio::InvalidSource;
   }));

   // A 2D sound sits in front of the listener at (0, 0, 1), relative to it.
   const std::string flat = eval("alxPlay(alxCreateSource(HalfOnce, " + tone + "))");
   // Each number is printed seven characters wide with three decimals, so the leading blanks
   // belong to the expected text.
   EXPECT_EQ(eval("alxGetSource3f(" + flat + ", \"AL_POSITION\")"), "  0.000   0.000   1.000");
}

TEST_F(AudioTest, HandlesCarryTheirKind)
{
   startDriver();
   declare("datablock AudioDescription(Once) { volume = 1; };"
           "datablock AudioDescription(Loop) { isLooping = true; };"
           "datablock AudioDescription(Stream) { isStreaming = true; };");
   // The three creations must follow each other directly, because each takes the next counter
   // value and the checks below rely on first + 1 and first + 2.
   const std::string once = eval("alxCreateSource(Once, \"" + at("tone1s.wav") + "\")");
   const std::string loop = eval("alxCreateSource(Loop, \"" + at("tone1s.wav") + "\")");
   const std::string stream = eval("alxCreateSource(Stream, \"" + at("tone1s.ogg") + "\")");
   // Counter values follow one another; the looping bit makes a handle negative.
   const U32 first = U32(std::stoll(once));
   // With a first handle of 1, the loop is 2 with the top bit, -2147483646 as signed text, and the
   // stream is 3 with the next bit, 1073741827.
   EXPECT_EQ(handleOf(loop), (first + 1) | 0x80000000u);
   EXPECT_EQ(handleOf(stream), (first + 2) | 0x40000000u);
   EXPECT_LT(std::stoll(loop), 0);
   EXPECT_EQ(eval("alxGetSourcei(\"" + loop + "\", \"AL_LOOPING\")"), "1");
   EXPECT_EQ(eval("alxGetSourcei(" + stream + ", \"AL_LOOPING\")"), "0");
}

TEST_F(AudioTest, StreamTimes)
{
   startDriver();
   declare("datablock AudioDescription(Stream) { isStreaming = true; };");
   const std::string ogg = eval("alxCreateSource(Stream, \"" + at("tenSeconds.ogg") + "\")");
   ASSERT_NE(ogg, "0");
   EXPECT_EQ(eval("alxGetStreamDuration(" + ogg + ")"), "10");
   // The stream has not been played, so the position tells how much was decoded into its queue and
   // not what was heard. 16 pieces of 32,768 bytes are 524,288 bytes; at 176,400 bytes a second
   // that is 2.97215 s.
   EXPECT_EQ(eval("alxGetStreamPosition(" + ogg + ")"), "2.97215") << "16 pieces of 32 KiB decoded";
   EXPECT_EQ(eval("alxGetStreamPosition(0)"), "-1");
   EXPECT_EQ(eval("alxGetStreamDuration(0)"), "-1");
   const std::string wav = eval("alxCreateSource(Stream, \"" + at("tone1s.wav") + "\")");
   ASSERT_NE(wav, "0");
   // Streams from WAV files do play, but they keep no times: both questions answer -1, as for
   // handle 0, and differ from it by the printed message.
   EXPECT_EQ(eval("alxGetStreamPosition(" + wav + ")"), "-1");
   EXPECT_TRUE(printed("GetElapsedTime not implemented in WaveStreams yet"));
   EXPECT_EQ(eval("alxGetStreamDuration(" + wav + ")"), "-1");
   EXPECT_TRUE(printed("GetTotalTime not implemented in WaveStreams yet"));
   EXPECT_EQ(eval("alxCreateSource(Stream, \"" + at("missing.ogg") + "\")"), "0");
}

TEST_F(AudioTest, FortyThousandBytesOfPcmFillTwoBuffersAndEnd)
{
   startDriver();
   declare("datablock AudioDescription(Stream) { isStreaming = true; };");
   const AUDIOHANDLE handle = handleOf(eval("alxCreateSource(Stream, \"" + at("short.ogg") + "\")"));
   ASSERT_NE(handle, 0u);
   const U32 source = Audio::findSource(handle);
   ASSERT_NE(source, Audio::InvalidSource);
   ALint queued = 0;
   alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
   // Two buffers of at most 32 KiB hold the whole 40,000 bytes: 32,768 and 7,232.
   EXPECT_EQ(queued, 2);
   // 40,000 bytes at 44,100 bytes a second are 0.907029 s, so the whole file is decoded before it
   // is played.
   EXPECT_EQ(eval("alxGetStreamPosition(" + std::to_string(handle) + ")"), "0.907029");
   EXPECT_EQ(alxPlay(handle), handle);
   // Played out, it gives up its source for good.
   EXPECT_TRUE(waitFor([&] {
      Audio::update();
      return Audio::findSource(handle) == Audio::InvalidSource;
   }));
   // A finished stream must not be taken for one that lost its source and is waiting for another.
   // These further updates would give it a source again if it were.
   for (int i = 0; i < 4; i++)
      Audio::update();
   EXPECT_EQ(Audio::findSource(handle), Audio::InvalidSource);
   EXPECT_NE(Audio::findStream(handle), nullptr) << "kept until alxStop";
   run("alxStop(" + std::to_string(S32(handle)) + ");");
   EXPECT_EQ(Audio::findStream(handle), nullptr);
}

TEST_F(AudioTest, TheFailureTable)
{
   startDriver();
   // The sound is 3D so that it keeps the positions given below; a 2D one would read back as (0,
   // 0, 1).
   declare("datablock AudioDescription(Once) { is3D = true; maxDistance = 1000; };"
           "datablock AudioProfile(P) { filename = \"" + at("tone1s.wav") + "\"; description = Once; };");
   const std::string h = eval("alxPlay(alxCreateSource(P))");
   ASSERT_NE(h, "0");
   struct Row
   {
      std::string call;
      const char* result;
      const char* message;
   };
   // Most names here are real OpenAL names used with a function of the wrong kind, such as a
   // vector name given to a float setter. The result keeps the shape of the function's normal
   // answer: empty for setters, "0" for a single number and "0 0 0" for a vector.
   const Row rows[] = {
      {"alGetString(\"AL_GAIN\")", "", "alGetString: invalid enum name 'AL_GAIN'"},
      {"alxSourcef(" + h + ", \"AL_POSITION\", 1)", "", "cAudio_alxSourcef: invalid enum name 'AL_POSITION'"},
      {"alxSource3f(" + h + ", \"AL_GAIN\", \"1 2 3\")", "", "cAudio_alxSource3f: invalid enum name 'AL_GAIN'"},
      {"alxSource3f(" + h + ", \"AL_POSITION\", 1, 2)", "", "cAudio_alxSource3f: wrong number of args"},
      {"alxSourcei(" + h + ", \"AL_GAIN\", 1)", "", "cAudio_alxSourcei: invalid enum name 'AL_GAIN'"},
      {"alxGetSourcef(" + h + ", \"AL_LOOPING\")", "0", "cAudio_alxGetSourcef: invalid enum name 'AL_LOOPING'"},
      {"alxGetSource3f(" + h + ", \"AL_GAIN\")", "0 0 0", "cAudio_alxGetSource3f: invalid enum name 'AL_GAIN'"},
      {"alxGetSourcei(" + h + ", \"AL_PITCH\")", "0", "cAudio_alxGetSourcei: invalid enum name 'AL_PITCH'"},
      {"alxListenerf(\"AL_PITCH\", 1)", "", "alxListenerf: invalid enum name 'AL_PITCH'"},
      {"alListener3f(\"AL_ORIENTATION\", \"1 2 3\")", "", "alListener3f: invalid enum name 'AL_ORIENTATION'"},
      {"alListener3f(\"AL_POSITION\", 1, 2)", "", "alListener3f: wrong number of arguments"},
      {"alxGetListenerf(\"AL_PITCH\")", "0", "alxGetListenerf: invalid enum name 'AL_PITCH'"},
      {"alGetListener3f(\"AL_DIRECTION\")", "0 0 0", "alGetListener3f: invalid enum name 'AL_DIRECTION'"},
      {"alGetListeneri(\"AL_GAIN\")", "0", "alGetListeneri: invalid enum name 'AL_GAIN'"},
      {"alxGetChannelVolume(32)", "0", "alxGetChannelVolume: invalid channel '32'"},
      {"alxSetChannelVolume(32, 1)", "0", "alxSetChannelVolume: channel '32' out of range [0, 32]"},
      {"alxCreateSource(Nothing)", "0", "Unable to locate audio profile/description 'Nothing'"},
      {"alxPlay(Nothing)", "0", "Unable to locate audio profile 'Nothing'"},
   };
   for (const Row& row : rows)
   {
      SCOPED_TRACE(row.call);
      sLines.clear();
      EXPECT_EQ(eval(row.call), row.result);
      EXPECT_TRUE(printed(row.message));
   }
   EXPECT_EQ(eval("alGetListeneri(\"AL_LOOPING\")"), "0");
   // alGetError returns the stored error and resets it. An error left behind by the call above
   // would show up here, or be blamed on some later OpenAL call.
   EXPECT_EQ(alGetError(), AL_NO_ERROR) << "the listener's refusal is cleared";
   EXPECT_EQ(eval("alxSetChannelVolume(3, 1.7)"), "1");
   EXPECT_EQ(eval("alxGetChannelVolume(3)"), "1");

   // Positions: one "x y z" argument, three arguments, or (with two) the origin.
   const std::string placed = eval("alxPlay(P, \"1 2 3\")");
   EXPECT_EQ(eval("alxGetSource3f(" + placed + ", \"AL_POSITION\")"), "  1.000   2.000   3.000");
   const std::string origin = eval("alxPlay(P, 1, 2)");
   EXPECT_EQ(eval("alxGetSource3f(" + origin + ", \"AL_POSITION\")"), "  0.000   0.000   0.000");
   // One position argument is read as an "x y z" text whose absent parts are 0, so "4" gives x =
   // 4. That differs from two separate arguments, which are dropped for the origin.
   const std::string partial = eval("alxCreateSource(P, 4)");
   EXPECT_EQ(eval("alxGetSource3f(" + partial + ", \"AL_POSITION\")"), "  4.000   0.000   0.000");
   EXPECT_EQ(eval("alxIsPlaying(0)"), "0");
}

TEST_F(AudioTest, DescriptionsRepairTheirValues)
{
   struct Case
   {
      const char* fields;
      const char* field;
      const char* value;
   };
   // The pair -3 and -5 shows the order of the gap repairs: the maximum is first raised to the
   // minimum as given, -3, and then the minimum is raised to 0. The maximum therefore stays at -3.
   // A maxDistance below the reference distance becomes that distance plus 0.01. A type of 40
   // falls back to 0, while -1 is kept and can be read as "channel" too.
   const Case cases[] = {
      {"is3D = true; referenceDistance = 10; maxDistance = 5;", "maxDistance", "10.01"},
      {"is3D = true; referenceDistance = -2;", "referenceDistance", "0"},
      {"is3D = true; coneInsideAngle = 90; coneOutsideAngle = 400;", "coneOutsideAngle", "360"},
      {"is3D = true; coneInsideAngle = 90; coneOutsideAngle = 30;", "coneOutsideAngle", "90"},
      {"minLoopGap = 5; maxLoopGap = 2;", "minLoopGap", "5"},
      {"minLoopGap = 5; maxLoopGap = 2;", "maxLoopGap", "5"},
      {"minLoopGap = -3; maxLoopGap = -5;", "minLoopGap", "0"},
      {"minLoopGap = -3; maxLoopGap = -5;", "maxLoopGap", "-3"},
      {"type = 40;", "type", "0"},
      {"type = -1;", "channel", "-1"},
      {"volume = 1.5;", "volume", "1"},
      {"loopCount = -7;", "loopCount", "-1"},
      {"referenceDistance = -2; maxDistance = 1;", "maxDistance", "1"},
      {"maxDistance = 1e40;", "maxDistance", "100"},
   };
   int n = 0;
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.fields);
      // Each row gets a name from its position. The check after the loop expects D13, the last of
      // the fourteen rows, so a row added before it shifts that name.
      const std::string name = "D" + std::to_string(n++);
      run("datablock AudioDescription(" + name + ") { " + c.fields + " };");
      EXPECT_EQ(eval(name + "." + c.field), c.value);
   }
   EXPECT_TRUE(printed("AudioDescription(D13): maxDistance is not finite; it takes its default"));
   sLines.clear();
   run("datablock AudioProfile(Lost) { description = NoDesc; };");
   EXPECT_TRUE(printed("Object 'NoDesc' is not a member of the 'AudioDescription' data block class"));
   // An object made with new is a local one that clients would not receive, so a profile may not
   // refer to it. The profile then fails to register, and its name leads to no object.
   run("new AudioDescription(Local) {}; datablock AudioProfile(Wrong) { description = Local; };");
   EXPECT_TRUE(printed("AudioProfile: data dataBlock not networkable (use datablock to create)."));
   EXPECT_EQ(eval("isObject(Wrong)"), "0");
   run("datablock AudioProfile(Subst) { description = \"$$ D0\"; };");
   EXPECT_TRUE(printedPrefix("Substitution Error: field \"description\""));
   run("datablock SFXDescription(S) { volume = 0.25; }; datablock SFXProfile(SP) { description = S; };");
   EXPECT_EQ(eval("SP.description"), "S");
}

// What a hostile server can send and script cannot set: distances that are not finite (the
// test's own stream has no writer scope, so they go as they are). The client's onAdd gives each
// its default, naming the field, before the repairs.
TEST_F(AudioTest, AReceivedDistanceThatIsNotFiniteTakesItsDefault)
{
   AudioDescription sent;
   // Distances are written to the stream just for 3D descriptions, so without this flag the two
   // bad values would not travel at all.
   sent.mDescription.mIs3D = true;
   sent.mDescription.mReferenceDistance = std::numeric_limits<F32>::infinity();
   sent.mDescription.mMaxDistance = std::numeric_limits<F32>::quiet_NaN();
   U8 buffer[256] = {};
   BitStream stream(buffer, sizeof(buffer));
   sent.packData(&stream);
   stream.setBitPosition(0);
   AudioDescription* received = new AudioDescription;
   received->unpackData(&stream);
   // Unpacking alone stores the values as they came; registering runs onAdd, where they are
   // replaced. The object is on the heap because deleteObject below disposes of it. It has no
   // name, hence the empty parentheses in the messages.
   ASSERT_TRUE(received->registerObject());
   EXPECT_EQ(received->mDescription.mReferenceDistance, 1.0f);
   EXPECT_EQ(received->mDescription.mMaxDistance, 100.0f);
   EXPECT_TRUE(printed("AudioDescription(): referenceDistance is not finite; it takes its default"));
   EXPECT_TRUE(printed("AudioDescription(): maxDistance is not finite; it takes its default"));
   received->deleteObject();
}

TEST_F(AudioTest, TheNetworkFormOfTheDatablocks)
{
   run("datablock AudioDescription(Sent) { volume = 0.5; type = 9; referenceDistance = 7; };"
       "datablock AudioDescription(Placed) { is3D = true; referenceDistance = 2; maxDistance = 60;"
       "  coneInsideAngle = 45; coneOutsideAngle = 120; coneVector = \"0 3 4\"; isLooping = true; loopCount = 3; };"
       "datablock AudioEnvironment(Hall) { room = \"HANGAR\"; };"
       "datablock AudioEnvironment(Made) { useRoom = false; decayTime = 5; reflections = 20000; flags = 3; };"
       "datablock AudioSampleEnvironment(Near) { direct = -500; occlusion = 0.5; };");
   // Packs one block and unpacks it into another from the same bits. Reading must stop exactly
   // where writing stopped: blocks share a stream, so a reader one bit off would misread
   // everything after it. The bit count is returned for comparing sizes.
   const auto roundTrip = [](SimDataBlock* from, SimDataBlock* to) {
      U8 buffer[512];
      BitStream stream(buffer, sizeof(buffer));
      from->packData(&stream);
      const U32 bits = stream.getBitPosition();
      stream.setBitPosition(0);
      to->unpackData(&stream);
      EXPECT_EQ(stream.getBitPosition(), bits);
      return bits;
   };
   AudioDescription sent, placed;
   roundTrip(dynamic_cast<SimDataBlock*>(Sim::findObject("Sent")), &sent);
   // The volume travels in 6 bits: 0.5 * 63 is 31.5, cut to 31, and 31/63 is about 0.492. The type
   // travels in 3 bits, so 9 arrives as 1.
   EXPECT_FLOAT_EQ(sent.mDescription.mVolume, 31.0f / 63.0f);
   EXPECT_EQ(sent.mDescription.mType, 1);
   EXPECT_EQ(sent.mDescription.mReferenceDistance, 1.0f) << "not 3D: not sent";
   roundTrip(dynamic_cast<SimDataBlock*>(Sim::findObject("Placed")), &placed);
   EXPECT_EQ(placed.mDescription.mMaxDistance, 60.0f);
   EXPECT_EQ(placed.mDescription.mConeOutsideAngle, 120);
   EXPECT_EQ(placed.mDescription.mLoopCount, 3);
   // The cone vector is sent as a direction: (0, 3, 4) has length 5, so z becomes 4/5 = 0.8. The
   // tolerance allows for the rounding of its packed form.
   EXPECT_NEAR(placed.mDescription.mConeVector.z, 0.8f, 0.02f);

   AudioEnvironment hall, made;
   const U32 base = roundTrip(dynamic_cast<SimDataBlock*>(Sim::findObject("Hall")), &hall);
   EXPECT_EQ(hall.mRoom, AudioEnvironment::RoomHangar);
   roundTrip(dynamic_cast<SimDataBlock*>(Sim::findObject("Made")), &made);
   EXPECT_NEAR(made.mDecayTime, 5.0f, 0.1f);
   EXPECT_EQ(made.mReflections, 10000) << "clamped to its range when packed";
   EXPECT_EQ(made.mFlags, 3);
   AudioSampleEnvironment near;
   roundTrip(dynamic_cast<SimDataBlock*>(Sim::findObject("Near")), &near);
   EXPECT_EQ(near.mDirect, -500);
   EXPECT_NEAR(near.mOcclusion, 0.5f, 0.002f);

   // A room beyond the presets reads back as its number; a room preset costs 6 bits.
   U8 buffer[64] = {};
   BitStream stream(buffer, sizeof(buffer));
   AudioEnvironment plain;
   plain.packData(&stream);
   EXPECT_EQ(base, stream.getBitPosition()) << "the flag and 5 bits of room, as for any room";
   // 29 still fits the 5 bits of a room, which hold 0 to 31, but has no preset name, so the
   // field's text is the number itself.
   hall.mRoom = 29;
   EXPECT_STREQ(hall.getDataField(StringTable->insert("room"), nullptr), "29");
}

TEST_F(AudioTest, SoundsThatLostTheirSlotBeforeTheirFirstPlayStartWhenPlayed)
{
   startDriver();
   declare("datablock AudioDescription(Loop) { isLooping = true; };"
           "datablock AudioDescription(LoudLoop) { isLooping = true; type = 2; };"
           "datablock AudioDescription(Stream) { isStreaming = true; volume = 0.5; };");
   const std::string tone = "\"" + at("tone1s.wav") + "\"";
   // A looping sound made and not played before the update loses its slot and waits.
   const AUDIOHANDLE loop = handleOf(eval("alxCreateSource(Loop, " + tone + ")"));
   ASSERT_NE(loop, 0u);
   Audio::update();
   EXPECT_EQ(Audio::findSource(loop), Audio::InvalidSource);
   // Starting from -1 shows that the query really wrote an answer, even though there is no OpenAL
   // source to ask; it comes from the kind of the waiting record.
   S32 looping = -1;
   alxGetSourcei(loop, AL_LOOPING, &looping);
   EXPECT_EQ(looping, 1) << "a looping record without a source";
   EXPECT_EQ(alxPlay(loop), loop);
   EXPECT_NE(Audio::findSource(loop), Audio::InvalidSource) << "played at once: a source was free";
   run("alxStopAll();");

   // A stream culled before its first play waits with its decoder open; played, it comes back.
   for (U32 i = 0; i + 1 < Audio::MaxSources; i++)
      eval("alxPlay(alxCreateSource(LoudLoop, " + tone + "))");
   // Fifteen loud loops leave one source free, and the stream takes it. The next loud loop finds
   // all sixteen in use and outranks the stream, 1 against 0.5.
   const AUDIOHANDLE stream = handleOf(eval("alxCreateSource(Stream, \"" + at("tenSeconds.ogg") + "\")"));
   ASSERT_NE(stream, 0u);
   const std::string loud = eval("alxPlay(alxCreateSource(LoudLoop, " + tone + "))");
   EXPECT_EQ(Audio::findSource(stream), Audio::InvalidSource) << "the quietest sound lost its slot";
   looping = -1;
   alxGetSourcei(stream, AL_LOOPING, &looping);
   EXPECT_EQ(looping, 0) << "a stream record without a source";
   EXPECT_EQ(alxPlay(stream), stream);
   // At 0.2 the channel brings the loud loops down to 0.2, below the stream's 0.5, so an update
   // can now take a source from one of them. The earlier alxPlay was remembered, and the stream
   // starts without another call.
   run("alxSetChannelVolume(2, 0.2);");
   EXPECT_TRUE(waitFor([&] {
      Audio::update();
      return alxIsPlaying(stream);
   })) << "back once the loud loops are quieter";
}
