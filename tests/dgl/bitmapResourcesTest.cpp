// Bitmaps through the resource manager: the create functions per extension, GBitmap::load's
// extension search and walk up the directories, and the script function png2jpg.
#include "../console/simTestFixture.h"
#include "../printedLines.h"
#include "core/fileStream.h"
#include "dgl/gBitmap.h"

namespace
{
// Reads the whole file as raw bytes; binary mode keeps line-end translation from altering picture
// data. A name that can't be opened yields an empty string, so the failure shows up later, in the
// test that loads the copy.
std::string fixture(const std::string& name)
{
   std::ifstream in(std::string(VELMAR_TEST_DATA) + "/" + name, std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

class BitmapResourceTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      ResourceManager->registerExtension(".jpg", constructBitmapJPEG);
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      ResourceManager->registerExtension(".gif", constructBitmapGIF);
      ResourceManager->registerExtension(".dbm", constructBitmapDBM);
      ResourceManager->registerExtension(".bmp", constructBitmapBMP);
      ResourceManager->registerExtension(".bm8", constructBitmapBM8);
      PrintedLines::start();
      // The JPEG quality is one static setting shared by the whole process, and png2jpg changes it
      // without putting it back. It is remembered here so that TearDown can restore it and one
      // test's quality doesn't leak into the next.
      mQuality = GBitmap::getJpegQuality();
   }
   void TearDown() override
   {
      GBitmap::setJpegQuality(mQuality);
      PrintedLines::stop();
      SimTest::TearDown();
   }

   /// Copies a fixture into the scratch directory under a relative name.
   void place(const std::string& fixtureName, const std::string& name)
   {
      // The parent directories have to exist before the write. For a plain name such as "a.jpg"
      // the parent is the scratch directory itself, and create_directories accepts a directory
      // that is already there.
      std::filesystem::create_directories(std::filesystem::path(at(name)).parent_path());
      writeTextFile(at(name), fixture(fixtureName));
   }
   // Makes the scratch directory the resource manager's search path. The tests that look bitmaps
   // up as resources call this after their last place(); the png2jpg tests do without it.
   void scan() { ResourceManager->setModPathsFromText(mScratch.c_str()); }

   // Reads a bitmap straight from disk with the given reader, bypassing the resource manager and
   // its choice by extension. Returns nullptr both when the file can't be opened and when the
   // reader rejects it. On success the caller owns the bitmap.
   static GBitmap* readFile(const std::string& name, bool (GBitmap::*reader)(Stream&))
   {
      FileStream file;
      if (!file.open(name.c_str(), FileStream::Read))
         return nullptr;
      GBitmap* bitmap = new GBitmap;
      // The inner parentheses are required, because a call binds tighter than ->*.
      if (!(bitmap->*reader)(file))
      {
         delete bitmap;
         return nullptr;
      }
      return bitmap;
   }

   U32 mQuality;
};

// Checks the pairing of extension and create function by the pixel format each fixture comes back
// with, then checks that the pairing follows the name and not the content.
TEST_F(BitmapResourceTest, EachExtensionLoadsThroughItsReader)
{
   struct Case
   {
      const char* fixture;
      const char* name;
      GBitmap::BitmapFormat format;
   };
   const Case cases[] = {
      {"jpeg-baseline.jpg", "a.jpg", GBitmap::RGB}, {"png-rgba.png", "a.png", GBitmap::RGBA},
      {"gif-trns.gif", "a.gif", GBitmap::RGBA},     {"dbm-palettized.dbm", "a.dbm", GBitmap::Palettized},
      {"bmp24.bmp", "a.bmp", GBitmap::RGB},         {"bm8-mips.bm8", "a.bm8", GBitmap::Palettized},
   };
   for (const Case& c : cases)
      place(c.fixture, c.name);
   // PNG bytes under a .jpg name: the extension selects the JPEG reader, which must refuse them.
   // Hence the null object and the readJPEG error expected at the end.
   place("png-rgb.png", "wrong.jpg");
   scan();
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      ResourceHandle<GBitmap> bitmap(at(c.name).c_str());
      ASSERT_NE(bitmap.getObject(), nullptr);
      EXPECT_EQ(bitmap->getFormat(), c.format);
   }
   ResourceHandle<GBitmap> wrong(at("wrong.jpg").c_str());
   EXPECT_EQ(wrong.getObject(), nullptr);
   EXPECT_TRUE(PrintedLines::errorMentions("GBitmap::readJPEG"));
}

