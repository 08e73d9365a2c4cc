#include "terrain/terrFile.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "core/fileStream.h"
#include "core/stream.h"
#include "math/mMathFn.h"
#include "platform/platform.h"
#include "platform/platformFile.h"

#include <cstddef>
#include <cstring>

namespace
{
/// The bytes of a file read front to back; every take checks that the bytes are there.
class ByteCursor
{
public:
   ByteCursor(const U8* bytes, U32 size) : mBytes(bytes), mSize(size) {}

   U32 left() const { return mSize - mAt; }
   /// The next n bytes, or null (and nothing taken) when fewer are left.
   const U8* take(U32 n)
   {
      if (n > left())
         return nullptr;
      const U8* at = mBytes + mAt;
      mAt += n;
      return at;
   }
   bool takeU8(U8* value)
   {
      const U8* at = take(1);
      if (at)
         *value = *at;
      return at != nullptr;
   }
   bool takeU32(U32* value)
   {
      const U8* at = take(4);
      if (at)
         *value = U32(at[0]) | U32(at[1]) << 8 | U32(at[2]) << 16 | U32(at[3]) << 24;
      return at != nullptr;
   }

private:
   const U8* mBytes;
   U32 mSize;
   U32 mAt = 0;
};

/// Where the parts of a file lie, found by one checking pass before anything is kept.
struct FileLayout
{
   U8 version = 0;
   const U8* heights = nullptr;
   const U8* materials = nullptr;
   U32 nameCount = 0; // non-empty names, in file order
   const U8* names[TerrainFile::MaterialGroups] = {};
   U8 nameLengths[TerrainFile::MaterialGroups] = {};
   const U8* alphaMaps[TerrainFile::MaterialGroups] = {};
   const U8* scripts[2] = {};
   U32 scriptLengths[2] = {0, 0};
};

bool parseLayout(ByteCursor& in, FileLayout& layout)
{
   layout.heights = in.take(TerrainFile::SquareCount * 2);
   layout.materials = in.take(TerrainFile::SquareCount);
   if (!layout.heights || !layout.materials)
      return false;
   for (U32 i = 0; i < TerrainFile::MaterialGroups; i++)
   {
      U8 length = 0;
      if (!in.takeU8(&length))
         return false;
      const U8* name = in.take(length);
      if (!name)
         return false;
      if (length)
      {
         layout.names[layout.nameCount] = name;
         layout.nameLengths[layout.nameCount++] = length;
      }
   }
   if (layout.version != 1)
      for (U32 i = 0; i < layout.nameCount; i++)
         if (!(layout.alphaMaps[i] = in.take(TerrainFile::SquareCount)))
            return false;
   if (layout.version == 3)
      for (U32 i = 0; i < 2; i++)
         if (!in.takeU32(&layout.scriptLengths[i]) || !(layout.scripts[i] = in.take(layout.scriptLengths[i])))
            return false;
   return true;
}

void printResaveBanner()
{
   const char* const stars = " ****************************************************";
   for (U32 i = 0; i < 3; i++)
      Con::errorf("%s", stars);
   Con::errorf(" PLEASE RESAVE THE TERRAIN FILE FOR THIS MISSION!  THANKS!");
   for (U32 i = 0; i < 3; i++)
      Con::errorf("%s", stars);
}

char* copyText(const U8* bytes, U32 length)
{
   char* text = new char[length + 1];
   if (length)
      std::memcpy(text, bytes, length);
   text[length] = 0;
   return text;
}

/// The four bytes of value, each widened to 16 bits (byte k in bits 16k to 16k + 7).
U64 widenBytes(U32 value)
{
   U64 wide = value;
   wide = (wide | wide << 16) & 0x0000FFFF0000FFFFull;
   return (wide | wide << 8) & 0x00FF00FF00FF00FFull;
}

/// The file's material bytes (the base slot in bits 0-2, the edited flag in bit 7) split into
/// the base material map and each square's flags, its index left 0. 32 squares a step: the
/// sanitizer builds check every access through a pointer, and the reader passes over 65,536
/// squares.
void splitMaterialBytes(const U8* bytes, U8* baseMaterials, TerrainFile::Material* materials)
{
   static_assert(sizeof(TerrainFile::Material) == 2 && offsetof(TerrainFile::Material, flags) == 0,
                 "a square's material is its flags byte, then its index");
   static_assert(TerrainFile::Modified == 0x80, "the edited flag is bit 7 in the file and the flags");
   constexpr U64 baseBits = 0x0707070707070707ull;
   constexpr U64 flagBits = 0x0080008000800080ull;
   constexpr U32 words = 4;
   for (U32 i = 0; i < TerrainFile::SquareCount; i += 8 * words)
   {
      U64 eights[words], base[words], flags[2 * words];
      std::memcpy(eights, bytes + i, sizeof(eights));
      for (U32 k = 0; k < words; k++)
      {
         base[k] = eights[k] & baseBits;
         flags[2 * k] = widenBytes(U32(eights[k])) & flagBits;
         flags[2 * k + 1] = widenBytes(U32(eights[k] >> 32)) & flagBits;
      }
      std::memcpy(baseMaterials + i, base, sizeof(base));
      std::memcpy(materials + i, flags, sizeof(flags));
   }
}

bool isZero(const U8* bytes, U32 size)
{
   for (U32 i = 0; i < size; i++)
      if (bytes[i])
         return false;
   return true;
}

bool writeScript(Stream& stream, const char* text)
{
   const U32 length = text ? U32(Platform::strlen(text)) : 0;
   return stream.write(length) && (length == 0 || stream.write(length, text));
}

/// The terrain's bytes in file order.
bool writeTerrain(Stream& stream, TerrainFile& file)
{
   bool ok = stream.write(TerrainFile::FileVersion);
   for (U32 i = 0; ok && i < TerrainFile::SquareCount; i++)
      ok = stream.write(file.mHeightMap[i]);
   for (U32 i = 0; ok && i < TerrainFile::SquareCount; i++)
      ok = stream.write(U8(file.mBaseMaterialMap[i] | (file.mMaterialMap[i].flags & TerrainFile::Modified)));
   static const U8 zeros[TerrainFile::SquareCount] = {};
   for (U32 i = 0; ok && i < TerrainFile::MaterialGroups; i++)
   {
      StringTableEntry& name = file.mMaterialFileName[i];
      const U8* alpha = file.mMaterialAlphaMap[i];
      if (name && name[0] && alpha && isZero(alpha, TerrainFile::SquareCount))
         name = nullptr;
      stream.writeString(name ? name : "");
   }
   for (U32 i = 0; ok && i < TerrainFile::MaterialGroups; i++)
   {
      StringTableEntry name = file.mMaterialFileName[i];
      // A named slot without a map (as makeTestTerrain leaves them) is written with zeros.
      if (name && name[0])
         ok = stream.write(TerrainFile::SquareCount, file.mMaterialAlphaMap[i] ? file.mMaterialAlphaMap[i] : zeros);
   }
   return ok && writeScript(stream, file.mTextureScript) && writeScript(stream, file.mHeightfieldScript) &&
          stream.getStatus() == StreamOk;
}

/// The file name with ".ter" appended unless its text from the last '.' on already is that
/// (without case); false when the result does not fit.
bool terrainFileName(const char* name, char* out, U32 size)
{
   const char* dot = Platform::strrchr(name, '.');
   const bool hasExtension = dot && Platform::stricmp(dot, ".ter") == 0;
   const S32 n = Platform::sprintf(out, size, hasExtension ? "%s" : "%s.ter", name);
   return n > 0 && U32(n) < size - 1;
}
} // namespace

