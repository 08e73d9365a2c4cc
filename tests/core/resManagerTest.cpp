/*
 * Runs the resource manager on real directories and zip volumes in the working directory. A test
 * lays out its files, calls setModPaths to scan them into entries, and then finds, loads, unlocks
 * and purges those entries through the global ResourceManager. The fixture creates a new manager
 * for each test and registers createBytes, which turns a file into a BytesResource. The static
 * counters of that type show when an instance was really read or destroyed, and the captured error
 * lines show which refusal was reported.
 */
#include "core/resManager.h"
#include "core/crc.h"
#include "core/fileStream.h"
#include "core/findMatch.h"
#include "core/stream.h"
#include "../printedLines.h"
#include "platform/platform.h"
#include "zipFixture.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include <unistd.h>

using namespace ZipFixture;

// Mods are directories and volumes at the top of the working directory, which the file layer
// fixes for the whole process; every test uses names of its own there (with the process id,
// since tests run in parallel processes) and removes them afterwards.

namespace
{
/// A resource that keeps the bytes of its file.
struct BytesResource : ResourceInstance
{
   std::string bytes;
   // Counts only instances that createBytes finished. Those a test makes with new, and those
   // dropped after a failed read, raise destroyed alone, so the two counters need not balance.
   static int created;
   static int destroyed;
   ~BytesResource() override { destroyed++; }
};
int BytesResource::created = 0;
int BytesResource::destroyed = 0;

// Creation function for the registered extensions. It returns a new instance holding the whole
// stream, or null if the bytes could not be read, which makes the load fail.
ResourceInstance* createBytes(Stream& stream)
{
   BytesResource* r = new BytesResource;
   r->bytes.resize(stream.getStreamSize());
   // An empty file skips the read and is still a valid resource. Otherwise the read must succeed
   // and also leave StreamOk, so a read that ran into the end does not pass for a complete one.
   if (!r->bytes.empty() && !(stream.read(U32(r->bytes.size()), &r->bytes[0]) && stream.getStatus() == StreamOk))
   {
      delete r;
      return nullptr;
   }
   BytesResource::created++;
   return r;
}

struct ResManagerTest : ::testing::Test, PrintedLines
{
   void SetUp() override
   {
      // The string table is created once and is not destroyed in TearDown, so spellings interned
      // by one test are still there for later tests in the same process.
      if (!StringTable)
         StringTableImpl::create();
      ResourceManagerImpl::create();
      for (const char* ext : {".cs", ".bin", ".txt", ".dif", ".dat"})
         ResourceManager->registerExtension(ext, createBytes);
      start();
      BytesResource::created = BytesResource::destroyed = 0;
      // The underscore ends the process id, so the removal pattern in TearDown cannot reach the
      // files of another process: "rmt12_*" does not match "rmt123_A".
      mPrefix = "rmt" + std::to_string(getpid()) + "_";
   }
   void TearDown() override
   {
      stop();
      ResourceManagerImpl::destroy();
      run("rm -rf " + mPrefix + "*");
   }

   /// A unique top-level name for this test.
   std::string mod(const std::string& name) const { return mPrefix + name; }

   // Creates the missing parent directories before the file. The directory is put between single
   // quotes for the shell, so a path must not contain one.
   void makeFile(const std::string& path, const std::string& data)
   {
      const size_t slash = path.rfind('/');
      if (slash != std::string::npos)
         run("mkdir -p '" + path.substr(0, slash) + "'");
      writeFile(path, data);
   }

   void setModPaths(const std::string& text) { ResourceManager->setModPathsFromText(text.c_str()); }

