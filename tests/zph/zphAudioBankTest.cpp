// The audio bank and the sound adapters in one program, with the sounds of tests/zph/data/sounds
// (made by sox and oggenc, see the README there) and OpenAL on its null back end: the bank's
// refusals and warnings when added, its network form, its client preload and per-effect copies;
// the wrapper lifetimes the sound descriptor gives from real files, with and without audio and
// with a resource manager that reads no ".ogg"; the adapters' sounds, volumes and finish.
#include "../audioConfig.h"
#include "kitTest.h"

#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "audio/audioDataBlock.h"
#include "core/resManager.h"
#include "zph/ce/zphAudioBank.h"
#include "zph/ea/zphEA_Sound.h"
#include "zph/zphEffectWrapper.h"

#include <filesystem>

namespace
{
// Fixture for the sound tests. It copies the sound files into the test's scratch folder, where the
// scripts name them, but does not start the audio driver: each test calls startDriver() itself, so
// a test can first check what happens without audio.
class SoundEffectTest : public KitTest
{
protected:
   void SetUp() override
   {
      KitTest::SetUp();
      // The files are copied before the resource manager is pointed at the folder, so they are
      // already there when its paths are set.
      for (const auto& entry : std::filesystem::directory_iterator(std::string(VELMAR_TEST_DATA) + "/sounds"))
         std::filesystem::copy_file(entry.path(), at(entry.path().filename().string()));
      ResourceManager->setModPathsFromText(mScratch.c_str());
      // Each test has a resource manager of its own: it learns the sound files as the program's
      // does at its first driver start, and the ".ogg" answer is asked of it anew.
      AudioBuffer::registerExtensions();
      zphEA_SoundDesc::forgetOggAnswer();
      useAudioConfig("alsoft-null.conf");
   }

   void TearDown() override
   {
      // Runs for tests that never started the driver too. The driver goes first, while the base
      // fixture's state still stands.
      Audio::shutdownDriver();
      KitTest::TearDown();
   }

   // A gtest ASSERT needs a function returning void, and on failure it returns from this helper
   // only: the failure is recorded, but the calling test goes on with its next line.
   static void startDriver() { ASSERT_EQ(eval("OpenALInitDriver()"), "1"); }

   // Gives null when the name belongs to an object of another class, so tests check the result
   // before relying on it.
   static zphAudioBank* bank(const char* name) { return dynamic_cast<zphAudioBank*>(Sim::findObject(name)); }

   /// The bank's network form read into a fresh bank (unregistered), or into the one given.
   static zphAudioBank* received(zphAudioBank* sent, zphAudioBank* into = nullptr)
   {
      std::vector<U8> bytes(8192);
      BitStream out(bytes.data(), S32(bytes.size()));
      sent->packData(&out);
      EXPECT_TRUE(out.isValid());
      // The reading stream ends at the last byte written, not at the buffer's 8192, so an
      // unpackData that takes more bytes than packData wrote makes the stream invalid and fails
      // the check below.
      BitStream in(bytes.data(), S32(out.getPosition()));
      zphAudioBank* bank = into ? into : new zphAudioBank;
      bank->unpackData(&in);
      EXPECT_TRUE(in.isValid());
      return bank;
   }
};

/// An adapter driven by hand: its fade, scale and scope set as the wrapper would set them.
template <class Adapter> class DrivenAdapter : public Adapter
{
public:
   void set(F32 fade, F32 scale, bool inScope)
   {
      // The base is a template parameter, so its members are found only through "this->".
      this->mFade = fade;
      this->mUpdatedScale.set(scale, scale, scale);
      this->mInScope = inScope;
   }
};

F32 linearGainOf(AUDIOHANDLE handle)
{
   // Starts at a value no gain can have, so a query that writes nothing cannot pass for silence
   // (0) or full volume (1).
   F32 value = -1.0f;
   alxGetSourcef(handle, AL_GAIN_LINEAR, &value);
   return value;
}
} // namespace