TerrainFile::TerrainFile()
{
   std::memset(mHeightMap, 0, sizeof(mHeightMap));
   std::memset(mBaseMaterialMap, 0, sizeof(mBaseMaterialMap));
   std::memset(mGridMapBase, 0, sizeof(mGridMapBase));
   std::memset(mChunkMap, 0, sizeof(mChunkMap));
   std::memset(mFlagMap, 0, sizeof(mFlagMap));
   std::memset(mMaterialMap, 0, sizeof(mMaterialMap));
   QuadSquare* level = mGridMapBase;
   for (S32 i = GridLevels - 1; i >= 0; i--)
   {
      mGridMap[i] = level;
      level += (BlockSize >> i) * (BlockSize >> i);
   }
   for (U32 i = 0; i < MaterialGroups; i++)
   {
      mMaterialFileName[i] = nullptr;
      mMaterialAlphaMap[i] = nullptr;
   }
}

TerrainFile::~TerrainFile()
{
   for (U8* map : mMaterialAlphaMap)
      delete[] map;
   delete[] mTextureScript;
   delete[] mHeightfieldScript;
}

void TerrainFile::replaceText(char*& slot, const char* text)
{
   delete[] slot;
   slot = copyText(reinterpret_cast<const U8*>(text ? text : ""), text ? U32(Platform::strlen(text)) : 0);
}

