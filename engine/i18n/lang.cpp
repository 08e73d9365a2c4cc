/*
 * Loads string files and serves their texts by id, with a fallback language. A LangTable owns its
 * LangFile objects and switches them by index, loading the new language before it unloads the old,
 * so a failed switch changes nothing. Unloading spares a language that still fills the other role,
 * default or current. Lang keeps one shared core table and finds mod tables through a console
 * variable that holds their object id. The console functions expose this to script.
 */
#include "i18n/lang.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "platform/platform.h"
#include "platform/platformFile.h"

IMPLEMENT_CONOBJECT(LangTable);

// ---------------------------------------------------------------------------------------------
// LangFile

LangFile::LangFile(const char* langName) : mLangName(nullptr), mLangFile(nullptr)
{
   setLangName(langName);
}

LangFile::~LangFile()
{
   freeTable();
   delete[] mLangName;
   delete[] mLangFile;
}

namespace
{
/// A heap copy of the text, or null.
char* copyText(const char* text)
{
   if (!text)
      return nullptr;
   const size_t n = Platform::strlen(text) + 1;
   char* copy = new char[n];
   Platform::memcpy(copy, text, n);
   return copy;
}

/// Where the text of a name goes in messages: "" for none.
const char* shown(const char* text)
{
   return text ? text : "";
}
} // namespace

void LangFile::setLangName(const char* name)
{
   // The object keeps its own copy; null leaves the language without a name.
   delete[] mLangName;
   mLangName = copyText(name);
}

void LangFile::setLangFile(const char* fileName)
{
   delete[] mLangFile;
   mLangFile = copyText(fileName);
}

void LangFile::freeTable()
{
   for (char* text : mStringTable)
      delete[] text;
   mStringTable.clear();
}

U32 LangFile::addString(const char* text)
{
   // A null text still takes an id. getString() returns null for it, so a LangTable goes on to its
   // default language.
   mStringTable.push_back(copyText(text));
   return mStringTable.size() - 1;
}

const char* LangFile::getString(S32 id) const
{
   if (id < 0 || id >= S32(mStringTable.size()))
      return nullptr;
   return mStringTable[id];
}

bool LangFile::load(Stream& stream)
{
   // The old strings go first, and each failure below empties the table again, so
   // activateLanguage() never takes a partly read file for a loaded one.
   freeTable();
   const U32 size = stream.getStreamSize();
   // The read that meets the end adds a last, empty, entry: ids keep their file positions.
   while (stream.getStatus() == StreamOk)
   {
      U8 length = 0;
      // A U8 length is at most 255, which leaves room for the terminator.
      char text[256];
      // A failed length read is treated as length 0, which skips the data read; the loop then ends
      // on the stream's status. A file of three strings thus gives ids 0 to 2 and an empty text at
      // id 3.
      if (!stream.read(&length) || stream.getStatus() != StreamOk)
         length = 0;
      // The position is already past the length byte. In a 10-byte file, a length of 5 read at
      // offset 7 leaves the position at 8 with 2 bytes to go, so the file is refused.
      if (length > size - stream.getPosition())
      {
         Con::errorf("LangFile::load - string %d runs past the end of the file.", S32(mStringTable.size()));
         freeTable();
         return false;
      }
      // A stream that fails inside the file (corrupt deflate data of a zip member) fails it whole.
      if (length && (!stream.read(length, text) || stream.getStatus() != StreamOk))
      {
         Con::errorf("LangFile::load - string %d could not be read.", S32(mStringTable.size()));
         freeTable();
         return false;
      }
      text[length] = 0;
      addString(text);
   }
   // The loop stops on any status other than StreamOk, so this separates the normal end of the
   // file from a read error.
   if (stream.getStatus() != StreamEOS)
   {
      Con::errorf("LangFile::load - the file could not be read to its end.");
      freeTable();
      return false;
   }
   return true;
}

