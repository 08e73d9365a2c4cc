/*
 * Loads, saves, copies and checks the stored description of a mirror. Reading and writing go
 * through the same six fields in the same order, so a change to one side needs the same change in
 * the other. The two validation methods share the surface range test and return null for a fit
 * mirror, else the text of the first check that failed.
 */
#include "interior/mirrorSubObject.h"

#include "core/stream.h"
#include "interior/interior.h"

IMPLEMENT_CONOBJECT(MirrorSubObject);

MirrorSubObject::MirrorSubObject()
{
   mTypeMask = 1; // a static object
}

bool MirrorSubObject::read(Stream& stream)
{
   if (stream.getStatus() != StreamOk)
      return false;
   stream.read(&mDetailLevel);
   stream.read(&mZone);
   stream.read(&mAlphaLevel);
   stream.read(&mSurfaceCount);
   stream.read(&mSurfaceStart);
   stream.read(&mCentroid);
   return true;
}

bool MirrorSubObject::write(Stream& stream) const
{
   if (stream.getStatus() != StreamOk)
      return false;
   stream.write(mDetailLevel);
   stream.write(mZone);
   stream.write(mAlphaLevel);
   stream.write(mSurfaceCount);
   stream.write(mSurfaceStart);
   stream.write(mCentroid);
   return true;
}

InteriorSubObject* MirrorSubObject::clone(InteriorInstance* instance) const
{
   // The reflection is left out: the copy starts with it marked stale and computes its own from
   // its instance's transform.
   MirrorSubObject* copy = new MirrorSubObject;
   copy->mDetailLevel = mDetailLevel;
   copy->mZone = mZone;
   copy->mAlphaLevel = mAlphaLevel;
   copy->mCentroid = mCentroid;
   copy->mSurfaceCount = mSurfaceCount;
   copy->mSurfaceStart = mSurfaceStart;
   copy->mInstance = instance;
   return copy;
}

bool MirrorSubObject::surfacesFit(const Interior& interior) const
{
   // Testing the start first keeps the unsigned subtraction from wrapping. With 10 surfaces, start
   // 8 and count 3 fail because 3 > 2.
   return mSurfaceCount != 0 && mSurfaceStart <= interior.getNumSurfaces() &&
          mSurfaceCount <= interior.getNumSurfaces() - mSurfaceStart;
}

const char* MirrorSubObject::validate(const Interior& interior) const
{
   if (!surfacesFit(interior))
      return "the mirror's surfaces lie outside the record";
   if (mZone != 0 && mZone >= interior.getNumZones())
      return "the mirror's zone is not one of the record's";
   return nullptr;
}

const char* MirrorSubObject::validateDetails(const Vector<Interior*>& details) const
{
   if (mDetailLevel >= details.size())
      return "the mirror's detail level is not one of the resource's";
   if (!surfacesFit(*details[mDetailLevel]))
      return "the mirror's surfaces lie outside the interior of its detail level";
   return nullptr;
}
