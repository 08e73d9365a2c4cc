// The audio emitter's drawing for the world editor: a cube, green while the sound plays within
// hearing, and for positioned sounds a point cloud of the cone and the distances, slowly
// turning. Nothing is drawn while the editor is not active.
#include "game/audioEmitter.h"
#include "dgl/dgl.h"
#include "math/mMathFn.h"
#include "game/trigger.h"
#include "platform/glApi.h"
#include "platform/platformAL.h"
#include "sceneGraph/sceneState.h"

namespace
{
/// Points along one ray of the cloud: the emitter and ten steps out to the far distance.
const S32 PointsPerRay = 11;

/// The points of one ray from the emitter along its y axis, turned by azimuth and elevation;
/// shaded rays are red up to the near distance and fade beyond.
void drawRay(F32 azimuth, F32 elevation, F32 step, const AudioSourceDescription& d, bool shaded)
{
   glPushMatrix();
   glRotatef(azimuth, 0.0f, 1.0f, 0.0f);
   glRotatef(elevation, 1.0f, 0.0f, 0.0f);
   glBegin(GL_POINTS);
   for (S32 i = 0; i < PointsPerRay; i++)
   {
      const F32 distance = step * F32(i);
      if (shaded && distance > d.mReferenceDistance)
         glColor4f(d.mReferenceDistance / distance, 0.0f, 0.0f, 1.0f);
      else if (shaded)
         glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
      glVertex3f(0.0f, distance, 0.0f);
   }
   glEnd();
   glPopMatrix();
}

/// The rays of every 30 degrees of azimuth at elevations from `from` down to `to` (the last at
/// `to`) in steps of stepDegrees.
void drawShell(S32 from, S32 to, S32 stepDegrees, F32 step, const AudioSourceDescription& d, bool shaded)
{
   // Angles that arrived from a server may be anything: the shell stays within a half turn.
   from = mClamp(from, 0, 180);
   to = mClamp(to, 0, from);
   for (S32 azimuth = 0; azimuth < 360; azimuth += 30)
      for (S32 elevation = from;; elevation -= stepDegrees)
      {
         if (elevation < to)
            elevation = to;
         drawRay(F32(azimuth), F32(elevation), step, d, shaded);
         if (elevation <= to)
            break;
      }
}
} // namespace

bool AudioEmitter::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (!gEditorActive || !state->isObjectRendered(this))
      return false;
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   state->insertRenderImage(image);
   return false;
}

bool AudioEmitter::isHeard() const
{
   const U32 source = Audio::findSource(mAudioHandle);
   if (source == Audio::InvalidSource)
      return false;
   ALint state = AL_STOPPED;
   alGetSourcei(source, AL_SOURCE_STATE, &state);
   if (state != AL_PLAYING)
      return false;
   ALfloat listener[3] = {}, position[3] = {}, maxDistance = 0.0f;
   alGetListenerfv(AL_POSITION, listener);
   alGetSourcefv(source, AL_POSITION, position);
   alGetSourcef(source, AL_MAX_DISTANCE, &maxDistance);
   const Point3F offset(position[0] - listener[0], position[1] - listener[1], position[2] - listener[2]);
   return offset.len() < maxDistance;
}

void AudioEmitter::renderObject(SceneState* state, SceneRenderImage*)
{
   // Corner k takes +1 on x for bit 0, on y for bit 1, on z for bit 2.
   static const U8 faces[6][4] = {{4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}, {0, 2, 3, 1}};
   state->setupObjectProjection(this);
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   dglMultMatrix(getRenderTransform());
   glScalef(mObjectScale.x, mObjectScale.y, mObjectScale.z);
   glDisable(GL_CULL_FACE);
   if (isHeard())
      glColor4f(0.2f, 1.0f, 0.2f, 1.0f);
   else
      glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
   glBegin(GL_QUADS);
   for (const auto& face : faces)
      for (const U8 k : face)
         glVertex3f((k & 1) ? 1.0f : -1.0f, (k & 2) ? 1.0f : -1.0f, (k & 4) ? 1.0f : -1.0f);
   glEnd();
   if (mDescription.mIs3D && (mEnableVisualFeedback || isSelected()))
      renderVisualFeedback();
   glPopMatrix();
}

void AudioEmitter::renderVisualFeedback()
{
   GLfloat pointSize = 1.0f, lineWidth = 1.0f, color[4] = {};
   glGetFloatv(GL_POINT_SIZE, &pointSize);
   glGetFloatv(GL_LINE_WIDTH, &lineWidth);
   glGetFloatv(GL_CURRENT_COLOR, color);
   glPushMatrix();
   mSpinAngle += 1.0f;
   if (mSpinAngle >= 360.0f)
      mSpinAngle = 0.0f;
   glRotatef(mSpinAngle, 0.0f, 1.0f, 0.0f);

   const AudioSourceDescription& d = mDescription;
   const F32 step = d.mMaxDistance / 10.0f;
   glPointSize(6.0f);
   drawShell(d.mConeInsideAngle / 2, 0, 10, step, d, true);
   if (d.mConeOutsideVolume != 0.0f)
   {
      glPointSize(5.0f);
      glColor4f(1.0f, 0.0f, 1.0f, 1.0f);
      drawShell(d.mConeOutsideAngle / 2, d.mConeInsideAngle / 2, 20, step, d, false);
      glPointSize(4.0f);
      glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
      drawShell(180, d.mConeOutsideAngle / 2, 20, step, d, false);
   }

   glPopMatrix();
   glColor4fv(color);
   glLineWidth(lineWidth);
   glPointSize(pointSize);
}
