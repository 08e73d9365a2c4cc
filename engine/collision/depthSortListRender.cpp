// Debug drawing of a depth sort list: the sorted polygons in world space, translucent red, and
// the sort box with a colour per corner. The script variable "$only", when 0 or more, picks the
// one sort position to draw.
#include "collision/depthSortList.h"

#include "console/console.h"
#include "dgl/dgl.h"
#include "platform/glApi.h"

bool DepthSortList::debugDepthWrite = false;

void DepthSortList::render() const
{
   glPushMatrix();
   glPushAttrib(GL_DEPTH_BUFFER_BIT);

   // List space to world space, so the polygons land where they were emitted.
   MatrixF listToWorld = mBaseMatrix;
   listToWorld.inverse();
   dglMultMatrix(listToWorld);

   glVertexPointer(3, GL_FLOAT, sizeof(Vertex), mVertexList.address());
   glEnableClientState(GL_VERTEX_ARRAY);
   glColor4f(1.0f, 0.0f, 0.0f, 0.25f);
   glEnable(GL_BLEND);
   glEnable(GL_DEPTH_TEST);
   glDepthMask(debugDepthWrite ? GL_TRUE : GL_FALSE);
   glDisable(GL_CULL_FACE);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

   const S32 only = Con::getIntVariable("$only", -1);
   for (U32 i = 0; i < mSortOrder.size(); i++)
      if (only < 0 || U32(only) == i)
         drawPoly(GL_POLYGON, mPolyList[mSortOrder[i]]);

   glDisable(GL_BLEND);
   glDisable(GL_CULL_FACE);
   glDisableClientState(GL_VERTEX_ARRAY);

   renderBox(mHalfExtent, Point3F(0.0f, mHalfExtent.y, 0.0f));

   glPopAttrib();
   glPopMatrix();
}

void DepthSortList::renderBox(const Point3F& halfExtent, const Point3F& centre)
{
   // Corner i lies on the plus side of x, y and z where bits 2, 1 and 0 of i are set.
   static const F32 cornerColours[8][3] = {
      {0, 0, 0}, // black
      {1, 0, 0}, // red
      {0, 1, 0}, // green
      {0, 0, 1}, // blue
      {1, 1, 0}, // yellow
      {1, 0, 1}, // magenta
      {0, 1, 1}, // cyan
      {1, 1, 1}, // white
   };
   static const U32 faces[6][4] = {
      {0, 2, 6, 4}, {0, 2, 3, 1}, {0, 1, 5, 4}, {3, 2, 6, 7}, {7, 6, 4, 5}, {3, 7, 5, 1},
   };

   Point3F corners[8];
   for (U32 i = 0; i < 8; i++)
      corners[i].set(centre.x + (i & 4 ? halfExtent.x : -halfExtent.x),
                     centre.y + (i & 2 ? halfExtent.y : -halfExtent.y),
                     centre.z + (i & 1 ? halfExtent.z : -halfExtent.z));

   for (U32 f = 0; f < 6; f++)
   {
      glBegin(GL_LINE_LOOP);
      for (U32 k = 0; k < 4; k++)
      {
         const U32 c = faces[f][k];
         glColor3fv(cornerColours[c]);
         glVertex3f(corners[c].x, corners[c].y, corners[c].z);
      }
      glEnd();
   }
}