bool LangFile::load(const char* fileName)
{
   Stream* stream = ResourceManager->openStream(fileName);
   if (!stream)
      return false;
   const bool loaded = load(*stream);
   // The stream is closed whether or not the load succeeded.
   ResourceManager->closeStream(stream);
   return loaded;
}

bool LangFile::activateLanguage()
{
   // Strings already held count as active, so the file is not read again when a language becomes
   // both default and current. A language without a file or strings cannot be activated.
   if (!mStringTable.empty())
      return true;
   return mLangFile && load(mLangFile);
}

void LangFile::deactivateLanguage()
{
   // A language without a file has no way to get its strings back, so it keeps them.
   if (mLangFile && !mStringTable.empty())
      freeTable();
}

// ---------------------------------------------------------------------------------------------
// LangTable

LangTable::LangTable() : mDefaultLang(-1), mCurrentLang(-1)
{
}

LangTable::~LangTable()
{
   // The shared pointer is cleared before the languages are deleted, so the core table is never
   // one whose languages are gone.
   if (Lang::getCoreLangTable() == this)
      Lang::setCoreLangTable(nullptr);
   for (LangFile* lang : mLangTable)
      delete lang;
}

S32 LangTable::addLanguage(LangFile* lang, const char* name)
{
   if (name)
      lang->setLangName(name);
   // From here the table owns the language and deletes it in its destructor. Indices are positions
   // in this list and stay valid, as no language is ever removed.
   mLangTable.push_back(lang);
   const S32 index = S32(mLangTable.size()) - 1;
   // The first language becomes default and current, which loads it once.
   if (mDefaultLang == -1 || mCurrentLang == -1)
      lang->activateLanguage();
   if (mDefaultLang == -1)
      mDefaultLang = index;
   if (mCurrentLang == -1)
      mCurrentLang = index;
   return index;
}

S32 LangTable::addLanguage(const char* fileName, const char* name)
{
   // An unknown file is refused before anything is allocated, so the list and its indices stay as
   // they were.
   if (!ResourceManager->find(fileName))
      return -1;
   LangFile* lang = new LangFile(name);
   lang->setLangFile(fileName);
   // The constructor has already stored the name, so none is passed on.
   return addLanguage(lang);
}

const char* LangTable::getString(S32 id) const
{
   if (inRange(mCurrentLang))
      if (const char* text = mLangTable[mCurrentLang]->getString(id))
         return text;
   if (inRange(mDefaultLang) && mDefaultLang != mCurrentLang)
      return mLangTable[mDefaultLang]->getString(id);
   return nullptr;
}

void LangTable::setDefaultLanguage(S32 index)
{
   // Activation comes before any change, so an unknown index or a file that fails to load leaves
   // the present default in use.
   if (!inRange(index) || !mLangTable[index]->activateLanguage())
      return;
   // With default 0 and current 1, choosing 2 loads 2 and unloads 0. Were 0 also the current
   // language, it would stay loaded.
   if (inRange(mDefaultLang) && mDefaultLang != mCurrentLang && mDefaultLang != index)
      mLangTable[mDefaultLang]->deactivateLanguage();
   mDefaultLang = index;
}

void LangTable::setCurrentLanguage(S32 index)
{
   if (!inRange(index) || !mLangTable[index]->activateLanguage())
      return;
   Con::printf("Language %s [%s] activated.", shown(mLangTable[index]->getLangName()),
               shown(mLangTable[index]->getLangFile()));
   // With default 0 and current 1, choosing 0 unloads 1. Going back to 1 reads its file again,
   // while 0 stays loaded as the default.
   if (inRange(mCurrentLang) && mCurrentLang != index && mCurrentLang != mDefaultLang)
   {
      LangFile* previous = mLangTable[mCurrentLang];
      previous->deactivateLanguage();
      Con::printf("Language %s [%s] deactivated.", shown(previous->getLangName()), shown(previous->getLangFile()));
   }
   mCurrentLang = index;
}

