// TSShapeReader: one read of a ".dts" file into a TSShape. The file is read whole and parsed
// from its bytes: files of version 19 and later carry the three-part block themselves; older
// files are one plain stream that the old-version reader converts into the same three parts
// (with guards), reading the sequences and the material list on the way. The block is then
// assembled twice (count, then copy into the shape's memory block), checked as a whole, and
// the shape initialised.
//
// Every failure refuses the file whole: "Error: bad shape file." and a second line naming the
// check ("TSShape::read - <check>"). Version 26 and above get their own text.
#pragma once

#include "core/vector.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"
#include "ts/tsShapeAlloc.h"

class TSReadCursor;

class TSShapeReader
{
public:
   explicit TSShapeReader(TSShape& shape) : mShape(shape) {}

   /// Reads the file's bytes (4-byte aligned) into the shape; false after printing why.
   bool read(const U8* data, U32 size);

   /// One sequence record's stream form of the version; the first key of files below 17 goes
   /// to oldFirstKey. False (the cursor failed) on short data or a bad member set.
   static bool readSequence(TSReadCursor& in, TSShape::Sequence& sequence, S32 version, bool withNameIndex,
                            S32* oldFirstKey);
   /// Key arrays of files below 17 are key-major (all members of key 0, then key 1, ...): the
   /// run of members x keys elements of size bytes at base becomes member-major. False when the
   /// run does not lie inside the array.
   static bool keyMajorToMemberMajor(U8* array, U64 arrayCount, U32 size, S64 base, U32 members, S32 keys);
   /// A file's index moved by offset (into a shape's longer list, or past the old default
   /// states), or -1 when the sum leaves S32: every later range check then refuses it, and a
   /// run of no members never reads it.
   static S32 shiftIndex(S32 index, S64 offset);

private:
   /// Keeps the first failure: the text names the check.
   bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
   bool failed() const { return mFailed || !mAlloc.ok(); }
   const char* failure() const { return mFailed ? mError : mAlloc.getError(); }

   // ---- reading the file ----
   bool readBlockHeader(TSReadCursor& in);
   bool readSequences(TSReadCursor& in);
   bool readMaterialList(TSReadCursor& in);
   /// Versions below 19: converts the plain stream into the three parts.
   bool readOldShape(TSReadCursor& in);

   // ---- assembly (run twice) ----
   void assembleShape();
   void assembleCounts();
   void assembleRecords();
   void assembleKeys();
   void moveOldGroundFrames();
   void assembleMeshes();
   void assembleNames();
   void assembleSkins();
   void skinsIntoObjects(U32 regularMeshes, U32 skinCount, const S32* firstSkin, const S32* skinCounts);
   /// Reads one mesh of the type (null for no mesh); a skipped or counting-pass mesh is a
   /// temporary and gives null.
   TSMesh* assembleMesh(S32 type, S32 index, bool skip, Vector<TSMeshArrays>& shared);
   /// Whether the mesh of that index belongs to a level that is not loaded.
   bool isSkipped(S32 meshIndex);
   /// The detail whose levels before it are not loaded; 0 for none.
   S32 skippedDetailCount() const;

   // ---- the checks between assembly and init ----
   bool validate();
   bool validateNodes();
   bool validateRanges();
   bool validateSequences();
   bool validateSequence(const TSShape::Sequence& sequence, U32 index);
   bool validateMeshes();
   bool validateMesh(const TSMesh& mesh, U32 index);
   bool validateSortedMesh(const class TSSortedMesh& mesh, U32 index);
   bool validateDecals();
   bool validateBillboards();
   bool validateIfl();

   TSShape& mShape;
   TSShapeAlloc mAlloc;
   S32 mVersion = 0;
   bool mFailed = false;
   char mError[TSShapeAlloc::MaxErrorLength + 1] = "";

   // The three parts of files below 19, as converted.
   Vector<S32> mOld32;
   Vector<S16> mOld16;
   Vector<S8> mOld8;

   // Counts of the block's header.
   S32 mNumNodes = 0, mNumObjects = 0, mNumDecals = 0, mNumSubShapes = 0, mNumIflMaterials = 0;
   S32 mNumNodeRots = 0, mNumNodeTrans = 0, mNumUniformScales = 0, mNumAlignedScales = 0;
   S32 mNumArbitraryScales = 0, mNumGroundFrames = 0;
   S32 mNumObjectStates = 0, mNumDecalStates = 0, mNumTriggers = 0, mNumDetails = 0, mNumMeshes = 0;
   S32 mNumSkins = 0, mNumNames = 0;
   /// Files below 16: which entries of the meshes are real meshes (others negative).
   const S32* mMeshIndexList = nullptr;
   /// The object and decal at which the skipping search goes on.
   S32 mSearchObject = 0, mSearchDecal = 0;
};
