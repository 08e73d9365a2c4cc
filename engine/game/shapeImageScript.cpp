// The script methods of ShapeBase's mounted images. A slot outside 0-3 gives the method's
// failure value and does nothing; image arguments must name a ShapeBaseImageData.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "game/shapeBase.h"
#include <cstdio>
#include <cstdlib>

namespace
{
/// The slot argument, or -1 outside 0-3.
S32 imageSlotArg(const char* text)
{
   // strtol reads leading digits and gives 0 when there are none, so "2" is slot 2 and a text
   // without a number is slot 0. A slot that passes is never negative, which makes the later casts
   // to U32 harmless.
   const S32 slot = S32(std::strtol(text, nullptr, 10));
   return slot >= 0 && slot < ShapeBase::MaxMountedImages ? slot : -1;
}

ShapeBaseImageData* imageArg(const char* text)
{
   ShapeBaseImageData* image = nullptr;
   return Sim::findObject(text, image) ? image : nullptr;
}

/// A tagged-string text (the tag byte and the tag's number) as its handle; none otherwise.
NetStringHandle skinTagArg(const char* text)
{
   if (text[0] != StringTagPrefixByte)
      return NetStringHandle();
   // The number starts after the prefix byte: that byte followed by "12" gives the handle of tag
   // 12.
   return NetStringHandle::fromId(U32(std::strtoul(text + 1, nullptr, 10)));
}

const char* pointText(const Point3F& v)
{
   // The text has to outlive this call, so it goes into a console return buffer and not a local
   // array. Three %g numbers take at most 13 characters each, well within 100.
   char* buffer = Con::getReturnBuffer(100);
   std::snprintf(buffer, 100, "%g %g %g", v.x, v.y, v.z);
   return buffer;
}
} // namespace

// argv[0] is the method and argv[1] the object, so the script's own arguments start at argv[2]. An
// argc of 4 is image and slot alone, 5 adds the loaded flag and 6 a skin.
ConsoleMethod(ShapeBase, mountImage, bool, 4, 6)
{
   ShapeBaseImageData* image = imageArg(argv[2]);
   const S32 slot = imageSlotArg(argv[3]);
   if (!image || slot < 0)
      return false;
   // The loaded flag is read only when it is the last argument.
   const bool loaded = argc == 5 ? Platform::atob(argv[4]) : true;
   const NetStringHandle skin = argc == 6 ? skinTagArg(argv[5]) : NetStringHandle();
   return object->mountImage(image, U32(slot), loaded, skin);
}

ConsoleMethod(ShapeBase, unmountImage, bool, 3, 3)
{
   const S32 slot = imageSlotArg(argv[2]);
   // The slot test comes first and short-circuits, so the object never sees the -1 of a bad slot.
   return slot >= 0 && object->unmountImage(U32(slot));
}

ConsoleMethod(ShapeBase, getMountedImage, S32, 3, 3)
{
   const S32 slot = imageSlotArg(argv[2]);
   const ShapeBaseImageData* image = slot >= 0 ? object->getMountedImage(U32(slot)) : nullptr;
   // 0 stands for an empty or bad slot, which script can test as false.
   return image ? S32(image->getId()) : 0;
}

ConsoleMethod(ShapeBase, getPendingImage, S32, 3, 3)
{
   const S32 slot = imageSlotArg(argv[2]);
   const ShapeBaseImageData* image = slot >= 0 ? object->getPendingImage(U32(slot)) : nullptr;
   return image ? S32(image->getId()) : 0;
}

ConsoleMethod(ShapeBase, isImageFiring, bool, 3, 3)
{
   const S32 slot = imageSlotArg(argv[2]);
   return slot >= 0 && object->isImageFiring(U32(slot));
}

ConsoleMethod(ShapeBase, isImageMounted, bool, 3, 3)
{
   const ShapeBaseImageData* image = imageArg(argv[2]);
   // A name that does not resolve to an image gives false without asking the object.
   return image && object->isImageMounted(image);
}

ConsoleMethod(ShapeBase, getMountSlot, S32, 3, 3)
{
   const ShapeBaseImageData* image = imageArg(argv[2]);
   // Here -1 is the failure value, because 0 is a real slot.
   return image ? object->getMountSlot(image) : -1;
}

ConsoleMethod(ShapeBase, getImageSkinTag, S32, 3, 3)
{
   const S32 slot = imageSlotArg(argv[2]);
   return slot >= 0 ? S32(object->getImageSkinTag(U32(slot)).getIndex()) : -1;
}

ConsoleMethod(ShapeBase, getImageState, const char*, 3, 3)
{
   const S32 slot = imageSlotArg(argv[2]);
   if (slot < 0)
      return "Error";
   const char* state = object->getImageState(U32(slot));
   // A null state name becomes an empty text, which script can tell from the "Error" of a bad
   // slot.
   return state ? state : "";
}

ConsoleMethod(ShapeBase, getImageTrigger, bool, 3, 3)
{
   const S32 slot = imageSlotArg(argv[2]);
   return slot >= 0 && object->getImageTriggerState(U32(slot));
}

ConsoleMethod(ShapeBase, setImageTrigger, bool, 4, 4)
{
   const S32 slot = imageSlotArg(argv[2]);
   if (slot < 0)
      return false;
   object->setImageTriggerState(U32(slot), Platform::atob(argv[3]));
   // Returns the state read back from the object, so script sees whether the change took hold. The
   // ammo and loaded setters return the requested value instead.
   return object->getImageTriggerState(U32(slot));
}

ConsoleMethod(ShapeBase, getImageAmmo, bool, 3, 3)
{
   const S32 slot = imageSlotArg(argv[2]);
   return slot >= 0 && object->getImageAmmoState(U32(slot));
}

ConsoleMethod(ShapeBase, setImageAmmo, bool, 4, 4)
{
   const S32 slot = imageSlotArg(argv[2]);
   if (slot < 0)
      return false;
   const bool ammo = Platform::atob(argv[3]);
   object->setImageAmmoState(U32(slot), ammo);
   return ammo;
}

ConsoleMethod(ShapeBase, getImageLoaded, bool, 3, 3)
{
   const S32 slot = imageSlotArg(argv[2]);
   return slot >= 0 && object->getImageLoadedState(U32(slot));
}

ConsoleMethod(ShapeBase, setImageLoaded, bool, 4, 4)
{
   const S32 slot = imageSlotArg(argv[2]);
   if (slot < 0)
      return false;
   const bool loaded = Platform::atob(argv[3]);
   object->setImageLoadedState(U32(slot), loaded);
   return loaded;
}

ConsoleMethod(ShapeBase, getMuzzleVector, const char*, 3, 3)
{
   const S32 slot = imageSlotArg(argv[2]);
   // A bad slot still gives a usable unit vector, along y.
   if (slot < 0)
      return "0 1 0";
   Point3F vector;
   object->getMuzzleVector(U32(slot), &vector);
   return pointText(vector);
}

ConsoleMethod(ShapeBase, getMuzzlePoint, const char*, 3, 3)
{
   const S32 slot = imageSlotArg(argv[2]);
   // The failure value is the origin, which script cannot tell from a muzzle that really is there.
   if (slot < 0)
      return "0 0 0";
   Point3F point;
   object->getMuzzlePoint(U32(slot), &point);
   return pointText(point);
}
