// The end-of-data rules of each stream kind, as one table, and the typed helpers of Stream.
#include "core/fileStream.h"
#include "core/memStream.h"
#include "core/resizeFilterStream.h"
#include "math/mPoint.h"
#include "scratchDir.h"
#include <gtest/gtest.h>
#include <memory>

namespace
{
/// Byte i of every test source is pattern(i), so delivered bytes can be checked by position.
U8 pattern(U32 i)
{
   // The factor 7 is odd, so the 256 values of a byte all occur before the sequence repeats, and
   // data shifted by fewer than 256 bytes cannot match. For example, pattern(0) is 3, pattern(1)
   // is 10 and pattern(36) wraps from 255 to pattern(37), which is 6.
   return U8(i * 7 + 3);
}

std::string patternBytes(U32 n)
{
   std::string s(n, 0);
   for (U32 i = 0; i < n; i++)
      s[i] = char(pattern(i));
   return s;
}

enum Op
{
   Read,
   Write,
   Seek,
};

// One call on the stream and everything it must leave behind. Steps of a case run on the same
// stream, so each starts from the status and position the previous one left.
struct Step
{
   Op op;
   U32 arg;          // bytes to transfer, or the position to seek to
   bool result;
   StreamStatus status;
   // For a read this also fixes how many bytes must arrive: the test subtracts the position before
   // the step from it.
   U32 position;     // after the step
};

struct EndOfDataCase
{
   // Becomes the suffix of the test's name, so it must be unique in the table and hold only
   // letters, digits and underscores.
   const char* name;
   const char* kind; // "file", "mem" or "window"
   U32 size;         // bytes of data (the window's size for "window")
   std::vector<Step> steps;
};

/// A failing case is reported by its name.
void PrintTo(const EndOfDataCase& c, std::ostream* out) { *out << c.name; }

/// The kinds under test. The window is 10 bytes at offset 100 of a 200-byte memory stream,
/// so its byte i is pattern(100 + i).
struct Subject
{
   // Members are destroyed in reverse order, so the declaration order matters: the window goes
   // before the stream it reads, the streams before the bytes they use, and the file stream before
   // its directory is removed.
   ScratchDir dir;
   std::vector<U8> memory;
   std::unique_ptr<MemStream> mem;
   std::unique_ptr<FileStream> file;
   std::unique_ptr<ResizeFilterStream> window;
   // Points at whichever stream the constructor built; the unique_ptr members own it.
   Stream* stream = nullptr;
   // Added to a stream position to get the pattern index; it stays 0 unless the stream is a
   // window.
   U32 sourceOffset = 0;

   // Any kind other than "file" and "mem" builds a window. The checks here are EXPECT because the
   // ASSERT macros return from the function, which a constructor does not allow.
   Subject(const std::string& kind, U32 size)
   {
      if (kind == "file")
      {
         dir.write("data.bin", patternBytes(size));
         file.reset(new FileStream);
         EXPECT_TRUE(file->open((dir / "data.bin").c_str(), FileStream::ReadWrite));
         stream = file.get();
      }
      else if (kind == "mem")
      {
         const std::string bytes = patternBytes(size);
         // The memory stream is given a pointer into this vector, so the vector must not be
         // resized once the stream exists.
         memory.assign(bytes.begin(), bytes.end());
         mem.reset(new MemStream(size, memory.data()));
         stream = mem.get();
      }
      else
      {
         const std::string bytes = patternBytes(200);
         memory.assign(bytes.begin(), bytes.end());
         // The inner stream is readable but not writable, and far longer than the window, so a
         // read that overran the window would find real bytes instead of an end of data.
         mem.reset(new MemStream(200, memory.data(), true, false));
         window.reset(new ResizeFilterStream);
         window->attachStream(mem.get());
         EXPECT_TRUE(window->setStreamOffset(100, size));
         stream = window.get();
         sourceOffset = 100;
      }
   }
};

class StreamEndOfData : public ::testing::TestWithParam<EndOfDataCase>
{
};

// Runs once per table row. It replays the steps on a fresh Subject and checks result, status and
// position after each, and for reads the bytes as well.
TEST_P(StreamEndOfData, FollowsTheKindsRule)
{
   const EndOfDataCase& c = GetParam();
   Subject subject(c.kind, c.size);
   Stream& s = *subject.stream;
   for (size_t i = 0; i < c.steps.size(); i++)
   {
      const Step& step = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i));
      // Taken before the call, because it is both the start of the expected pattern and the base
      // for the number of bytes delivered.
      const U32 before = s.getPosition();
      bool result = false;
      // One byte more than requested, so that a guard byte remains even after a full read. A write
      // sends these 0xEE bytes, whose values are not checked.
      std::vector<U8> buf(step.arg + 1, 0xEE);
      switch (step.op)
      {
      case Read: result = s.read(step.arg, buf.data()); break;
      case Write: result = s.write(step.arg, buf.data()); break;
      case Seek: result = s.setPosition(step.arg); break;
      }
      EXPECT_EQ(result, step.result);
      // Comparing the status texts instead of the enum values makes a mismatch readable in the
      // test output.
      EXPECT_EQ(Stream::getStatusString(s.getStatus()), Stream::getStatusString(step.status));
      EXPECT_EQ(s.getPosition(), step.position);
      if (step.op == Read)
      {
         // Derived from the expected position, not from the result, since a short read may return
         // true. In FileThreeReadsOfFour the third read asks for 4 bytes at position 8 and must
         // end at 10, so 2 bytes are compared and buf[2] must still be 0xEE.
         const U32 delivered = step.position - before;
         for (U32 b = 0; b < delivered; b++)
            ASSERT_EQ(buf[b], pattern(subject.sourceOffset + before + b)) << "byte " << b;
         // Nothing is written past what was delivered.
         ASSERT_EQ(buf[delivered], 0xEE);
      }
   }
}

