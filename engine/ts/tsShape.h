// TSShape: the loaded, shared, read-only description of one 3D shape (one per ".dts" file,
// made by the resource manager's create function and shared by every instance and datablock
// that names the file): a node hierarchy; objects hung on nodes with one mesh per detail level;
// decals on objects; detail levels; animation sequences with their key arrays and triggers;
// names; the material list; bounds; and what is derived after loading.
//
// Records are stored exactly as the file holds them, so each record's word order below is its
// order in the file; every index is a signed 32-bit value, -1 for none. The fixed arrays are
// views into the shape's memory block, filled by the reader's copy pass; the Vector fields own
// their storage. Meshes are objects of their own, owned by the shape.
//
// Key arrays are member-major: the key of member m (the m-th member of the set) at key frame k
// lies at base + m * key count + k. Visibility, frame and material frame members share one
// object-state array, counted over the union of the three sets.
//
// After loading, a shape changes only through sequence import (appends sequences, keys and
// names, then init again), frame-list set-up (once), and accelerators built on first request.
#pragma once

#include "core/resManager.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "math/mBox.h"
#include "math/mQuat.h"
#include "ts/tsFixedArray.h"
#include "ts/tsMemberSet.h"

#include <emmintrin.h>

class Stream;
struct ConvexFeature;
class TSMaterialList;
class TSMesh;
class TSReadCursor;
class TSShapeAlloc;
class TSShapeInstance;
class TSLastDetail;

class TSShape : public ResourceInstance
{
public:
   /// The highest file version read.
   static constexpr S32 smVersion = 25;
   /// Nodes, objects, decals and frame-list materials a shape may have (member sets hold 192).
   static constexpr S32 MaxRecords = 192;

   struct Node
   {
      S32 nameIndex;
      S32 parentIndex; ///< -1 for a root
      S32 firstObject; ///< derived
      S32 firstChild;  ///< derived
      S32 nextSibling; ///< derived
   };
   static_assert(sizeof(Node) == 20, "node record");

   struct Object
   {
      S32 nameIndex;
      S32 numMeshes;
      S32 startMeshIndex;
      S32 nodeIndex;   ///< -1 for none
      S32 nextSibling; ///< derived
      S32 firstDecal;  ///< derived
   };
   static_assert(sizeof(Object) == 24, "object record");

   struct Decal
   {
      S32 nameIndex;
      S32 numMeshes;
      S32 startMeshIndex;
      S32 objectIndex;
      S32 nextSibling; ///< derived
   };
   static_assert(sizeof(Decal) == 20, "decal record");

   struct IflMaterial
   {
      S32 nameIndex;     ///< the ".ifl" frame-list file
      S32 materialSlot;  ///< the material it animates
      S32 firstFrame;    ///< derived: material index of the first frame
      S32 firstFrameOffTimeIndex; ///< derived: first entry in the frame end times
      S32 numFrames;     ///< derived
   };
   static_assert(sizeof(IflMaterial) == 20, "frame-list material record");

   struct Detail
   {
      S32 nameIndex;
      S32 subShapeNum;     ///< negative for a billboard detail
      S32 objectDetailNum; ///< which mesh of each object; a billboard's packed settings
      F32 size;            ///< projected size at which it starts; negative: never chosen by size
      F32 averageError;
      F32 maxError;
      S32 polyCount; ///< derived
   };
   static_assert(sizeof(Detail) == 28, "detail record");

   struct ObjectState
   {
      F32 vis;
      S32 frameIndex;
      S32 matFrameIndex;
   };
   static_assert(sizeof(ObjectState) == 12, "object state record");

   struct Trigger
   {
      U32 state;
      F32 pos; ///< fraction of the sequence
   };
   static_assert(sizeof(Trigger) == 8, "trigger record");

   /// A quaternion in four S16: each component times 32767.
   struct Quat16
   {
      S16 x, y, z, w;
      /// Each component divided by 32767. Inline and four wide (the same exact conversions and
      /// divisions as one at a time): node animation unpacks a key for every node it interpolates.
      QuatF getQuatF() const
      {
         const __m128i packed = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(this));
         const __m128i wide = _mm_srai_epi32(_mm_unpacklo_epi16(packed, packed), 16);
         QuatF q;
         _mm_storeu_ps(&q.x, _mm_div_ps(_mm_cvtepi32_ps(wide), _mm_set1_ps(32767.0f)));
         return q;
      }
      void set(const QuatF& q);
      bool operator==(const Quat16& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
   };
   static_assert(sizeof(Quat16) == 8, "packed quaternion");

