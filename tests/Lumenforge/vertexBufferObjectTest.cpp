// Buffer objects on the recording GL: the first set-data takes only the whole buffer, a map
// always gives fresh storage, a kill keeps one copy of the contents and skips buffers never
// made, nothing is made between a kill and its resurrect, and the manager's bindings.
#include "recordingGL.h"
#include "console/console.h"
#include "core/stringTable.h"
#include "Lumenforge/vertexBufferObject.h"

#include <gtest/gtest.h>

namespace
{
// The recording logs each call as text with its target in hexadecimal, so the targets are kept as
// strings that can be joined straight into the expected log lines.
const std::string ArrayTarget = "0x8892";
const std::string ElementTarget = "0x8893";

class VertexBufferTest : public ::testing::Test
{
protected:
   // The recording and the buffer capability are in place before the manager exists, because
   // creating a buffer returns null while the capability is off.
   void SetUp() override
   {
      StringTableImpl::create();
      Con::init();
      mGL.install();
      gGLCaps.vertexBufferObjects = true;
      VBOManager::create();
   }

   // The manager goes first, while the recording is still installed, so that any GL call made
   // during its destruction still lands in mGL.
   void TearDown() override
   {
      VBOManager::destroy();
      mGL.uninstall();
   }

   RecordingGL mGL;
};
} // namespace

TEST_F(VertexBufferTest, TheFirstDataFillsTheWholeBufferAndLaterDataAnyRangeInside)
{
   VertexBufferObject* buffer = gVBOManager->createVertexBuffer(8, VertexBufferObject::StaticDraw, nullptr);
   ASSERT_NE(buffer, nullptr);
   EXPECT_EQ(buffer->getGLName(), 0u); // made on its first use
   const U8 bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
   // The arguments are size, then offset. Until storage exists only 8 bytes at 0 will do: 4 at 0
   // is too short and 8 at 1 starts late, and neither refusal may create a GL name.
   EXPECT_FALSE(buffer->setData(4, 0, bytes));
   EXPECT_FALSE(buffer->setData(8, 1, bytes));
   EXPECT_EQ(buffer->getGLName(), 0u);
   EXPECT_TRUE(buffer->setData(8, 0, bytes));
   ASSERT_NE(buffer->getGLName(), 0u);
   // Two bytes at offset 6 end exactly at 8 and fit; three would end at 9.
   EXPECT_TRUE(buffer->setData(2, 6, bytes));
   EXPECT_FALSE(buffer->setData(3, 6, bytes));
   // In 32 bits 1 + 0xFFFFFFFF wraps to 0, so a range check that merely compared the sum with the
   // size would accept this.
   EXPECT_FALSE(buffer->setData(1, 0xFFFFFFFF, bytes));
   // The offset applies to the buffer and not to the source, so bytes 6 and 7 receive the source's
   // first two values, 1 and 2.
   EXPECT_EQ(mGL.buffers[buffer->getGLName()], (std::vector<U8>{1, 2, 3, 4, 5, 6, 1, 2}));
   EXPECT_EQ(mGL.callsOf("glBufferDataARB"),
             std::vector<std::string>{"glBufferDataARB " + ArrayTarget + " 8 data 0x88E4"});
}

TEST_F(VertexBufferTest, AMapAlwaysGivesFreshStorage)
{
   const U8 bytes[4] = {9, 9, 9, 9};
   VertexBufferObject* buffer = gVBOManager->createIndexBuffer(4, VertexBufferObject::StreamDraw, bytes);
   ASSERT_NE(buffer, nullptr);
   mGL.log.clear();
   U8* mapped = static_cast<U8*>(buffer->map());
   ASSERT_NE(mapped, nullptr);
   // The old 9s are gone after a map, so a caller has to write every byte it needs and cannot
   // patch part of the contents.
   EXPECT_NE(mapped[0], 9);
   mapped[0] = 5;
   EXPECT_TRUE(buffer->unmap());
   // Respecifying the storage with null data comes before the map and is what discards the old
   // contents. The unmap binds the buffer again first, since it acts on whatever the target
   // currently holds.
   const std::vector<std::string> expected = {
      "glBindBufferARB " + ElementTarget + " " + std::to_string(buffer->getGLName()),
      "glBufferDataARB " + ElementTarget + " 4 null 0x88E0",
      "glMapBufferARB " + ElementTarget,
      "glBindBufferARB " + ElementTarget + " " + std::to_string(buffer->getGLName()),
      "glUnmapBufferARB " + ElementTarget,
   };
   EXPECT_EQ(mGL.log, expected);
   EXPECT_EQ(mGL.buffers[buffer->getGLName()][0], 5);
}

