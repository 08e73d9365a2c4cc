// Flares: their render image, view, line of sight, fade, blending and quad.
#include "game/fx/fxFlare.h"

#include "collision/rayInfo.h"
#include "dgl/dgl.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"
#include "sim/container.h"
#include "sim/objectTypes.h"

namespace fxFlare
{
// The image is allocated here and handed to the state; nothing here frees it.
void queueImage(SceneState* state, SceneObject* object, S32 sortType)
{
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = object;
   image->isTranslucent = true;
   image->sortType = sortType;
   state->insertRenderImage(image);
}

bool isInSight(const Point3F& point, bool thirdPerson, U32 mask, SceneObject* ignored)
{
   GameConnection* connection = GameConnection::getServerConnection();
   ShapeBase* control = connection ? connection->getControlObject() : nullptr;
   if (!control || !(control->getType() & (CameraObjectType | PlayerObjectType | VehicleObjectType)))
      return false;
   const bool firstPerson = control->isFirstPerson();
   MatrixF eye;
   // The refusals all come before collision is switched off, so no early return can leave an
   // object without it.
   if ((!firstPerson && !thirdPerson) || !connection->getControlCameraTransform(0.0f, &eye))
      return false;
   // In first person the ray starts at the control object's own eye and could hit that object at
   // once. Each disable below needs its enable after the cast.
   if (firstPerson)
      control->disableCollision();
   if (ignored)
      ignored->disableCollision();
   RayInfo hit;
   const bool blocked = gClientContainer.castRay(eye.getPosition(), point, mask, &hit);
   if (ignored)
      ignored->enableCollision();
   if (firstPerson)
      control->enableCollision();
   return !blocked;
}

F32 stepFade(F32 fade, bool visible, F32 dt, F32 fadeTime)
{
   // With fade 0.9, dt 0.1 and fadeTime 0.4 the step is 0.25, and the result stops at 1 instead of
   // 1.15.
   const F32 step = fadeTime > 0.0f ? dt / fadeTime : 1.0f;
   if (visible && fade < 1.0f)
      return fade + step < 1.0f ? fade + step : 1.0f;
   if (!visible && fade > 0.0f)
      return fade - step > 0.0f ? fade - step : 0.0f;
   return fade;
}

bool setBlendFunction(S32 mode)
{
   switch (mode)
   {
   case 1:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      return true;
   case 2:
      glBlendFunc(GL_ONE, GL_ONE);
      return true;
   // Mode 0 shares this branch with unknown modes; only the return value tells them apart.
   default:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      return mode == 0;
   }
}

void drawQuad(F32 size, F32 rotation)
{
   // The turn is multiplied into the current matrix and not undone here, so a second quad drawn in
   // the same placement would add its turn to this one.
   if (rotation != 0.0f)
      glRotatef(rotation, 0.0f, 1.0f, 0.0f);
   glBegin(GL_QUADS);
   glTexCoord2f(0.0f, 0.0f);
   glVertex3f(-size, 0.0f, size);
   glTexCoord2f(1.0f, 0.0f);
   glVertex3f(size, 0.0f, size);
   glTexCoord2f(1.0f, 1.0f);
   glVertex3f(size, 0.0f, -size);
   glTexCoord2f(0.0f, 1.0f);
   glVertex3f(-size, 0.0f, -size);
   glEnd();
}

Placement::Placement(SceneState* state, const Point3F& point)
{
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   // Saved before the base projection is set up, so that the destructor can put back the caller's
   // viewport.
   dglGetViewport(&mViewport);
   state->setupBaseProjection();
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   Point3F screen;
   // Both this projection and the modelview read below need the caller's model-view, so they must
   // come before dglLoadMatrix replaces it.
   mProjects = dglPointToScreen(point, screen);
   // The point's place in the camera's frame, with the camera's axes: the quad faces the viewer.
   MatrixF modelview;
   dglGetModelview(&modelview);
   Point3F inCamera;
   modelview.mulP(point, &inCamera);
   MatrixF facing(true);
   facing.setPosition(inCamera);
   dglLoadMatrix(facing);
}

Placement::~Placement()
{
   // Each pop names its matrix stack first, whatever mode the drawing left; model-view is the mode
   // left at the end.
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   dglSetViewport(mViewport);
}
} // namespace fxFlare