   struct Sequence
   {
      enum Flags : U32
      {
         UniformScale = 0x1,
         AlignedScale = 0x2,
         ArbitraryScale = 0x4,
         Blend = 0x8,
         Cyclic = 0x10,
         MakePath = 0x20,
         AnyScale = 0x7,
         AllFlags = 0x3F,
      };
      enum DirtyFlags : U32
      {
         TransformDirty = 0x1,
         VisDirty = 0x2,
         FrameDirty = 0x4,
         MatFrameDirty = 0x8,
         DecalDirty = 0x10,
         IflDirty = 0x20,
      };

      S32 nameIndex;
      S32 numKeyframes;
      F32 duration;
      S32 baseRotation;
      S32 baseTranslation;
      S32 baseScale;
      S32 baseObjectState;
      S32 baseDecalState;
      S32 firstGroundFrame;
      S32 numGroundFrames;
      S32 firstTrigger;
      S32 numTriggers;
      F32 toolBegin;
      TSMemberSet rotationMatters;
      TSMemberSet translationMatters;
      TSMemberSet scaleMatters;
      TSMemberSet visMatters;
      TSMemberSet frameMatters;
      TSMemberSet matFrameMatters;
      TSMemberSet decalMatters;
      TSMemberSet iflMatters;
      S32 priority;
      U32 flags;
      U32 dirtyFlags; ///< derived at reading

      bool testFlags(U32 f) const { return (flags & f) != 0; }
      /// The union of the visibility, frame and material frame members.
      TSMemberSet objectMatters() const;
      /// Sets the dirty flags from the member sets.
      void computeDirtyFlags();
   };
   static_assert(sizeof(Sequence) == 64 * 4, "a sequence record is 64 words");

   enum ShapeFlags : U32
   {
      UniformScale = 0x1,
      AlignedScale = 0x2,
      ArbitraryScale = 0x4,
      AnyScale = 0x7,
      IflInit = 0x40,
      HasTranslucency = 0x80,
   };

   /// The keyed-convex accelerator of a collision detail.
   struct ConvexHullAccelerator
   {
      S32 numVerts = 0;
      Vector<Point3F> vertexList;
      Vector<Point3F> normalList; ///< one per face
      /// Per kept vertex, in 16-bit entries: local vertex count and their indices; edge count
      /// and each edge's two local positions; face count and per face its index and three
      /// local positions. (16 bits, so that hulls of more than 255 faces or vertices fit.)
      Vector<Vector<U16>> emitStrings;
   };

   TSShape();
   ~TSShape() override;
   TSShape(const TSShape&) = delete;
   TSShape& operator=(const TSShape&) = delete;

   // ---- look-ups ----
   S32 findNode(S32 nameIndex) const;
   S32 findDetail(S32 nameIndex) const;
   S32 findSequence(S32 nameIndex) const;
   /// The name text ("" for an index out of range).
   const char* getName(S32 nameIndex) const;
   /// The first name equal to the text ignoring case, else -1.
   S32 findName(const char* name) const;
   S32 findNodeByName(const char* name) const { return findNode(findName(name)); }
   S32 findDetailByName(const char* name) const { return findDetail(findName(name)); }
   S32 findSequenceByName(const char* name) const { return findSequence(findName(name)); }
   /// Appends the name (interned) unless present ignoring case; its index.
   S32 addName(const char* name);

   // ---- reading ----
   /// Reads a ".dts" stream whole; false (with the console lines naming the check) for a file
   /// it refuses. Runs init.
   bool read(Stream& stream);
   /// read on a byte span.
   bool read(const U8* data, U32 size);
   /// The ".dts" resource create function: a shape, or null.
   static ResourceInstance* createFromStream(Stream& stream);
   /// Appends the sequences of a sequence (".dsq") stream, mapping its nodes by name; false
   /// (the shape unchanged but for names of matched nodes) when the file is refused.
   bool importSequences(Stream& stream);
   bool importSequences(const U8* data, U32 size);

