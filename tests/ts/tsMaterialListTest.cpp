// The shape material list's stream form at every version threshold, its bounds and its uses.
#include "../console/simTestFixture.h"
#include "core/fileStream.h"
#include "core/memStream.h"
#include "core/zipVolumeWriter.h"
#include "ts/tsMaterialList.h"

#include <cstring>
#include <filesystem>

namespace
{
/// The stream form built field by field: the names, then whatever arrays are appended.
struct ListBytes
{
   std::string bytes;

   // Writes a leading byte of 1, the name count as four bytes, then for each name a length byte
   // and its characters without a terminator. {"a", "b"} therefore gives 1 + 4 + 2 + 2 = 9 bytes.
   // The single length byte limits a name to 255 characters.
   explicit ListBytes(std::initializer_list<const char*> names)
   {
      bytes += char(1);
      word(U32(names.size()));
      for (const char* name : names)
      {
         bytes += char(std::strlen(name));
         bytes += name;
      }
   }
   // Appends the value as it lies in memory and returns this object, so that a case can chain its
   // arrays in stream order. A negative index is passed as its unsigned form: -1U writes the same
   // four bytes as S32 -1.
   ListBytes& word(U32 value)
   {
      bytes.append(reinterpret_cast<const char*>(&value), 4);
      return *this;
   }
   ListBytes& words(std::initializer_list<U32> values)
   {
      for (U32 v : values)
         word(v);
      return *this;
   }
   ListBytes& floats(std::initializer_list<F32> values)
   {
      for (F32 v : values)
         bytes.append(reinterpret_cast<const char*>(&v), 4);
      return *this;
   }
};

bool readList(TSMaterialList& list, const std::string& bytes, S32 version, const char** failure = nullptr)
{
   MemStream stream(U32(bytes.size()), const_cast<char*>(bytes.data()), true, false);
   return list.read(stream, version, failure);
}

// The expected state of one list entry. The cases fill it by position, so the order of these
// fields must not change without reordering every initialiser. An index of -1 stands for no map.
struct Material
{
   U32 flags;
   S32 reflectance, bump, detail, light;
   F32 detailScale, reflection;
   bool named;
};

// The floats are compared exactly, which works because values such as 0.25, 0.5 and 3 have exact
// binary forms and are read back unchanged. A dropped name shows as a null pointer, hence the
// comparison with m.named.
void expectMaterial(const TSMaterialList& list, U32 i, const Material& m, const char* label)
{
   SCOPED_TRACE(label);
   EXPECT_EQ(list.getFlags(i), m.flags);
   EXPECT_EQ(list.getReflectanceMap(i), m.reflectance);
   EXPECT_EQ(list.getBumpMap(i), m.bump);
   EXPECT_EQ(list.getDetailMap(i), m.detail);
   EXPECT_EQ(list.getLightMap(i), m.light);
   EXPECT_EQ(list.getDetailScale(i), m.detailScale);
   EXPECT_EQ(list.getReflectionAmount(i), m.reflection);
   EXPECT_EQ(list.getMaterialName(i) != nullptr, m.named);
}
} // namespace

