// Splash drawing: the rings in world space, each pair of consecutive rings joined by one
// textured quad strip, added over what lies behind with each ring's alpha; one translucent
// image per view, sorted by its point.
#include "game/fx/splash.h"

#include "dgl/dgl.h"
#include "dgl/dglDrawScope.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"

// Draws the rings in two stages: submitRenderImage queues one image for the view, and renderObject
// later turns each neighbouring pair in mRings into a quad strip. buildSegment lays out that strip
// without touching GL, refilling the same vector for each pair. It uses the smaller of the two
// point counts, so rings of unequal size can't be read past their end. A splash with fewer than
// two rings draws no strip.
void Splash::buildSegment(const SplashRing& older, const SplashRing& newer, F32 texWrap, Vector<StripVertex>& strip)
{
   const U32 count = getMin(older.points.size(), newer.points.size());
   strip.clear();
   if (count == 0)
      return;
   ColorF olderColor = older.color;
   olderColor.alpha = older.alpha();
   ColorF newerColor = newer.color;
   newerColor.alpha = newer.alpha();
   for (U32 i = 0; i < count; i++)
   {
      const F32 u = texWrap * F32(i) / F32(count);
      strip.push_back({older.points[i].position, u, older.v, olderColor});
      strip.push_back({newer.points[i].position, u, newer.v, newerColor});
   }
   // The first points come again with u at texWrap, not 0, so the texture runs on across the last
   // quad instead of back over the whole ring.
   strip.push_back({older.points[0].position, texWrap, older.v, olderColor});
   strip.push_back({newer.points[0].position, texWrap, newer.v, newerColor});
}

bool Splash::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   // A repeated call with the same state and key stops here, which keeps the splash to one image
   // per traversal.
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (!mData || !state->isObjectRendered(this))
      return false;
   mFog = 0.0f;
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   image->isTranslucent = true;
   image->sortType = SceneRenderImage::SortPoint;
   image->textureSortKey = U32(mData->getId());
   state->setImageRefPoint(this, image);
   state->insertRenderImage(image);
   return false;
}

void Splash::renderObject(SceneState* state, SceneRenderImage*)
{
   const DglDrawScope scope;
   state->setupObjectProjection(this);
   glMatrixMode(GL_MODELVIEW);

   glDisable(GL_CULL_FACE);
   glDepthMask(GL_FALSE);
   glEnable(GL_BLEND);
   // Adding makes the result independent of the order of the strips, and a vertex with alpha 0
   // adds nothing.
   glBlendFunc(GL_SRC_ALPHA, GL_ONE);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glEnable(GL_TEXTURE_2D);
   glBindTexture(GL_TEXTURE_2D, mData->getTexture(0).getGLName());
   for (U32 i = 1; i < mRings.size(); i++)
   {
      buildSegment(*mRings[i - 1], *mRings[i], mData->texWrap, mStrip);
      glBegin(GL_QUAD_STRIP);
      for (const StripVertex& vertex : mStrip)
      {
         glColor4f(vertex.color.red, vertex.color.green, vertex.color.blue, vertex.color.alpha);
         glTexCoord2f(vertex.u, vertex.v);
         glVertex3f(vertex.position.x, vertex.position.y, vertex.position.z);
      }
      glEnd();
   }
   glDisable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);
   glDepthMask(GL_TRUE);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}
