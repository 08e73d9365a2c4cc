// Debug drawing of a plane hull: every cell's edges as lines, the starting box grey and the
// cells cut from it white.
#include "collision/planeHull.h"

#include "platform/glApi.h"

void PlaneHull::render() const
{
   glVertexPointer(3, GL_FLOAT, sizeof(Vertex), mVertexList.address());
   glEnableClientState(GL_VERTEX_ARRAY);
   glColor3f(0.5f, 0.5f, 0.5f);
   for (U32 v = 0; v < mVolumeList.size(); v++)
   {
      for (S32 e = mVolumeList[v].firstEdge; e >= 0; e = mEdgeList[e].next)
         glDrawElements(GL_LINES, 2, GL_UNSIGNED_INT, mEdgeList[e].vertex);
      glColor3f(1.0f, 1.0f, 1.0f);
   }
   glDisableClientState(GL_VERTEX_ARRAY);
}
