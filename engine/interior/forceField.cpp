/*
 * Fills a force field from one record, taking the values strictly in file order. Past the version
 * word no single result is tested: a failed cursor stays failed, so the one test at the end covers
 * the whole record.
 */
#include "interior/forceField.h"

#include "console/console.h"
#include "interior/difRead.h"

ForceField::ForceField() : mColor(0, 0, 0, 0), mBoundingBox(0, 0, 0, 0, 0, 0), mBoundingSphere(Point3F(0, 0, 0), 0)
{
}

bool ForceField::read(TSReadCursor& cursor)
{
   const U32 version = cursor.read<U32>("force field version");
   // A version word that could not be read is not reported as a wrong version; it falls through
   // and the last line answers false.
   if (cursor.ok() && version != 0)
   {
      // This path leaves the cursor unfailed, so a caller has to look at the result and not only
      // at the cursor.
      Con::errorf("ForceField::read: incompatible file version found.");
      return false;
   }
   mName = DifRead::internedString(cursor, "force field name");
   // The smallest name is its length byte alone, hence 1.
   DifRead::list(cursor, mTriggers, 1, "force field triggers",
                 [](TSReadCursor& c, StringTableEntry& name) { name = DifRead::internedString(c, "trigger name"); });
   mBoundingBox.min = DifRead::point(cursor);
   mBoundingBox.max = DifRead::point(cursor);
   mBoundingSphere.center = DifRead::point(cursor);
   mBoundingSphere.radius = cursor.read<F32>("force field sphere");

   // The planes as the interiors store theirs: a table of normals, then per plane a normal
   // index and a distance.
   Vector<Point3F> normals;
   DifRead::list(cursor, normals, 12, "force field normals", [](TSReadCursor& c, Point3F& n) { n = DifRead::point(c); });
   // The normals have to be read first, since each plane is resolved against them at once. With 5
   // normals, index 4 is the last one accepted; index 5 fails the cursor, which also ends the
   // list's loop.
   DifRead::list(cursor, mPlanes, 6, "force field planes", [&](TSReadCursor& c, PlaneF& plane) {
      const U16 normal = c.read<U16>("force field plane");
      const F32 d = c.read<F32>("force field plane");
      if (c.ok() && normal >= normals.size())
         c.fail("a force field plane names normal %u of %u", U32(normal), normals.size());
      else if (c.ok())
         plane.set(normals[normal].x, normals[normal].y, normals[normal].z, d);
   });
   DifRead::list(cursor, mPoints, 12, "force field points", [](TSReadCursor& c, Point3F& p) { p = DifRead::point(c); });
   DifRead::list(cursor, mBSPNodes, 6, "force field BSP nodes", [](TSReadCursor& c, BSPNode& n) {
      n.planeIndex = c.read<U16>("force field BSP node");
      n.frontIndex = c.read<U16>("force field BSP node");
      n.backIndex = c.read<U16>("force field BSP node");
   });
   // An element is 6 bytes in the file (U32 and U16), but alignment pads the struct to 8, so the
   // fields are read one by one instead of as a block.
   DifRead::list(cursor, mBSPSolidLeaves, 6, "force field solid leaves", [](TSReadCursor& c, BSPSolidLeaf& leaf) {
      leaf.surfaceIndex = c.read<U32>("force field solid leaf");
      leaf.surfaceCount = c.read<U16>("force field solid leaf");
   });
   DifRead::list(cursor, mWindings, "force field windings");
   // 4 + 1 + 2 + 1 + 4 = 12 bytes, in an order that differs from the struct's members.
   DifRead::list(cursor, mSurfaces, 12, "force field surfaces", [](TSReadCursor& c, Surface& s) {
      s.windingStart = c.read<U32>("force field surface");
      s.windingCount = c.read<U8>("force field surface");
      s.planeIndex = c.read<U16>("force field surface");
      s.surfaceFlags = c.read<U8>("force field surface");
      s.fanMask = c.read<U32>("force field surface");
   });
   DifRead::list(cursor, mSolidLeafSurfaces, "force field solid leaf surfaces");
   mColor = DifRead::color(cursor);
   return cursor.ok();
}
