// The zodiac manager's interior side: which surfaces of an interior detail each record of the
// interior list reaches, and their drawing as textured, blended strips over the surfaces' own
// windings, pulled toward the camera by a polygon offset.
#include "zph/ce/zphZodiacMgr.h"

#include "core/frameAllocator.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "math/mBox.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/glCapabilities.h"
#include "sceneGraph/sceneState.h"
#include "zph/ce/zphZodiac.h"

namespace
{
/// A centre this far or farther behind a surface's plane counts as behind it.
const F32 BackfaceTolerance = 0.005f;

/// The z of a surface's plane normal, its flip applied.
F32 surfaceNormalZ(const Interior& interior, const Interior::Surface& surface)
{
   // A surface's plane index carries a flip bit beside the plane number. With the bit set the
   // surface faces against the stored normal, so a stored z of 1 comes out as -1.
   const F32 z = interior.getPlane(surface.planeIndex).z;
   return surface.planeIndex & Interior::PlaneFlip ? -z : z;
}

/// Keeps the surfaces that the record's flags let it draw on; the count kept.
U32 filterSurfaces(const zphZodiacMgr::Zodiac& zodiac, const Interior& interior, const InteriorInstance& instance,
                   const Point3F& centre, U32* surfaces, U32 count)
{
   const U32 flags = zodiac.flags;
   U32 kept = 0;
   if (flags & zphZodiacData::UseGradientRange)
   {
      // The interior's own range wins only when it has one and the record asks for it. The invert
      // setting then comes from the interior too, and the record's invert flag is ignored.
      const bool destination = instance.usesGradientRange() && (flags & zphZodiacData::PreferDestinationGradients);
      const Point2F range = destination ? instance.getGradientCosines() : zodiac.gradientCos;
      const bool invert = destination ? instance.invertsGradientRange() : (flags & zphZodiacData::InvertGradientRange);
      for (U32 i = 0; i < count; i++)
      {
         const F32 nz = surfaceNormalZ(interior, interior.mSurfaces[surfaces[i]]);
         const bool outside = nz > range.y || nz < range.x;
         // Both ends of the range count as inside. With a range of 0.5 to 1, a normal z of 0.8 is
         // kept normally and dropped when inverted. Writing in place works because kept never runs
         // ahead of i.
         if (outside == invert)
            surfaces[kept++] = surfaces[i];
      }
      // A gradient record ends here, so the vertical, horizontal and back-face flags have no
      // effect on it.
      return kept;
   }
   const U32 filters = zphZodiacData::InteriorIgnoreVertical | zphZodiacData::InteriorHorizontalOnly |
                       zphZodiacData::InteriorIgnoreBackfaces;
   if (!(flags & filters))
      return count;
   for (U32 i = 0; i < count; i++)
   {
      const Interior::Surface& surface = interior.mSurfaces[surfaces[i]];
      const PlaneF& plane = interior.getPlane(surface.planeIndex);
      if (flags & zphZodiacData::InteriorHorizontalOnly)
      {
         // An exact test: the slightest tilt in x or y drops the surface. The sign of the normal
         // does not matter, so floors and ceilings both pass and the unflipped plane will do.
         if (plane.x != 0.0f || plane.y != 0.0f)
            continue;
      }
      else if ((flags & zphZodiacData::InteriorIgnoreVertical) && plane.z == 0.0f)
         continue;
      // Here the side matters, so the flipped plane is used. A centre lying on the surface, or
      // just behind it within the tolerance, still draws.
      if ((flags & zphZodiacData::InteriorIgnoreBackfaces) &&
          interior.getFlippedPlane(surface.planeIndex).distToPlane(centre) <= -BackfaceTolerance)
         continue;
      surfaces[kept++] = surfaces[i];
   }
   return kept;
}
} // namespace

F32 zphZodiacMgr::interiorHeading(const MatrixF& worldToObject)
{
   // An identity matrix gives a heading of 0. Negative results are wrapped by a full turn, so
   // -1.57 becomes about 4.71.
   F32 heading = mAtan(worldToObject[1], worldToObject[5]);
   while (heading < 0)
      heading = F32(heading + 6.283185307179586);
   return heading;
}