   // ---- derived data ----
   /// Rebuilds every derived field; runs after every read and every sequence import.
   void init();
   /// Loads every frame list of the shape once, from the shape's directory.
   void loadIflFrames(const char* path);
   /// Appends the frames of one frame list's text (the shape has a material list).
   void readIflFrames(IflMaterial& ifl, const char* text, U32 size, const char* fileName);
   /// Loads the material textures from the shape's directory; true when the shape has no
   /// material list or every named material got its texture.
   bool loadMaterialTextures(const char* path);
   /// The rest-pose bounds of a detail's meshes; nothing for -1.
   void computeDetailBounds(S32 detail, Box3F& bounds) const;
   /// The detail's accelerator, built on first use; null for -1.
   ConvexHullAccelerator* getAccelerator(S32 detail);
   /// The accelerator of collected features: vertices kept once each (exact equality) in the
   /// order first seen, those no face uses dropped; one normal per face; one emit string per
   /// kept vertex.
   static ConvexHullAccelerator* buildAccelerator(const ConvexFeature& features);
   /// The rest transform of every node (its default rotation and translation under its
   /// parent's).
   void computeRestTransforms(Vector<MatrixF>& transforms) const;

   /// Once per shape: one billboard picture set per billboard detail, taken from the instance.
   void createBillboardDetails(TSShapeInstance* instance);

   /// The mesh an object shows at an object detail number, or null.
   TSMesh* getObjectMesh(const Object& object, S32 objectDetail) const;

   // ---- data (the record's fields, in order) ----
   TSFixedArray<Node> nodes;
   TSFixedArray<Object> objects;
   TSFixedArray<Decal> decals;
   TSFixedArray<IflMaterial> iflMaterials;
   TSFixedArray<ObjectState> objectStates;
   TSFixedArray<S32> decalStates;
   TSFixedArray<S32> subShapeFirstNode;
   TSFixedArray<S32> subShapeFirstObject;
   TSFixedArray<S32> subShapeFirstDecal;
   TSFixedArray<S32> subShapeNumNodes;
   TSFixedArray<S32> subShapeNumObjects;
   TSFixedArray<S32> subShapeNumDecals;
   TSFixedArray<Detail> details;
   TSFixedArray<Quat16> defaultRotations;
   TSFixedArray<Point3F> defaultTranslations;
   Vector<S32> subShapeFirstTranslucentObject;
   Vector<TSMesh*> meshes; ///< null where a mesh is absent or was skipped
   Vector<F32> alphaIn;
   Vector<F32> alphaOut;
   Vector<Sequence> sequences;
   Vector<Quat16> nodeRotations;
   Vector<Point3F> nodeTranslations;
   Vector<F32> nodeUniformScales;
   Vector<Point3F> nodeAlignedScales;
   Vector<Quat16> nodeArbitraryScaleRots;
   Vector<Point3F> nodeArbitraryScaleFactors;
   Vector<Quat16> groundRotations;
   Vector<Point3F> groundTranslations;
   Vector<Trigger> triggers;
   Vector<F32> iflFrameOffTimes;
   Vector<ConvexHullAccelerator*> detailCollisionAccelerators;
   Vector<TSLastDetail*> billboardDetails; ///< per detail index; null where none
   Vector<StringTableEntry> names;
   TSMaterialList* materialList = nullptr;
   F32 radius = 0.0f;
   F32 tubeRadius = 0.0f; ///< the file's second radius, kept
   Point3F center;
   Box3F bounds;
   S32 exporterVersion = 0;
   F32 smallestVisibleSize = 0.0f;
   S32 smallestVisibleDL = -1;
   S32 readVersion = -1;
   U32 flags = 0;
   S32 mergeBufferSize = 0;
   bool sequencesConstructed = false; ///< a shape constructor imported its sequences
   /// The sequence entries shape constructors imported into this shape, so that no preload
   /// (a host's server and its local client both preload) imports an entry twice.
   Vector<StringTableEntry> constructorImports;
   S32 vertexBuffer = -1;
   S32 callbackKey = -1;
   bool meshesMergedOnExport = false; ///< files of version 23 and later
   Vector<S32> previousMerge;         ///< one -1 per object

private:
   friend class TSShapeReader;
   friend class TSSequenceImport;

   void freeMemory();
   void initNodeChains();
   void initAlphaBands();
   void redirectSkippedDetails();
   void initPolyCounts();
   void initMergeRegions();
   void initTranslucency();

   void* mMemoryBlock = nullptr;   ///< every fixed array and mesh array
   Vector<char*> mLocalNames;      ///< name copies when no string table exists
};
