// Language tables: strings by id from language files, lookups through the default language,
// loading and unloading as languages are selected, the script interface, corrupt files, and
// the mod variable names.
#include "../console/simTestFixture.h"
#include "i18n/lang.h"
#include "core/stream.h"
#include <algorithm>
#include <cstring>

namespace
{
/// A language file of short strings.
std::string langBytes(std::initializer_list<std::string> strings)
{
   std::string bytes;
   // Each string is one length byte and then its characters, with no terminator. The length is
   // cast to U8, so strings here must stay within 255 bytes.
   for (const std::string& s : strings)
      bytes += char(U8(s.size())) + s;
   return bytes;
}
} // namespace

class LangTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      writeTextFile(at("english.lng"), langBytes({"Hello", "Bye", "Only English", "Also English"}));
      // German has fewer strings than English on purpose, so that some ids exist only in the
      // default language.
      writeTextFile(at("german.lng"), langBytes({"Hallo", "Tschuess"}));
      // String 1 announces 50 bytes but only five follow.
      writeTextFile(at("cut.lng"), langBytes({"fine"}) + char(50) + "short");
      ResourceManager->setModPathsFromText(mScratch.c_str());
   }
};

TEST_F(LangTest, FileStringsHaveTheirPositionsAsIds)
{
   LangFile file;
   ASSERT_TRUE(file.load(at("english.lng").c_str()));
   EXPECT_EQ(file.getNumStrings(), 5u); // the read that meets the end adds an empty entry
   EXPECT_STREQ(file.getString(0), "Hello");
   EXPECT_STREQ(file.getString(3), "Also English");
   EXPECT_STREQ(file.getString(4), "");
   // The valid ids are 0 to 4. Outside them the result is null, which tells a missing id from the
   // empty entry at 4.
   EXPECT_EQ(file.getString(5), nullptr);
   EXPECT_EQ(file.getString(-1), nullptr);
}

TEST_F(LangTest, StringsRunningPastTheEndRefuseTheFile)
{
   LangFile file;
   Con::clearLogBuffer();
   EXPECT_FALSE(file.load(at("cut.lng").c_str()));
   // String 0 was readable, yet a refused file keeps none of its strings.
   EXPECT_EQ(file.getNumStrings(), 0u);
   EXPECT_TRUE(logContains("LangFile::load - string 1 runs past the end of the file."));
}

TEST_F(LangTest, StreamFailingInsideAStringRefusesTheFile)
{
   // As an inflating zip member does at corrupt data: the bytes so far, then an I/O error.
   class FailingStream : public Stream
   {
   public:
      FailingStream(std::string bytes, U32 failAt) : mBytes(std::move(bytes)), mFailAt(failAt) { setStatus(StreamOk); }
      bool hasCapability(Capability) const override { return true; }
      U32 getPosition() const override { return mPosition; }
      bool setPosition(U32 position) override { return false; }
      // The full size is reported even though reads stop at mFailAt, so the size gives no hint of
      // the coming failure.
      U32 getStreamSize() override { return U32(mBytes.size()); }

   protected:
      bool _read(U32 n, void* dst) override
      {
         // The inner min keeps the unsigned subtraction from wrapping once the position reaches
         // mFailAt. At position 7 with mFailAt 8, a read of 5 delivers 1 byte.
         const U32 delivered = std::min(n, mFailAt - std::min(mPosition, mFailAt));
         std::memcpy(dst, mBytes.data() + mPosition, delivered);
         mPosition += delivered;
         if (delivered == n)
            return true;
         // The status is an I/O error and not an end of stream, which is what separates this
         // failure from a file that simply ends.
         setStatus(StreamIOError);
         return false;
      }
      bool _write(U32, const void*) override { return false; }

   private:
      std::string mBytes;
      U32 mFailAt;
      U32 mPosition = 0;
   };

   // The stream holds 12 bytes, and string 1 has its length at byte 6 and its characters at 7 to
   // 11. Failing at 8 cuts those characters short; failing at 12 delivers both strings and breaks
   // the read that looks for the end.
   for (U32 failAt : {8u, 12u})
   {
      FailingStream stream(langBytes({"Hello", "World"}), failAt);
      LangFile file;
      Con::clearLogBuffer();
      EXPECT_FALSE(file.load(stream)) << failAt;
      EXPECT_EQ(file.getNumStrings(), 0u);
      EXPECT_TRUE(logContains(failAt == 8 ? "LangFile::load - string 1 could not be read."
                                           : "LangFile::load - the file could not be read to its end."))
         << failAt;
   }
}

