// Language tables: translated texts found by id. A language file is a run of short strings (a
// U8 length, then the bytes) and a string's id is its position. A LangTable holds several
// languages, one default and one current; a string is looked up in the current language and
// then in the default. A language's strings are loaded while it is the default or the current
// one and unloaded when it stops being either (languages built in memory keep theirs).
//
// One table may be the core table; GUI controls find the table of their mod through the script
// variable "I18N::" followed by the mod name (getModLangTable).
#pragma once

#include "console/simObject.h"
#include "core/vector.h"

class Stream;

class LangFile
{
public:
   explicit LangFile(const char* langName = nullptr);
   ~LangFile();
   LangFile(const LangFile&) = delete;
   LangFile& operator=(const LangFile&) = delete;

   /// Appends a copy; returns its id.
   U32 addString(const char* text);
   /// The text, or null for -1 or an id past the end.
   const char* getString(S32 id) const;
   U32 getNumStrings() const { return mStringTable.size(); }

   /// Replaces the strings by those of the stream; false (and no strings) for a string that
   /// runs past the end of the stream.
   bool load(Stream& stream);
   /// Through the resource manager; false when the file is unknown or corrupt.
   bool load(const char* fileName);

   /// Loads the strings from the file when none are held.
   bool activateLanguage();
   /// Frees the strings of a language that can load them again from its file.
   void deactivateLanguage();

   const char* getLangName() const { return mLangName; }
   const char* getLangFile() const { return mLangFile; }
   void setLangName(const char* name);
   void setLangFile(const char* fileName);

private:
   void freeTable();

   Vector<char*> mStringTable; ///< index = id
   char* mLangName;
   char* mLangFile;            ///< null for a language built in memory
};

class LangTable : public SimObject
{
   typedef SimObject Parent;

public:
   LangTable();
   ~LangTable() override;
   DECLARE_CONOBJECT(LangTable);

   /// Takes ownership; renames it when a name is given; returns its index.
   S32 addLanguage(LangFile* lang, const char* name = nullptr);
   /// -1 when the resource manager does not know the file.
   S32 addLanguage(const char* fileName, const char* name = nullptr);
   /// Current language first, then the default; null when neither has the id.
   const char* getString(S32 id) const;

   void setDefaultLanguage(S32 index);
   void setCurrentLanguage(S32 index);
   S32 getDefaultLanguage() const { return mDefaultLang; }
   S32 getCurrentLanguage() const { return mCurrentLang; }
   S32 getNumLang() const { return S32(mLangTable.size()); }
   /// Null for an index out of range.
   const LangFile* getLangFile(S32 index) const;

private:
   bool inRange(S32 index) const { return index >= 0 && index < S32(mLangTable.size()); }

   Vector<LangFile*> mLangTable;
   S32 mDefaultLang; ///< -1 for none
   S32 mCurrentLang; ///< -1 for none
};

namespace Lang
{
/// The core table, or null.
LangTable* getCoreLangTable();
void setCoreLangTable(LangTable* table);
/// "I18N::" and the mod name with every run of characters other than letters and digits as
/// one '_', cut to the buffer; nothing for a buffer under 10 bytes.
void buildModVariableName(char* buffer, U32 size, const char* modName);
/// The LangTable whose id the mod's variable holds, or null.
LangTable* getModLangTable(const char* modName);
} // namespace Lang