   /// The bytes of a file read whole through the manager's stream.
   std::string streamBytes(const std::string& name)
   {
      // Failures are returned as text in angle brackets, which keeps them apart from an empty
      // file, whose result is "".
      Stream* stream = ResourceManager->openStream(name.c_str());
      if (!stream)
         return "<no stream>";
      std::string bytes(stream->getStreamSize(), '\0');
      const bool ok = bytes.empty() || (stream->read(U32(bytes.size()), &bytes[0]) && stream->getStatus() == StreamOk);
      // The outcome is stored before this call so that the stream is also given back after a
      // failed read.
      ResourceManager->closeStream(stream);
      return ok ? bytes : "<read failed>";
   }

   /// The bytes of the resource loaded by the manager (and unlocked again).
   std::string loadedBytes(const std::string& name, bool computeCRC = false)
   {
      // The handle holds a lock while the bytes are copied into the return value, then releases
      // it. The instance stays loaded until a purge, so a second call for the same name need not
      // read the file again.
      ResourceHandle<BytesResource> handle(name.c_str(), computeCRC);
      return handle.isNull() ? "<not loaded>" : handle->bytes;
   }

   std::string mPrefix;
};
} // namespace

TEST_F(ResManagerTest, VolumesOfTheZipToolLoadByteExact)
{
   const std::string a = sampleBytes(3000, 1), big = sampleBytes(300000, 2), tiny = "0123456789";
   const std::string src = mod("src");
   makeFile(src + "/data/a.cs", a);
   makeFile(src + "/data/deep/big.bin", big);
   makeFile(src + "/tiny.txt", tiny);
   makeFile(src + "/empty.txt", "");
   const std::string in = "cd " + src + " && ";
   ASSERT_EQ(run(in + "zip -qr ../" + mod("Def") + ".zip ."), 0);
   ASSERT_EQ(run(in + "zip -qr0 ../" + mod("Stored") + ".zip ."), 0);
   // Output into a pipe cannot be rewound, so zip cannot go back to fill in the sizes in a local
   // header and writes them after the member's data instead.
   ASSERT_EQ(run(in + "zip -qr - . | cat > ../" + mod("Piped") + ".zip"), 0);
   // With -z zip takes an archive comment from standard input. This is the one volume of the four
   // that is expected not to open.
   ASSERT_EQ(run(in + "printf 'note\\n' | zip -qrz ../" + mod("Commented") + ".zip ."), 0);
   run("rm -rf " + src);

   std::vector<Member> hostile(3);
   // The first name climbs out of the mod and the second is absolute. Both members are left out,
   // while the volume itself is accepted for the sake of the third.
   hostile[0].name = "../x.cs";
   hostile[1].name = "/abs.cs";
   hostile[2].name = "ok.cs";
   for (Member& m : hostile)
      m.data = "member " + m.name;
   hostile[2].deflated = true;
   writeFile(mod("Hostile") + ".zip", buildZip(hostile));

   setModPaths(mod("Def") + ";" + mod("Stored") + ";" + mod("Piped") + ";" + mod("Commented") + ";" + mod("Hostile"));
   // The commented volume does not open and there is no directory of that name either, so the name
   // is dropped from the list as invalid.
   EXPECT_EQ(std::string(ResourceManager->getModPaths()),
             mod("Def") + ";" + mod("Stored") + ";" + mod("Piped") + ";" + mod("Hostile"));

   for (const char* volume : {"Def", "Stored", "Piped"})
   {
      const std::string m = mod(volume);
      EXPECT_EQ(loadedBytes(m + "/data/a.cs"), a) << volume;
      EXPECT_EQ(loadedBytes(m + "/data/deep/big.bin"), big) << volume;
      EXPECT_EQ(loadedBytes(m + "/tiny.txt"), tiny) << volume;
      EXPECT_EQ(loadedBytes(m + "/empty.txt"), "") << volume;
      EXPECT_EQ(streamBytes(m + "/data/deep/big.bin"), big) << volume;
      EXPECT_EQ(ResourceManager->getSize((m + "/data/deep/big.bin").c_str()), big.size()) << volume;
   }
   EXPECT_EQ(ResourceManager->find((mod("Commented") + "/tiny.txt").c_str()), nullptr);
   EXPECT_TRUE(errorMentions("Error opening zip"));
   EXPECT_TRUE(errorMentions("invalid mod path directory name: '" + mod("Commented") + "'"));

   EXPECT_EQ(loadedBytes(mod("Hostile") + "/ok.cs"), "member ok.cs");
   EXPECT_TRUE(errorMentions("refused member '../x.cs'"));
   EXPECT_TRUE(errorMentions("refused member '/abs.cs'"));
   // These lookups try the places where the refused names could have landed: above the mod, at the
   // top, and behind a plain join of the volume's name with "/abs.cs".
   EXPECT_EQ(ResourceManager->find("x.cs"), nullptr);
   EXPECT_EQ(ResourceManager->find("abs.cs"), nullptr);
   EXPECT_EQ(ResourceManager->find((mod("Hostile") + "//abs.cs").c_str()), nullptr);
}