TEST_F(SoundEffectTest, BanksAreRefusedOrWarnedAboutWhenAdded)
{
   // LocalTone is made with "new" and SentTone with "datablock". Only the second can be sent to
   // clients, and that difference is what gets LoneBank refused below.
   run(R"(
new AudioDescription(LocalTone) { volume = 1; };
datablock AudioDescription(SentTone) { volume = 1; };
)");
   std::string longNames;
   // Fills every slot, leaving no empty name to end the list early, with names of 204 characters
   // each (200 letters and ".ogg"), so that the packed bank exceeds the size limit.
   for (int i = 0; i < zphAudioBank::MaxFiles; i++)
      longNames += "filenames[" + std::to_string(i) + "] = \"" + std::string(200, char('c' + i % 20)) + ".ogg\"; ";
   const struct
   {
      const char* name;
      std::string fields;
      // Compared as a prefix: the "too large (" text stops before the number, so the test does not
      // depend on the exact packed size.
      const char* line; ///< the line printed when it was added ("" for none beginning "zphAudioBank")
      // What isObject() answers afterwards: "0" when the add was refused, "1" when the bank was
      // added, with a warning or without.
      const char* exists;
   } cases[] = {
      {"LoneBank", "description = LocalTone; path = \"tones\"; filenames[0] = \"a.ogg\";",
       "zphAudioBank: data dataBlock not networkable (use datablock to create).", "0"},
      {"GapBank", "description = SentTone; path = \"tones\"; filenames[0] = \"a.ogg\"; filenames[1] = \"b.ogg\"; "
                  "filenames[2] = \"a.ogg\"; filenames[4] = \"b.ogg\";",
       "zphAudioBank(GapBank): filenames after the first empty one are not sent.", "1"},
      {"BigBank", "description = SentTone; path = \"tones\"; " + longNames,
       "zphAudioBank(BigBank): packed datablock too large (", "0"},
      {"FineBank", "description = SentTone; path = \"tones\"; filenames[0] = \"a.ogg\"; filenames[1] = \"b.ogg\";",
       "", "1"},
   };
   for (const auto& c : cases)
   {
      // Drops the lines of the case before, which would otherwise satisfy this case's prefix or
      // break FineBank's check that nothing was printed.
      sLines.clear();
      run(std::string("datablock zphAudioBank(") + c.name + ") { " + c.fields + " };");
      if (*c.line)
         EXPECT_TRUE(printedPrefix(c.line)) << c.name;
      else
         EXPECT_FALSE(printedPrefix("zphAudioBank")) << c.name;
      EXPECT_EQ(eval(std::string("isObject(") + c.name + ")"), c.exists) << c.name;
   }
}

TEST_F(SoundEffectTest, TheNetworkFormSendsNamesUpToTheFirstEmptyOneAndPlayIndicesInRange)
{
   run(R"(
datablock AudioDescription(SentTone) { volume = 1; };
datablock zphAudioBank(Quarry) { description = SentTone; path = "tones/"; preload = true; playIndex = 40;
   filenames[0] = "a.ogg"; filenames[1] = "b.ogg"; filenames[2] = "a.ogg"; filenames[4] = "b.ogg"; };
)");
   zphAudioBank* sent = bank("Quarry");
   ASSERT_NE(sent, nullptr);
   // The first number is set on the sender, the second is what the receiver must hold. 0 and 31
   // are the ends of the range that travels; 32, 40 and -1 all arrive as -1, meaning no index.
   for (const auto& [index, arrives] : {std::pair{40, -1}, {31, 31}, {0, 0}, {-1, -1}, {32, -1}})
   {
      sent->mPlayIndex = index;
      zphAudioBank* got = received(sent);
      EXPECT_EQ(got->mPlayIndex, arrives) << index;
      delete got;
   }
   zphAudioBank* fresh = received(sent);
   EXPECT_EQ(fresh->getDescription(), sent->getDescription());
   EXPECT_STREQ(fresh->mPath, "tones/");
   EXPECT_TRUE(fresh->mPreload);
   // The name at index 2 repeats the one at index 0: a duplicate neither ends the list nor is
   // dropped.
   EXPECT_STREQ(fresh->mFilenames[2], "a.ogg");
   // The sender has "b.ogg" here, but its slot 3 is empty, so the list stopped before reaching it.
   EXPECT_STREQ(fresh->mFilenames[4], "");
   EXPECT_EQ(fresh->fullName(1), "tones/b.ogg");
   // An empty name gives an empty string, not the bare path "tones/", and a negative index is
   // answered the same way.
   EXPECT_EQ(fresh->fullName(3), "");
   EXPECT_EQ(fresh->fullName(-1), "");
   delete fresh;

   // A receiver that held names beyond the empty one keeps them.
   zphAudioBank* older = new zphAudioBank;
   // Slot 3 is where the sent list ends and slot 4 lies past it. Reading clears the first, as the
   // end of the list, and does not touch the second, so unpacking into a used bank is not the same
   // as unpacking into a fresh one.
   older->mFilenames[3] = StringTable->insert("old3.ogg");
   older->mFilenames[4] = StringTable->insert("old4.ogg");
   received(sent, older);
   EXPECT_STREQ(older->mFilenames[3], "");
   EXPECT_STREQ(older->mFilenames[4], "old4.ogg");
   delete older;

   // The path without its '/' joins with one.
   sent->mPath = StringTable->insert("tones");
   EXPECT_EQ(sent->fullName(0), "tones/a.ogg");
}

