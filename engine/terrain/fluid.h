// Fluid: the animated liquid surface of one water block, which embeds one and feeds it. The
// fluid works in terrain coordinates (world x and y plus the block's terrain offset) on the
// terrain's square grid: its corner and size are whole squares, and it is cut into render
// blocks of 4 x 4 squares (8 x 8 for blocks wider than 128 squares), at most 32 x 32 of them.
//
// From the terrain's heights it keeps where the surface lies over liquid as two masks over a
// six-level quad tree (level L has 2^L x 2^L cells, level 5 is the render blocks): a cell's
// empty bit says no block below it holds liquid, its full bit that all do. Every frame the quad
// tree is walked over the 3 x 3 terrain tiles around the eye, whole empty or whole full subtrees
// at once, and a triangle mesh of the visible liquid is built into one pair of buffers that all
// fluids share: each block takes one of four forms by its corners' distances to the eye (full
// within 75 units, morphed to 150, a seam form at the edge of that ring, five vertices beyond),
// its vertices carrying travelling waves, texture drift and distortion, fog and an environment
// reflection. The mesh is then drawn through the shader kit or in fixed-function passes. The
// 16-bit indices bound one draw to 65,535 vertices: a mesh that would grow past that is drawn
// and started again.
//
// Main thread only: the shared buffers and the eye values are rebuilt by each fluid's render.
#pragma once

#include "Lumenforge/fluidReflection.h"
#include "core/color.h"
#include "core/vector.h"
#include "dgl/gTexManager.h"
#include "math/mPlane.h"
#include "math/mPoint.h"

class Fluid
{
public:
   enum
   {
      MaxBlocks = 32,          ///< render blocks per side
      QuadLevels = 6,          ///< quad-tree levels 0-5; level 5 cells are render blocks
      EmptyMaskBytes = 172,    ///< bits of levels 0-5
      FullMaskBytes = 44,      ///< bits of levels 0-4
      TileEighths = 2048,      ///< a terrain tile in eighths of a square
      MaxMeshVertices = 65535, ///< what 16-bit indices reach in one draw
   };

   /// One vertex of the mesh, interleaved as GL and the shader kit read it.
   struct Vertex
   {
      F32 position[3];   ///< x, y, wave height (terrain coordinates)
      F32 surface[2];    ///< surface texture coordinates
      F32 shore[2];      ///< shore texture coordinates
      F32 color[4];      ///< 1, 1, 1, environment alpha
      F32 envCoord[2];   ///< environment map coordinates
      F32 fogColor[3];
      F32 fogAlpha;      ///< follows fogColor: the two make one RGBA colour array
      F32 depthCoord[2]; ///< 0-1 across the block, for the depth maps
      F32 specular[4];
   };
   static_assert(sizeof(Vertex) == 92, "a vertex record is 23 floats");

   /// The surface's look and its place in the terrain, as the water block hands it over
   /// together with the placement.
   struct Settings
   {
      F32 surfaceHeight = 0.0f;
      F32 waveMagnitude = 0.0f;
      F32 surfaceOpacity = 0.0f;  ///< clamped to 0-1
      F32 envMapIntensity = 1.0f; ///< clamped to 0-1
      bool removeWetEdges = false;
      bool depthMask = false;     ///< depth-masked passes and the flow drift
      F32 tessSurface = 50.0f;
      F32 tessShore = 60.0f;
      F32 surfaceParallax = 0.5f;
      F32 flowAngle = 0.0f; ///< degrees
      F32 flowRate = 0.0f;
      F32 distortGridScale = 0.1f;
      F32 distortMagnitude = 0.05f;
      F32 distortTime = 0.5f; ///< not above 0: the distortion stands still
      ColorF specularColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
      F32 specularPower = 6.0f;
      bool tile = true;
      U32 terrainWorldSize = 2048;
      U32 squareSize = 8;
   };

   /// The eight textures, in the order setTextures takes them.
   enum TextureSlot
   {
      SurfaceTexture,
      EnvMapOverTexture,
      EnvMapUnderTexture,
      ShoreTexture,
      ShoreMapTexture,     ///< depth alpha up to the shore depth
      ShoreFadeMapTexture, ///< depth alpha fading out beyond it
      SpecularMaskTexture,
      NormalMapTexture,
      TextureCount
   };

   /// Fog alpha of a point at a distance and a height above the eye.
   typedef F32 (*HazeCallback)(F32 distance, F32 heightDifference);

   Fluid();
   ~Fluid();
   Fluid(const Fluid&) = delete;
   Fluid& operator=(const Fluid&) = delete;