TEST_F(ResManagerTest, LooseFileWinsAndLookupsIgnoreCase)
{
   const std::string m = mod("Pack");
   std::vector<Member> members(2);
   members[0].name = "Data/Foo.CS";
   members[0].data = "zipped foo";
   members[0].deflated = true;
   members[1].name = "Data/zipOnly.cs";
   members[1].data = "only in the zip";
   writeFile(m + ".zip", buildZip(members));
   makeFile(m + "/Data/Foo.CS", "loose foo");
   makeFile(m + "/Data/Other.cs", "other");

   // Spellings interned before the scan: entries keep these, yet files open as on disk.
   StringTable->insert((m + "/DATA").c_str());
   StringTable->insert("FOO.cs");
   StringTable->insert("OTHER.CS");

   setModPaths(m);
   EXPECT_EQ(loadedBytes(m + "/Data/Foo.CS"), "loose foo");
   EXPECT_EQ(loadedBytes(m + "/data/foo.cs"), "loose foo");
   EXPECT_EQ(streamBytes(m + "/DATA/OTHER.CS"), "other");
   EXPECT_EQ(loadedBytes(m + "/DATA/ZIPONLY.CS"), "only in the zip");
   ResourceObject* foo = ResourceManager->find((m + "/data/FOO.cs").c_str());
   ASSERT_NE(foo, nullptr);
   // The flag shows that the entry found stands for the file on disk and not for the zip member of
   // the same name.
   EXPECT_EQ(foo->flags, U32(ResourceObject::PlainFile));


   // Without the loose file the member is found again after the next scan.
   run("rm " + m + "/Data/Foo.CS");
   // The loose file's instance is still loaded from the calls above, and a loaded entry survives a
   // scan. Purging first lets the scan drop it.
   ResourceManager->purge();
   setModPaths(m);
   EXPECT_EQ(loadedBytes(m + "/data/foo.cs"), "zipped foo");
}

TEST_F(ResManagerTest, TheVolumeRegisteredLastIsFoundFirst)
{
   // Both Mod.zip (member sub/x.cs) and Mod/sub.zip (member x.cs) supply Mod/sub/x.cs; the
   // volume inside the tree is registered after the mod's own volume.
   const std::string m = mod("Mod");
   std::vector<Member> outer(1), inner(1);
   outer[0].name = "sub/x.cs";
   outer[0].data = "outer";
   inner[0].name = "x.cs";
   inner[0].data = "inner";
   writeFile(m + ".zip", buildZip(outer));
   makeFile(m + "/sub.zip", buildZip(inner));
   setModPaths(m);
   // Both volumes are in place, so the result depends purely on the order of entries with equal
   // paths. Reading "outer" here would mean that the earlier registration was found first.
   EXPECT_EQ(loadedBytes(m + "/sub/x.cs"), "inner");

   // Growing the dictionary keeps that order.
   const U32 buckets = ResourceManager->getDictionary().getBucketCount();
   for (int i = 0; i < 1100; i++)
      ResourceManager->addNewResource((m + "/fill/" + std::to_string(i) + ".dat").c_str(), new BytesResource, true);
   EXPECT_GT(ResourceManager->getDictionary().getBucketCount(), buckets);
   // Moving entries to new buckets in reverse would put the outer volume's entry in front and
   // change this result.
   EXPECT_EQ(loadedBytes(m + "/sub/x.cs"), "inner");
}