TEST_F(BitmapResourceTest, LoadTriesTheExtensionsInOrder)
{
   place("png-rgb.png", "art/pic.png");
   // The grey JPEG loads as Alpha and the PNG beside it as RGB, so the format alone tells which of
   // the two files answered for "art/pic".
   place("jpeg-grey.jpg", "art/pic.jpg");
   place("gif-interlaced.gif", "art/other.gif");
   place("bmp24.bmp", "art/pic.bmp.bmp");
   scan();
   ResourceHandle<GBitmap> pic = GBitmap::load(at("art/pic").c_str());
   ASSERT_NE(pic.getObject(), nullptr);
   EXPECT_EQ(pic->getFormat(), GBitmap::Alpha) << ".jpg comes before .png";
   ResourceHandle<GBitmap> exact = GBitmap::load(at("art/pic.png").c_str());
   ASSERT_NE(exact.getObject(), nullptr);
   EXPECT_EQ(exact->getFormat(), GBitmap::RGB) << "the name as given comes first";
   // Neither a .jpg nor a .png exists under this name, so the search has to go on until it reaches
   // .gif. This picture gives RGB, unlike gif-trns.gif above, which gives RGBA.
   ResourceHandle<GBitmap> gif = GBitmap::load(at("art/other").c_str());
   ASSERT_NE(gif.getObject(), nullptr);
   EXPECT_EQ(gif->getFormat(), GBitmap::RGB);
   EXPECT_EQ(GBitmap::load(at("art/missing").c_str()).getObject(), nullptr);
   EXPECT_EQ(GBitmap::load(nullptr).getObject(), nullptr);
}

// When a name isn't found, load drops the directory nearest to the file name and tries again. The
// two fixtures differ in format, so a hit on the wrong file would be noticed.
TEST_F(BitmapResourceTest, LoadWalksUpTheDirectories)
{
   place("png-rgb.png", "a/shared.png");
   place("bmp8.bmp", "a/b/c/near.bmp");
   scan();
   // scratch/a/b/c/shared -> scratch/a/b/shared -> scratch/a/shared
   ResourceHandle<GBitmap> shared = GBitmap::load(at("a/b/c/shared").c_str());
   ASSERT_NE(shared.getObject(), nullptr);
   EXPECT_EQ(shared->getFormat(), GBitmap::RGB);
   // Found in the directory asked for, without any step upwards.
   ResourceHandle<GBitmap> near = GBitmap::load(at("a/b/c/near").c_str());
   ASSERT_NE(near.getObject(), nullptr);
   EXPECT_EQ(near->getFormat(), GBitmap::Palettized);
   // scratch/b/c/near -> scratch/b/near -> scratch/near: none there. A name with fewer than
   // two '/' is tried as given only.
   EXPECT_EQ(GBitmap::load(at("b/c/near").c_str()).getObject(), nullptr);
   EXPECT_EQ(GBitmap::load("shared").getObject(), nullptr);
}