   /// Stores the settings and snaps the placement (terrain coordinates, in and out) to whole
   /// squares and whole render blocks; the masks are rebuilt.
   void setInfo(F32& x, F32& y, F32& width, F32& height, const Settings& settings);
   /// The terrain's 256 x 256 heights (1/32 units; null for none); the masks are rebuilt.
   void setTerrainData(const U16* heights);
   void setTextures(const TextureHandle textures[TextureCount]);
   /// Near, far, left, right, top and bottom, inside in front; all but the bottom are pushed
   /// out by half the wave magnitude, so waves at the edges of the view are not cut away.
   void setFrustumPlanes(const PlaneF planes[6]);
   void setFog(const ColorF& color, F32 distance);
   void setHazeCallback(HazeCallback callback) { mHaze = callback; }
   /// The camera, terrain coordinates.
   void setEyePosition(const Point3F& eye) { mEye = eye; }

   /// Whether the point (terrain coordinates) lies over a render block that holds liquid.
   bool isFluidAtXY(F32 x, F32 y) const;

   /// Builds the frame's mesh and draws it; submerged tells whether the eye is under the
   /// surface over liquid.
   void render(bool& submerged, bool allowShader);
   /// Builds the frame's mesh without drawing it (what render does first).
   void buildMesh(bool& submerged);

   /// Flips the wire-frame switch; the new state.
   bool toggleWireFrame();
   bool isWireFrame() const { return mWireFrame; }
   FluidReflection& getReflection() { return mReflection; }

   // ---- What tests, the benchmark and the water block read ---------------------------------------

   S32 getSquareX() const { return mSquareX; }
   S32 getSquareY() const { return mSquareY; }
   S32 getSquaresX() const { return mSquaresX; }
   S32 getSquaresY() const { return mSquaresY; }
   S32 getBlocksX() const { return mBlocksX; }
   S32 getBlocksY() const { return mBlocksY; }
   bool hasSmallBlocks() const { return mSmallBlocks; }
   /// The world size of one render block.
   F32 getBlockSize() const { return mStep[4]; }
   /// Whether the level-5 cell holds liquid.
   bool isBlockWet(S32 x, S32 y) const;
   bool isEmpty(U32 level, U32 x, U32 y) const;
   bool isFull(U32 level, U32 x, U32 y) const;
   F32 getSurfaceOpacity() const { return mOpacity; }
   F32 getEnvMapIntensity() const { return mEnvIntensity; }
   /// The time the mesh is built at: seconds since the fluid was made, unless set.
   void setTime(F32 seconds) { mFixedTime = seconds; mTimeFixed = true; }

   /// The shared mesh of the last build (or the part of it after the last flush).
   static const Vertex* getVertices() { return smVertices.address(); }
   static U32 getVertexCount() { return smVertexCount; }
   static const U16* getIndices() { return smIndices.address(); }
   static U32 getIndexCount() { return smIndexCount; }
   /// Times the last build started the mesh again because it was full.
   static U32 getFlushCount() { return smFlushCount; }

   /// Level-of-detail weight of a distance: 1 below 75, 0 beyond 150, linear between.
   static F32 distanceFade(F32 distance);

private:
   /// The parts of a vertex's values that depend on one coordinate alone (its wave, its
   /// environment wobble and its distortion), worked out once for each column and row of a
   /// block: every vertex of the column or row shares them.
   struct AxisTerms
   {
      F32 coordinate;
      F32 wave;
      F32 wobble;  ///< x: the cosine term, y: the sine term of the environment coordinates
      F32 distort; ///< x: j, y: l of the texture distortion
   };

   /// The axis terms along one side of a node: entry k is the column (or row) k steps from its
   /// corner, made when a block first asks for it, so that blocks side by side share theirs.
   struct AxisLine
   {
      F32 origin;
      bool isX;
      bool ready[MaxBlocks * 4 + 1];
      AxisTerms terms[MaxBlocks * 4 + 1];
   };

   /// A quad-tree node on the walk's stack: its cell, its corner in terrain coordinates and its
   /// side, and the clip codes of its corners (x0 y0, x1 y0, x0 y1, x1 y1).
   struct Node
   {
      U32 level;
      U32 x, y;
      F32 left, bottom, size;
      U8 clip[4];
   };

   void buildMasks();
   /// Marks dry every wet region of the grid that reaches its border.
   void removeWetEdgeRegions(Vector<U8>& wet, S32 columns, S32 rows) const;
   static void setMaskBit(U8* mask, U32 level, U32 x, U32 y);
   static bool getMaskBit(const U8* mask, U32 level, U32 x, U32 y);