TEST_F(ResManagerTest, InvalidModNamesAreRefused)
{
   const std::string good = mod("Good");
   makeFile(good + "/main.cs", "main");
   makeFile(mod("file"), "a plain file is not a mod");
   // Each piece breaks a different rule: the current and parent directory, a path with a slash, a
   // path that climbs, a name that does not exist, and a plain file.
   setModPaths(".;..;" + good + "/sub;../" + good + ";" + mod("missing") + ";" + mod("file"));
   EXPECT_STREQ(ResourceManager->getModPaths(), "");
   for (const std::string& name : {std::string("."), std::string(".."), good + "/sub", "../" + good, mod("missing"),
                                    mod("file")})
      EXPECT_TRUE(errorMentions("setModPaths: invalid mod path directory name: '" + name + "'")) << name;

   // Empty pieces between semicolons are skipped, and one bad name does not keep a good one in the
   // same text from being accepted.
   setModPaths(";" + good + ";;" + mod("missing"));
   EXPECT_EQ(std::string(ResourceManager->getModPaths()), good);
   EXPECT_EQ(loadedBytes(good + "/main.cs"), "main");

   // Nothing accepted: the list and the entries stay, but no entry opens until a later scan.
   setModPaths(mod("missing"));
   EXPECT_EQ(std::string(ResourceManager->getModPaths()), good);
   EXPECT_NE(ResourceManager->find((good + "/main.cs").c_str()), nullptr);
   EXPECT_EQ(ResourceManager->openStream((good + "/main.cs").c_str()), nullptr);

   // The text form uses at most 511 characters.
   setModPaths(std::string(600, 'z') + ";" + good);
   // The 600 characters alone exceed the limit, so the text is cut inside the first name and the
   // separator with the good mod after it is lost.
   EXPECT_TRUE(errorMentions("'" + std::string(511, 'z') + "'"));
}

TEST_F(ResManagerTest, LoadLockUnlockAndPurge)
{
   const std::string m = mod("Life");
   makeFile(m + "/a.cs", "a");
   setModPaths(m);
   const std::string name = m + "/a.cs";

   ResourceObject* entry = ResourceManager->load(name.c_str());
   ASSERT_NE(entry, nullptr);
   EXPECT_EQ(entry->lockCount, 1);
   EXPECT_EQ(entry->instance->mSourceResource, entry);
   ResourceManager->unlock(entry);
   // The last unlock does not destroy the instance but puts the entry on the unlocked list. The
   // next load takes it off again and reuses the instance, so created stays at 1.
   EXPECT_EQ(ResourceManager->getUnlockedList(), entry);
   EXPECT_EQ(ResourceManager->load(name.c_str()), entry);
   EXPECT_EQ(BytesResource::created, 1);
   EXPECT_EQ(ResourceManager->getUnlockedList(), nullptr);

   {
      // A handle made from a raw entry takes over the lock that the load above already holds,
      // while a copied handle adds its own. The count therefore goes from 1 to 2 and falls to 0
      // when both are gone. An entry passed in this way has to be locked beforehand.
      ResourceHandle<BytesResource> first(entry);
      ResourceHandle<BytesResource> copy = first;
      EXPECT_EQ(entry->lockCount, 2);
      ResourceManager->purge(); // locked: kept
      EXPECT_EQ(copy->bytes, "a");
   }
   EXPECT_EQ(entry->lockCount, 0);
   ResourceManager->unlock(entry); // an extra unlock changes nothing
   EXPECT_EQ(entry->lockCount, 0);
   ResourceManager->purge();
   // The purge destroys the instance but keeps the entry, because its file can be loaded again.
   // The pointer to the entry stays usable here, unlike a pointer to the instance.
   EXPECT_EQ(entry->instance, nullptr);
   EXPECT_EQ(BytesResource::destroyed, 1);
   EXPECT_EQ(loadedBytes(name), "a");
   EXPECT_EQ(BytesResource::created, 2);

   // This makes a separate instance even though the entry has one loaded, as the count of 3 shows.
   // It belongs to the caller, who must delete it.
   ResourceInstance* own = ResourceManager->loadInstance(name.c_str());
   ASSERT_NE(own, nullptr);
   EXPECT_EQ(BytesResource::created, 3);
   delete own;

   FileTime created = {}, modified = {};
   EXPECT_TRUE(entry->getFileTimes(&created, &modified));
   EXPECT_NE(modified.high, 0u);

   ResourceManager->setLogFileAccess(true);
   // Lines printed earlier are removed so that the count below covers just this one open.
   sLines.clear();
   ResourceManager->closeStream(ResourceManager->openStream(name.c_str()));
   ASSERT_EQ(sLines.size(), 1u);
   EXPECT_EQ(sLines[0].text, "FILE ACCESS: " + name);
}