bool zphZodiacMgr::findInteriorSurfaces(U32 index, const Point3F& camera, const Interior& interior,
                                        const InteriorInstance& instance, const MatrixF& worldToObject,
                                        const Point3F& scale, const Box3F& objectBox, U32* surfaces,
                                        InteriorShare& share)
{
   share.count = 0;
   if (index >= U32(smInteriorZodiacs.size()))
      return false;
   const Zodiac& zodiac = smInteriorZodiacs[index];
   // The fade is measured in world space, before any conversion, so distant records cost no matrix
   // work or surface search.
   if (!distanceFade(zodiac, (camera - zodiac.position).lenSquared(), share.fade))
      return false;
   // A flattened or mirrored-to-nothing instance has no object-space radius.
   if (mFabs(scale.x) < 1e-6f || mFabs(scale.y) < 1e-6f || mFabs(scale.z) < 1e-6f)
      return false;
   // The matrix carries no scale, so the centre is divided by the instance's scale afterwards to
   // match the interior's unscaled points.
   worldToObject.mulP(zodiac.position, &share.centre);
   if (scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f)
      share.centre.set(share.centre.x / scale.x, share.centre.y / scale.y, share.centre.z / scale.z);
   // Only the x scale converts the radius, for both horizontal axes. A radius of 10 at scale 2
   // becomes 5 object units, and share.scale below becomes 0.2, so a point 5 units out maps to 1.
   const F32 r = zodiac.radius / scale.x;
   const Point3F& c = share.centre;
   // The vertical range unscaled, as the zodiac's owner gave it; corners ordered, so a mirrored
   // instance or a negative range still gives a box.
   const Point3F low(c.x - r, c.y - r, c.z - zodiac.verticalRange.x);
   const Point3F high(c.x + r, c.y + r, c.z + zodiac.verticalRange.y);
   Box3F box(low, high);
   // With scale x at -1 and radius 4, r is -4 and low.x lies 8 above high.x. Taking the minimum
   // with high and the maximum with low swaps them back.
   box.min.setMin(high);
   box.max.setMax(low);
   if (!box.isOverlapped(objectBox))
      return false;
   U32 found = 0;
   if (!interior.findSurfacesInBox(surfaces, &found, box))
      return false;
   // Compacts the index list in place; the entries past share.count are leftovers and must not be
   // read.
   share.count = filterSurfaces(zodiac, interior, instance, c, surfaces, found);
   share.angle = zodiac.angle + interiorHeading(worldToObject);
   share.scale = scale.x / zodiac.radius;
   return share.count != 0;
}

void zphZodiacMgr::renderInteriorInstance(const SceneState* state, const Interior& interior,
                                          const InteriorInstance& instance, const MatrixF& worldToObject,
                                          const Point3F& scale, const Box3F& objectBox)
{
   if (smInteriorZodiacs.empty() || interior.getNumSurfaces() == 0)
      return;
   const Point3F camera = state->getCameraPosition();
   for (U32 i = 0; i < U32(smInteriorZodiacs.size()); i++)
   {
      // Sized for every surface of the detail, since the search may return them all. Declared
      // inside the loop so that each pass gives its memory back before the next one asks.
      FrameScratch scratch(interior.getNumSurfaces() * U32(sizeof(U32)));
      U32* surfaces = static_cast<U32*>(scratch.get());
      InteriorShare share;
      if (surfaces &&
          findInteriorSurfaces(i, camera, interior, instance, worldToObject, scale, objectBox, surfaces, share))
         renderInteriorZodiacs(i, surfaces, share, interior);
   }
}

void zphZodiacMgr::renderInteriorZodiacs(U32 index, const U32* surfaces, const InteriorShare& share,
                                         const Interior& interior)
{
   const Zodiac& zodiac = smInteriorZodiacs[index];
   const F32 cosAngle = mCos(share.angle), sinAngle = mSin(share.angle);
   // A second texture unit left on would mix its texture into the zodiac. Unit 0 must be active
   // again afterwards, because the texture calls below act on the active unit.
   if (gGLCaps.multitexture && !gGLCaps.disableARBMultitexture)
   {
      glActiveTextureARB(GL_TEXTURE1_ARB);
      glDisable(GL_TEXTURE_2D);
      glActiveTextureARB(GL_TEXTURE0_ARB);
   }
   GLboolean depthWrites = GL_TRUE;
   // Saved because the caller may already have depth writes off; the end of the method restores
   // this value.
   glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glEnable(GL_BLEND);
   glDepthMask(GL_FALSE);
   const U32 blend = zodiac.flags & zphZodiacData::BlendBits;
   if (blend == zphZodiacData::BlendAdditive)
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
   else if (blend == zphZodiacData::BlendSubtractive)
      glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
   else
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glBindTexture(GL_TEXTURE_2D, zodiac.texture.getGLName());
   glEnable(GL_POLYGON_OFFSET_FILL);
   // The strips reuse the surfaces' own points and so land at the same depth; without the offset
   // the two would flicker against each other.
   glPolygonOffset(-1.0f, -1.0f);

   // The fraction is cut off: alpha 255 at fade 0.5 gives 127.
   const U8 alpha = U8(F32(zodiac.color.alpha) * share.fade);
   for (U32 s = 0; s < share.count; s++)
   {
      const Interior::Surface& surface = interior.mSurfaces[surfaces[s]];
      glBegin(GL_TRIANGLE_STRIP);
      glColor4ub(zodiac.color.red, zodiac.color.green, zodiac.color.blue, alpha);
      for (U32 w = 0; w < surface.windingCount; w++)
      {
         const Point3F& p = interior.mPoints[interior.mWindings[surface.windingStart + w]].point;
         const F32 dx = (p.x - share.centre.x) * share.scale, dy = (p.y - share.centre.y) * share.scale;
         // Offsets of -1 to 1 radius become 0 to 1, with v turned over. At angle 0 the centre gets
         // (0.5, 0.5), a point one radius along x gets u = 1, and one radius along y gets v = 0.
         // Height plays no part, so the image is projected straight along z.
         glTexCoord2f(((dx * cosAngle - dy * sinAngle) + 1) * 0.5f, 1 - ((dx * sinAngle + dy * cosAngle) + 1) * 0.5f);
         glVertex3f(p.x, p.y, p.z);
      }
      glEnd();
   }

   glDepthMask(depthWrites);
   glDisable(GL_POLYGON_OFFSET_FILL);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glDisable(GL_BLEND);
   glBlendFunc(GL_ONE, GL_ZERO);
}
