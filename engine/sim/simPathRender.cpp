// The marker's drawing for the world editor: a small green wire wedge at the marker's place.
#include "dgl/dgl.h"
#include "math/mRect.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"
#include "sim/simPath.h"

bool Marker::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   return submitOpaqueImage(state, traversalKey);
}

void Marker::renderObject(SceneState* state, SceneRenderImage*)
{
   static const Point3F corners[4] = {{-1.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, -1.0f, 0.0f},
                                      {0.0f, -0.75f, 0.5f}};
   // Index triples into corners: corner 3 is the raised one, so three faces meet there and the
   // last, {0, 2, 1}, is the flat base.
   static const U8 faces[4][3] = {{0, 3, 1}, {3, 1, 2}, {0, 3, 2}, {0, 2, 1}};

   RectI viewport;
   dglGetViewport(&viewport);
   // The viewport and both matrix stacks are saved before setupObjectProjection and put back at
   // the end, so that later drawing is not left with this marker's matrices.
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   state->setupObjectProjection(this);
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   dglMultMatrix(getTransform());
   glScalef(mObjectScale.x, mObjectScale.y, mObjectScale.z);
   const GLboolean culling = glIsEnabled(GL_CULL_FACE);
   glDisable(GL_CULL_FACE);
   glColor3f(0.0f, 1.0f, 0.0f);
   for (const U8* face : faces)
   {
      glBegin(GL_LINE_LOOP);
      for (S32 k = 0; k < 3; k++)
      {
         const Point3F& p = corners[face[k]];
         // A quarter of the table's size: corner 2 becomes (0.25, -0.25, 0), which makes the base
         // half a unit wide at scale 1.
         glVertex3f(p.x * 0.25f, p.y * 0.25f, p.z * 0.25f);
      }
      glEnd();
   }
   if (culling)
      glEnable(GL_CULL_FACE);
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   dglSetViewport(viewport);
}