TEST_F(ResManagerTest, CrcsOfLoadsAndGetCrc)
{
   const std::string m = mod("Crc");
   const std::string bytes = sampleBytes(5000, 3);
   makeFile(m + "/shape.dif", bytes);
   makeFile(m + "/script.cs", bytes);
   std::vector<Member> members(1);
   members[0].name = "packed.cs";
   members[0].data = bytes;
   members[0].deflated = true;
   makeFile(m + "/vol.zip", buildZip(members));
   setModPaths(m);
   const U32 expected = calculateCRC(bytes.data(), U32(bytes.size()), 0xFFFFFFFF);

   ResourceObject* dif = ResourceManager->load((m + "/shape.dif").c_str());
   ASSERT_NE(dif, nullptr);
   // A .dif file gets its CRC on a load that did not ask for one, whereas the .cs file with the
   // same bytes keeps InvalidCrc.
   EXPECT_EQ(dif->crc, expected);
   ResourceObject* cs = ResourceManager->load((m + "/script.cs").c_str());
   ASSERT_NE(cs, nullptr);
   EXPECT_EQ(cs->crc, ResourceObject::InvalidCrc);

   U32 crc = 0;
   EXPECT_FALSE(ResourceManager->getCrc((m + "/script.cs").c_str(), crc)); // locked
   ResourceManager->unlock(cs);
   // The entry is the same but the instance is not reused, since it was loaded without a CRC. The
   // shape, the script and this second read of the script make three creations.
   EXPECT_EQ(ResourceManager->load((m + "/script.cs").c_str(), true), cs);
   EXPECT_EQ(cs->crc, expected);
   EXPECT_EQ(BytesResource::created, 3); // read again for its CRC
   ResourceManager->unlock(cs);

   EXPECT_TRUE(ResourceManager->getCrc((m + "/script.cs").c_str(), crc));
   EXPECT_EQ(crc, expected);
   // getCrc leaves the entry without an instance. Refusing a locked entry, as above, keeps the
   // object of a current user in place.
   EXPECT_EQ(cs->instance, nullptr);
   // A volume inside the tree acts as a directory with its name minus the extension, so vol.zip
   // supplies "vol/packed.cs". The sum is taken over the unpacked bytes.
   EXPECT_TRUE(ResourceManager->getCrc((m + "/vol/packed.cs").c_str(), crc, 0x12345678));
   EXPECT_EQ(crc, calculateCRC(bytes.data(), U32(bytes.size()), 0x12345678));
   EXPECT_FALSE(ResourceManager->getCrc((m + "/nothing.cs").c_str(), crc));
   ResourceManager->unlock(dif);
}

