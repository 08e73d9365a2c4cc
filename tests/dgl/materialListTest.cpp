// Material lists: both stream forms, the ".dml" create function, and loading the textures from a
// model's directory.
#include "core/memStream.h"
#include "dgl/materialList.h"
#include "textureTestFixture.h"

namespace
{
/// A numbered-form stream: version 1, the count, then each name as a short string.
std::string numbered(const std::vector<std::string>& names, U32 count)
{
   std::string bytes(1, '\x01');
   // The count goes out as four bytes, lowest first: 1000000 is 0x000F4240 and becomes 40 42 0F
   // 00. It is passed apart from the names so that a case can promise more names than it delivers.
   for (U32 i = 0; i < 4; i++)
      bytes.push_back(char(count >> (8 * i)));
   for (const std::string& name : names)
   {
      // The length takes one byte, so a name in these cases may have at most 255 characters.
      bytes.push_back(char(name.size()));
      bytes += name;
   }
   return bytes;
}

std::vector<std::string> namesOf(const MaterialList& list)
{
   std::vector<std::string> names;
   // A std::string cannot be made from a null pointer, so a missing name is spelled "(null)" to
   // stay visible in comparisons.
   for (U32 i = 0; i < list.size(); i++)
      names.push_back(list.getMaterialName(i) ? list.getMaterialName(i) : "(null)");
   return names;
}

/// A stream that delivers some bytes and then reports a read failure of the system.
class FailingStream : public Stream
{
public:
   explicit FailingStream(std::string bytes) : mBytes(std::move(bytes)) { setStatus(StreamOk); }
   bool hasCapability(Capability) const override { return false; }
   U32 getPosition() const override { return mPosition; }
   bool setPosition(U32) override { return false; }
   // The size claims 100 bytes more than there are. A reader that goes by the size keeps reading
   // and so meets the failure, not an ordinary end of the data.
   U32 getStreamSize() override { return U32(mBytes.size()) + 100; }

protected:
   bool _read(U32 n, void* dst) override
   {
      // A request that goes past the bytes fails as a whole: nothing is copied, the position
      // stays, and the status is an I/O error, not the end of the stream.
      if (mPosition + n > mBytes.size())
      {
         setStatus(StreamIOError);
         return false;
      }
      std::memcpy(dst, mBytes.data() + mPosition, n);
      mPosition += n;
      return true;
   }
   bool _write(U32, const void*) override { return false; }

private:
   std::string mBytes;
   U32 mPosition = 0;
};

// One input with its expected result. The names are compared only if ok is true; after a failure
// the list must simply be empty.
struct ReadCase
{
   const char* label;
   std::string bytes;
   bool ok;
   std::vector<std::string> names;
};

class MaterialListReadTest : public ::testing::TestWithParam<ReadCase>
{
};
} // namespace

TEST_P(MaterialListReadTest, ReadsEitherFormWithoutDirectories)
{
   const ReadCase& c = GetParam();
   // MemStream is given a writable buffer, and the parameter is const, so the stream works on a
   // copy.
   std::string bytes = c.bytes;
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   MaterialList list;
   // This name must be gone after the read, whether it succeeds or fails: reading replaces the
   // contents and does not add to them.
   list.addMaterial("left over");
   EXPECT_EQ(list.read(stream), c.ok);
   if (c.ok)
      EXPECT_EQ(namesOf(list), c.names);
   else
      EXPECT_EQ(list.size(), 0u);
}

// The first byte picks the form. 1 starts the numbered form, 0 gives an empty list, and anything
// else is already the first character of a text line. Directories are dropped at either kind of
// slash, so "a\b\floor" leaves "floor". Literals holding a zero byte are given their length, since
// they would otherwise end there.
INSTANTIATE_TEST_SUITE_P(
   Forms, MaterialListReadTest,
   ::testing::Values(
      ReadCase{"NumberedDropsDirectories", numbered({"textures/wall.png", "a\\b\\floor"}, 2), true, {"wall.png", "floor"}},
      ReadCase{"NumberedEmptyNameFails", numbered({"wall", ""}, 2), false, {}},
      ReadCase{"NumberedCountBeyondTheNamesFails", numbered({"wall"}, 1000000), false, {}},
      ReadCase{"NumberedCutInTheCount", std::string("\x01\x02\x00", 3), false, {}},
      ReadCase{"TextLinesUpToAnEmptyLine", "stone\r\nart/grass.png\n\nignored\n", true, {"stone", "grass.png"}},
      ReadCase{"TextLastLineWithoutEnd", "stone\nsand", true, {"stone", "sand"}},
      ReadCase{"TextFirstByteIsText", "w", true, {"w"}},
      ReadCase{"TextEmptyFirstLine", "\nstone\n", true, {}},
      ReadCase{"FirstByteZero", std::string("\0stone", 6), true, {}},
      ReadCase{"EmptyStream", "", true, {}}),
   [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.label); });

TEST(MaterialList, LongLinesAreCutAtTheBufferAndGoOnAsTheNextLine)
{
   // Five characters more than a line may hold: the first entry takes MaxLineLength of them and
   // the second gets the other five.
   std::string bytes = std::string(MaterialList::MaxLineLength + 5, 'x') + "\n";
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   MaterialList list;
   ASSERT_TRUE(list.read(stream));
   ASSERT_EQ(list.size(), 2u);
   EXPECT_EQ(std::string(list.getMaterialName(0)).size(), MaterialList::MaxLineLength);
   EXPECT_STREQ(list.getMaterialName(1), "xxxxx");
}

