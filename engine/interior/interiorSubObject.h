// InteriorSubObject: a special part of an interior record that behaves like a small scene object
// of its own; the mirror (MirrorSubObject) is the only kind. The record holds the sub-objects
// read with it as templates; every placed instance clones them for itself, and a clone knows
// its instance (a template knows none and stands at the identity).
//
// In an interior record a sub-object is a U32 key naming its kind (1: mirror), then its own
// fields; readSubObject is the factory the record reader calls.
#pragma once

#include "sceneGraph/sceneState.h"
#include "sim/sceneObject.h"

class Interior;
class InteriorInstance;
class Stream;
class TSReadCursor;

/// The render request of a sub-object: the detail level of the instance it was made for.
class SubObjectRenderImage : public SceneRenderImage
{
public:
   U32 detailLevel = 0;
};

class InteriorSubObject : public SceneObject
{
   typedef SceneObject Parent;

public:
   /// Keys of the kinds in an interior stream.
   enum StreamKey : U32
   {
      MirrorSubObjectKey = 1,
   };

   /// The sub-object at the cursor: its key, then its kind's fields. Null, with a console error
   /// for an unknown key, when it cannot be made or read.
   static InteriorSubObject* readSubObject(TSReadCursor& cursor);

   using Parent::write; // the object's script form, beside the stream form below

   virtual U32 getStreamKey() const = 0;
   /// The kind's fields; the base answers whether the stream is in a good state.
   virtual bool read(Stream& stream);
   virtual bool write(Stream& stream) const;
   virtual bool isDetailDependent() const = 0;
   /// The local zone of the sub-object in its interior (0: outside).
   virtual U32 getZone() const = 0;
   /// The owning instance moved or was scaled.
   virtual void transformChanged() {}
   /// A render request for the pass seen from the camera (object space, unscaled), which the
   /// instance inserts; null when the sub-object draws nothing in it.
   virtual SubObjectRenderImage* getRenderImage(SceneState* state, const Point3F& camera);
   /// A copy for one placed instance.
   virtual InteriorSubObject* clone(InteriorInstance* instance) const = 0;
   /// Whether what the sub-object indexes exists in the record that holds it; the failure's text
   /// otherwise.
   virtual const char* validate(const Interior& interior) const = 0;
   /// Whether what the sub-object names in the resource's other detail levels exists there,
   /// checked once all are read; the failure's text otherwise.
   virtual const char* validateDetails(const Vector<Interior*>& details) const = 0;

   InteriorInstance* getInstance() const { return mInstance; }
   /// The owning instance's scale, (1, 1, 1) without one.
   Point3F getInstanceScale() const;
   /// The owning instance's transform, the identity without one.
   const MatrixF& getInstanceTransform() const;

protected:
   InteriorInstance* mInstance = nullptr;
};