TEST_F(ResManagerTest, InMemoryResourcesAndStaleEntries)
{
   const std::string m = mod("Mem"), other = mod("Other");
   makeFile(m + "/kept.cs", "kept");
   makeFile(m + "/dropped.cs", "dropped");
   makeFile(other + "/x.cs", "x");
   setModPaths(m);

   // The last argument decides whether the resource survives a purge. The one added with false has
   // no file to be loaded from again, so its entry goes together with its instance.
   EXPECT_TRUE(ResourceManager->addNewResource("memory/keep.dat", new BytesResource, true));
   EXPECT_TRUE(ResourceManager->addNewResource("memory/free.dat", new BytesResource, false));
   BytesResource* refused = new BytesResource;
   EXPECT_FALSE(ResourceManager->addNewResource("memory/keep.dat", refused, false));
   // A refused resource still belongs to the caller, who has to delete it.
   delete refused;
   ResourceManager->purge();
   EXPECT_NE(ResourceManager->find("memory/keep.dat"), nullptr);
   EXPECT_EQ(ResourceManager->find("memory/free.dat"), nullptr);

   // A mod change drops the old mod's unloaded entries; loaded ones stay until purged.
   ResourceObject* kept = ResourceManager->load((m + "/kept.cs").c_str());
   ASSERT_NE(kept, nullptr);
   setModPaths(other);
   EXPECT_EQ(ResourceManager->find((m + "/dropped.cs").c_str()), nullptr);
   EXPECT_EQ(ResourceManager->find((m + "/kept.cs").c_str()), kept);
   EXPECT_NE(ResourceManager->find((other + "/x.cs").c_str()), nullptr);
   ResourceManager->unlock(kept);
   ResourceManager->purge();
   // The entry goes with its instance this time, as its mod is no longer on the list. The pointer
   // in kept must not be used from here on.
   EXPECT_EQ(ResourceManager->find((m + "/kept.cs").c_str()), nullptr);
}

TEST_F(ResManagerTest, OddNamesAreHandled)
{
   const std::string m = mod("Odd");
   makeFile(m + "/noext", "no extension");
   makeFile(m + "/a.unknown", "unknown");
   setModPaths(m);

   EXPECT_EQ(ResourceManager->getCreateFunction("noext"), nullptr);
   EXPECT_EQ(ResourceManager->getCreateFunction("x.CS"), &createBytes);
   EXPECT_EQ(ResourceManager->load((m + "/noext").c_str()), nullptr);
   EXPECT_TRUE(errorMentions("NULL resource create function for '" + m + "/noext'"));
   EXPECT_EQ(ResourceManager->load((m + "/a.unknown").c_str()), nullptr);
   // A load that fails for lack of a create function must not leave its lock behind.
   EXPECT_EQ(ResourceManager->find((m + "/noext").c_str())->lockCount, 0);
   // Streaming needs no create function, so a file without an extension can still be read this
   // way.
   EXPECT_EQ(streamBytes(m + "/noext"), "no extension");

   // Longer than the manager accepts for a path. Each call has to fail in its ordinary way, with
   // null or false, and so do the null and empty names.
   const std::string huge(5000, 'h');
   EXPECT_EQ(ResourceManager->find(huge.c_str()), nullptr);
   EXPECT_EQ(ResourceManager->load((huge + ".cs").c_str()), nullptr);
   EXPECT_EQ(ResourceManager->find(nullptr), nullptr);
   EXPECT_EQ(ResourceManager->find(""), nullptr);
   EXPECT_FALSE(ResourceManager->addNewResource(huge.c_str(), nullptr, true));
   FileStream stream;
   EXPECT_FALSE(ResourceManager->openFileForWrite(stream, (m + "/" + huge).c_str()));
}