TEST_F(BitmapResourceTest, Png2jpgWritesColourAndAlpha)
{
   place("png-rgba.png", "art/a.png");
   // A quality other than the expected 60 is set first, so the 60 checked below can only come from
   // the png2jpg call.
   GBitmap::setJpegQuality(90);
   // eval gives the script result as text, hence "0" for success. The argument 75 is the quality
   // passed by the script; it is no longer in force afterwards because the alpha picture is
   // written with 60.
   EXPECT_EQ(eval("png2jpg(\"" + at("art/a.png") + "\", 75)"), "0");
   EXPECT_TRUE(PrintedLines::printed("Converting file: " + at("art/a.png")));
   EXPECT_TRUE(PrintedLines::printed("texture: width=7, height=5\n"));
   EXPECT_EQ(GBitmap::getJpegQuality(), 60u) << "the alpha quality stays in force";

   std::unique_ptr<GBitmap> colour(readFile(at("art/a.jpg"), &GBitmap::readJPEG));
   std::unique_ptr<GBitmap> alpha(readFile(at("art/a.alpha.jpg"), &GBitmap::readJPEG));
   // Both pointers are dereferenced below, so a missing or unreadable output has to end the test
   // here.
   ASSERT_TRUE(colour && alpha);
   EXPECT_EQ(colour->getFormat(), GBitmap::RGB);
   EXPECT_EQ(alpha->getFormat(), GBitmap::Alpha);
   EXPECT_EQ(alpha->getWidth(), 7u);
   EXPECT_EQ(alpha->getHeight(), 5u);
   // The alpha picture carries the alpha channel: 255 at (6, 4), 0 at (0, 0), within JPEG's error.
   EXPECT_GT(*alpha->getAddress(6, 4), 200);
   // The bounds are wide because neighbouring alpha values can differ sharply, and JPEG blurs such
   // steps. By sourceAlpha in bitmapTestUtil.h, (6, 3) holds (222 + 33 + 9) % 255 = 9, directly
   // above the 255 at (6, 4).
   EXPECT_LT(*alpha->getAddress(0, 0), 60);
}

// Without an alpha channel the second picture is skipped, and with it the switch to quality 60.
// The call passes no quality and 90 is in force afterwards.
TEST_F(BitmapResourceTest, Png2jpgOfRgbWritesOnlyTheColour)
{
   place("png-rgb.png", "b.png");
   EXPECT_EQ(eval("png2jpg(\"" + at("b.png") + "\")"), "0");
   EXPECT_EQ(GBitmap::getJpegQuality(), 90u);
   EXPECT_TRUE(std::filesystem::exists(at("b.jpg")));
   EXPECT_FALSE(std::filesystem::exists(at("b.alpha.jpg")));
}

TEST_F(BitmapResourceTest, Png2jpgFailures)
{
   place("png-grey.png", "grey.png");
   // JPEG bytes under a .png name: the file opens, so the failure comes from the PNG reader and
   // gives a different message from a missing file.
   place("jpeg-baseline.jpg", "fake.png");
   place("png-rgb.png", "c.png");
   struct Case
   {
      std::string file;
      std::string error;
   };
   // Names the same c.png as the relative path does. The input can therefore be read, and the
   // conversion fails at the output file.
   const std::string absolute = (std::filesystem::current_path() / at("c.png")).string();
   // One case for each stage that can fail: opening the input, reading it, checking its format and
   // opening the output. In the last one, cutting 4 characters removes ".png", so ".../c.png"
   // becomes ".../c.jpg" in the message.
   const Case cases[] = {
      {at("missing.png"), "Error: unable to open file: " + at("missing.png") + " for reading\n"},
      {at("fake.png"), "Error: unable to read " + at("fake.png") + " as a .PNG\n"},
      {at("grey.png"), "Error: " + at("grey.png") + " is not a 24 or 32-bit .PNG\n"},
      // Output paths pass the path check: an absolute one is not written.
      {absolute, "Error: unable to open file: " + absolute.substr(0, absolute.size() - 4) + ".jpg for writing\n"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.file);
      // Lines left from the previous case must not satisfy this one.
      PrintedLines::sLines.clear();
      EXPECT_EQ(eval("png2jpg(\"" + c.file + "\")"), "-1");
      EXPECT_TRUE(PrintedLines::printed(c.error)) << ::testing::PrintToString(PrintedLines::texts());
   }
   // The refused absolute path and this relative one name the same place, so this shows that
   // nothing was written there.
   EXPECT_FALSE(std::filesystem::exists(at("c.jpg")));
}