// clang-format off
const EndOfDataCase kEndOfDataCases[] = {
   // FileStream: a read that wants bytes beyond the end delivers what exists and returns true;
   // StreamEOS comes with the first read that finds nothing more buffered, reads in StreamEOS
   // return false, and a seek back inside the data clears it.
   {"FileThreeReadsOfFour", "file", 10, {
      {Read, 4, true, StreamOk, 4}, {Read, 4, true, StreamOk, 8},
      {Read, 4, true, StreamEOS, 10}, {Read, 4, false, StreamEOS, 10}}},
   {"FileOneLongRead", "file", 10, {
      {Read, 20, true, StreamOk, 10}, {Read, 1, true, StreamEOS, 10}, {Read, 1, false, StreamEOS, 10}}},
   {"FileReadEndingAtTheEnd", "file", 10, {
      {Read, 10, true, StreamOk, 10}, {Read, 1, true, StreamEOS, 10}}},
   {"FileEmpty", "file", 0, {
      {Read, 1, true, StreamEOS, 0}, {Read, 1, false, StreamEOS, 0}}},
   {"FileReadPastBlockGoesStraightToTheFile", "file", 10, {
      {Read, 9000, true, StreamOk, 10}, {Read, 1, true, StreamEOS, 10}}},
   {"FileShortReadAcrossTwoBlocks", "file", 8200, {
      {Read, 8190, true, StreamOk, 8190}, {Read, 20, true, StreamOk, 8200},
      {Read, 1, true, StreamEOS, 8200}}},
   {"FileSeekBackClearsEOS", "file", 10, {
      {Read, 20, true, StreamOk, 10}, {Read, 1, true, StreamEOS, 10},
      {Seek, 3, true, StreamOk, 3}, {Read, 2, true, StreamOk, 5}}},
   {"FileSeekToTheEnd", "file", 10, {
      {Seek, 10, true, StreamEOS, 10}, {Read, 1, false, StreamEOS, 10}, {Seek, 11, true, StreamEOS, 11}}},
   {"FileWriteAtTheEndIsAllowedInEOS", "file", 10, {
      {Seek, 10, true, StreamEOS, 10}, {Write, 3, true, StreamEOS, 13}}},
   {"FileSeekInsideBufferedBytesClearsEOSBeforeTheTailOnly", "file", 10, {
      {Seek, 10, true, StreamEOS, 10}, {Write, 3, true, StreamEOS, 13},
      {Seek, 12, true, StreamEOS, 12}, {Seek, 11, true, StreamOk, 11}}},

   // MemStream: a short read returns false with StreamEOS; a read ending exactly at the end
   // keeps StreamOk, a write ending there sets StreamEOS at once.
   {"MemReadToTheEnd", "mem", 8, {
      {Read, 8, true, StreamOk, 8}, {Read, 1, false, StreamEOS, 8}}},
   {"MemShortRead", "mem", 8, {
      {Read, 5, true, StreamOk, 5}, {Read, 5, false, StreamEOS, 8}}},
   {"MemWriteToTheEnd", "mem", 8, {
      {Write, 8, true, StreamEOS, 8}, {Write, 1, false, StreamEOS, 8}}},
   {"MemShortWrite", "mem", 8, {
      {Write, 6, true, StreamOk, 6}, {Write, 4, false, StreamEOS, 8}}},
   {"MemSeekToTheEnd", "mem", 8, {
      {Seek, 8, true, StreamEOS, 8}, {Seek, 2, true, StreamOk, 2}}},
   {"MemSeekBeyondIsRefusedAndMovesNothing", "mem", 8, {
      {Seek, 9, false, StreamUnknownError, 9}, {Read, 1, false, StreamEOS, 9},
      {Write, 1, false, StreamEOS, 9}}},
   {"MemZeroBytes", "mem", 8, {
      {Seek, 8, true, StreamEOS, 8}, {Read, 0, true, StreamEOS, 8}}},

   // ResizeFilterStream: reads are cut at the window's end; the cut read returns the inner
   // read's result, the next one false with StreamEOS.
   {"WindowCutRead", "window", 10, {
      {Seek, 8, true, StreamOk, 8}, {Read, 4, true, StreamOk, 10}, {Read, 1, false, StreamEOS, 10}}},
   {"WindowSeekPastTheEnd", "window", 10, {
      {Seek, 10, false, StreamOk, 10}, {Read, 1, false, StreamEOS, 10}}},
   {"WindowWholeRead", "window", 10, {
      {Read, 10, true, StreamOk, 10}, {Read, 1, false, StreamEOS, 10}}},
   {"WindowIsReadOnly", "window", 10, {
      {Write, 1, false, StreamOk, 0}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Kinds, StreamEndOfData, ::testing::ValuesIn(kEndOfDataCases),
                         [](const ::testing::TestParamInfo<EndOfDataCase>& info) { return info.param.name; });

// Two windows share one inner stream, so neither may rely on where the other left it. Each read
// has to go to its own offset and then put the inner position back to 57.
TEST(ResizeFilterStream, ReadRestoresTheInnerPosition)
{
   std::string bytes = patternBytes(200);
   MemStream inner(200, bytes.data());
   ResizeFilterStream a, b;
   a.attachStream(&inner);
   b.attachStream(&inner);
   ASSERT_TRUE(a.setStreamOffset(100, 10));
   ASSERT_TRUE(b.setStreamOffset(20, 5));
   ASSERT_TRUE(inner.setPosition(57));
   U8 x[3], y[3];
   EXPECT_TRUE(a.read(3, x));
   EXPECT_TRUE(b.read(3, y));
   EXPECT_EQ(inner.getPosition(), 57u);
   EXPECT_EQ(x[0], pattern(100));
   // The window starts at 20, so its third byte is inner byte 22.
   EXPECT_EQ(y[2], pattern(22));
   // The window's own position counts from its start and advances, although the inner position
   // does not.
   EXPECT_EQ(a.getPosition(), 3u);
}

// An offset must lie inside the inner stream, even for an empty window, and offset plus size may
// reach its end but not pass it. With 50 bytes, (40, 10) ends at 50 and is accepted, while (40,
// 11) is refused.
TEST(ResizeFilterStream, RefusesWindowsOutsideTheInnerStream)
{
   std::string bytes = patternBytes(50);
   MemStream inner(50, bytes.data());
   ResizeFilterStream w;
   EXPECT_FALSE(w.setStreamOffset(0, 1)); // nothing attached
   EXPECT_TRUE(w.attachStream(&inner));
   // Attaching selects the whole inner stream as the window, yet the status stays StreamEOS until
   // setStreamOffset picks a window with data in it.
   EXPECT_EQ(w.getStatus(), StreamEOS);
   EXPECT_EQ(w.getStreamSize(), 50u);
   EXPECT_FALSE(w.setStreamOffset(50, 0));
   EXPECT_FALSE(w.setStreamOffset(40, 11));
   // In 32 bits the sum is 0x10, which would look like an end well inside the 50 bytes.
   EXPECT_FALSE(w.setStreamOffset(0xFFFFFFF0u, 0x20)); // would wrap around
   // The last valid offset is accepted with size 0; having nothing to read, the window is at its
   // end at once.
   EXPECT_TRUE(w.setStreamOffset(49, 0));
   EXPECT_EQ(w.getStatus(), StreamEOS);
   EXPECT_TRUE(w.setStreamOffset(40, 10));
   EXPECT_EQ(w.getStatus(), StreamOk);
   w.detachStream();
   EXPECT_EQ(w.getStatus(), StreamClosed);
   U8 b;
   EXPECT_FALSE(w.read(1, &b));
}

//-----------------------------------------------------------------------------
// Typed helpers, over a memory stream

struct StreamHelpers : ::testing::Test
{
   // Must be declared before the stream, which is constructed with its address. The test fixture
   // is built anew for each test, so the bytes start as zeros.
   U8 bytes[1024] = {};
   MemStream s{sizeof(bytes), bytes};
};

TEST_F(StreamHelpers, NumbersAreLittleEndian)
{
   EXPECT_TRUE(s.write(U32(0x11223344)));
   EXPECT_TRUE(s.write(S16(-2)));
   EXPECT_TRUE(s.write(F32(1.0f)));
   EXPECT_TRUE(s.write(true));
   // The bytes are 4 for the U32, 2 for the S16 (-2 is 0xFFFE), 4 for the F32 (1.0f is 0x3F800000)
   // and 1 for the bool, 11 in all.
   const U8 expect[] = {0x44, 0x33, 0x22, 0x11, 0xFE, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x01};
   EXPECT_EQ(0, memcmp(bytes, expect, sizeof(expect)));
   // Reads and writes share one position, so the tests rewind before reading back what they wrote.
   s.setPosition(0);
   U32 u;
   S16 w;
   F32 f;
   bool b;
   EXPECT_TRUE(s.read(&u) && s.read(&w) && s.read(&f) && s.read(&b));
   EXPECT_EQ(u, 0x11223344u);
   EXPECT_EQ(w, -2);
   EXPECT_EQ(f, 1.0f);
   EXPECT_TRUE(b);
}

// A short string is stored as one length byte followed by its characters, without a terminator.
// The length byte limits it to 255, so the 300 characters take 1 + 255 = 256 bytes.
TEST_F(StreamHelpers, ShortStringIsCutTo255)
{
   const std::string longText(300, 'q');
   s.writeString(longText.c_str());
   EXPECT_EQ(bytes[0], 255);
   EXPECT_EQ(s.getPosition(), 256u);
   s.writeString("abc", 2);
   // A null pointer is written as an empty string, which the third readString below confirms.
   s.writeString(nullptr);
   s.setPosition(0);
   // Room for the longest short string, 255 characters, and its terminator.
   char buf[256];
   s.readString(buf);
   EXPECT_EQ(std::string(buf), std::string(255, 'q'));
   s.readString(buf);
   EXPECT_STREQ(buf, "ab");
   s.readString(buf);
   EXPECT_STREQ(buf, "");
}

TEST_F(StreamHelpers, ShortStringAtTheEndIsEmpty)
{
   U8 one[1] = {5};
   // The stream has size 0 although a byte lies behind it; taking that 5 as a length would be
   // reading past the end. The "junk" shows that readString stores a terminator even when it gets
   // no length.
   MemStream tiny(0, one);
   char buf[256] = "junk";
   tiny.readString(buf);
   EXPECT_STREQ(buf, "");
}

TEST_F(StreamHelpers, ReadSTStringInterns)
{
   s.writeString("Player");
   s.writeString("PLAYER");
   s.setPosition(0);
   StringTableEntry a = s.readSTString();
   StringTableEntry b = s.readSTString();
   // Compares pointers: both spellings must give the same entry, and it keeps the first one's
   // letters.
   EXPECT_EQ(a, b);
   EXPECT_STREQ(a, "Player");
}

// The first argument is the maximum length. When writing, longer text is cut to it; when reading,
// a longer stored length is an error, and the buffer needs one byte more than the maximum for the
// terminator.
TEST_F(StreamHelpers, LongStringBeyondTheMaximumIsRefused)
{
   s.writeLongString(1000, "hello world");
   s.writeLongString(4, "hello world");
   s.setPosition(0);
   char buf[16];
   s.readLongString(15, buf);
   EXPECT_STREQ(buf, "hello world");
   s.readLongString(15, buf);
   EXPECT_STREQ(buf, "hell");
   s.setPosition(0);
   s.readLongString(5, buf);
   EXPECT_EQ(s.getStatus(), StreamIOError);
   EXPECT_STREQ(buf, "");
   EXPECT_EQ(s.getPosition(), 4u); // only the length was read
}

TEST_F(StreamHelpers, ReadLineDropsCRAndStopsAtLF)
{
   const char text[] = "ab\r\ncd";
   // Size 6 leaves out the literal's terminator. The const_cast relies on the stream being created
   // without write access, as the array is const.
   MemStream m(6, const_cast<char*>(text), true, false);
   U8 line[64];
   m.readLine(line, sizeof(line));
   EXPECT_STREQ(reinterpret_cast<char*>(line), "ab");
   // "ab", CR and LF are all consumed, so the next call starts at 'c'. That second line is ended
   // by the end of the data instead of an LF.
   EXPECT_EQ(m.getPosition(), 4u);
   m.readLine(line, sizeof(line));
   EXPECT_STREQ(reinterpret_cast<char*>(line), "cd");
}

TEST_F(StreamHelpers, ReadLineLeavesTheRestOfALongLine)
{
   const char text[] = "abcdef\n";
   MemStream m(7, const_cast<char*>(text), true, false);
   // Room for two characters and the terminator. The character that does not fit must stay in the
   // stream, or the second call would start at 'd'.
   U8 line[3];
   m.readLine(line, sizeof(line));
   EXPECT_STREQ(reinterpret_cast<char*>(line), "ab");
   m.readLine(line, sizeof(line));
   EXPECT_STREQ(reinterpret_cast<char*>(line), "cd");
}

TEST(StreamReadLine, LastLineOfAFileHasNoStrayByte)
{
   // A file stream's read past the end returns true without a byte; the line must end there.
   ScratchDir dir;
   dir.write("t.txt", "one\r\ntwo");
   FileStream f;
   ASSERT_TRUE(f.open((dir / "t.txt").c_str(), FileStream::Read));
   U8 line[64];
   f.readLine(line, sizeof(line));
   EXPECT_STREQ(reinterpret_cast<char*>(line), "one");
   f.readLine(line, sizeof(line));
   EXPECT_STREQ(reinterpret_cast<char*>(line), "two");
   // Finding the end of "two" took a read beyond the last byte, which set this status. The next
   // call therefore yields an empty line.
   EXPECT_EQ(f.getStatus(), StreamEOS);
   f.readLine(line, sizeof(line));
   EXPECT_STREQ(reinterpret_cast<char*>(line), "");
}

TEST_F(StreamHelpers, WriteLineEndsWithCRLF)
{
   s.writeLine(reinterpret_cast<const U8*>("hi"));
   EXPECT_EQ(0, memcmp(bytes, "hi\r\n", 4));
   EXPECT_EQ(s.getPosition(), 4u);
}

// A point takes three 4-byte floats, 12 bytes, so the 8-byte stream has room for only two of them
// and the write must report failure.
TEST_F(StreamHelpers, Point3FNeedsAllThree)
{
   EXPECT_TRUE(s.writePoint3F(Point3F(1, 2, 3)));
   s.setPosition(0);
   Point3F p;
   EXPECT_TRUE(s.read(&p));
   EXPECT_EQ(p.y, 2.0f);
   U8 small[8];
   MemStream m(8, small);
   EXPECT_FALSE(m.writePoint3F(Point3F(1, 2, 3)));
}

TEST(MemStream, CapabilitiesAndClosedState)
{
   U8 b[4];
   MemStream ro(4, b, true, false);
   EXPECT_TRUE(ro.hasCapability(Stream::StreamRead));
   EXPECT_FALSE(ro.hasCapability(Stream::StreamWrite));
   EXPECT_TRUE(ro.hasCapability(Stream::StreamPosition));
   // There is room for the byte, so the refusal comes from the missing write access, and the
   // status is StreamIllegalCall, not StreamEOS.
   EXPECT_FALSE(ro.write(1, b));
   EXPECT_EQ(ro.getStatus(), StreamIllegalCall);
   EXPECT_EQ(ro.getStreamSize(), 4u);
}
} // namespace

namespace
{
TEST(ResizeFilterStream, WindowOverAFileStream)
{
   ScratchDir dir;
   dir.write("vol.bin", patternBytes(20000));
   FileStream file;
   ASSERT_TRUE(file.open((dir / "vol.bin").c_str(), FileStream::Read));
   ResizeFilterStream w;
   w.attachStream(&file);
   ASSERT_TRUE(w.setStreamOffset(8000, 9000)); // across two blocks of the file's buffer
   ASSERT_TRUE(file.setPosition(123));
   std::vector<U8> got(9000);
   EXPECT_TRUE(w.read(4000, got.data()));
   // Continues at window position 4000, which is file byte 12000, though the file itself was put
   // back to 123 in between.
   EXPECT_TRUE(w.read(5000, got.data() + 4000));
   for (U32 i = 0; i < 9000; i++)
      ASSERT_EQ(got[i], pattern(8000 + i)) << i;
   EXPECT_EQ(file.getPosition(), 123u);
   U8 b;
   // The file has 3000 more bytes after the window's end at 17000, so this end of data is the
   // window's own.
   EXPECT_FALSE(w.read(1, &b));
   EXPECT_EQ(w.getStatus(), StreamEOS);
}
} // namespace
