// Terraformer: the script object with which editor scripts build terrain procedurally. It keeps
// numbered registers (HeightRegister: square fields of abstract heights, one side for all, made
// cleared on first use) and four scratch registers for its own temporaries. Scripts fill
// registers with generators (fractal and ridged noise, sine patterns, canyons), transform and
// combine them (scaling, smoothing, curve filters, blends, turbulence, thermal and hydraulic
// erosion), exchange them with the mission's terrain block, height files and pictures, show them
// in a GuiTerrPreviewCtrl, derive texture masks from them and paint the terrain's materials.
//
// Only the write into the terrain turns values into world heights: the register's range is spread
// over the base height and height range of setTerrainInfo. Every operation reads its sources
// whole before it writes its destination, which may be a source. A register whose values are all
// equal normalises to 0 everywhere. The arithmetic is F32 in a fixed order, so a seed and a
// recipe give the same terrain on every machine. There is no undo.
//
// The terrain side works on the object named "Terrain" (a TerrainBlock): heights go to the
// server's block (whose file the local client's copy shares), relighting and materials to the
// client's copy found through the local connection, and the camera is the local client's control
// object on the server.
#pragma once

#include "console/simObject.h"
#include "core/vector.h"
#include "editor/gradientNoise.h"
#include "editor/heightRegister.h"
#include "math/mPoint.h"
#include "math/mRandom.h"

class FilterCurve;
class GBitmap;
class TerrainBlock;

class Terraformer : public SimObject
{
   typedef SimObject Parent;

public:
   static constexpr U32 MinBlockSize = 2;
   static constexpr U32 MaxBlockSize = 4096;
   static constexpr U32 ScratchCount = 4;
   /// The side that the terrain's own grids have: terrain reads and material maps need it.
   static constexpr U32 TerrainSide = 256;

   enum BlendOperation
   {
      BlendAdd,
      BlendSubtract,
      BlendMax,
      BlendMin,
      BlendMultiply,
   };

   Terraformer();
   ~Terraformer() override;
   DECLARE_CONOBJECT(Terraformer);

   // ---- Settings and registers (terraformer.cpp) ------------------------------------------

   /// The size rounded up to a power of two must lie in 2..4,096, else an error and nothing
   /// changes. A new block size discards every register.
   bool setTerrainInfo(S32 size, F32 metresPerSquare, F32 baseHeight, F32 heightRange, F32 waterLevel);
   void setShift(const Point2F& shift) { mShift = shift; }
   U32 getBlockSize() const { return mBlockSize; }
   F32 getMetresPerSquare() const { return mMetresPerSquare; }
   F32 getBaseHeight() const { return mBaseHeight; }
   F32 getHeightRange() const { return mHeightRange; }
   F32 getWaterLevel() const { return mWaterLevel; }
   const Point2F& getShift() const { return mShift; }

   /// The register of that number, made (cleared) on first use.
   HeightRegister* getRegister(S32 number);
   /// Scratch register 0..3, made on first use.
   HeightRegister* getScratch(U32 index);
   const RegisterNeighbours& getNeighbours() const { return mNeighbours; }
   void clearRegister(S32 number) { getRegister(number)->clear(); }

   /// The seed of a virtual time in milliseconds: an integer hash in 32-bit wrapping arithmetic,
   /// in 0..2^31 - 1.
   static S32 generateSeed(U32 milliseconds);
   /// "Very Low" 1, "Low" 2, "Normal" 3, "High" 4, "Very High" 5 (without case); else 3.
   static S32 detailLevel(const char* word);
   /// "add", "subtract", "max", "min", "multiply" (without case); else add.
   static BlendOperation blendOperation(const char* word);

   // ---- Generators (terraformerNoise.cpp) --------------------------------------------------

   void fBm(S32 dst, F32 frequency, F32 roughness, S32 detail, S32 seed);
   void rigidMultiFractal(S32 dst, F32 frequency, F32 roughness, S32 detail, S32 seed);
   void sinus(S32 dst, const FilterCurve& curve, S32 seed);
   void canyon(S32 dst, F32 frequency, F32 turbulence, S32 seed);
   const GradientNoise& getNoise() const { return mNoise; }

   // ---- Operations (terraformerOperations.cpp) ---------------------------------------------