   // Mesh building (fluidMesh.cpp).
   void beginFrame();
   /// The frame's eye values; whether the eye is under the surface over liquid.
   bool setupEye();
   void walkQuadTree();
   U8 getClipCode(F32 x, F32 y) const;
   void emitNode(const Node& node);
   /// The block whose corner is column kx and row ky of the node's lines.
   void emitBlock(AxisLine& columns, AxisLine& rows, U32 kx, U32 ky);
   // Each form takes the five columns and rows of its block (the simple form reads only the
   // corners' and the middle ones).
   void emitFullBlock(const AxisTerms* columns, const AxisTerms* rows, const F32 cornerDistance[4]);
   void emitMorphBlock(const AxisTerms* columns, const AxisTerms* rows, const F32 cornerDistance[4],
                       const F32 cornerWeight[4]);
   void emitSeamBlock(const AxisTerms* columns, const AxisTerms* rows, const F32 cornerDistance[4],
                      const F32 cornerWeight[4]);
   void emitSimpleBlock(const AxisTerms* columns, const AxisTerms* rows, const F32 cornerDistance[4]);
   /// The 25 vertices of a 5 x 5 block and its 32 triangles.
   void emitGrid(const AxisTerms* columns, const AxisTerms* rows, const F32 cornerDistance[4]);
   /// Room for a block; a full mesh is drawn (when drawing) and started again.
   void reserveBlock(U32 vertices, U32 indices);
   /// Entry k of the line, made now when it is not yet.
   const AxisTerms& axisTerm(AxisLine& line, U32 k) const;
   Vertex& addVertex(const AxisTerms& x, const AxisTerms& y, F32 distance);
   void addTriangle(U32 a, U32 b, U32 c);
   void calcVertex(const AxisTerms& x, const AxisTerms& y, F32 distance, Vertex& vertex) const;
   F32 eyeDistance(F32 x, F32 y) const;
   /// Blends the inner vertex toward the line between the corners by its weight (height and
   /// environment coordinates only).
   static void morphVertex(Vertex& vertex, const Vertex& a, const Vertex& b, U32 k, F32 weightA, F32 weightB);
   void calcSpecular();

   // Drawing (fluidRender.cpp).
   void drawMesh();
   bool drawShaderPass();
   void drawMultiTexturePasses();
   void drawSingleTexturePasses();
   void drawWireFrame();
   void setArrays(bool secondUnit);
   void drawTriangles();

   bool mTile = true;
   S32 mSquareX = 0, mSquareY = 0;
   S32 mSquaresX = 4, mSquaresY = 4;
   F32 mInvWidth = 1.0f / 32.0f, mInvHeight = 1.0f / 32.0f;
   S32 mBlocksX = 1, mBlocksY = 1;
   F32 mSurfaceZ = 0.0f;
   bool mRemoveWetEdges = false;
   bool mSmallBlocks = true;
   PlaneF mClipPlanes[6];
   Point3F mEye = Point3F(0.0f, 0.0f, 0.0f);
   F32 mTime = 0.0f;
   F32 mBaseTime = 0.0f;
   bool mTimeFixed = false;
   F32 mFixedTime = 0.0f;
   ColorF mFogColor = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
   F32 mFogDistance = 0.0f;
   F32 mOpacity = 0.0f;
   F32 mEnvIntensity = 1.0f;
   F32 mWaveMagnitude = 0.0f;
   F32 mWaveAmplitude = 0.0f;
   const U16* mTerrainHeights = nullptr;
   bool mDepthMask = false;
   F32 mTessSurface = 50.0f, mTessShore = 60.0f, mSurfaceParallax = 0.5f;
   F32 mFlowAngle = 0.0f, mFlowRate = 0.0f;
   F32 mDriftX = 0.0f, mDriftY = 0.0f;
   F32 mDistortGridScale = 0.1f, mDistortMagnitude = 0.05f, mDistortTime = 0.5f;
   ColorF mSpecularColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
   F32 mSpecularPower = 6.0f;
   U32 mTerrainWorldSize = 2048;
   U32 mSquareSize = 8;
   S32 mSquareBits = 3;
   TextureHandle mTextures[TextureCount];
   FluidReflection mReflection;
   F32 mStep[5] = {0.0f, 8.0f, 16.0f, 24.0f, 32.0f}; ///< 0 to 4 quarter blocks, world units
   HazeCallback mHaze = nullptr;
   U8 mEmptyMask[EmptyMaskBytes];
   U8 mFullMask[FullMaskBytes];
   bool mWireFrame = false;
   bool mDrawing = false; ///< a full mesh is drawn before it starts again
   bool mRenderSubmerged = false;
   bool mRenderAllowShader = false;

   // Shared by every fluid: the mesh and the eye values of the frame being built.
   static Vector<Vertex> smVertices;
   static Vector<U16> smIndices;
   static U32 smVertexCount;
   static U32 smIndexCount;
   static U32 smBlockStart;
   static U32 smFlushCount;
   static F32 smEyeDepth;
   static F32 smEyeWaveHeight;
   static U32 smFluidCount;
};