// The arrays lie one after the other, each with one value per material: flags, reflectance, bump
// and detail maps, light maps from version 25, detail scales from 12, reflection amounts from 21.
// A row must append just the arrays its version holds, in this order, or later values are read
// from the wrong place.
TEST(TSMaterialListTest, EachVersionReadsTheArraysItHoldsAndDefaultsTheRest)
{
   const U32 translucent = TSMaterialList::Translucent;
   const U32 never = TSMaterialList::NeverEnvMap;
   struct Case
   {
      const char* label;
      S32 version;
      ListBytes bytes;
      Material second; // of the materials "a" and "b"
   };
   // A lambda rather than one shared object, because words() and floats() change the object they
   // are called on; each row needs a fresh copy of the two names.
   const auto names = [] { return ListBytes({"a", "b"}); };
   // Checking the second material makes the defaults visible: a missing reflectance map becomes
   // the material's own index, here 1, while missing bump, detail and light maps become -1. Rows
   // 15 and 16 have the same bytes and differ in version alone: up to 15 a translucent material
   // also gains NeverEnvMap, from 16 its flags stay as read.
   const Case cases[] = {
      {"1: no arrays", 1, names(), {3, 1, -1, -1, -1, 1.0f, 1.0f, true}},
      {"4: flags only", 4, names().words({0, translucent}), {translucent | never, 1, -1, -1, -1, 1.0f, 1.0f, true}},
      {"5: maps", 5, names().words({0, 0, 0, 1, -1U, 0, 0, -1U}), {0, 1, 0, -1, -1, 1.0f, 1.0f, true}},
      {"11: no detail scales", 11, names().words({0, 0, 0, 0, 0, 0, 0, 0}), {0, 0, 0, 0, -1, 1.0f, 1.0f, true}},
      {"12: detail scales", 12, names().words({0, 0, 0, 0, 0, 0, 0, 0}).floats({2.0f, 3.0f}),
       {0, 0, 0, 0, -1, 3.0f, 1.0f, true}},
      {"15: translucent never env mapped", 15, names().words({0, translucent, 0, 1, 0, 0, 0, 0}).floats({1, 1}),
       {translucent | never, 1, 0, 0, -1, 1.0f, 1.0f, true}},
      {"16: translucent kept", 16, names().words({0, translucent, 0, 1, 0, 0, 0, 0}).floats({1, 1}),
       {translucent, 1, 0, 0, -1, 1.0f, 1.0f, true}},
      {"20: no reflection amounts", 20, names().words({0, 0, 0, 1, 0, 0, 0, 0}).floats({1, 1}),
       {0, 1, 0, 0, -1, 1.0f, 1.0f, true}},
      {"21: reflection amounts", 21, names().words({0, 0, 0, 1, 0, 0, 0, 0}).floats({1, 1, 0.5f, 0.25f}),
       {0, 1, 0, 0, -1, 1.0f, 0.25f, true}},
      {"24: no light maps", 24, names().words({0, 0, 0, 1, 0, 0, 0, 0}).floats({1, 1, 1, 1}),
       {0, 1, 0, 0, -1, 1.0f, 1.0f, true}},
      {"25: light maps", 25, names().words({0, 0, 0, 1, 0, 0, 0, 0, -1U, 0}).floats({1, 1, 1, 1}),
       {0, 1, 0, 0, 0, 1.0f, 1.0f, true}},
   };
   for (const Case& c : cases)
   {
      TSMaterialList list;
      const char* failure = nullptr;
      ASSERT_TRUE(readList(list, c.bytes.bytes, c.version, &failure)) << c.label << ": " << failure;
      ASSERT_EQ(list.size(), 2u);
      EXPECT_STREQ(list.getMaterialName(1), "b");
      expectMaterial(list, 1, c.second, c.label);
   }
}

// Below version 6 the name's extension decides, in any letter case as "anim.IFL" shows; at version
// 6 the same name is kept unless its flags hold IflMaterial. The second name is a control that has
// to survive in each case.
TEST(TSMaterialListTest, FrameListNamesAreDroppedByExtensionOnlyBelowVersion6)
{
   const U32 ifl = TSMaterialList::IflMaterial;
   struct Case
   {
      S32 version;
      U32 flags;
      bool named;
   };
   const Case cases[] = {{5, 0, false}, {6, 0, true}, {6, ifl, false}, {1, 0, false}};
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.version);
      ListBytes bytes({"anim.IFL", "plain.png"});
      // Version 1 has no flags, so the flags in its row are not written. The map words follow from
      // version 5 on: reflectance 0 and 1, then -1 for both bump and both detail maps. None of the
      // versions used here reaches 12, so no detail scales are needed.
      if (c.version >= 2)
         bytes.words({c.flags, 0});
      if (c.version >= 5)
         bytes.words({0, 1, -1U, -1U, -1U, -1U});
      TSMaterialList list;
      ASSERT_TRUE(readList(list, bytes.bytes, c.version));
      EXPECT_EQ(list.getMaterialName(0) != nullptr, c.named);
      EXPECT_STREQ(list.getMaterialName(1), "plain.png");
   }
}

TEST(TSMaterialListTest, CountsAndIndicesTheBytesCannotBackAreRefused)
{
   struct Case
   {
      const char* label;
      ListBytes bytes;
      const char* failure;
   };
   // At version 12 each material needs four words and one float, 40 bytes for two, so a single
   // flag word is too little. With two materials the valid map indices are -1, 0 and 1; the rows
   // try 2 and -2, the nearest values outside.
   const Case cases[] = {
      {"flags of one material short", ListBytes({"a", "b"}).words({0}), "material count beyond the bytes left"},
      {"map index at the count", ListBytes({"a", "b"}).words({0, 0, 0, 2, -1U, -1U, -1U, -1U}).floats({1, 1}),
       "material map index not -1 and not below the count"},
      {"map index below -1", ListBytes({"a", "b"}).words({0, 0, 0, 1, -2U, -1U, -1U, -1U}).floats({1, 1}),
       "material map index not -1 and not below the count"},
      {"a name missing", ListBytes({"a"}), "material list names unreadable"},
   };
   // Byte 0 is the leading 1 and byte 1 the low byte of the count, so changing it announces a
   // second name that the data lacks. The constructor cannot build this itself, as it takes the
   // count from the names given.
   std::string missingName = ListBytes({"a"}).bytes;
   missingName[1] = 2; // two names announced, one there
   for (const Case& c : cases)
   {
      const std::string bytes = c.label == std::string("a name missing") ? missingName : c.bytes.bytes;
      TSMaterialList list;
      const char* failure = nullptr;
      EXPECT_FALSE(readList(list, bytes, 12, &failure)) << c.label;
      EXPECT_STREQ(failure, c.failure) << c.label;
      // A refused read must leave no half-filled materials behind, even where the names had
      // already been read.
      EXPECT_TRUE(list.empty());
   }
}

