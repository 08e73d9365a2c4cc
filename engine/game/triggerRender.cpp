// Trigger drawing: the editor's view of a trigger as translucent green walls, shown only when
// the preference asks for every trigger to be drawn.
#include "game/trigger.h"

#include "dgl/dgl.h"
#include "dgl/dglDrawScope.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"

bool Trigger::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (!state->isObjectRendered(this))
      return false;
   state->insertTranslucentImage(this);
   return false;
}

void Trigger::renderObject(SceneState* state, SceneRenderImage*)
{
   if (!smRenderAllTriggers)
      return;
   const DglDrawScope scope;
   state->setupBaseProjection();
   dglMultMatrix(getTransform());

   // The side walls of the box the default edge vectors span, scaled: x 0..sx, y -sy..0.
   const Point3F& s = getScale();
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glColor4f(0.5f, 1.0f, 0.5f, 0.1f);
   glBegin(GL_QUAD_STRIP);
   glVertex3f(0.0f, -s.y, 0.0f);
   glVertex3f(0.0f, -s.y, s.z);
   glVertex3f(s.x, -s.y, 0.0f);
   glVertex3f(s.x, -s.y, s.z);
   glVertex3f(s.x, 0.0f, 0.0f);
   glVertex3f(s.x, 0.0f, s.z);
   glVertex3f(0.0f, 0.0f, 0.0f);
   glVertex3f(0.0f, 0.0f, s.z);
   glVertex3f(0.0f, -s.y, 0.0f);
   glVertex3f(0.0f, -s.y, s.z);
   glEnd();
   glDisable(GL_BLEND);
   glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