TEST_F(ResManagerTest, CorruptMemberFailsTheLoad)
{
   const std::string m = mod("Bad");
   std::string bytes = buildZip({Member{"broken.cs", sampleBytes(20000, 4), true, "", -1}});
   // A local header has 30 fixed bytes and the name takes 9, so without an extra field the data
   // starts at 39. The damage falls in the packed data, which lets the volume open and the member
   // be found before the read fails.
   for (size_t i = 40; i < 80; i++)
      bytes[i] = char(0xFF);
   writeFile(m + ".zip", bytes);
   setModPaths(m);
   EXPECT_EQ(loadedBytes(m + "/broken.cs"), "<not loaded>");
   EXPECT_TRUE(errorMentions("ZipSubRStream::read"));
   EXPECT_EQ(ResourceManager->find((m + "/broken.cs").c_str())->lockCount, 0);

   // A member whose local header is gone is "Not in the zip!".
   std::string moved = buildZip({Member{"gone.cs", "gone", false, "", -1}});
   // This hits the first byte of the local header's signature. The directory at the end of the zip
   // is untouched, so the scan still lists the member and the failure appears only on opening it.
   moved[0] = 'X';
   writeFile(m + ".zip", moved);
   setModPaths(m);
   EXPECT_EQ(ResourceManager->openStream((m + "/gone.cs").c_str()), nullptr);
   EXPECT_TRUE(errorMentions("ResourceManager::loadStream: 'gone.cs' Not in the zip!"));
}

TEST_F(ResManagerTest, WritingFiles)
{
   struct Case
   {
      const char* name;
      bool valid;
   };
   // Refused are names that start with a slash, contain a colon or have ".." as a part, even in
   // the middle of the path.
   const Case cases[] = {{"prefs/a.cs", true}, {"/etc/passwd", false}, {"c:/x.cs", false}, {"a:b", false},
                         {"../escape.cs", false}, {"prefs/../../x.cs", false}, {"plain.cs", true}};
   for (const Case& c : cases)
      EXPECT_EQ(ResourceManagerImpl::isValidWriteFileName(c.name), c.valid) << c.name;

   const std::string name = mod("Out") + "/deep/dir/new.cs";
   FileStream stream;
   ASSERT_TRUE(ResourceManager->openFileForWrite(stream, name.c_str()));
   stream.write(5, "hello");
   // The close writes the buffer back, and without it the load below could find the file still
   // empty.
   stream.close();
   // Opening for writing adds the entry by itself, without a new scan, and creates the missing
   // directories on the way.
   ResourceObject* entry = ResourceManager->find(name.c_str());
   ASSERT_NE(entry, nullptr);
   EXPECT_EQ(entry->flags, U32(ResourceObject::PlainFile));
   EXPECT_EQ(loadedBytes(name), "hello");
   // A bare file name passes isValidWriteFileName, as "plain.cs" does above, but opening it for
   // writing fails because it names no directory.
   EXPECT_FALSE(ResourceManager->openFileForWrite(stream, "noslash.cs"));
}

