// ConvexBrush: turns a convex volume given only by its bounding planes (a brush of a map file)
// into a polyhedral mesh: the corners where three planes meet, one face per plane wound in
// order, the edges between faces, bounds, and a verdict on whether the brush is a proper
// closed convex volume. The mesh then answers polygon queries and segment casts.
//
// Faces, points, planes and edges live in an OptimizedPolyList, so nearly coincident points and
// planes are welded: face i is polygon i of that list, its plane an index into the welded
// planes. Plane normals point out of the brush; a point is outside a plane when its distance
// is at least 0.005. Geometry problems are not program errors: they end in a status and a
// message for the editor or loader to show.
#pragma once

#include "collision/optimizedPolyList.h"
#include "collision/rayInfo.h"
#include "core/stringTable.h"
#include "math/mQuat.h"

class ConvexBrush
{
public:
   enum Status
   {
      Unprocessed = 0,
      Good = 1,
      BadWinding = 2, // a face's points could not be ordered
      ShortPlanes = 3, // fewer than 4 planes
      BadFaces = 4,    // a face has fewer than 3 points
      Malformed = 5,   // set by the map reader: a plane's three points lie on one line
      Concave = 6,     // missing faces or concave edges
      Deleted = 7,     // ignored by casts
      Refused = 8,     // set by the map reader: a face unreadable, not finite, or too many
   };

   enum BrushType
   {
      Structural = 0, // "worldspawn"
      Detail = 1,
      Collision = 2,
      Portal = 3,
      Trigger = 4,
   };

   struct FaceInfo
   {
      StringTableEntry texture;
      Point4F texGen[2]; // s and t: dot of (x, y, z) with the first three, plus the fourth
      F32 texScale[2];   // the two values given with the vectors
      F32 userValues[3]; // kept for the brush's users
   };

   ConvexBrush();

   /// Adds one face on the plane (welded to an earlier plane within 0.01), with the default
   /// texture mapping. Answers true.
   bool addPlane(const PlaneF& plane);
   bool addPlane(const PlaneF& plane, const Point4F& texGenS, const Point4F& texGenT, F32 scaleS,
                 F32 scaleT);
   bool addPlane(const PlaneF& plane, const Point4F& texGenS, const Point4F& texGenT, F32 scaleS,
                 F32 scaleT, const char* texture);
   bool addPlane(const PlaneF& plane, const Point4F& texGenS, const Point4F& texGenT, F32 scaleS,
                 F32 scaleT, const char* texture, U32 material);

   /// Points are multiplied by 1 / s and plane distances divided by s.
   void setScale(F32 s);
   /// Builds and checks the mesh once; does nothing unless the status is Unprocessed.
   void processBrush();
   /// Emits every face, placed by mTransform, into the list.
   bool getPolyList(AbstractPolyList* list);
   /// The segment (world space) against the brush: the entry fraction, the entry face's
   /// brush-space normal and its material. A segment starting inside does not hit.
   bool castRay(const Point3F& start, const Point3F& end, RayInfo* info);
   /// Debug drawing (needs a GL context) of a face as a fan of triangles with its texture
   /// coordinates on unit 0; with secondTexture, each triangle also binds its second-texture
   /// record's texture on unit 1 and gets that record's coordinates. False for a face out of
   /// range (with a console error) or with fewer than 3 points.
   bool debugRenderFace(U32 face, bool secondTexture) const;

   /// Orders a face's points clockwise as seen from the side its normal points to, so that the
   /// plane through the first three has the face's outward normal.
   bool createWinding(const Vector<U32>& points, const Point3F& normal, Vector<U32>* winding);

   void* mOwner;        // the map entity that holds the brush
   Box3F mBounds;
   Point3F mCentre;
   MatrixF mTransform;  // brush space to world space
   Point3F mScale;      // a cast segment is divided by it component-wise
   QuatF mRotation;
   MatrixF mTexGenTransform;
   F32 mBrushScale;
   S32 mID;
   U32 mType;           // BrushType
   U32 mStatus;         // Status
   U32 mUserWord;
   bool mSelected;
   StringTableEntry mStatusText;
   MatrixF mEditTransform;
   F32 mEditValues[4];  // (0, 0, 0, 1)
   OptimizedPolyList mFaces;
   Vector<FaceInfo> mFaceInfoList; // one per face, in the order added

private:
   /// The point on all three planes, in double precision; false when they have no single
   /// common point (|nA . (nB x nC)| below 1e-7).
   static bool intersectPlanes(const PlaneF& a, const PlaneF& b, const PlaneF& c, Point3D* out);
   void buildFaces();
   bool windFaces();
   void buildEdges();
   void addEdge(U32 a, U32 b, S32 face);
   bool checkEdges();
   void computeBounds();
   const PlaneF& facePlane(U32 face) const
   {
      return mFaces.mPlaneList[mFaces.mPolyList[face].plane];
   }
   void setStatus(Status status, const char* text);
};