TEST(MaterialList, CopiesShareTexturesAndNullNamesStayNull)
{
   const char* names[] = {"one", nullptr, "three"};
   MaterialList list(3, names);
   list.setTextureType(TexMesh);
   list.setClampToEdge(true);
   MaterialList copy(list);
   EXPECT_EQ(namesOf(copy), (std::vector<std::string>{"one", "(null)", "three"}));
   // Each list has its own copy of the names, so freeing one list must leave the other's names
   // alone, as the last checks confirm.
   EXPECT_NE(copy.getMaterialName(0), list.getMaterialName(0));
   EXPECT_EQ(copy.getTextureType(), TexMesh);
   EXPECT_TRUE(copy.getClampToEdge());
   copy.free();
   EXPECT_EQ(copy.size(), 0u);
   EXPECT_EQ(list.size(), 3u);
}

TEST(MaterialList, ReadErrorsFailTheListAndTheDmlCreateFunction)
{
   // The failure comes in the middle of the second line. Nothing of the part read before it may
   // survive: the create function gives null, and read below leaves an empty list.
   FailingStream text("wall\nfl");
   EXPECT_EQ(MaterialList::createFromDml(text), nullptr);
   FailingStream textRead("wall\nfl");
   MaterialList partial;
   EXPECT_FALSE(partial.read(textRead));
   EXPECT_EQ(partial.size(), 0u);
   // Version 1, a count of 2, then the length 4 and "wall" make ten bytes. The length of the
   // second name is the first read to fail.
   FailingStream numbered(std::string("\x01\x02\x00\x00\x00\x04wall", 10));
   MaterialList list;
   EXPECT_FALSE(list.read(numbered));
   EXPECT_EQ(list.size(), 0u);
   // An error on the very first byte is a failure, unlike the empty stream in the table above,
   // which reads as an empty list.
   FailingStream nothing("");
   EXPECT_FALSE(list.read(nothing));
}

using MaterialListLoadTest = TextureTest;

TEST_F(MaterialListLoadTest, LoadFindsTexturesInTheModelDirectory)
{
   writeImage("shapes/house/wall.png", 4, 4, GBitmap::RGB, 1);
   writeImage("shapes/house/roof.png", 4, 4, GBitmap::RGB, 2);
   scan();
   // A null name and an empty name stand for materials without a texture. They get no texture, and
   // they do not make the load fail.
   const char* names[] = {"wall.png", nullptr, "roof", ""};
   MaterialList list(4, names);
   EXPECT_TRUE(list.load(at("shapes/house").c_str()));
   EXPECT_STREQ(list.getMaterial(0).getName(), at("shapes/house/wall.png").c_str());
   // The texture is known by the name that was asked for, without an extension, although the file
   // found for it is roof.png.
   EXPECT_STREQ(list.getMaterial(2).getName(), at("shapes/house/roof").c_str());
   EXPECT_TRUE(list.getMaterial(1).isNull());
   EXPECT_TRUE(list.getMaterial(3).isNull());
   // Valid indices are 0 to 3, so 4 is refused.
   EXPECT_FALSE(list.loadMaterial(4, nullptr));

   list.addMaterial("missing");
   // One missing texture is enough to make the whole load report false.
   EXPECT_FALSE(list.load(at("shapes/house").c_str()));
   EXPECT_TRUE(printed("Could not locate texture: " + at("shapes/house/missing")));
}

TEST_F(MaterialListLoadTest, TextureKindAndClampReachTheManager)
{
   writeImage("skin.png", 4, 4, GBitmap::RGB, 1);
   scan();
   MaterialList list;
   list.addMaterial("skin");
   // Both settings are made before load, because they are handed to the texture manager together
   // with each name.
   list.setTextureType(TexMesh);
   list.setClampToEdge(true);
   ASSERT_TRUE(list.load(mMod.c_str()));
   EXPECT_EQ(list.getMaterial(0).getObject()->type, TexMesh);
   EXPECT_TRUE(list.getMaterial(0).getObject()->clamp);
}

TEST_F(MaterialListLoadTest, OverLongTexturePathIsRefused)
{
   scan();
   MaterialList list;
   list.addMaterial("wall");
   // The directory alone takes up the whole limit, so adding the material name has to exceed it.
   const std::string path(MaterialList::MaxTexturePathLength, 'p');
   EXPECT_FALSE(list.load(path.c_str()));
   EXPECT_TRUE(errorMentions("MaterialList::loadMaterial - texture path too long"));
}

TEST_F(MaterialListLoadTest, DmlFilesLoadThroughTheResourceManagerAsText)
{
   ResourceManager->registerExtension(".dml", MaterialList::createFromDml);
   // A first byte of 1 in a ".dml" file is text, not the numbered form's version.
   std::ofstream(at("house.dml"), std::ios::binary) << "\x01wall\ntextures/roof.png\n";
   std::ofstream(at("empty.dml"), std::ios::binary) << "";
   scan();
   // loadInstance gives the caller an object of its own, which is why the test deletes it.
   MaterialList* list = dynamic_cast<MaterialList*>(ResourceManager->loadInstance(at("house.dml").c_str()));
   ASSERT_NE(list, nullptr);
   EXPECT_EQ(namesOf(*list), (std::vector<std::string>{"\x01wall", "roof.png"}));
   delete list;
   MaterialList* empty = dynamic_cast<MaterialList*>(ResourceManager->loadInstance(at("empty.dml").c_str()));
   // An empty file is a valid list without entries, not a failed load.
   ASSERT_NE(empty, nullptr);
   EXPECT_EQ(empty->size(), 0u);
   delete empty;
}
