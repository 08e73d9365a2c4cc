// Detail-name scans, nearest-hit rays over details and checked emit-string replay.
#include "ts/tsDetailQueries.h"

#include "collision/convex.h"
#include "collision/rayInfo.h"
#include "math/mPlane.h"
#include "ts/tsShapeInstance.h"
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace TSDetailQueries
{
// Only the name is lowered, so a word with a capital in it never matches. A null name counts as
// empty.
bool nameContains(const char* name, const char* word)
{
   std::string lower(name ? name : "");
   for (char& c : lower)
      c = char(std::tolower((unsigned char)c));
   return lower.find(word) != std::string::npos;
}

void findCollisionDetails(const TSShape& shape, S32 losNameOffset, Vector<S32>* collision, Vector<S32>* los)
{
   const S32 count = S32(shape.details.size());
   for (S32 i = 0; i < count; i++)
   {
      if (!nameContains(shape.getName(shape.details[U32(i)].nameIndex), "collision-"))
         continue;
      collision->push_back(i);
      char losName[32];
      // With an offset of 1, the collision detail at index 2 looks for "LOS-3".
      std::snprintf(losName, sizeof(losName), "LOS-%d", i + losNameOffset);
      const S32 named = shape.findDetailByName(losName);
      // One push per collision detail, found or not, so two lists that start out empty stay
      // parallel: los[n] belongs to collision[n].
      los->push_back(named != -1 ? named : i);
   }
   // This second pass must follow the first: the extra details go behind the paired entries and do
   // not shift them.
   for (S32 i = 0; i < count; i++)
   {
      if (!nameContains(shape.getName(shape.details[U32(i)].nameIndex), "los-"))
         continue;
      bool listed = false;
      for (const S32 detail : *los)
         listed = listed || detail == i;
      if (!listed)
         los->push_back(i);
   }
}

bool castRayNearest(TSShapeInstance* instance, const Vector<S32>& details, const Point3F& start, const Point3F& end,
                    RayInfo* info)
{
   if (!instance)
      return false;
   RayInfo nearest;
   // Starts far above any fraction along the ray, so the first hit is taken. The strict comparison
   // below then keeps the earlier detail on equal fractions.
   nearest.t = 1e8f;
   bool hit = false;
   for (const S32 detail : details)
   {
      instance->animate(detail);
      RayInfo local;
      if (instance->castRay(start, end, &local, detail) && local.t < nearest.t)
      {
         nearest = local;
         hit = true;
      }
   }
   // On a miss info is left untouched, and a caller that needs only the yes or no may pass null.
   if (hit && info)
      *info = nearest;
   return hit;
}

// An empty vertex list also gives 0, so the result alone does not prove that a vertex exists.
U32 supportVertex(const TSShape::ConvexHullAccelerator& accelerator, const Point3F& v)
{
   const Vector<Point3F>& vertices = accelerator.vertexList;
   U32 best = 0;
   F32 bestDot = vertices.empty() ? 0.0f : mDot(vertices[0], v);
   for (U32 i = 1; i < vertices.size(); i++)
   {
      const F32 d = mDot(vertices[i], v);
      if (d > bestDot)
      {
         best = i;
         bestDot = d;
      }
   }
   return best;
}

namespace
{
/// The layout of one emit string, each run checked to lie inside the string and each index
/// inside what it names.
struct EmitLayout
{
   U32 points = 0, edges = 0, faces = 0;
   // The At fields hold the place of a run's first entry, one past its count. A string with 3
   // points, 3 edges and 1 face has its points at 1, edges at 5 and faces at 12, and is 16 entries
   // long.
   U32 pointAt = 1, edgeAt = 0, faceAt = 0;
};

bool checkEmitString(const TSShape::ConvexHullAccelerator& acc, const Vector<U16>& emit, EmitLayout* out)
{
   const U32 size = emit.size();
   EmitLayout layout;
   if (size < 1)
      return false;
   layout.points = emit[0];
   layout.edgeAt = layout.pointAt + layout.points + 1;
   // Passing this test also proves that the edge count at edgeAt - 1 can be read; the faceAt test
   // does the same for the face count.
   if (layout.edgeAt > size)
      return false;
   // Points index the accelerator's vertex list, while edges and faces index positions in this
   // string's own point run.
   for (U32 i = 0; i < layout.points; i++)
      if (emit[layout.pointAt + i] >= acc.vertexList.size())
         return false;
   layout.edges = emit[layout.edgeAt - 1];
   layout.faceAt = layout.edgeAt + 2 * layout.edges + 1;
   if (layout.faceAt > size)
      return false;
   for (U32 i = 0; i < 2 * layout.edges; i++)
      if (emit[layout.edgeAt + i] >= layout.points)
         return false;
   layout.faces = emit[layout.faceAt - 1];
   if (U64(layout.faceAt) + 4ull * layout.faces > size)
      return false;
   for (U32 i = 0; i < layout.faces; i++)
   {
      // A face entry is a normal index followed by three corner positions.
      const U16* face = emit.address() + layout.faceAt + 4 * i;
      if (face[0] >= acc.normalList.size() || face[1] >= layout.points || face[2] >= layout.points ||
          face[3] >= layout.points)
         return false;
   }
   *out = layout;
   return true;
}
} // namespace

bool emitFeatures(const TSShape::ConvexHullAccelerator& acc, U32 vertex, const MatrixF& m, ConvexFeature* feature)
{
   EmitLayout layout;
   // The whole string is checked before the first push, so a rejected one leaves no half-built
   // feature behind.
   if (vertex >= acc.emitStrings.size() || !checkEmitString(acc, acc.emitStrings[vertex], &layout))
      return false;
   const U16* emit = acc.emitStrings[vertex].address();

   // Local positions in the string become the feature's base + position.
   const S32 base = S32(feature->vertexList.size());
   // Points go in first because the face normals below are computed from the placed vertices.
   for (U32 i = 0; i < layout.points; i++)
   {
      Point3F p;
      m.mulP(acc.vertexList[emit[layout.pointAt + i]], &p);
      feature->vertexList.push_back(p);
   }
   for (U32 i = 0; i < layout.edges; i++)
   {
      const U16* edge = emit + layout.edgeAt + 2 * i;
      feature->edgeList.push_back(ConvexFeature::Edge{{base + edge[0], base + edge[1]}});
   }
   for (U32 i = 0; i < layout.faces; i++)
   {
      const U16* entry = emit + layout.faceAt + 4 * i;
      ConvexFeature::Face face;
      face.vertex[0] = base + entry[1];
      face.vertex[1] = base + entry[2];
      face.vertex[2] = base + entry[3];
      // From the placed corners, as the mesh made it, so that a scale in m keeps it normal.
      face.normal = PlaneF(feature->vertexList[U32(face.vertex[0])], feature->vertexList[U32(face.vertex[1])],
                           feature->vertexList[U32(face.vertex[2])])
                       .getNormal();
      feature->faceList.push_back(face);
   }
   return true;
}
} // namespace TSDetailQueries
