// Debug drawing of a clipped poly list: the kept polygons filled in translucent red, then
// outlined in grey.
#include "collision/clippedPolyList.h"

#include "platform/glApi.h"

// Position takes 12 bytes and the mask 4; glVertexPointer steps over the mask by this stride, so a
// field added to Vertex trips the check.
static_assert(sizeof(ClippedPolyList::Vertex) == 16, "vertices are drawn as an array with a 16-byte stride");

void ClippedPolyList::render() const
{
   glVertexPointer(3, GL_FLOAT, sizeof(Vertex), mVertexList.address());
   glEnableClientState(GL_VERTEX_ARRAY);

   glColor4f(1.0f, 0.0f, 0.0f, 0.25f);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glDisable(GL_CULL_FACE);
   for (U32 i = 0; i < mPolyList.size(); i++)
      drawPoly(GL_POLYGON, mPolyList[i]);

   glColor3f(0.6f, 0.6f, 0.6f);
   glDisable(GL_BLEND);
   for (U32 i = 0; i < mPolyList.size(); i++)
      drawPoly(GL_LINE_LOOP, mPolyList[i]);

   glDisableClientState(GL_VERTEX_ARRAY);
}

void ClippedPolyList::drawPoly(U32 mode, const Poly& poly) const
{
   // vertexStart counts indices, not bytes: a start of 6 skips 24 bytes. Both arrays are read from
   // client memory, so no buffer object may be bound.
   glDrawElements(mode, GLsizei(poly.vertexCount), GL_UNSIGNED_INT, mIndexList.address() + poly.vertexStart);
}