const LangFile* LangTable::getLangFile(S32 index) const
{
   return inRange(index) ? mLangTable[index] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The core table and mod tables

namespace
{
SimObjectPtr<LangTable>& coreLangTable()
{
   // A function-local static is constructed on first use, so the order in which source files
   // initialise their globals does not matter.
   static SimObjectPtr<LangTable> table;
   return table;
}
} // namespace

namespace Lang
{
LangTable* getCoreLangTable()
{
   return coreLangTable();
}

void setCoreLangTable(LangTable* table)
{
   coreLangTable() = table;
}

void buildModVariableName(char* buffer, U32 size, const char* modName)
{
   const U32 MinimumSize = 10;
   // The buffer is left untouched in this case, without even a terminator.
   if (size < MinimumSize)
      return;
   Platform::strcpy(buffer, "I18N::");
   U32 n = U32(Platform::strlen(buffer));
   // The bound keeps one byte for the terminator, so a long name is cut short.
   for (const char* c = modName; *c && n < size - 1; c++)
   {
      if (Platform::isalnum(U8(*c)))
         buffer[n++] = *c;
      else if (buffer[n - 1] != '_')
         buffer[n++] = '_';
   }
   buffer[n] = 0;
}

LangTable* getModLangTable(const char* modName)
{
   char name[256];
   buildModVariableName(name, sizeof(name), modName);
   LangTable* table = nullptr;
   // An unset variable reads as 0, and table stays null unless a LangTable is found under the id.
   Sim::findObject(SimObjectId(Con::getIntVariable(name, 0)), table);
   return table;
}
} // namespace Lang

// ---------------------------------------------------------------------------------------------
// Script interface

ConsoleFunction(getCoreLangTable, S32, 1, 1)
{
   LangTable* table = Lang::getCoreLangTable();
   // Script receives an object id, with 0 standing for no core table.
   return table ? S32(table->getId()) : 0;
}

ConsoleFunction(setCoreLangTable, void, 2, 2)
{
   LangTable* table = nullptr;
   // A name that finds no LangTable reports an error and keeps the core table already set.
   if (Sim::findObject(argv[1], table))
      Lang::setCoreLangTable(table);
   else
      Con::errorf("setCoreLangTable - Unable to find LanTable '%s'", argv[1]);
}

ConsoleMethod(LangTable, addLanguage, S32, 3, 4)
{
   char expanded[Platform::MaxPathLength];
   Con::expandScriptFilename(expanded, sizeof(expanded), argv[2]);
   return object->addLanguage(expanded, argc == 4 ? argv[3] : nullptr);
}

ConsoleMethod(LangTable, getString, const char*, 3, 3)
{
   const char* text = object->getString(Platform::atoi(argv[2]));
   // The text belongs to a language that a later switch may unload, so script gets a copy. An id
   // found in neither language gives an empty text.
   return text ? Con::getReturnCopy(text, U32(Platform::strlen(text))) : "";
}

ConsoleMethod(LangTable, setDefaultLanguage, void, 3, 3)
{
   object->setDefaultLanguage(Platform::atoi(argv[2]));
}

ConsoleMethod(LangTable, setCurrentLanguage, void, 3, 3)
{
   object->setCurrentLanguage(Platform::atoi(argv[2]));
}

ConsoleMethod(LangTable, getCurrentLanguage, S32, 2, 2)
{
   // Gives -1 while the table has no languages.
   return object->getCurrentLanguage();
}

ConsoleMethod(LangTable, getLangName, const char*, 3, 3)
{
   const LangFile* lang = object->getLangFile(Platform::atoi(argv[2]));
   // An index out of range and a language without a name both give an empty text.
   return lang && lang->getLangName() ? lang->getLangName() : "";
}

ConsoleMethod(LangTable, getNumLang, S32, 2, 2)
{
   return object->getNumLang();
}
