// Drawing of a map-file interior: one render image per pass, the brushes of the drawn types
// (structural, detail, collision) face by face in the object's render mode.
#include "interior/interiorMap.h"

#include "collision/convexBrush.h"
#include "dgl/dgl.h"
#include "interior/interiorMapResource.h"
#include "math/mRandom.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"

namespace
{
/// Modes that draw no brushes.
bool drawsNothing(U32 mode)
{
   return mode == 4 || mode == 7 || mode == 8;
}

/// Modes whose faces carry their own textures.
bool bindsFaceTextures(U32 mode)
{
   return mode == 0 || mode == 2 || mode == 10;
}

void randomColour(MRandomLCG& random)
{
   glColor3f(random.randF(), random.randF(), random.randF());
}
} // namespace

// A repeat of the last state and traversal key is dropped, so an object reached twice in a row in
// one traversal queues one image. The result is false on every path.
bool InteriorMap::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   if (state == mLastRenderState && traversalKey == mLastRenderKey)
      return false;
   // The pair is stored before the visibility test, so a repeat call also ends early for an object
   // that is not rendered.
   mLastRenderState = state;
   mLastRenderKey = traversalKey;
   if (!state->isObjectRendered(this))
      return false;
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   image->isTranslucent = false;
   image->sortType = SceneRenderImage::SortNormal;
   state->insertRenderImage(image);
   return false;
}

U32 InteriorMap::faceTexture(S32 textureIndex) const
{
   // A negative index, an index past the list and a texture whose GL name is 0 fall back to the
   // white texture.
   if (textureIndex >= 0 && U32(textureIndex) < mTextures.size() && mTextures[textureIndex].getGLName())
      return mTextures[textureIndex].getGLName();
   return mWhiteTexture.getGLName();
}

void InteriorMap::renderObject(SceneState* state, SceneRenderImage*)
{
   InteriorMapResource* resource = getResource();
   if (!resource)
      return;
   const U32 mode = mRenderMode;
   const bool twoUnits = mode == 9 || mode == 10;
   const bool textured = bindsFaceTextures(mode) || mode == 9;

   glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
   if (mUseMaterial && !(mode >= 5 && mode <= 8))
   {
      const GLfloat white[4] = {1, 1, 1, 1};
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
      glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
   }
   glColor4f(1, 1, 1, 1);

   RectI viewport;
   dglGetViewport(&viewport);
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   state->setupBaseProjection();
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   dglMultMatrix(getRenderTransform());
   // Vertices pass through the brush transform first, then this scale, then the object transform,
   // since each new matrix multiplies on the right of the stack.
   glScalef(mObjectScale.x, mObjectScale.y, mObjectScale.z);

   if (!drawsNothing(mode))
   {
      if (textured)
      {
         glActiveTextureARB(GL_TEXTURE0_ARB);
         glEnable(GL_TEXTURE_2D);
         glBindTexture(GL_TEXTURE_2D, mWhiteTexture.getGLName());
         glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
         if (twoUnits)
         {
            glActiveTextureARB(GL_TEXTURE1_ARB);
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, mWhiteTexture.getGLName());
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode == 9 ? GL_REPLACE : GL_MODULATE);
            // Unit 0 becomes active again here, so the face textures bound in the brush loop go to
            // it and not to unit 1.
            glActiveTextureARB(GL_TEXTURE0_ARB);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
         }
      }

      // Modes 5 and 6 colour brushes or faces the same way at every render.
      MRandomLCG random(1978);
      // Tracks what unit 0 holds, starting from the white texture bound above, so a run of faces
      // with the same texture costs one bind.
      U32 bound = mWhiteTexture.getGLName();
      for (const ConvexBrush* brush : resource->mBrushes)
      {
         // Portal and trigger brushes are numbered after collision ones, so the comparison leaves
         // them out.
         if (brush->mStatus != ConvexBrush::Good || brush->mType > ConvexBrush::Collision)
            continue;
         if (mode == 5)
            randomColour(random);
         glPushMatrix();
         dglMultMatrix(brush->mTransform);
         for (U32 f = 0; f < brush->mFaces.mPolyList.size(); f++)
         {
            const S32 texture = brush->mFaces.mPolyList[f].material;
            // Skipped before mode 6 picks its colour, so such a face takes no numbers from the
            // random sequence.
            if (texture == -2)
               continue;
            if (bindsFaceTextures(mode))
            {
               const U32 name = faceTexture(texture);
               if (name != bound)
               {
                  glBindTexture(GL_TEXTURE_2D, name);
                  bound = name;
               }
            }
            if (mode == 6)
               randomColour(random);
            brush->debugRenderFace(f, twoUnits);
         }
         glPopMatrix();
      }

      if (twoUnits)
      {
         // Unit 1 is switched off first, so that unit 0 is the active one afterwards.
         glActiveTextureARB(GL_TEXTURE1_ARB);
         glDisable(GL_TEXTURE_2D);
         glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
         glActiveTextureARB(GL_TEXTURE0_ARB);
      }
      glDisable(GL_TEXTURE_2D);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   }

   // The matrices, the matrix mode and the viewport are outside the attribute groups pushed above,
   // so glPopAttrib would not bring them back. They are restored by hand, with model-view left
   // current.
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   dglSetViewport(viewport);
   glPopAttrib();
}
