// Debug drawing of a polyhedron's sweep: the side walls swept by its leading edges.
#include "collision/polyhedron.h"

#include "platform/glApi.h"

namespace
{
void vertex(const Point3F& p)
{
   glVertex3f(p.x, p.y, p.z);
}
} // namespace

void Polyhedron::renderExtrusion(const Point3F& vector, F32 length) const
{
   for (U32 i = 0; i < edgeList.size(); i++)
   {
      const Edge& edge = edgeList[i];
      // An edge is drawn when at least one of its faces looks along the move; a dot product of 0
      // does not count. For an upright box moved along +x only plane 2 qualifies, which leaves its
      // four edges.
      if (!(mDot(planeList[edge.face[0]], vector) > 0.0f || mDot(planeList[edge.face[1]], vector) > 0.0f))
         continue;

      const Point3F& a = pointList[edge.vertex[0]];
      const Point3F& b = pointList[edge.vertex[1]];
      // Set again for every edge, since the yellow line below changes the current colour.
      glColor3f(0.5f, 0.5f, 0.5f);
      glBegin(GL_LINE_LOOP);
      vertex(a);
      vertex(b);
      vertex(b + vector);
      vertex(a + vector);
      glEnd();

      if (length <= 1.0f)
      {
         const Point3F reach = vector * length;
         glColor3f(0.5f, 0.5f, 0.0f);
         glBegin(GL_LINES);
         vertex(a + reach);
         vertex(b + reach);
         glEnd();
      }
   }
}