   /// Every value spread linearly from the source's range onto a..b (a flat source gives a).
   void scale(S32 src, S32 dst, F32 a, F32 b);
   void smooth(S32 src, S32 dst, F32 factor, S32 iterations);
   void smoothWater(S32 src, S32 dst, F32 factor, S32 iterations);
   void smoothRidges(S32 src, S32 dst, F32 factor, S32 iterations);
   void filter(S32 src, S32 dst, const FilterCurve& curve);
   void blend(S32 srcA, S32 srcB, S32 dst, F32 factor, BlendOperation operation);
   void turbulence(S32 src, S32 dst, F32 factor, F32 radius);
   void erodeThermal(S32 src, S32 dst, F32 talusAngle, F32 materialLoss, S32 iterations);
   void erodeHydraulic(S32 src, S32 dst, S32 iterations);

   // ---- Terrain, files and previews (terraformerTerrain.cpp) ------------------------------

   bool terrainData(S32 dst);
   bool terrainFile(S32 dst, const char* fileName);
   bool setTerrain(S32 src);
   bool saveHeightField(S32 src, const char* fileName);
   bool saveGreyscale(S32 src, const char* fileName);
   bool loadGreyscale(S32 dst, const char* fileName);
   /// The register as a 24-bit picture, bitmap row 0 holding the register's last row: grey
   /// values as they are, or coloured by height over the register's range and the water level.
   GBitmap* makePreview(S32 src, bool coloured);
   /// Shows the preview in the GuiTerrPreviewCtrl of that name; nothing for any other name.
   void preview(const char* controlName, S32 src, bool coloured);
   /// The local client's camera position; false (with a warning) without one.
   bool getCameraPosition(Point3F* position) const;
   /// Moves the camera to (x, y, z), lifted 10 above the terrain when z is less than 2 above it.
   void setCameraPosition(F32 x, F32 y, F32 z);

   // ---- Masks and materials (terraformerMasks.cpp) -----------------------------------------

   void maskFBm(S32 dst, F32 frequency, F32 roughness, S32 seed, const FilterCurve& curve, bool distort,
                S32 distortion);
   void maskHeight(S32 src, S32 dst, const FilterCurve& curve, bool distort, S32 distortion);
   void maskSlope(S32 src, S32 dst, const FilterCurve& curve, bool distort, S32 distortion);
   void maskWater(S32 src, S32 dst, bool distort, S32 distortion);
   void mergeMasks(const Vector<S32>& masks, S32 dst);
   /// The client copy's material names, alpha maps and base-material map from the masks, one
   /// material name per mask (equal names share a slot); false, changing nothing, without the
   /// client copy, with counts that differ, more than eight names or a block above 256.
   bool setMaterials(const Vector<S32>& masks, const Vector<const char*>& names);

private:
   /// Deletes every register and scratch register.
   void discardRegisters();
   HeightRegister* makeRegister(S32 number);
   /// The smoothing passes of smooth, smoothWater and smoothRidges; mode picks which cells.
   enum SmoothMode
   {
      SmoothAll,
      SmoothWater,
      SmoothRidges,
   };
   void smoothCells(S32 src, S32 dst, F32 factor, S32 iterations, SmoothMode mode);
   /// Multiplies the mask by the distortion register when distort is set.
   void distortMask(HeightRegister& mask, bool distort, S32 distortion);
   /// Writes the test picture of the masks' materials to "terrain.png".
   void writeMaterialPicture(const Vector<S32>& masks, const Vector<const char*>& names);

   U32 mBlockSize = 256;
   F32 mMetresPerSquare = 8.0f;
   F32 mBaseHeight = 100.0f;
   F32 mHeightRange = 300.0f;
   F32 mWaterLevel = 0.0f;
   Point2F mShift;
   Vector<HeightRegister*> mRegisters;
   HeightRegister* mScratch[ScratchCount] = {};
   RegisterNeighbours mNeighbours;
   MRandomR250 mRandom;
   GradientNoise mNoise;
};

/// The block named "Terrain", or null (a warning naming the caller when warnCaller is set).
TerrainBlock* terraformerTerrain(const char* warnCaller = nullptr);
/// The local client's copy of a server block, or null without a local connection or a ghost.
TerrainBlock* terraformerClientCopy(TerrainBlock* serverBlock);
