/*
 * Keeps material names and their texture handles in two parallel arrays, where one index addresses
 * both. Names arrive from the caller or from a stream, in a counted binary form or as lines of
 * text, and reading only stores them; textures are fetched later by load, which joins each name to
 * a directory. The list owns its copies of the names and releases them in free.
 */
#include "dgl/materialList.h"

#include "console/console.h"
#include "core/stream.h"
#include "platform/platform.h"

namespace
{
const U8 NumberedVersion = 1;

char* copyName(const char* name) { return name ? Platform::strdup(name) : nullptr; }

const char* afterDirectories(const char* name)
{
   // The later of the two separators wins, so "a/b\c" yields "c". A name ending in a separator
   // yields an empty string.
   const char* slash = Platform::strrchr(name, '/');
   const char* backslash = Platform::strrchr(name, '\\');
   const char* last = slash > backslash ? slash : backslash;
   return last ? last + 1 : name;
}
} // namespace

MaterialList::MaterialList() {}

// Names are stored as given, directories included, unlike those added through addStrippedName.
MaterialList::MaterialList(U32 count, const char* const* names)
{
   for (U32 i = 0; i < count; i++)
   {
      mMaterialNames.push_back(copyName(names[i]));
      mMaterials.push_back(TextureHandle());
   }
}

MaterialList::MaterialList(const MaterialList& other)
   : ResourceInstance(), mClampToEdge(other.mClampToEdge), mTextureType(other.mTextureType)
{
   for (U32 i = 0; i < other.size(); i++)
   {
      // Each list frees its own names, so sharing the pointers would release them twice.
      mMaterialNames.push_back(copyName(other.mMaterialNames[i]));
      mMaterials.push_back(other.mMaterials[i]);
   }
}

MaterialList::~MaterialList() { MaterialList::free(); }

void MaterialList::free()
{
   for (char* name : mMaterialNames)
      Memory::free(name);
   mMaterialNames.clear();
   mMaterials.clear();
}

U32 MaterialList::addMaterial(const char* name)
{
   mMaterialNames.push_back(copyName(name));
   mMaterials.push_back(TextureHandle());
   return size() - 1;
}

// Only the name changes. A handle that already has a bitmap stays as it is, and loadMaterial will
// not replace it.
void MaterialList::setMaterialName(U32 index, const char* name)
{
   if (index >= size())
      return;
   Memory::free(mMaterialNames[index]);
   mMaterialNames[index] = copyName(name);
}

void MaterialList::addStrippedName(const char* name) { addMaterial(afterDirectories(name)); }

bool MaterialList::loadMaterial(U32 index, const char* path)
{
   if (index >= size())
      return false;
   TextureHandle& handle = mMaterials[index];
   const char* name = mMaterialNames[index];
   // With no name to load, or a bitmap already present, the answer is just whether the handle is
   // set.
   if (!name || !name[0] || handle.getBitmap())
      return !handle.isNull();
   char texturePath[MaxTexturePathLength + 1];
   const S32 length = path ? Platform::sprintf(texturePath, sizeof(texturePath), "%s/%s", path, name)
                           : Platform::sprintf(texturePath, sizeof(texturePath), "%s", name);
   // A path of exactly MaxTexturePathLength characters still fits, as the buffer has one more for
   // the terminator. Anything longer is refused, so a cut-off path is never looked up.
   if (length < 0 || U32(length) > MaxTexturePathLength)
   {
      Con::errorf("MaterialList::loadMaterial - texture path too long: %s/%s", path ? path : "", name);
      return false;
   }
   return handle.set(texturePath, mTextureType, mClampToEdge);
}

// A failed texture does not stop the loop, so the remaining entries still get their turn. Entries
// without a name do not count as failures, and an empty list is complete.
bool MaterialList::load(const char* path)
{
   bool complete = true;
   for (U32 i = 0; i < size(); i++)
   {
      // Through the virtual slot, so derived lists load their own way.
      const bool loaded = loadMaterial(i, path);
      const char* name = mMaterialNames[i];
      if (name && name[0] && !loaded)
         complete = false;
   }
   return complete;
}

bool MaterialList::read(Stream& stream) { return readForm(stream, true); }

bool MaterialList::readText(Stream& stream) { return readForm(stream, false); }

// The old list is dropped before anything is read. An empty stream at its end counts as a valid
// empty list. The first byte selects the form; for text it is already consumed, so it is passed on
// as part of the first name. With numberedAllowed false, even a byte equal to NumberedVersion is
// treated as text.
bool MaterialList::readForm(Stream& stream, bool numberedAllowed)
{
   free();
   U8 first = 0;
   if (!stream.read(&first))
      return stream.getStatus() == StreamEOS;
   const bool ok = numberedAllowed && first == NumberedVersion ? readNumbered(stream) : readLines(stream, first);
   // A failed read leaves no half list behind.
   if (!ok)
      free();
   return ok;
}

bool MaterialList::readNumbered(Stream& stream)
{
   U32 count = 0;
   if (!stream.read(&count) || stream.getStatus() != StreamOk)
      return false;
   // The count is not trusted: every name must be there, so a short stream ends the loop.
   for (U32 i = 0; i < count; i++)
   {
      char name[256];
      stream.readString(name);
      // An empty name fails the whole read here, whereas in the text form it ends the list
      // normally.
      if (!name[0] || stream.getStatus() != StreamOk)
         return false;
      addStrippedName(name);
   }
   return true;
}

bool MaterialList::readLines(Stream& stream, U8 first)
{
   if (first == 0)
      return true;
   char line[MaxLineLength + 1];
   U32 start = 0;
   // The first byte counts as the line's first character (a CR is dropped, an LF ends it).
   if (first != '\r')
   {
      if (first == '\n')
         return true;
      line[0] = char(first);
      start = 1;
   }
   for (;;)
   {
      // The first pass writes behind the byte already taken: with first 'w' and "all" still in the
      // stream, the line becomes "wall". Subtracting start keeps the read inside the buffer.
      stream.readLine(reinterpret_cast<U8*>(line + start), sizeof(line) - start);
      if (!line[0])
         break;
      addStrippedName(line);
      start = 0;
      // Checked after adding, so a last line without a line break still counts.
      if (stream.getStatus() != StreamOk)
         break;
   }
   return stream.getStatus() == StreamOk || stream.getStatus() == StreamEOS;
}

// On success the caller receives the new list; on failure it is deleted here and null is returned.
ResourceInstance* MaterialList::createFromDml(Stream& stream)
{
   MaterialList* list = new MaterialList;
   if (list->readText(stream))
      return list;
   delete list;
   return nullptr;
}
