// A world editor with a fixed camera and plain boxes in the server container, for the editor's
// window tests and its overlay benchmark. Include it in one source file of a program: it
// registers its two classes.
#pragma once

#include "editor/worldEditor.h"
#include "fixedCamera.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"

/// A world editor with the fixed camera.
class FixedCameraWorldEditor : public FixedCamera<WorldEditor>
{
   typedef WorldEditor Parent;

public:
   DECLARE_CONOBJECT(FixedCameraWorldEditor);
};

IMPLEMENT_CONOBJECT(FixedCameraWorldEditor);

/// A static scene object with a box about its origin, of side 2 unless sHalfSide says otherwise
/// when it is made.
class EditorTestBox : public SceneObject
{
   typedef SceneObject Parent;

public:
   DECLARE_CONOBJECT(EditorTestBox);
   static inline F32 sHalfSide = 1.0f;

   EditorTestBox()
   {
      mTypeMask |= StaticObjectType;
      mObjectBox = Box3F(-sHalfSide, -sHalfSide, -sHalfSide, sHalfSide, sHalfSide, sHalfSide);
   }
   bool onAdd() override
   {
      if (!SceneObject::onAdd())
         return false;
      resetWorldBox();
      addToScene();
      return true;
   }
   void onRemove() override
   {
      removeFromScene();
      SceneObject::onRemove();
   }
};

IMPLEMENT_CONOBJECT(EditorTestBox);
