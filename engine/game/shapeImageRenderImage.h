// ShapeImageRenderImage: the render image a shape-based object queues for one of its mounted
// images, so that its drawing knows which slot to draw.
#pragma once

#include "sceneGraph/sceneState.h"

class ShapeBase;

class ShapeImageRenderImage : public SceneRenderImage
{
public:
   ShapeBase* shape = nullptr; ///< the owner, also the image's object
   U32 index = 0;              ///< the image slot
};