TEST_F(VertexBufferTest, AKillKeepsOneCopyAndNothingIsMadeUntilTheResurrect)
{
   const U8 bytes[4] = {1, 2, 3, 4};
   VertexBufferObject* filled = gVBOManager->createVertexBuffer(4, VertexBufferObject::DynamicDraw, bytes);
   VertexBufferObject* unused = gVBOManager->createVertexBuffer(16, VertexBufferObject::StaticDraw, nullptr);
   ASSERT_TRUE(filled && unused);
   gVBOManager->bindVertexBuffer(filled);
   mGL.log.clear();

   gVBOManager->killBuffers();
   EXPECT_EQ(gVBOManager->getCurrentVertexBuffer(), nullptr);
   EXPECT_TRUE(filled->isKilled());
   EXPECT_FALSE(unused->isKilled()); // never made: skipped
   EXPECT_EQ(filled->getGLName(), 0u);
   const U8* copy = filled->getKeptCopy();
   ASSERT_NE(copy, nullptr);
   EXPECT_EQ(std::vector<U8>(copy, copy + 4), (std::vector<U8>{1, 2, 3, 4}));

   // No context between the two: bind, map and set-data make no storage.
   mGL.log.clear();
   filled->bind();
   EXPECT_EQ(filled->map(), nullptr);
   const U8 later[2] = {7, 8};
   // While killed, the write goes into the kept copy: two bytes at offset 2 turn 1 2 3 4 into 1 2
   // 7 8, which the resurrect then uploads.
   EXPECT_TRUE(filled->setData(2, 2, later));
   EXPECT_TRUE(mGL.log.empty());

   gVBOManager->resurrectBuffers();
   EXPECT_EQ(unused->getGLName(), 0u);
   ASSERT_NE(filled->getGLName(), 0u);
   EXPECT_EQ(mGL.buffers[filled->getGLName()], (std::vector<U8>{1, 2, 7, 8}));
   // Only the filled buffer gets a new name; the unused one still waits for its first use.
   EXPECT_EQ(mGL.callsOf("glGenBuffersARB").size(), 1u);

   gVBOManager->killBuffers();
   EXPECT_EQ(filled->getKeptCopy(), copy); // the one copy, reused
   gVBOManager->resurrectBuffers();
   EXPECT_EQ(mGL.buffers[filled->getGLName()], (std::vector<U8>{1, 2, 7, 8}));
}

TEST_F(VertexBufferTest, TheManagerBindsOneBufferPerTargetAndReleasesItsBuffers)
{
   VertexBufferObject* vertices = gVBOManager->createVertexBuffer(4, VertexBufferObject::StaticDraw, nullptr);
   VertexBufferObject* indices = gVBOManager->createIndexBuffer(4, VertexBufferObject::StreamDraw, nullptr);
   mGL.log.clear();
   gVBOManager->bindIndexBuffer(nullptr); // nothing current: nothing done
   EXPECT_TRUE(mGL.log.empty());
   gVBOManager->bindVertexBuffer(vertices);
   gVBOManager->bindIndexBuffer(indices);
   EXPECT_EQ(mGL.callsOf("glBufferDataARB").size(), 2u); // storage made at the first bind
   EXPECT_EQ(gVBOManager->getCurrentIndexBuffer(), indices);

   mGL.log.clear();
   // Releasing the current buffer clears its binding before deleting the name. The name is 2
   // because the vertex buffer was bound, and so made, first.
   gVBOManager->releaseBuffer(indices);
   EXPECT_EQ(gVBOManager->getCurrentIndexBuffer(), nullptr);
   EXPECT_EQ(gVBOManager->getBufferCount(), 1u);
   EXPECT_EQ(mGL.log, (std::vector<std::string>{"glBindBufferARB " + ElementTarget + " 0", "glDeleteBuffersARB 2"}));
   gVBOManager->releaseBuffer(indices); // not the manager's any more: left alone
   EXPECT_EQ(gVBOManager->getBufferCount(), 1u);

   // The capability is checked at each creation, so turning it off affects a manager that already
   // exists. SetUp turns it on again for the next test.
   gGLCaps.vertexBufferObjects = false;
   EXPECT_EQ(gVBOManager->createVertexBuffer(4, VertexBufferObject::StaticDraw, nullptr), nullptr);
}
