// CD audio through the script functions: this machine has no drive; a stand-in device shows
// the open/close bookkeeping.
#include "console/console.h"
#include "core/stringTable.h"
#include "platform/platform.h"
#include "platform/platformRedBook.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
// Opening and closing just flip the inherited mAcquired and count the calls. The fixed track count
// and volume make it plain that an answer came from the device.
class StandInDrive : public RedBookDevice
{
public:
   explicit StandInDrive(const char* name) { mDeviceName = Platform::strdup(name); }
   bool open() override
   {
      mAcquired = true;
      opens++;
      return true;
   }
   bool close() override
   {
      mAcquired = false;
      closes++;
      return true;
   }
   // Playing and stopping succeed only between open and close, as mAcquired is their result.
   bool play(U32) override { return mAcquired; }
   bool stop() override { return mAcquired; }
   bool getTrackCount(U32* count) override
   {
      *count = 7;
      return true;
   }
   bool getVolume(F32* volume) override
   {
      *volume = 0.25f;
      return true;
   }
   bool setVolume(F32) override { return true; }
   // The counters tell a device that was closed once from one that was closed again or not at all.
   int opens = 0;
   int closes = 0;
};

class RedBookTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      StringTableImpl::create();
      Con::init();
      // Devices left from before are removed first, so that the device count and index 0 depend on
      // what this test installs.
      RedBookDevice::destroyAll();
      RedBook::installPlatformDevices();
      RedBook::setLastError("");
   }
   // The tests do not delete the devices they install; destroyAll clears the list after each one.
   void TearDown() override { RedBookDevice::destroyAll(); }
   static std::string eval(const char* text) { return Con::evaluate(text); }
};
} // namespace

TEST_F(RedBookTest, NoDriveOnThisMachine)
{
   EXPECT_EQ(eval("return redbookGetDeviceCount();"), "0");
   EXPECT_EQ(eval("return redbookOpen(\"/dev/cdrom\");"), "0");
   // A failed open and a bad index leave different texts, so the second check below also shows
   // that the error was replaced.
   EXPECT_EQ(eval("return redbookGetLastError();"), "Failed to find device");
   EXPECT_EQ(eval("return redbookGetDeviceName(0);"), "");
   EXPECT_EQ(eval("return redbookGetLastError();"), "Invalid device index");
}

TEST_F(RedBookTest, EveryOperationNeedsAnOpenDevice)
{
   const char* calls[] = {"redbookPlay(1)", "redbookStop()", "redbookClose()", "redbookSetVolume(0.5)"};
   for (const char* call : calls)
   {
      // The error is emptied before each call; otherwise the text left by the previous call would
      // satisfy the check.
      RedBook::setLastError("");
      EXPECT_EQ(eval((std::string("return ") + call + ";").c_str()), "0") << call;
      EXPECT_EQ(eval("return redbookGetLastError();"), "No device is currently open") << call;
   }
   // The two queries answer 0 without a device, the same value that a failed operation gives.
   EXPECT_EQ(eval("return redbookGetTrackCount();"), "0");
   EXPECT_EQ(eval("return redbookGetVolume();"), "0");
}

TEST_F(RedBookTest, OpeningASecondDeviceClosesTheFirst)
{
   // Both stay allocated after the test body, which reads their counters directly through these
   // pointers.
   auto* first = new StandInDrive("D:\\");
   auto* second = new StandInDrive("E:\\");
   RedBook::installDevice(first);
   RedBook::installDevice(second);
   EXPECT_EQ(eval("return redbookGetDeviceCount();"), "2");
   EXPECT_EQ(eval("return redbookGetDeviceName(1);"), "E:\\");
   EXPECT_EQ(eval("return redbookOpen();"), "1"); // index 0 without a name
   EXPECT_TRUE(first->mAcquired);
   EXPECT_EQ(eval("return redbookOpen(\"e:\\\\\");"), "1"); // names compare without case
   EXPECT_FALSE(first->mAcquired);
   // The script did not close the first drive itself: opening the second one did, and just once.
   EXPECT_EQ(first->closes, 1);
   EXPECT_EQ(RedBook::getCurrentDevice(), second);
   EXPECT_EQ(eval("return redbookGetTrackCount();"), "7");
   EXPECT_EQ(eval("return redbookClose();"), "1");
   // Closing leaves no current device, and the next operation would have to open one again.
   EXPECT_EQ(RedBook::getCurrentDevice(), nullptr);
}

TEST_F(RedBookTest, LastErrorRefusesNullAndOverlongText)
{
   RedBook::setLastError(nullptr);
   EXPECT_STREQ(RedBook::getLastError(), "Invalid error string passed");
   // 1023 characters is the longest text that is kept whole. One more, and the text is not cut but
   // replaced by the error message.
   RedBook::setLastError(std::string(1023, 'x').c_str());
   EXPECT_EQ(std::string(RedBook::getLastError()).size(), 1023u);
   RedBook::setLastError(std::string(1024, 'x').c_str());
   EXPECT_STREQ(RedBook::getLastError(), "Invalid error string passed");
   // The cast gives the null the type of a device pointer, so the call is the one that takes a
   // device.
   EXPECT_FALSE(RedBook::open(static_cast<RedBookDevice*>(nullptr)));
   EXPECT_STREQ(RedBook::getLastError(), "Invalid device passed");
}