TEST_F(SoundEffectTest, AClientWithAudioRequiresEveryFileOfABank)
{
   const std::string path = mScratch;
   run("datablock AudioDescription(SentTone) { volume = 1; };\n"
       "datablock zphAudioBank(Whole) { description = SentTone; path = \"" + path +
       "\"; filenames[0] = \"a.ogg\"; filenames[1] = \"b.ogg\"; };\n"
       "datablock zphAudioBank(Partial) { description = SentTone; path = \"" + path +
       "\"; filenames[0] = \"a.ogg\"; filenames[1] = \"gone.ogg\"; };\n");
   // Empty at the start and still empty after the failed preload below: a bank with a missing file
   // fails without giving a text.
   char error[256] = "";
   // Without audio nothing is looked for.
   EXPECT_TRUE(bank("Partial")->preload(false, error));
   startDriver();
   EXPECT_TRUE(bank("Whole")->preload(false, error));
   EXPECT_FALSE(bank("Whole")->getBuffer(1).isNull());
   // One missing file is enough to fail the whole bank, though "a.ogg" is there.
   EXPECT_FALSE(bank("Partial")->preload(false, error));
   EXPECT_STREQ(error, "");
   // The first argument says the call is on the server, which does not look for the files: the
   // bank that has just failed as a client's passes here with the driver still running.
   EXPECT_TRUE(bank("Partial")->preload(true, error));
}

TEST_F(SoundEffectTest, PreloadingAtAddNeedsAnOpenALContext)
{
   // No description is given: a bank without one is still added, and its files can still be
   // loaded.
   const std::string fields = "path = \"" + mScratch + "\"; filenames[0] = \"a.ogg\"; preload = true;";
   run("datablock zphAudioBank(Early) { " + fields + " };");
   ASSERT_NE(bank("Early"), nullptr);
   // The preload flag is set, but without a driver the add succeeds and leaves the buffer
   // unloaded.
   EXPECT_TRUE(bank("Early")->getBuffer(0).isNull());
   startDriver();
   run("datablock zphAudioBank(Late) { " + fields + " };");
   ASSERT_NE(bank("Late"), nullptr);
   ASSERT_FALSE(bank("Late")->getBuffer(0).isNull());
   // 0 is OpenAL's "no buffer", so any other value shows that the file was decoded and handed
   // over, not merely found.
   EXPECT_NE(bank("Late")->getBuffer(0)->loadALBuffer(), 0u);
}