TEST_F(ResManagerTest, WildcardSearchesAndMissingFiles)
{
   const std::string m = mod("Find");
   makeFile(m + "/a.cs", "");
   makeFile(m + "/b.cs", "");
   makeFile(m + "/sub/c.gui", "");
   setModPaths(m);

   std::vector<std::string> found;
   const char* name = nullptr;
   // Passing the previous entry continues the search behind it, and leaving it out starts from the
   // beginning. The name comes back through the pointer.
   for (ResourceObject* e = ResourceManager->findMatch((m + "/*.cs").c_str(), &name); e;
        e = ResourceManager->findMatch((m + "/*.cs").c_str(), &name, e))
      found.push_back(name);
   // Sorted because the test does not rely on the order in which entries are found.
   std::sort(found.begin(), found.end());
   EXPECT_EQ(found, (std::vector<std::string>{m + "/a.cs", m + "/b.cs"}));
   ASSERT_NE(ResourceManager->findMatchMultiExprs(("none " + m + "/*/*.GUI").c_str(), &name), nullptr);
   EXPECT_EQ(std::string(name), m + "/sub/c.gui");

   FindMatch match((m + "*").c_str(), 2);
   // Three files match the expression, so the result of 2 shows that the collector's maximum
   // limits the search.
   EXPECT_EQ(ResourceManager->findMatches(&match), 2);

   ResourceManager->setMissingFileLogging(true);
   ResourceManager->find("missing/one.cs");
   ResourceManager->find("missing/two.cs");
   ResourceManager->find("missing/one.cs");
   Vector<char*> list;
   // The list may already hold names, and these are not added twice. Together with the repeated
   // lookup of one.cs, this leaves two names out of three logged lookups and one seeded string.
   list.push_back(Platform::strdup("missing/two.cs"));
   EXPECT_TRUE(ResourceManager->getMissingFileList(list));
   ASSERT_EQ(list.size(), 2u);
   EXPECT_STREQ(list[1], "missing/one.cs");
   // The strings belong to the caller, who frees each of them before the pointers are cleared.
   for (char* s : list)
      Memory::free(s);
   list.clear();
   // The previous call emptied the log, so there is nothing left to report.
   EXPECT_FALSE(ResourceManager->getMissingFileList(list));
}

TEST_F(ResManagerTest, ScriptFunctions)
{
   Con::init();
   const std::string a = mod("A"), b = mod("B");
   makeFile(a + "/x.cs", "x");
   makeFile(b + "/y.cs", "y");
   // The leading number counts the function name and its arguments: 2 here, and 1 for a call
   // without arguments.
   Con::executef(2, "setModPaths", (a + ";;" + mod("none") + ";" + b).c_str());
   EXPECT_EQ(std::string(Con::executef(1, "getModPaths")), a + ";" + b);
   EXPECT_TRUE(errorMentions("setModPaths: invalid mod path directory name: '" + mod("none") + "'"));

   ResourceObject* x = ResourceManager->load((a + "/x.cs").c_str());
   ASSERT_NE(x, nullptr);
   ResourceManager->unlock(x);
   Con::executef(1, "purgeResources");
   EXPECT_EQ(x->instance, nullptr);
}

TEST_F(ResManagerTest, ExcludedDirectoriesAreNotScanned)
{
   const std::string m = mod("Ex");
   makeFile(m + "/CVS/a.cs", "");
   makeFile(m + "/deep/.svn/b.cs", "");
   makeFile(m + "/skipme/c.cs", "");
   makeFile(m + "/keep/d.cs", "");
   EXPECT_STREQ(Con::getVariable("Pref::ResourceManager::excludedDirectories"), ".svn;CVS");
   setModPaths(m);
   EXPECT_EQ(ResourceManager->find((m + "/CVS/a.cs").c_str()), nullptr);
   EXPECT_EQ(ResourceManager->find((m + "/deep/.svn/b.cs").c_str()), nullptr);
   EXPECT_NE(ResourceManager->find((m + "/skipme/c.cs").c_str()), nullptr);

   Con::setVariable("Pref::ResourceManager::excludedDirectories", "skipme");
   setModPaths(m);
   // The setting takes effect during the scan, so it can be put back before the lookups. Later
   // tests in this process then start from the default again.
   Con::setVariable("Pref::ResourceManager::excludedDirectories", ".svn;CVS");
   EXPECT_EQ(ResourceManager->find((m + "/skipme/c.cs").c_str()), nullptr);
   // The new value replaces the default list and does not add to it, so CVS is scanned this time.
   EXPECT_NE(ResourceManager->find((m + "/CVS/a.cs").c_str()), nullptr);
   EXPECT_NE(ResourceManager->find((m + "/keep/d.cs").c_str()), nullptr);
}