U8* TerrainFile::getMaterialAlphaMap(U32 slot)
{
   if (!mMaterialAlphaMap[slot])
   {
      mMaterialAlphaMap[slot] = new U8[SquareCount];
      std::memset(mMaterialAlphaMap[slot], 0, SquareCount);
   }
   return mMaterialAlphaMap[slot];
}

TerrainFile* TerrainFile::read(const U8* bytes, U32 size, const char* fileName)
{
   TerrainFile* file = readSections(bytes, size, fileName);
   if (file)
      file->buildGridMap();
   return file;
}

namespace
{
/// The alpha maps of a file that has none (version 1): every square weighs 255 in its base
/// slot's map, named or not, and a slot no square uses keeps no map. Eight squares a step, a
/// step writing each slot among them once.
void weighBaseSlots(TerrainFile& file)
{
   constexpr U64 ones = 0x0101010101010101ull;
   const U8* baseMaterials = file.mBaseMaterialMap;
   U8* maps[TerrainFile::MaterialGroups] = {};
   for (U32 i = 0; i < TerrainFile::SquareCount; i += 8)
   {
      U64 slots;
      std::memcpy(&slots, baseMaterials + i, sizeof(slots));
      // Bit 7 of each byte whose square is not yet weighed.
      U64 pending = 0x80 * ones;
      while (pending)
      {
         const U32 slot = U32(slots >> (__builtin_ctzll(pending) - 7)) & 7;
         // Each byte of the difference is 0 to 7; adding 0x7F leaves bit 7 clear only in a 0.
         const U64 here = ~((slots ^ (ones * slot)) + 0x7F * ones) & 0x80 * ones;
         if (!maps[slot])
            maps[slot] = file.getMaterialAlphaMap(slot);
         const U64 weights = (here >> 7) * 0xFF;
         std::memcpy(maps[slot] + i, &weights, sizeof(weights));
         pending &= ~here;
      }
   }
}

/// The checks of the whole file, front to back, before anything is kept; false after the
/// console error naming fileName.
bool checkFile(const U8* bytes, U32 size, const char* fileName, FileLayout& layout)
{
   ByteCursor in(bytes, size);
   if (!in.takeU8(&layout.version))
   {
      Con::errorf("TerrainFile: %s is truncated or corrupt.", fileName);
      return false;
   }
   if (layout.version > TerrainFile::FileVersion)
   {
      Con::errorf("TerrainFile: %s has unsupported version %d.", fileName, S32(layout.version));
      return false;
   }
   if (layout.version != TerrainFile::FileVersion)
      printResaveBanner();
   if (!parseLayout(in, layout))
   {
      Con::errorf("TerrainFile: %s is truncated or corrupt.", fileName);
      return false;
   }
   return true;
}

/// The checked file's sections into the terrain, in place of every file array it held (its
/// grid map aside).
void keepSections(TerrainFile& file, const FileLayout& layout)
{
   // The heights are little-endian U16, as streams take numbers (stream.h refuses other hosts).
   std::memcpy(file.mHeightMap, layout.heights, sizeof(file.mHeightMap));
   splitMaterialBytes(layout.materials, file.mBaseMaterialMap, file.mMaterialMap);
   for (U32 i = 0; i < TerrainFile::MaterialGroups; i++)
   {
      file.mMaterialFileName[i] = nullptr;
      delete[] file.mMaterialAlphaMap[i];
      file.mMaterialAlphaMap[i] = nullptr;
   }
   // The names were packed to the front while the layout was read; the scripts keep the case.
   for (U32 i = 0; i < layout.nameCount; i++)
   {
      char name[256];
      std::memcpy(name, layout.names[i], layout.nameLengths[i]);
      name[layout.nameLengths[i]] = 0;
      file.mMaterialFileName[i] = StringTable->insert(name, true);
   }
   if (layout.version == 1)
      weighBaseSlots(file);
   else
      for (U32 i = 0; i < layout.nameCount; i++)
         std::memcpy(file.getMaterialAlphaMap(i), layout.alphaMaps[i], TerrainFile::SquareCount);
   delete[] file.mTextureScript;
   delete[] file.mHeightfieldScript;
   file.mTextureScript = file.mHeightfieldScript = nullptr;
   if (layout.version == TerrainFile::FileVersion)
   {
      file.mTextureScript = copyText(layout.scripts[0], layout.scriptLengths[0]);
      file.mHeightfieldScript = copyText(layout.scripts[1], layout.scriptLengths[1]);
   }
}
} // namespace