TEST_F(SoundEffectTest, PerEffectCopiesAreMadeOnlyWhenSomethingIsSubstituted)
{
   // A field whose value begins with "$$" holds a statement, which is evaluated for each effect's
   // copy and not on the datablock. Plain has none, PickedDesc has one only in its description,
   // and PickedFile only in itself.
   run(R"(
datablock AudioDescription(PlainTone) { volume = 1; };
datablock AudioDescription(PickedTone) { volume = "$$ 0.25 * 2"; };
datablock zphAudioBank(Plain) { description = PlainTone; path = "tones"; filenames[0] = "a.ogg"; };
datablock zphAudioBank(PickedDesc) { description = PickedTone; path = "tones"; filenames[0] = "a.ogg"; };
datablock zphAudioBank(PickedFile) { description = PlainTone; path = "tones"; filenames[0] = "a.ogg";
   filenames[1] = "b.ogg"; playIndex = "$$ 2 - 1"; };
)");
   SimObject* owner = makeObject("CopyOwner");
   zphAudioBank* plain = bank("Plain");
   // With nothing to substitute the bank itself comes back, so a caller may delete the result only
   // when it differs from the bank.
   EXPECT_EQ(plain->makeSubstitutedCopy(owner, 0), plain);
   EXPECT_EQ(plain->makeSubstitutedCopy(nullptr, 0), plain);

   zphAudioBank* picked = bank("PickedFile");
   zphAudioBank* copy = picked->makeSubstitutedCopy(owner, 0);
   // Must stop the test on failure: if the bank itself had come back, the delete below would
   // destroy the registered datablock.
   ASSERT_NE(copy, picked);
   EXPECT_TRUE(copy->isTempClone());
   EXPECT_EQ(copy->mPlayIndex, 1);
   // The original keeps its default; the statement "2 - 1" gave 1 to the copy alone.
   EXPECT_EQ(picked->mPlayIndex, -1);
   // A description without statements is shared by pointer, not copied, so deleting the bank's
   // copy must leave it alone.
   EXPECT_EQ(copy->getDescription(), picked->getDescription());
   delete copy;

   // Only the description has statements: the bank is copied to carry the description's copy,
   // which goes with it.
   zphAudioBank* describedBy = bank("PickedDesc");
   zphAudioBank* described = describedBy->makeSubstitutedCopy(owner, 0);
   ASSERT_NE(described, describedBy);
   ASSERT_NE(described->getDescription(), describedBy->getDescription());
   EXPECT_FLOAT_EQ(described->getDescription()->getDescription()->mVolume, 0.5f);
   delete described;
   // The original bank still points at the registered description, which outlived the deleted
   // copy.
   EXPECT_EQ(describedBy->getDescription(), Sim::findObject("PickedTone"));
}

TEST_F(SoundEffectTest, NonLoopingSoundsOfInfiniteLifeTakeTheirFilesLength)
{
   startDriver();
   const struct
   {
      const char* name;
      const char* file;
      const char* looping;
      const char* lifetime;
      // What the lifetime field reads after the wrapper is added. Only -1 on a non-looping sound
      // is replaced, by the file's length in seconds: 1 for the beep, 2 for the tone. A looping
      // sound stays infinite, a given 3 stays 3 though the file is shorter, and a file that is not
      // found leaves -1.
      const char* reads;
   } cases[] = {
      {"BeepFx", "beep.wav", "false", "-1", "1"},
      {"ToneFx", "tone2s.ogg", "false", "-1", "2"},
      {"LoopFx", "tone2s.ogg", "true", "-1", "-1"},
      {"FixedFx", "beep.wav", "false", "3", "3"},
      {"MissingFx", "nowhere.wav", "false", "-1", "-1"},
   };
   for (const auto& c : cases)
   {
      // The order matters: the wrapper takes its lifetime when it is added, through the sound and
      // its description, so both must already exist.
      run(std::string("datablock AudioDescription(") + c.name + "Desc) { isLooping = " + c.looping + "; };\n" +
          "datablock SFXProfile(" + c.name + "Sound) { filename = \"" + at(c.file) + "\"; description = " + c.name +
          "Desc; };\n" + "datablock zphEffectWrapperData(" + c.name + ") { effect = " + c.name +
          "Sound; lifetime = " + c.lifetime + "; };\n");
      EXPECT_EQ(eval(std::string(c.name) + ".lifetime"), c.reads) << c.name;
   }
   // An SFXProfile is played by the sound adapter; a looping one of infinite life needs a stop.
   zphEffectWrapperData* loop = dynamic_cast<zphEffectWrapperData*>(Sim::findObject("LoopFx"));
   ASSERT_NE(loop, nullptr);
   EXPECT_NE(dynamic_cast<const zphEA_SoundDesc*>(loop->getDescriptor()), nullptr);
   EXPECT_TRUE(loop->getDescriptor()->requiresStop(loop, loop->getTiming()));
   zphEffectWrapperData* beep = dynamic_cast<zphEffectWrapperData*>(Sim::findObject("BeepFx"));
   // The beep was also declared with lifetime -1, but it now holds 1 second and so ends by itself.
   EXPECT_FALSE(beep->getDescriptor()->requiresStop(beep, beep->getTiming()));
}