TEST_F(LangTest, CurrentThenDefaultLanguage)
{
   run("new LangTable(T);");
   EXPECT_EQ(eval("T.addLanguage(\"" + at("english.lng") + "\", English)"), "0");
   EXPECT_EQ(eval("T.addLanguage(\"" + at("german.lng") + "\", German)"), "1");
   // No french.lng was written. The failed load returns -1 and adds no entry, so the count stays
   // at 2.
   EXPECT_EQ(eval("T.addLanguage(\"" + at("french.lng") + "\", French)"), "-1");
   EXPECT_EQ(eval("T.getNumLang()"), "2");
   EXPECT_EQ(eval("T.getString(0)"), "Hello");

   Con::clearLogBuffer();
   run("T.setCurrentLanguage(1);");
   EXPECT_TRUE(logContains("Language German [" + at("german.lng") + "] activated."));
   EXPECT_EQ(eval("T.getCurrentLanguage()"), "1");
   EXPECT_EQ(eval("T.getString(0)"), "Hallo");
   // German holds ids 0 to 2 with its trailing entry, so id 2 is found there and does not fall
   // back. Id 3 lies beyond them and does.
   EXPECT_EQ(eval("T.getString(2)"), "");             // German's trailing empty entry
   EXPECT_EQ(eval("T.getString(3)"), "Also English"); // through the default
   EXPECT_EQ(eval("T.getString(9)"), "");
   EXPECT_EQ(eval("T.getLangName(1)"), "German");
   EXPECT_EQ(eval("T.getLangName(5)"), "");

   // Selecting the current language again keeps its strings and reports it again.
   Con::clearLogBuffer();
   run("T.setCurrentLanguage(1);");
   EXPECT_TRUE(logContains("Language German [" + at("german.lng") + "] activated."));
   EXPECT_FALSE(logContains("deactivated"));

   // Back to English: German is unloaded, English (the default) is kept.
   Con::clearLogBuffer();
   run("T.setCurrentLanguage(0);");
   EXPECT_TRUE(logContains("Language German [" + at("german.lng") + "] deactivated."));
   LangTable* table = nullptr;
   ASSERT_TRUE(Sim::findObject("T", table));
   // Unloading empties the strings but leaves the language's entry in the table, so its index
   // stays valid.
   EXPECT_EQ(table->getLangFile(1)->getNumStrings(), 0u);
   EXPECT_EQ(table->getLangFile(0)->getNumStrings(), 5u);
   // Choosing the language that is already default and current must not unload it.
   run("T.setDefaultLanguage(0);");
   EXPECT_EQ(table->getLangFile(0)->getNumStrings(), 5u);
}

TEST_F(LangTest, LanguagesBuiltInMemoryKeepTheirStrings)
{
   // These languages have no file to load from again, so switching away from one must not drop its
   // strings as it does for German above.
   LangTable* table = new LangTable;
   ASSERT_TRUE(table->registerObject());
   LangFile* first = new LangFile("First");
   first->addString("one");
   LangFile* second = new LangFile;
   second->addString("eins");
   EXPECT_EQ(table->addLanguage(first), 0);
   EXPECT_EQ(table->addLanguage(second, "Second"), 1);
   table->setCurrentLanguage(1);
   table->setCurrentLanguage(0);
   EXPECT_STREQ(table->getString(0), "one");
   // The table now answers in First, so the strings of the deselected language are read through
   // its own pointer.
   EXPECT_STREQ(second->getString(0), "eins");
   EXPECT_STREQ(second->getLangName(), "Second");
   table->deleteObject();
}

TEST_F(LangTest, CoreAndModTables)
{
   EXPECT_EQ(eval("getCoreLangTable()"), "0");
   run("new LangTable(Core); setCoreLangTable(Core);");
   EXPECT_EQ(eval("getCoreLangTable()"), eval("Core.getId()"));
   run("setCoreLangTable(NoSuchTable);");
   EXPECT_TRUE(logContains("setCoreLangTable - Unable to find LanTable 'NoSuchTable'"));
   // After the core table is deleted the getter must answer 0, not the id of an object that is
   // gone.
   run("Core.delete();");
   EXPECT_EQ(eval("getCoreLangTable()"), "0");

   char name[64];
   Lang::buildModVariableName(name, sizeof(name), "my mod!");
   EXPECT_STREQ(name, "I18N::my_mod_");
   // Characters that cannot stand in a name become underscores, and a run of underscores shrinks
   // to one: "-a__b" gives "_a_b".
   Lang::buildModVariableName(name, sizeof(name), "-a__b");
   EXPECT_STREQ(name, "I18N::_a_b");
   // The size includes the terminator: 10 leaves nine characters, six for "I18N::" and three for
   // the name.
   Lang::buildModVariableName(name, 10, "longmodname");
   EXPECT_STREQ(name, "I18N::lon");

   // The variable holds the table's object id. The value in "other" leads to no LangTable and
   // "none" is never set; both lookups give null.
   run("new LangTable(ModTable); $I18N::my_mod_ = ModTable.getId(); $I18N::other = 1;");
   LangTable* table = Lang::getModLangTable("my mod!");
   ASSERT_TRUE(table);
   EXPECT_STREQ(table->getName(), "ModTable");
   EXPECT_EQ(Lang::getModLangTable("other"), nullptr);
   EXPECT_EQ(Lang::getModLangTable("none"), nullptr);
}
