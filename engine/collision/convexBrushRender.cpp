// Debug drawing of one brush face as a fan of triangles, with the face's texture mapping on
// texture unit 0 and, on request, the brush users' second-texture records on unit 1.
#include "collision/convexBrush.h"

#include "console/console.h"
#include "platform/glApi.h"

namespace
{
/// Texture coordinate from a mapping vector: dot of the point with its first three, plus the fourth.
F32 texCoord(const Point4F& v, const Point3F& p)
{
   return v.x * p.x + v.y * p.y + v.z * p.z + v.w;
}
} // namespace

bool ConvexBrush::debugRenderFace(U32 face, bool secondTexture) const
{
   if (face >= mFaces.mPolyList.size())
   {
      Con::errorf("ConvexBrush::debugRenderFace(): face is outside range");
      return false;
   }
   const OptimizedPolyList::Poly& poly = mFaces.mPolyList[face];
   if (poly.vertexCount < 3)
      return false;

   const FaceInfo& info = mFaceInfoList[face];
   const PlaneF& plane = facePlane(face);
   const U32* points = mFaces.mIndexList.address() + poly.vertexStart;

   if (secondTexture)
      glActiveTextureARB(GL_TEXTURE1_ARB);
   for (U32 k = 1; k + 1 < poly.vertexCount; k++)
   {
      // Triangle k of the fan uses second-texture record texGenStart + k - 1.
      const OptimizedPolyList::TexGen* texGen = nullptr;
      if (secondTexture && poly.texGenStart >= 0)
      {
         const U32 record = U32(poly.texGenStart) + k - 1;
         if (record < mFaces.mTexGenList.size())
         {
            texGen = &mFaces.mTexGenList[record];
            glBindTexture(GL_TEXTURE_2D, texGen->texture);
         }
      }

      glBegin(GL_TRIANGLES);
      glNormal3f(plane.x, plane.y, plane.z);
      const U32 corners[3] = {points[0], points[k], points[k + 1]};
      for (U32 c = 0; c < 3; c++)
      {
         const Point3F& p = mFaces.mPointList[corners[c]];
         glMultiTexCoord2fARB(GL_TEXTURE0_ARB, texCoord(info.texGen[0], p), texCoord(info.texGen[1], p));
         if (texGen)
         {
            Point3F mapped;
            mTexGenTransform.mulP(p, &mapped);
            glMultiTexCoord2fARB(GL_TEXTURE1_ARB, texGen->s.distToPlane(mapped), texGen->t.distToPlane(mapped));
         }
         glVertex3f(p.x, p.y, p.z);
      }
      glEnd();
   }
   if (secondTexture)
      glActiveTextureARB(GL_TEXTURE0_ARB);
   return true;
}
