// The decal functions of script: a decal placed where script says, one dropped onto the ground
// below a point, and blood splatter that sticks only to a flat, axis-aligned surface of the
// terrain or an interior that carries the whole decal. Every ray is cast in the client
// container: the decals live on clients, and a remote client's server container is empty.
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "math/mMathFn.h"
#include "math/mRandom.h"
#include "platform/platform.h"
#include "sim/container.h"
#include "sim/decalManager.h"
#include "sim/fxDecalManager.h"
#include "sim/objectTypes.h"
#include <cmath>

namespace
{
/// Terrain and interiors.
const U32 SurfaceTypes = TerrainObjectType | InteriorObjectType;
const F32 DropDistance = 100.0f;
const F32 BloodReach = 10.0f;

/// A "%f %f %f" argument; missing components keep what the point holds.
Point3F vectorArgument(const char* text, const Point3F& defaults)
{
   Point3F p = defaults;
   Platform::sscanf(text, "%f %f %f", &p.x, &p.y, &p.z);
   return p;
}

/// The arguments every decal function takes: position, up, normal or direction, scale, name.
struct DecalArguments
{
   Point3F position;
   Point3F up;
   Point3F normal;
   Point3F scale;
   const char* name;

   explicit DecalArguments(const char** argv)
      : position(vectorArgument(argv[1], Point3F(0.0f, 0.0f, 0.0f))),
        up(vectorArgument(argv[2], Point3F(1.0f, 0.0f, 0.0f))),
        normal(vectorArgument(argv[3], Point3F(0.0f, 0.0f, 1.0f))),
        scale(vectorArgument(argv[4], Point3F(1.0f, 1.0f, 1.0f))), name(argv[5])
   {
   }
};

DecalData* findDecalData(const char* name)
{
   return dynamic_cast<DecalData*>(Sim::findObject(name));
}

/// A decal datablock's finalScale, (1, 1, 1) when it has none.
Point3F finalScaleOf(DecalData& data)
{
   return vectorArgument(data.getDataField(StringTable->insert("finalScale"), nullptr), Point3F(1.0f, 1.0f, 1.0f));
}

bool castSurfaceRay(const Point3F& start, const Point3F& end, U32 mask, RayInfo* hit)
{
   return gClientContainer.castRay(start, end, mask, hit);
}

/// A component strictly between 0.01 and 0.99 in magnitude: the surface is not axis-aligned.
bool isAxisAligned(const Point3F& normal)
{
   for (U32 axis = 0; axis < 3; axis++)
   {
      const F32 m = mFabs(normal[axis]);
      if (m > 0.01f && m < 0.99f)
         return false;
   }
   return true;
}

/// A random up vector in the surface: two integer components in -18..18 (never both 0), the
/// one along the normal's axis 0.
Point3F randomUpInSurface(U32 normalAxis)
{
   MRandomLCG generator;
   const auto draw = [&generator]() { return F32(-18 + generator.randI() % 37); };
   Point3F up(0.0f, 0.0f, 0.0f);
   const U32 first = normalAxis == 0 ? 1 : 0;
   const U32 second = normalAxis == 2 ? 1 : 2;
   // Both 0 would leave no direction to turn the decal by.
   while (up[first] == 0.0f && up[second] == 0.0f)
   {
      up[first] = draw();
      up[second] = draw();
   }
   return up;
}

/// The axis the normal points along (after isAxisAligned, exactly one component is large).
U32 normalAxisOf(const Point3F& normal)
{
   if (mFabs(normal.x) >= 0.99f)
      return 0;
   return mFabs(normal.y) >= 0.99f ? 1 : 2;
}

/// Whether the surface carries the decal at its edges (see the support rules below).
bool supportsDecal(const DecalData& data, const Point3F& finalScale, const Point3F& start, const Point3F& end,
                   const RayInfo& hit, U32 normalAxis)
{
   if (normalAxis != 2)
   {
      // A wall: both upper corners of the decal must meet the wall at the same depth.
      const F32 side = data.sizeX * (normalAxis == 0 ? finalScale.y : finalScale.x);
      const F32 rise = data.sizeY * finalScale.z;
      for (F32 sign : {1.0f, -1.0f})
      {
         Point3F move(0.0f, 0.0f, rise);
         move[normalAxis == 0 ? 1 : 0] = sign * side;
         RayInfo corner;
         if (!castSurfaceRay(start + move, end + move, SurfaceTypes, &corner) ||
             corner.point[normalAxis] != hit.point[normalAxis])
            return false;
      }
      return true;
   }
   // A floor (s up) or a ceiling (s down): vertical rays at two opposite corners, interiors only.
   const F32 s = hit.normal.z > 0.99f ? 0.2f : -0.2f;
   const F32 sx = data.sizeX * finalScale.x;
   const F32 sy = data.sizeY * finalScale.y;
   const F32 surface = hit.point.z;
   const auto cornerRay = [&](F32 sign, RayInfo* corner) {
      const Point3F at(hit.point.x + sign * sx, hit.point.y + sign * sy, 0.0f);
      return castSurfaceRay(Point3F(at.x, at.y, surface + s), Point3F(at.x, at.y, surface - 21.0f * s),
                            InteriorObjectType, corner);
   };
   RayInfo first;
   // Found behind the surface (below a floor, above a ceiling): the corner hangs over a drop.
   if (cornerRay(1.0f, &first) && (s > 0.0f ? first.point.z < surface : first.point.z > surface))
      return false;
   RayInfo second;
   if (!cornerRay(-1.0f, &second))
   {
      // An interior's floor must go on under the far corner; terrain has no edges to find.
      return !(hit.object && (hit.object->getType() & InteriorObjectType));
   }
   return second.point.z == surface;
}

/// The blood decal test and placement; fx places it in the effect decal manager with the up
/// vector given, else in the decal manager with a random one.
bool placeBloodDecal(const char** argv, bool fx)
{
   const DecalArguments args(argv);
   DecalData* data = findDecalData(args.name);
   if (!data)
      return false;
   const Point3F end = args.position + args.normal * BloodReach;
   RayInfo hit;
   if (!castSurfaceRay(args.position, end, SurfaceTypes, &hit) || !isAxisAligned(hit.normal))
      return false;
   const U32 axis = normalAxisOf(hit.normal);
   const Point3F up = fx ? args.up : randomUpInSurface(axis);
   if (!supportsDecal(*data, finalScaleOf(*data), args.position, end, hit, axis))
      return false;
   if (fx)
   {
      if (gFxDecalManager)
         gFxDecalManager->addDecal(hit.point, up, hit.normal, args.scale, data);
   }
   else if (gDecalManager)
      gDecalManager->addDecal(hit.point, hit.normal, data);
   return true;
}

void createDecal(SimObject*, S32, const char** argv)
{
   const DecalArguments args(argv);
   if (DecalData* data = findDecalData(args.name))
      if (gDecalManager)
         gDecalManager->addDecal(args.position, args.normal, data);
}

void dropDecal(SimObject*, S32, const char** argv)
{
   const DecalArguments args(argv);
   DecalData* data = findDecalData(args.name);
   RayInfo hit;
   if (!castSurfaceRay(args.position, args.position - Point3F(0.0f, 0.0f, DropDistance), SurfaceTypes, &hit))
   {
      Con::errorf("Error in _qfDropDecal: no drop object found.");
      return;
   }
   if (data && gDecalManager)
      gDecalManager->addDecal(hit.point, hit.normal, data);
}

bool bloodDecal(SimObject*, S32, const char** argv)
{
   return placeBloodDecal(argv, false);
}

bool bloodFxDecal(SimObject*, S32, const char** argv)
{
   return placeBloodDecal(argv, true);
}

ConsoleFunctionRegistration sCreateDecal(nullptr, "_qfCreateDecal", createDecal, "", 6, 6);
ConsoleFunctionRegistration sDropDecal(nullptr, "_qfDropDecal", dropDecal, "", 6, 6);
ConsoleFunctionRegistration sBloodDecal(nullptr, "_qfBloodDecal", bloodDecal, "", 6, 6);
ConsoleFunctionRegistration sBloodFxDecal(nullptr, "_qfBloodfxDecal", bloodFxDecal, "", 6, 6);
} // namespace