TerrainFile* TerrainFile::readSections(const U8* bytes, U32 size, const char* fileName)
{
   FileLayout layout;
   if (!checkFile(bytes, size, fileName, layout))
      return nullptr;
   TerrainFile* file = new TerrainFile;
   keepSections(*file, layout);
   return file;
}

bool TerrainFile::replaceSections(const U8* bytes, U32 size, const char* fileName)
{
   FileLayout layout;
   if (!checkFile(bytes, size, fileName, layout))
      return false;
   keepSections(*this, layout);
   return true;
}

ResourceInstance* constructTerrainFile(Stream& stream)
{
   const char* fileName = ResourceManager ? ResourceManager->getLoadingFileName() : "";
   const U32 size = stream.getStreamSize(), position = stream.getPosition();
   const U32 left = position < size ? size - position : 0;
   if (left > TerrainFile::MaxFileSize)
   {
      Con::errorf("TerrainFile: %s is truncated or corrupt.", fileName);
      return nullptr;
   }
   Vector<U8> bytes;
   bytes.setSize(left);
   if (left && (!stream.read(left, bytes.address()) || stream.getStatus() == StreamIOError))
   {
      Con::errorf("TerrainFile: %s is truncated or corrupt.", fileName);
      return nullptr;
   }
   return TerrainFile::read(bytes.address(), left, fileName);
}

bool TerrainFile::save(const char* fileName)
{
   char tempName[Platform::MaxPathLength];
   const S32 n = Platform::sprintf(tempName, sizeof(tempName), "%s.tmp", fileName);
   if (!ResourceManager || n <= 0 || U32(n) >= sizeof(tempName) - 1 ||
       !ResourceManagerImpl::isValidWriteFileName(fileName))
      return false;
   FileStream stream;
   if (!ResourceManager->openFileForWrite(stream, tempName))
      return false;
   bool ok = writeTerrain(stream, *this) && stream.flush();
   stream.close();
   ok = ok && Platform::fileRename(tempName, fileName);
   if (!ok)
      Platform::fileDelete(tempName);
   ResourceManager->removeDeletedFile(tempName);
   if (!ok)
      return false;
   // Known to the resource manager from now on, as a write through it would make it.
   FileStream registered;
   ResourceManager->openFileForWrite(registered, fileName, FileStream::ReadWrite);
   return true;
}

// ---- makeTestTerrain ------------------------------------------------------------------------------

namespace
{
/// Four round hills of radius 64 squares and height 625 centred on grid points 64 and 192 of
/// both axes.
void makeTestHeights(TerrainFile& file)
{
   for (S32 y = 0; y < S32(TerrainFile::BlockSize); y++)
      for (S32 x = 0; x < S32(TerrainFile::BlockSize); x++)
      {
         const S32 dx = 64 - (x & 127), dy = 64 - (y & 127);
         F32 d = mSqrt(F32(dx * dx + dy * dy)) / 64.0f;
         if (d > 1.0f)
            d = 1.0f;
         const F32 height = (1.0f - d) * (1.0f - d) * 20000.0f;
         file.mHeightMap[TerrainFile::squareIndex(x, y)] = U16(height);
      }
}
} // namespace

bool TerrainFile::saveAsTer(const char* name)
{
   char fileName[Platform::MaxPathLength];
   return terrainFileName(name, fileName, sizeof(fileName)) && save(fileName);
}

ConsoleFunction(makeTestTerrain, void, 2, 10)
{
   TerrainFile* file = new TerrainFile;
   if (argc <= 3)
      file->mMaterialFileName[0] = StringTable->insert("Default", false);
   else
      for (S32 i = 2; i < argc && i - 2 < S32(TerrainFile::MaterialGroups); i++)
      {
         char name[256];
         Platform::strncpy(name, argv[i], sizeof(name) - 1);
         name[sizeof(name) - 1] = 0;
         if (char* dot = Platform::strrchr(name, '.'))
            *dot = 0;
         file->mMaterialFileName[i - 2] = StringTable->insert(name, false);
      }
   makeTestHeights(*file);
   if (!file->saveAsTer(argv[1]))
      Con::errorf("makeTestTerrain: unable to write the terrain file %s", argv[1]);
   delete file;
}
