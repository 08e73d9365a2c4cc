/*
 * Turns the key at the cursor into a sub-object whose own read takes the fields that follow, and
 * supplies the base answers, which without an owning instance are unit scale and the identity
 * transform.
 */
#include "interior/interiorSubObject.h"

#include "console/console.h"
#include "core/stream.h"
#include "interior/difRead.h"
#include "interior/interiorInstance.h"
#include "interior/mirrorSubObject.h"

InteriorSubObject* InteriorSubObject::readSubObject(TSReadCursor& cursor)
{
   const U32 key = cursor.read<U32>("sub-object key");
   if (!cursor.ok())
      return nullptr;
   if (key != MirrorSubObjectKey)
   {
      Con::errorf("Bad key in subObject stream!");
      return nullptr;
   }
   InteriorSubObject* object = new MirrorSubObject;
   if (!DifRead::throughStream(cursor, "mirror", [&](Stream& stream) { return object->read(stream); }))
   {
      // Until it is returned the object belongs to this function alone, so a failed read must free
      // it here.
      delete object;
      return nullptr;
   }
   return object;
}

bool InteriorSubObject::read(Stream& stream)
{
   return stream.getStatus() == StreamOk;
}

bool InteriorSubObject::write(Stream& stream) const
{
   return stream.getStatus() == StreamOk;
}

Point3F InteriorSubObject::getInstanceScale() const
{
   return mInstance ? mInstance->getScale() : Point3F(1, 1, 1);
}

const MatrixF& InteriorSubObject::getInstanceTransform() const
{
   // Static because a reference is returned, which has to outlive the call.
   static const MatrixF identity(true);
   return mInstance ? mInstance->getTransform() : identity;
}

SubObjectRenderImage* InteriorSubObject::getRenderImage(SceneState*, const Point3F&)
{
   return nullptr;
}