TEST_F(SoundEffectTest, WithoutAudioOrWithoutAnOggReaderTheLifetimeIsNotTakenFromTheFile)
{
   // A resource manager that reads no sound files stands in for the real one while a wrapper is
   // declared.
   const auto declareWithoutSoundReaders = [](const std::string& script) {
      ResourceManagerImpl* real = ResourceManager;
      ResourceManager = new ResourceManagerImpl;
      zphEA_SoundDesc::forgetOggAnswer();
      run(script);
      delete ResourceManager;
      ResourceManager = real;
   };
   run("datablock AudioDescription(OnceDesc) { isLooping = false; };\n"
       "datablock AudioProfile(OnceSound) { filename = \"" + at("beep.wav") + "\"; description = OnceDesc; };\n");
   // A program without audio, as a dedicated server is, leaves the lifetime for its clients.
   declareWithoutSoundReaders("datablock zphEffectWrapperData(Silent) { effect = OnceSound; lifetime = -1; };");
   EXPECT_EQ(eval("Silent.lifetime"), "-1");
   EXPECT_FALSE(printedPrefix("zphEA_SoundDesc::prepEffect()"));

   // With audio but no ".ogg" reader: lifetime 0 with the line.
   startDriver();
   declareWithoutSoundReaders("datablock zphEffectWrapperData(Unmeasured) { effect = OnceSound; lifetime = -1; };");
   // This differs from a missing file, which leaves -1: here the lifetime becomes 0 and a line is
   // printed.
   EXPECT_EQ(eval("Unmeasured.lifetime"), "0");
   EXPECT_TRUE(printed("zphEA_SoundDesc::prepEffect() -- cannot get audio length from file, (" + at("beep.wav") +
                       ")."));
}

