// File download between two connections in one process, joined by the test pipe: files of every
// chunking size arrive whole, long lists are asked for in requests of 31, hostile requests and
// chunks are refused, and a ghost-always object whose file cannot be had fails its load with its
// own error. Both connections share one disk here, so a file the server sends is put in place
// only while the server opens it (its open file stays readable after it is removed).
#include "netTestPipe.h"
#include "sim/fileDownload.h"
#include "testFileGhost.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>

namespace
{
std::vector<U8> testBytes(U32 size)
{
   std::vector<U8> bytes(size);
   for (U32 i = 0; i < size; i++)
      bytes[i] = U8(i * 7 + 3);
   return bytes;
}

std::vector<U8> readBytes(const std::string& path)
{
   std::ifstream in(path, std::ios::binary);
   return std::vector<U8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

class FileDownloadTest : public NetTest
{
protected:
   void SetUp() override
   {
      NetTest::SetUp();
      Con::setBoolVariable("$NetConnection::neverDownloadFiles", false);
      Con::setBoolVariable("$NetConnection::neverUploadFiles", false);
      connect();
      std::filesystem::create_directories(mScratch + "/art");
   }

   static size_t countLogLines(const std::string& prefix)
   {
      const std::vector<std::string> lines = logBufferTexts();
      return size_t(std::count_if(lines.begin(), lines.end(),
                                  [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
   }

   std::string art(const std::string& name) const { return mScratch + "/art/" + name; }

   /// The client's load found these files missing: it starts a download pass for them.
   void clientMisses(const std::vector<std::string>& names)
   {
      ResourceManager->setMissingFileLogging(true);
      for (const std::string& name : names)
         ResourceManager->find(name.c_str());
      mClient->requestMissingFiles();
      ResourceManager->setMissingFileLogging(false);
   }

   /// The server's file, known to its resource manager.
   void serverHas(const std::string& name, const std::vector<U8>& bytes)
   {
      std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      ResourceManager->addCreatedPath(name.c_str());
   }

   void removeFile(const std::string& name)
   {
      std::filesystem::remove(name);
      ResourceManager->removeDeletedFile(name.c_str());
   }

   /// Downloads one file of the bytes; true when the client's list emptied without error.
   bool download(const std::string& name, const std::vector<U8>& bytes)
   {
      clientMisses({name});
      serverHas(name, bytes);
      tick(); // the request reaches the server, which opens the file
      removeFile(name);
      return runUntil([&] { return mClient->getMissingFileList().empty() || !mClient->errors.empty(); }) &&
             mClient->errors.empty();
   }
};

// Every chunking boundary: the file arrives whole, in 63-byte chunks (each chunk but the last
// reports its progress to script), and an empty file is saved at once.
TEST_F(FileDownloadTest, FilesOfEverySizeArriveWhole)
{
   SimTest::run("function onFileChunkReceived(%file, %offset, %size) { echo(%offset @ \"/\" @ %size); }");
   for (U32 size : {0u, 1u, 62u, 63u, 64u, 126u, 5000u})
   {
      SCOPED_TRACE(size);
      const std::string name = art("file" + std::to_string(size) + ".png");
      const std::vector<U8> bytes = testBytes(size);
      sOut.clear();
      ASSERT_TRUE(download(name, bytes)) << (mClient->errors.empty() ? "" : mClient->errors[0]);
      EXPECT_EQ(readBytes(name), bytes);
      EXPECT_TRUE(ResourceManager->find(name.c_str()));
      EXPECT_EQ(ResourceManager->getSize(name.c_str()), size);
      const U32 chunks = (size + 62) / 63;
      std::string progress;
      for (U32 i = 1; i < chunks; i++)
         progress += std::to_string(i * 63) + "/" + std::to_string(size) + "\n";
      EXPECT_EQ(sOut, progress);
      EXPECT_TRUE(logContains("Sending file '" + name + "'."));
      EXPECT_TRUE(logContains("Saving file " + name + "."));
   }
   EXPECT_EQ(mClient->getDownloadedFileCount(), 1u);
}

// 40 missing files: the first request names 31, the server answers each it lacks with an empty
// chunk, and the client asks for the other 9 before it resumes.
TEST_F(FileDownloadTest, LongListsAreAskedForInRequestsOf31)
{
   std::vector<std::string> names;
   for (int i = 0; i < 40; i++)
      names.push_back(art("absent" + std::to_string(i) + ".png"));
   clientMisses(names);
   EXPECT_EQ(countLogLines("Sending request for file "), 31u);
   ASSERT_TRUE(runUntil([&] { return mClient->getMissingFileList().empty(); }));
   EXPECT_EQ(countLogLines("Sending request for file "), 40u);
   EXPECT_EQ(countLogLines("No such file '"), 40u);
   EXPECT_TRUE(mClient->errors.empty());
   EXPECT_TRUE(mServer->errors.empty());
}

TEST_F(FileDownloadTest, NeverDownloadFilesResumesAtOnce)
{
   Con::setBoolVariable("$NetConnection::neverDownloadFiles", true);
   clientMisses({art("a.png")});
   EXPECT_TRUE(mClient->getMissingFileList().empty());
   EXPECT_EQ(countLogLines("Sending request for file "), 0u);
}

// A server that never uploads answers every name with an empty chunk: the client moves on once,
// without asking again.
TEST_F(FileDownloadTest, NeverUploadFilesLetsTheClientMoveOn)
{
   Con::setBoolVariable("$NetConnection::neverUploadFiles", true);
   serverHas(art("a.png"), testBytes(10));
   removeFile(art("a.png"));
   clientMisses({art("a.png"), art("b.png")});
   ASSERT_TRUE(runUntil([&] { return mClient->getMissingFileList().empty(); }));
   for (int i = 0; i < 20; i++)
      tick();
   EXPECT_EQ(countLogLines("Sending request for file "), 2u);
   EXPECT_EQ(countLogLines("Sending file '"), 0u);
   EXPECT_TRUE(mClient->errors.empty());
}

// The client never asks for a file that would leave the working directory or is not a resource
// kind that may be downloaded.
TEST_F(FileDownloadTest, ClientAsksOnlyForDownloadableFiles)
{
   clientMisses({"../escape.png", art("main.cs"), art("prefs.cs.dso")});
   EXPECT_TRUE(mClient->getMissingFileList().empty());
   EXPECT_EQ(countLogLines("Sending request for file "), 0u);
   EXPECT_EQ(countLogLines("NetConnection::sendNextFileDownloadRequest - not asking for "), 3u);
}

TEST(FileDownloadKindsTest, ShapesTheirSequencesAndFrameListsMayBeDownloaded)
{
   const char* reason = nullptr;
   for (const char* name : {"art/a.dts", "art/run.dsq", "art/anim.ifl", "art/ANIM.IFL"})
      EXPECT_TRUE(NetConnection::isDownloadableFile(name, &reason)) << name;
   EXPECT_FALSE(NetConnection::isDownloadableFile("art/main.cs", &reason));
}

struct HostileRequestCase
{
   const char* name;
   const char* file;         // below the scratch directory unless it starts with '/' or '.'
   const char* serverLine;   // the start of the server's console line
};

void PrintTo(const HostileRequestCase& c, std::ostream* out)
{
   *out << c.name;
}

class FileDownloadHostileRequestTest : public FileDownloadTest,
                                       public ::testing::WithParamInterface<HostileRequestCase>
{
};

// A request the client's own checks would never make, sent anyway: the server refuses it with
// a console line and an empty chunk, and sends nothing.
TEST_P(FileDownloadHostileRequestTest, IsRefused)
{
   const HostileRequestCase& c = GetParam();
   const std::string file = c.file[0] == '/' || c.file[0] == '.' ? c.file : mScratch + "/" + c.file;
   serverHas(art("main.cs"), testBytes(10));
   // A sparse file just over the limit.
   std::ofstream(art("huge.png")).close();
   std::filesystem::resize_file(art("huge.png"), NetConnection::MaxDownloadFileSize + 1);
   ResourceManager->addCreatedPath(art("huge.png").c_str());

   Vector<char*> names;
   names.push_back(const_cast<char*>(file.c_str()));
   mClient->postNetEvent(new FileDownloadRequestEvent(&names));
   tick();
   EXPECT_TRUE(logContains(c.serverLine)) << c.serverLine;
   EXPECT_EQ(countLogLines("Sending file '"), 0u);
   EXPECT_TRUE(mServer->errors.empty());
   EXPECT_FALSE(std::filesystem::exists("../escape.png"));
}

const HostileRequestCase HostileRequests[] = {
   {"ParentDirectory", "../escape.png", "NetConnection::startSendingFile - refusing to send '../escape.png'"},
   {"EscapeInsideThePath", "art/../../../escape.png", "NetConnection::startSendingFile - refusing to send"},
   {"AbsolutePath", "/etc/hostname.png", "NetConnection::startSendingFile - refusing to send '/etc/hostname.png'"},
   {"Script", "art/main.cs", "NetConnection::startSendingFile - refusing to send"},
   {"AbsentFile", "art/absent.png", "No such file '"},
   {"Oversized", "art/huge.png", "NetConnection::startSendingFile - refusing to send"},
};

INSTANTIATE_TEST_SUITE_P(Requests, FileDownloadHostileRequestTest, ::testing::ValuesIn(HostileRequests),
                         [](const ::testing::TestParamInfo<HostileRequestCase>& info) { return info.param.name; });

struct HostileChunkCase
{
   const char* name;
   std::vector<const char*> missing; // the client's missing files, below the art directory
   U32 announcedSize;                // connection message 5 first, unless NoSize
   std::vector<U32> chunks;          // lengths of the chunks then received
   const char* error;
};
constexpr U32 NoSize = ~0u;

void PrintTo(const HostileChunkCase& c, std::ostream* out)
{
   *out << c.name;
}

class FileDownloadHostileChunkTest : public FileDownloadTest, public ::testing::WithParamInterface<HostileChunkCase>
{
};

// What a hostile server may send, straight to the client's handlers: each is refused with the
// connection's error, and a file the client has is never overwritten.
TEST_P(FileDownloadHostileChunkTest, IsAnError)
{
   const HostileChunkCase& c = GetParam();
   std::vector<std::string> names;
   for (const char* name : c.missing)
      names.push_back(art(name));
   clientMisses(names);
   // A file that appeared after the request.
   std::ofstream(art("kept.png")) << "mine";
   NetConnection::clearLastError();
   if (c.announcedSize != NoSize)
      mClient->handleConnectionMessage(NetConnection::FileDownloadSizeMessage, c.announcedSize, 0);
   const U8 data[NetConnection::MaxFileChunkSize] = {};
   for (U32 length : c.chunks)
      if (!NetConnection::hasLastError())
         mClient->chunkReceived(data, length);
   EXPECT_STREQ(NetConnection::getLastError(), c.error);
   EXPECT_EQ(readBytes(art("kept.png")), std::vector<U8>({'m', 'i', 'n', 'e'}));
}

const HostileChunkCase HostileChunks[] = {
   {"ChunkWithNothingAsked", {}, NoSize, {5}, "Invalid file chunk from server."},
   {"ChunkBeforeTheSize", {"a.png"}, NoSize, {5}, "Invalid file chunk from server."},
   {"ChunkPastTheSize", {"a.png"}, 10, {6, 5}, "Invalid file chunk from server."},
   {"SizeOverTheLimit", {"a.png"}, NetConnection::MaxDownloadFileSize + 1, {}, "Invalid file chunk from server."},
   {"SizeWithNothingAsked", {}, 3, {}, "Invalid file chunk from server."},
   {"FileTheClientHas", {"kept.png"}, 3, {3}, "Couldn't open file downloaded by server."},
};

INSTANTIATE_TEST_SUITE_P(Chunks, FileDownloadHostileChunkTest, ::testing::ValuesIn(HostileChunks),
                         [](const ::testing::TestParamInfo<HostileChunkCase>& info) { return info.param.name; });

// A ghost-always object whose file the server cannot send either: the download pass ends
// without a file and the load fails with the object's own error.
TEST_F(FileDownloadTest, GhostAlwaysObjectWithoutItsFileFailsWithItsError)
{
   TestFileGhost* object = new TestFileGhost;
   object->mFileName = StringTable->insert(art("rock.png").c_str());
   ASSERT_TRUE(object->registerObject());
   Sim::getGhostAlwaysSet()->addObject(object);
   mServer->activateGhosting();
   ASSERT_TRUE(runUntil([&] { return !mClient->errors.empty(); }));
   EXPECT_EQ(mClient->errors[0], "TestFileGhost is missing " + art("rock.png") + ".");
   EXPECT_TRUE(logContains("Sending request for file " + art("rock.png")));
   EXPECT_TRUE(logContains("No such file '" + art("rock.png") + "'."));
   object->deleteObject();
}

// The ghost-always handshake as the client's script sees it: the start with the count, each
// object as it arrives, and on the server the end once every object is loaded. The end marker
// arrives while the first object still waits for its file, and waits behind it: the server
// starts ghosting only after the download.
TEST_F(FileDownloadTest, GhostAlwaysObjectsAndTheirEndWaitForAFileDownload)
{
   Con::evaluate("function onGhostAlwaysStarted(%count) { echo(\"started\" SPC %count); }\n"
                 "function onGhostAlwaysObjectReceived() { echo(\"object received\"); }\n"
                 "function PipeConnection::onGhostAlwaysObjectsReceived(%this) { echo(\"all received\"); }",
                 false, nullptr);
   // Ghost-always objects go out from the last of the set to the first: the one that needs a
   // file goes first.
   TestFileGhost* plain = new TestFileGhost;
   ASSERT_TRUE(plain->registerObject());
   TestFileGhost* needsFile = new TestFileGhost;
   needsFile->mFileName = StringTable->insert(art("rock.png").c_str());
   ASSERT_TRUE(needsFile->registerObject());
   sOut.clear();

   mServer->activateGhosting();
   mServer->checkPacketSend(true);
   mPipe.deliver();
   EXPECT_EQ(sOut, "started 2\nobject received\nobject received\n");
   EXPECT_EQ(mClient->getGhostsActive(), 0) << "the second waits behind the first";
   EXPECT_EQ(mClient->getMissingFileList().size(), 1u);

   // The server has the file when the client's request reaches it.
   serverHas(art("rock.png"), testBytes(100));
   mClient->checkPacketSend(true);
   mPipe.deliver();
   removeFile(art("rock.png"));
   EXPECT_FALSE(mServer->isGhosting());

   ASSERT_TRUE(runUntil([&] { return mServer->isGhosting(); }));
   EXPECT_EQ(mClient->getGhostsActive(), 2);
   EXPECT_EQ(sOut, "started 2\nobject received\nobject received\nall received\n");
   EXPECT_TRUE(logContains("TestFileGhost loaded " + art("rock.png") + " (100 bytes)"));
   EXPECT_TRUE(mClient->errors.empty());
   needsFile->deleteObject();
   plain->deleteObject();
}
