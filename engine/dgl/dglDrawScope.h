// DglDrawScope: what a scene object's drawing saves before it sets up its own view and puts back
// when it is done: the viewport and the projection and model-view matrices.
#pragma once

#include "dgl/dgl.h"
#include "platform/glApi.h"

class DglDrawScope
{
public:
   DglDrawScope()
   {
      dglGetViewport(&mViewport);
      glMatrixMode(GL_PROJECTION);
      glPushMatrix();
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
   }
   ~DglDrawScope()
   {
      glMatrixMode(GL_PROJECTION);
      glPopMatrix();
      glMatrixMode(GL_MODELVIEW);
      glPopMatrix();
      dglSetViewport(mViewport);
   }
   DglDrawScope(const DglDrawScope&) = delete;
   DglDrawScope& operator=(const DglDrawScope&) = delete;

private:
   RectI mViewport;
};