TEST_F(SoundEffectTest, ASoundFollowsTheFadeInScopeAndIsSilentOutOfScopeWhileABankKeepsItsVolume)
{
   startDriver();
   // Both sounds loop, so neither can run out while the test is checking its handle.
   run("datablock AudioDescription(LongDesc) { isLooping = true; is3D = true; };\n"
       "datablock AudioProfile(LongSound) { filename = \"" + at("tone2s.ogg") + "\"; description = LongDesc; };\n"
       "datablock zphAudioBank(LongBank) { description = LongDesc; path = \"" + mScratch +
       "\"; filenames[0] = \"a.ogg\"; filenames[1] = \"tone2s.ogg\"; playIndex = 1; };\n");
   DrivenAdapter<zphEA_Sound> sound;
   sound.ea_set_datablock(dynamic_cast<SimDataBlock*>(Sim::findObject("LongSound")));
   ASSERT_TRUE(sound.ea_start());
   DrivenAdapter<zphEA_AudioBank> banked;
   banked.ea_set_datablock(bank("LongBank"));
   ASSERT_TRUE(banked.ea_start());

   // Out of scope from the first update: the sounds are made all the same.
   sound.set(0.5f, 2.0f, false);
   banked.set(0.5f, 2.0f, false);
   sound.ea_update(0.032f);
   banked.ea_update(0.032f);
   // ea_start() only prepares the adapter; the handle is there after the first update.
   ASSERT_NE(sound.getHandle(), NULL_AUDIOHANDLE);
   ASSERT_NE(banked.getHandle(), NULL_AUDIOHANDLE);
   EXPECT_TRUE(alxIsPlaying(sound.getHandle()));
   // Fade 0.5 times scale 2 would be 1, so the 0 can only come from being out of scope. The source
   // goes on playing, muted and not stopped.
   EXPECT_FLOAT_EQ(linearGainOf(sound.getHandle()), 0.0f);
   EXPECT_FLOAT_EQ(linearGainOf(banked.getHandle()), 1.0f);

   sound.set(0.25f, 2.0f, true);
   sound.ea_update(0.032f);
   // Fade 0.25 times scale 2 gives 0.5, on the same source that was silent a moment ago.
   EXPECT_FLOAT_EQ(linearGainOf(sound.getHandle()), 0.5f);

   // Kept because ea_finish() clears the adapter's own handle, and the test must still ask whether
   // that source has stopped.
   const AUDIOHANDLE handle = sound.getHandle();
   sound.ea_finish(false);
   banked.ea_finish(false);
   EXPECT_EQ(sound.getHandle(), NULL_AUDIOHANDLE);
   EXPECT_FALSE(alxIsPlaying(handle));
}

TEST_F(SoundEffectTest, ABankPlaysNothingForAnIndexOutOfRangeOrAnEmptyName)
{
   startDriver();
   const std::string common = "description = PickDesc; path = \"" + mScratch + "\"; filenames[0] = \"a.ogg\"; ";
   // FarIndex asks for a slot beyond the array, EmptyName for a valid slot with no name, and
   // NoPath has a good index and name but no path.
   run("datablock AudioDescription(PickDesc) { isLooping = true; };\n"
       "datablock zphAudioBank(FarIndex) { " + common + "playIndex = 40; };\n"
       "datablock zphAudioBank(EmptyName) { " + common + "playIndex = 3; };\n"
       "datablock zphAudioBank(NoPath) { description = PickDesc; filenames[0] = \"a.ogg\"; playIndex = 0; };\n");
   for (const char* name : {"FarIndex", "EmptyName"})
   {
      DrivenAdapter<zphEA_AudioBank> banked;
      banked.ea_set_datablock(bank(name));
      // A bad index or an empty name does not fail the start: the adapter runs, and stays without
      // a handle through repeated updates.
      ASSERT_TRUE(banked.ea_start()) << name;
      for (int update = 0; update < 3; update++)
         banked.ea_update(0.032f);
      EXPECT_EQ(banked.getHandle(), NULL_AUDIOHANDLE) << name;
   }
   // Cleared so that the prefix check below sees only what the start without a path prints. That
   // check has to come before the wrong-class case, which does print a line with this prefix.
   sLines.clear();
   DrivenAdapter<zphEA_AudioBank> unplaced;
   unplaced.ea_set_datablock(bank("NoPath"));
   // A bank without a path fails the start silently, unlike a datablock of the wrong class, which
   // is reported.
   EXPECT_FALSE(unplaced.ea_start());
   EXPECT_FALSE(printedPrefix("zphEA_AudioBank"));
   DrivenAdapter<zphEA_AudioBank> none;
   none.ea_set_datablock(dynamic_cast<SimDataBlock*>(Sim::findObject("PickDesc")));
   EXPECT_FALSE(none.ea_start());
   EXPECT_TRUE(printed("zphEA_AudioBank::ea_start() -- missing or incompatible zphAudioBank."));
   DrivenAdapter<zphEA_Sound> noSound;
   // A bank is not an AudioProfile, so the plain sound adapter refuses it: the two adapters do not
   // accept each other's datablocks.
   noSound.ea_set_datablock(bank("NoPath"));
   EXPECT_FALSE(noSound.ea_start());
   EXPECT_TRUE(printed("zphEA_Sound::ea_start() -- missing or incompatible AudioProfile."));
}
