// TerrainFile: the data of one terrain, a square heightfield of 256 x 256 squares that repeats
// without end in x and y, as loaded from a ".ter" file. The resource manager loads a file once;
// every TerrainBlock that names it (a server object and its client ghost in one process alike)
// shares that instance and reads and edits it in place.
//
// Besides the file's own arrays (heights, base materials, empty and modified flags, material
// names with their alpha maps, two script texts) it keeps what is derived from them: the grid
// map, a quad tree of nine levels of bounds, errors, splits and material bits that collision,
// lighting and rendering walk, one record per 4 x 4 chunk, and a copy of the level-1 flags.
// Every x or y index is taken modulo 256; a square's index is y * 256 + x; grid point (x, y) is
// the (0, 0) corner of square (x, y); heights are U16 in units of 1/32 world unit.
//
// Files are outside input (servers send them): the reader checks the whole file before it keeps
// any of it and refuses a truncated or malformed one with a console error.
#pragma once

#include "core/resManager.h"
#include "core/stringTable.h"
#include "platform/types.h"

/// One square of one grid level.
struct QuadSquare
{
   enum Flags
   {
      DiagonalSplit = 1 << 0, ///< drawn as A-B-C and A-C-D (diagonal A-C), else A-B-D and B-C-D
      EntirelyEmpty = 1 << 1, ///< every base square covered is a hole
      PartlyEmpty = 1 << 2,   ///< at least one is
      MaterialShift = 3,      ///< bit 3 + m: material m is present (levels 0 and 1)
      MaterialBits = 0xFF << MaterialShift,
   };

   U16 minHeight; ///< lowest grid point covered, edges included
   U16 maxHeight;
   U16 deviance;  ///< largest error of the chosen split over the points covered, 1/32 units
   U16 flags;
};
static_assert(sizeof(QuadSquare) == 8, "QuadSquare is four U16");

/// One chunk of 4 x 4 squares.
struct ChunkInfo
{
   U16 deviance[3]; ///< error of drawing the chunk at three coarser resolutions, 1/32 units
   U16 emptyMask;   ///< bit r * 4 + k: square (4 cx + k, 4 cy + r) is empty
};
static_assert(sizeof(ChunkInfo) == 8, "ChunkInfo is four U16");

class TerrainFile : public ResourceInstance
{
public:
   static constexpr U32 BlockSize = 256;  ///< squares and grid points per side
   static constexpr U32 BlockShift = 8;
   static constexpr U32 BlockMask = BlockSize - 1;
   static constexpr U32 SquareCount = BlockSize * BlockSize;
   static constexpr U32 MaterialGroups = 8;
   static constexpr U32 GridLevels = 9;   ///< level L has (256 >> L)^2 squares of 2^L x 2^L
   static constexpr U32 GridMapSize = 87381;
   static constexpr U32 ChunkShift = 2;   ///< chunks of 4 x 4 squares
   static constexpr U32 ChunksPerSide = BlockSize >> ChunkShift;
   static constexpr U32 FlagMapWidth = BlockSize / 2;
   static constexpr F32 HeightUnit = 1.0f / 32.0f;
   static constexpr U8 FileVersion = 3;
   /// Larger files are refused: the largest real one (eight alpha maps) is well below 1 MiB.
   static constexpr U32 MaxFileSize = 64u << 20;

   /// Flags of a square's material entry.
   enum MaterialFlags : U8
   {
      EmptySquare = 1 << 3, ///< the square is a hole
      Modified = 1 << 7,    ///< the square was edited (the terrain editor's flag)
   };
   struct Material
   {
      U8 flags;
      U8 index; ///< what collision reports as the square's material
   };

   TerrainFile();
   ~TerrainFile() override;
   TerrainFile(const TerrainFile&) = delete;
   TerrainFile& operator=(const TerrainFile&) = delete;

