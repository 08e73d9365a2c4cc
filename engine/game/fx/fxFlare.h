// What the animated light's flare and the sun's flares share: the render image that queues
// them, the view they are drawn in (a square facing the viewer at a world point), the line of
// sight that shows or hides them, their fade, blend modes and the quad itself.
#pragma once

#include "core/color.h"
#include "math/mMatrix.h"
#include "math/mRect.h"

class SceneObject;
class SceneState;

namespace fxFlare
{
/// Queues one translucent image of the object with the sort type.
void queueImage(SceneState* state, SceneObject* object, S32 sortType);

/// Whether the point is seen from the control camera: the client's control object is a
/// camera, a player or a vehicle, it is in first person or thirdPerson is set, and a ray from
/// the control camera to the point meets nothing of the mask. The first-person control
/// object, and the ignored object, take no part in the ray.
bool isInSight(const Point3F& point, bool thirdPerson, U32 mask, SceneObject* ignored);

/// The fade moved towards 1 while visible and towards 0 while not, by dt / fadeTime, within
/// 0..1; a fade time that is not above 0 gets there in one step.
F32 stepFade(F32 fade, bool visible, F32 dt, F32 fadeTime);

/// The luminance of a colour's red, green and blue.
inline F32 luminance(const ColorF& colour)
{
   return 0.212671f * colour.red + 0.71516f * colour.green + 0.072169f * colour.blue;
}

/// The GL blend function of a flare blend mode (0: source alpha, one; 1: source alpha, one
/// minus source alpha; 2: one, one); false for another mode, which blends as 0.
bool setBlendFunction(S32 mode);

/// The quad of a flare of half-width size in the plane of the screen, turned by rotation
/// degrees about the view axis when that is not 0.
void drawQuad(F32 size, F32 rotation);

/// While it lives, the view of a flare: the state's base projection, and a model-view whose
/// origin is the point and whose axes are the camera's, so the quad faces the viewer. Ends
/// with the matrices and the viewport as they were.
class Placement
{
public:
   Placement(SceneState* state, const Point3F& point);
   ~Placement();
   Placement(const Placement&) = delete;
   Placement& operator=(const Placement&) = delete;

   /// Whether the point projected to the screen.
   bool projects() const { return mProjects; }

private:
   RectI mViewport;
   bool mProjects = false;
};
} // namespace fxFlare
