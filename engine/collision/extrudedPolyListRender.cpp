// Debug drawing of a swept test's result: each contact's normal as a yellow line.
#include "collision/extrudedPolyList.h"

#include "platform/glApi.h"

void ExtrudedPolyList::render() const
{
   if (!mCollisionList)
      return;
   glColor3f(1.0f, 1.0f, 0.0f);
   glBegin(GL_LINES);
   for (S32 i = 0; i < mCollisionList->count; i++)
   {
      const Collision& c = mCollisionList->collision[i];
      const Point3F tip = c.point + c.normal;
      glVertex3f(c.point.x, c.point.y, c.point.z);
      glVertex3f(tip.x, tip.y, tip.z);
   }
   glEnd();
}