   /// A terrain from the bytes of a ".ter" file, its grid map built; null after a console error
   /// naming fileName when the version is above 3 or the bytes are truncated or inconsistent.
   static TerrainFile* read(const U8* bytes, U32 size, const char* fileName);
   /// read without the grid map, for a caller that supplies it (the grid depends only on the
   /// heights, the alpha maps and the empty flags): every check and array of the file.
   static TerrainFile* readSections(const U8* bytes, U32 size, const char* fileName);
   /// readSections into this terrain: every file array it held (heights, materials, names,
   /// alpha maps, scripts) is replaced as a new terrain would hold them and its grid map is
   /// kept, for a caller whose heights do not change. False after the same console errors,
   /// the terrain unchanged.
   bool replaceSections(const U8* bytes, U32 size, const char* fileName);
   /// Writes the terrain in version 3 through a temporary file renamed into place; the name
   /// must pass the path check of written files. A named slot whose alpha map holds only zeros
   /// loses its name here. False when the file could not be written.
   bool save(const char* fileName);
   /// save under the name with ".ter" appended, unless its text from the last '.' on is
   /// ".ter" in any case.
   bool saveAsTer(const char* name);

   // ---- Grid map ---------------------------------------------------------------------------

   /// Every chunk, all nine levels, the material bits and the flag map from scratch.
   void buildGridMap();
   void buildChunk(U32 chunkX, U32 chunkY);
   /// After the heights of grid points x0..x1 by y0..y1 changed: the chunks around them and the
   /// bounds of every level over the region (not the errors and splits).
   void updateGrid(S32 x0, S32 y0, S32 x1, S32 y1);
   /// After alpha weights of grid points x0..x1 by y0..y1 changed: the material bits of the
   /// squares around them, at most four materials per square (the weakest loses its weights
   /// there), merged into level 1.
   void updateGridMaterials(S32 x0, S32 y0, S32 x1, S32 y1);
   /// After empty flags changed: every chunk's empty mask and every level's EntirelyEmpty bit.
   void updateGridEmptyFlags();

   // ---- Access -----------------------------------------------------------------------------

   static U32 squareIndex(S32 x, S32 y) { return ((U32(y) & BlockMask) << BlockShift) | (U32(x) & BlockMask); }
   U16 getHeight(S32 x, S32 y) const { return mHeightMap[squareIndex(x, y)]; }
   /// The record of level covering base square (x, y) (taken modulo 256).
   QuadSquare* findSquare(U32 level, S32 x, S32 y)
   {
      const U32 shift = BlockShift - level;
      return mGridMap[level] + (((U32(y) & BlockMask) >> level) << shift) + ((U32(x) & BlockMask) >> level);
   }
   const QuadSquare* findSquare(U32 level, S32 x, S32 y) const
   {
      return const_cast<TerrainFile*>(this)->findSquare(level, x, y);
   }
   bool isEmptySquare(S32 x, S32 y) const { return (mMaterialMap[squareIndex(x, y)].flags & EmptySquare) != 0; }

   /// The slot's alpha map, made of zeros when it has none.
   U8* getMaterialAlphaMap(U32 slot);

   void setTextureScript(const char* text) { replaceText(mTextureScript, text); }
   void setHeightfieldScript(const char* text) { replaceText(mHeightfieldScript, text); }
   const char* getTextureScript() const { return mTextureScript ? mTextureScript : ""; }
   const char* getHeightfieldScript() const { return mHeightfieldScript ? mHeightfieldScript : ""; }

   U16 mHeightMap[SquareCount];
   U8 mBaseMaterialMap[SquareCount];
   QuadSquare mGridMapBase[GridMapSize]; ///< level 8 first (1 record), level 0 last (65,536)
   QuadSquare* mGridMap[GridLevels];      ///< start of each level in mGridMapBase
   ChunkInfo mChunkMap[ChunksPerSide * ChunksPerSide];
   U16 mFlagMap[FlagMapWidth * FlagMapWidth];
   char* mTextureScript = nullptr;
   char* mHeightfieldScript = nullptr;
   Material mMaterialMap[SquareCount];
   StringTableEntry mMaterialFileName[MaterialGroups]; ///< null or "" for a free slot
   U8* mMaterialAlphaMap[MaterialGroups];              ///< 65,536 weights each, or null

private:
   static void replaceText(char*& slot, const char* text);
   /// Level L's square (X, Y) from scratch: bounds, empty bits, split and error.
   void buildGridSquare(U32 level, U32 x, U32 y);
   /// The material bits of level-0 square (x, y) from the alpha maps; answers how many.
   U32 computeMaterialBits(S32 x, S32 y);
   /// The sum of material m's four corner weights of square (x, y).
   U32 cornerWeight(U32 m, S32 x, S32 y) const;
};

/// The create function of ".ter" resources.
ResourceInstance* constructTerrainFile(Stream& stream);