class TSMaterialListFileTest : public SimTest
{
};

// The last four bytes are the second material's reflection amount, 0.5, so checking it proves that
// the read reaches the very end. A bounds check that asked for one byte more would refuse the
// list. The stored and deflated members put the same bytes behind other stream types.
TEST_F(TSMaterialListFileTest, AListEndingAtTheLastByteLoadsFromAFileAndAZipMember)
{
   const std::string bytes = ListBytes({"red", "green"})
                                .words({TSMaterialList::Translucent, 0, 0, 1, -1U, -1U, -1U, -1U, -1U, -1U})
                                .floats({1, 1, 1, 0.5f})
                                .bytes;
   writeTextFile(at("plain.lst"), bytes);
   {
      // The inner scope ends the writer before the resource manager looks at the directory, so the
      // archive is complete when it is scanned.
      ZipVolumeWriter writer;
      ASSERT_TRUE(writer.open(at("pack.zip").c_str()));
      ASSERT_TRUE(writer.addMember("stored.lst", bytes.data(), U32(bytes.size()), Zip::Stored));
      ASSERT_TRUE(writer.addMember("packed.lst", bytes.data(), U32(bytes.size()), Zip::Deflated));
      ASSERT_TRUE(writer.close());
   }
   ResourceManager->setModPathsFromText(mScratch.c_str());
   for (const char* name : {"plain.lst", "pack/stored.lst", "pack/packed.lst"})
   {
      Stream* stream = ResourceManager->openStream(at(name).c_str());
      ASSERT_NE(stream, nullptr) << name;
      TSMaterialList list;
      const char* failure = nullptr;
      // EXPECT instead of ASSERT, so that a failed read still goes on to closeStream below.
      EXPECT_TRUE(list.read(*stream, 25, &failure)) << name << ": " << (failure ? failure : "");
      EXPECT_EQ(list.size(), 2u);
      EXPECT_EQ(list.getReflectionAmount(1), 0.5f);
      ResourceManager->closeStream(stream);
   }
}

// When both 0x80 and 0x100 are set, 0x80 decides, as the first two rows show.
TEST_F(TSMaterialListFileTest, TheTextureKindFollowsTheFlags)
{
   struct Case
   {
      U32 flags;
      TextureHandleType kind;
   };
   const Case cases[] = {{0x180, TexBitmap}, {0x80, TexBitmap}, {0x100, TexClearBorder}, {0x3, TexMesh}};
   for (const Case& c : cases)
   {
      TSMaterialList list;
      list.pushMaterial("absent", c.flags);
      // Starts from a kind that no case expects, so a match below can come from loadMaterial
      // alone. The load itself fails because no such texture exists, yet the kind must be set all
      // the same.
      list.setTextureType(TexSky);
      EXPECT_FALSE(list.loadMaterial(0, mScratch.c_str()));
      EXPECT_EQ(list.getTextureType(), c.kind) << c.flags;
   }
}

TEST(TSMaterialListTest, PushedCopiedAndSharedMaterialsKeepTheirArrays)
{
   TSMaterialList list;
   EXPECT_EQ(list.pushMaterial("frame0", TSMaterialList::IflFrame), 0u);
   // After the flags come the reflectance, bump and detail maps, the detail scale, the reflection
   // amount and last the light map. Without them, as in the call above, the reflectance map is the
   // new entry's own index.
   EXPECT_EQ(list.pushMaterial("frame1", TSMaterialList::IflFrame, 0, 1, -1, 2.0f, 0.5f, 0), 1u);
   expectMaterial(list, 0, {TSMaterialList::IflFrame, 0, -1, -1, -1, 1.0f, 1.0f, true}, "pushed with own map");
   expectMaterial(list, 1, {TSMaterialList::IflFrame, 0, 1, -1, 0, 2.0f, 0.5f, true}, "pushed with maps");

   // Taken before the list is changed and freed, so that the last check can show the copy has
   // storage of its own.
   const TSMaterialList copy(list);
   expectMaterial(copy, 1, {TSMaterialList::IflFrame, 0, 1, -1, 0, 2.0f, 0.5f, true}, "copy");
   EXPECT_STREQ(copy.getMaterialName(1), "frame1");

   list.setMaterial(0, 1);
   EXPECT_STREQ(list.getMaterialName(0), "frame1");
   EXPECT_EQ(list.getFlags(0), U32(TSMaterialList::IflFrame));
   list.free();
   EXPECT_TRUE(list.empty());
   // Index 0 is past the end of the emptied list; the getter answers 0 instead of reading freed
   // storage.
   EXPECT_EQ(list.getFlags(0), 0u);
   EXPECT_STREQ(copy.getMaterialName(0), "frame0");
}
