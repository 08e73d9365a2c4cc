// Interior::read: the interior record, row by row, for record versions 0 to 14. Widths that
// changed between versions are widened to the one form the model holds: BSP children are U16
// below version 14 (with the leaf bits of that version), surface and null-surface winding
// counts, light-map rectangles and light-map indices are U8 below version 13. Light maps are
// turned into RGB as they are read (grey and RGBA pictures occur).
#include "interior/interior.h"

#include "console/console.h"
#include "constructor/constructorSimpleMesh.h"
#include "dgl/gBitmap.h"
#include "dgl/materialList.h"
#include "interior/difRead.h"
#include "interior/interiorSubObject.h"

namespace
{
// Shared by readRecord and readVehicleCollision, which both refuse a version above
// MaxRecordVersion before they read any list.
const char* const IncompatibleVersion = "Interior::read: incompatible file version found.";

/// Encoded sizes of the record's elements, by version where they vary.
U64 bspNodeBytes(U32 version)
{
   // A plane index and two children: 10 bytes from version 14 on, 6 below. The sums in these
   // helpers follow the reads of the matching reader, so a field added there needs its term here.
   return version >= 14 ? 2 + 4 + 4 : 2 + 2 + 2;
}

U64 zoneBytes(U32 version)
{
   // The two 4-byte terms that only the long form has are the static-mesh start and count: 20
   // bytes against 12.
   return version >= 12 ? 2 + 2 + 4 + 2 + 4 + 4 + 2 : 2 + 2 + 4 + 2 + 2;
}

bool hasExtraSurfaceData(U32 version)
{
   // Decides two things that must agree with the file: the extra flag byte that closes a surface,
   // and the second picture stored after a light map. Version 0 and versions 2 to 11 have neither.
   return version == 1 || version >= 12;
}

U64 surfaceBytes(U32 version)
{
   const U64 wide = version >= 13 ? 4 : 1;
   // Five fields change width: the winding count and the four light-map rectangle values. A
   // surface takes 54 bytes in version 13, 39 in version 12 and 38 in version 2, which also lacks
   // the extra byte.
   return 4 + wide + 2 + 2 + 4 + 1 + 4 + (2 + 4 + 4) + 2 + 4 + 4 * wide + (hasExtraSurfaceData(version) ? 1 : 0);
}

U64 nullSurfaceBytes(U32 version)
{
   return 4 + 2 + 1 + (version >= 13 ? 4 : 1);
}

U64 hullBytes(bool withStaticMeshFlag)
{
   // Comes to 52 bytes, or 53 with the flag. Vehicle hulls use the short form whatever the
   // version.
   return 4 + 2 + 6 * 4 + 4 + 2 + 4 + 4 + 4 + 4 + (withStaticMeshFlag ? 1 : 0);
}

/// The smallest static mesh: six empty lists, no material list, no textures, the two flags,
/// bounds, transform and scale.
const U64 MinStaticMeshBytes = 6 * 4 + 1 + 4 + 2 + (6 + 16 + 3) * 4;

/// A value of 1 byte below version 13, of 4 from 13 on.
U32 readWide(TSReadCursor& cursor, U32 version, const char* what)
{
   return version >= 13 ? cursor.read<U32>(what) : U32(cursor.read<U8>(what));
}

void readHull(TSReadCursor& cursor, Interior::ConvexHull& hull, bool withStaticMeshFlag)
{
   hull.hullStart = cursor.read<U32>("hull");
   hull.hullCount = cursor.read<U16>("hull");
   F32 bounds[6];
   // The six floats are stored as min and max per axis, x first, not as a min corner followed by a
   // max corner; the assignments below depend on that order.
   cursor.take(bounds, sizeof(bounds), "hull bounds");
   hull.minX = bounds[0];
   hull.maxX = bounds[1];
   hull.minY = bounds[2];
   hull.maxY = bounds[3];
   hull.minZ = bounds[4];
   hull.maxZ = bounds[5];
   hull.surfaceStart = cursor.read<U32>("hull");
   hull.surfaceCount = cursor.read<U16>("hull");
   hull.planeStart = cursor.read<U32>("hull");
   hull.polyListPlaneStart = cursor.read<U32>("hull");
   hull.polyListPointStart = cursor.read<U32>("hull");
   hull.polyListStringStart = cursor.read<U32>("hull");
   // Not part of the record, so it is given a start value here and has no term in hullBytes.
   hull.searchTag = 0;
   // The && stops before the read when the flag is not stored, so no byte is taken and the next
   // hull starts at the right place.
   hull.staticMesh = withStaticMeshFlag && cursor.read<U8>("hull") != 0;
}

void readNullSurface(TSReadCursor& cursor, Interior::NullSurface& surface, bool wideCount)
{
   surface.windingStart = cursor.read<U32>("null surface");
   surface.planeIndex = cursor.read<U16>("null surface");
   surface.surfaceFlags = cursor.read<U8>("null surface");
   // The caller decides the width: readSurfaces passes version >= 13, while readVehicleCollision
   // passes true for every version.
   surface.windingCount = wideCount ? cursor.read<U32>("null surface") : U32(cursor.read<U8>("null surface"));
}

void readPoints(TSReadCursor& cursor, Vector<Interior::PointRecord>& points, const char* what)
{
   DifRead::list(cursor, points, 12, what, [](TSReadCursor& c, Interior::PointRecord& p) {
      // Only the 12 bytes of the point are in the file; renderData is cleared by hand because
      // nothing else in the element sets it.
      p.point = DifRead::point(c);
      for (F32& f : p.renderData)
         f = 0.0f;
   });
}

void readWindingRuns(TSReadCursor& cursor, Vector<Interior::WindingIndex>& runs, const char* what)
{
   DifRead::list(cursor, runs, 8, what, [](TSReadCursor& c, Interior::WindingIndex& run) {
      run.windingStart = c.read<U32>("winding run");
      run.windingCount = c.read<U32>("winding run");
   });
}

/// A picture of any kind as RGB: grey pictures spread to the three channels, alpha dropped.
bool convertToRGB(GBitmap*& bitmap)
{
   const GBitmap::BitmapFormat format = bitmap->getFormat();
   // Already in the wanted form: the picture stays as it is, with no copy made.
   if (format == GBitmap::RGB)
      return true;
   // On false the picture is untouched and the caller's pointer still holds it.
   if (format != GBitmap::RGBA && format != GBitmap::Alpha)
      return false;
   const U32 width = bitmap->getWidth(), height = bitmap->getHeight();
   GBitmap* rgb = new GBitmap(width, height, false, GBitmap::RGB);
   const U32 step = bitmap->getBytesPerPixel();
   const U8* from = bitmap->getBits();
   U8* to = rgb->getWritableBits();
   // Source and target advance by their own pixel sizes, and the pixels are taken as one
   // contiguous run without gaps between rows.
   for (U32 i = 0; i < width * height; i++, from += step, to += 3)
   {
      to[0] = from[0];
      // A grey byte of 90 becomes (90, 90, 90); an RGBA pixel gives its first three bytes and the
      // step passes over the fourth.
      to[1] = format == GBitmap::Alpha ? from[0] : from[1];
      to[2] = format == GBitmap::Alpha ? from[0] : from[2];
   }
   // Deleted only after the loop, since from points into its pixels. The pointer is passed by
   // reference, so the caller's slot then owns the new picture.
   delete bitmap;
   bitmap = rgb;
   return true;
}
} // namespace

// Fills the members from the record, checks them, then derives the run-time tables. The derivation
// steps run only on data that validate accepted, because most readers store indices without
// checking their range. On false the members read so far stay filled.
bool Interior::read(TSReadCursor& cursor)
{
   // A cursor failure is reported by the resource, which names the record.
   if (!readRecord(cursor))
      return false;
   // validate returns null when the record is good, otherwise the text to log.
   if (const char* failure = validate())
   {
      Con::errorf("Interior::read: %s", failure);
      return false;
   }
   sortZoneSurfaces();
   buildZonePlaneLists();
   truncateZoneTree();
   buildSurfaceZones();
   return true;
}

// The record has no offsets or tags, so the order of the calls is the file layout: moving one, or
// reading one byte too many, shifts everything behind it. The readers return nothing; a failure
// stays in the cursor and is collected by the last line.
bool Interior::readRecord(TSReadCursor& cursor)
{
   mFileVersion = cursor.read<U32>("record version");
   // Tested before the version is judged, so that a record too short to hold one is not reported
   // as incompatible.
   if (!cursor.ok())
      return false;
   // The readers below pick field widths and optional lists from mFileVersion, so an unknown
   // version must stop here.
   if (mFileVersion > MaxRecordVersion)
   {
      Con::errorf("%s", IncompatibleVersion);
      return false;
   }
   mDetailLevel = cursor.read<U32>("detail level");
   mMinPixels = cursor.read<U32>("minimum pixels");
   mBoundingBox.min = DifRead::point(cursor);
   mBoundingBox.max = DifRead::point(cursor);
   mBoundingSphere.center = DifRead::point(cursor);
   mBoundingSphere.radius = cursor.read<F32>("bounding sphere");
   mHasAlarmState = cursor.read<U8>("alarm flag") != 0;
   mNumLightStateEntries = cursor.read<U32>("light state entries");

   readPlanes(cursor);
   readGeometry(cursor);
   readZones(cursor);
   readSurfaces(cursor);
   readLightMaps(cursor);
   DifRead::list(cursor, mSolidLeafSurfaces, "solid leaf surfaces");
   readLights(cursor);
   readSubObjects(cursor);
   readHullData(cursor);
   mBaseAmbient = DifRead::color(cursor);
   mAlarmAmbient = DifRead::color(cursor);
   readStaticMeshes(cursor);
   // Versions below 11 have two words in place of these three lists; readTail takes them.
   if (mFileVersion >= 11)
   {
      DifRead::list(cursor, mNormals, 12, "normals", [](TSReadCursor& c, Point3F& n) { n = DifRead::point(c); });
      DifRead::list(cursor, mTexMatrices, 12, "texture matrices", [](TSReadCursor& c, TexMatrix& m) {
         m.t = c.read<S32>("texture matrix");
         m.n = c.read<S32>("texture matrix");
         m.b = c.read<S32>("texture matrix");
      });
      DifRead::list(cursor, mTexMatIndices, "texture matrix indices");
   }
   // readTail runs first, so the ok() after it also covers the reads made in the tail.
   return readTail(cursor) && cursor.ok();
}

void Interior::readPlanes(TSReadCursor& cursor)
{
   // The planes are stored as a table of normals and, per plane, a normal index and a distance.
   Vector<Point3F> normals;
   // The table lives only for this call: the loop below copies the normal into each plane, and
   // planes that share a normal get their own copy.
   DifRead::list(cursor, normals, 12, "plane normals", [](TSReadCursor& c, Point3F& n) { n = DifRead::point(c); });
   U32 count = 0;
   if (!DifRead::count(cursor, &count, 2 + 4, "planes"))
      return;
   mPlanes.setSize(count);
   for (U32 i = 0; i < count && cursor.ok(); i++)
   {
      const U16 normal = cursor.read<U16>("plane");
      const F32 d = cursor.read<F32>("plane");
      // The cursor is tested first so that a failed read is not reported as a bad index. With 10
      // normals, index 9 is the last one accepted.
      if (cursor.ok() && normal >= normals.size())
         cursor.fail("plane %u names normal %u of %u", i, U32(normal), normals.size());
      else if (cursor.ok())
         mPlanes[i].set(normals[normal].x, normals[normal].y, normals[normal].z, d);
   }
}

void Interior::readGeometry(TSReadCursor& cursor)
{
   readPoints(cursor, mPoints, "points");
   DifRead::list(cursor, mPointVisibility, "point visibility");
   // Two planes of four floats, 32 bytes.
   DifRead::list(cursor, mTexGens, 32, "texture generators", [](TSReadCursor& c, TexGenPlanes& t) {
      t.planeX = DifRead::plane(c);
      t.planeY = DifRead::plane(c);
   });
   const bool wideChildren = mFileVersion >= 14;
   DifRead::list(cursor, mBSPNodes, bspNodeBytes(mFileVersion), "BSP nodes", [&](TSReadCursor& c, BSPNode& n) {
      n.planeIndex = c.read<U16>("BSP node");
      // The 16-bit form is zero-extended and not translated: 0xC005 becomes 0x0000C005. Flag bits
      // keep their 16-bit positions, so code that walks the tree has to go by mFileVersion to
      // interpret a child.
      n.frontIndex = wideChildren ? c.read<U32>("BSP node") : U32(c.read<U16>("BSP node"));
      n.backIndex = wideChildren ? c.read<U32>("BSP node") : U32(c.read<U16>("BSP node"));
      n.terminalZone = 0;
   });
   DifRead::list(cursor, mBSPSolidLeaves, 6, "solid leaves", [](TSReadCursor& c, BSPSolidLeaf& leaf) {
      leaf.surfaceIndex = c.read<U32>("solid leaf");
      leaf.surfaceCount = c.read<U16>("solid leaf");
   });
   // A second read on the same object replaces the earlier list instead of leaking it; deleting
   // null does nothing.
   delete mMaterialList;
   mMaterialList = new MaterialList;
   DifRead::throughStream(cursor, "material list", [&](Stream& stream) { return mMaterialList->read(stream); });
   DifRead::list(cursor, mWindings, "windings");
   readWindingRuns(cursor, mWindingRuns, "winding runs");
   // Below version 12 the record has no edge list, not even a count, so nothing may be read here.
   if (mFileVersion >= 12)
      DifRead::list(cursor, mEdges, 16, "edges", [](TSReadCursor& c, Edge& e) {
         e.vertex[0] = c.read<S32>("edge");
         e.vertex[1] = c.read<S32>("edge");
         e.face[0] = c.read<S32>("edge");
         e.face[1] = c.read<S32>("edge");
      });
}

void Interior::readZones(TSReadCursor& cursor)
{
   const bool withMeshes = mFileVersion >= 12;
   DifRead::list(cursor, mZones, zoneBytes(mFileVersion), "zones", [&](TSReadCursor& c, Zone& z) {
      z.portalStart = c.read<U16>("zone");
      z.portalCount = c.read<U16>("zone");
      z.surfaceStart = c.read<U32>("zone");
      z.surfaceCount = c.read<U16>("zone");
      // Older zones get an empty mesh range. The flags follow these two fields in the file, so
      // they must be read after them.
      z.staticMeshStart = withMeshes ? c.read<U32>("zone") : 0;
      z.staticMeshCount = withMeshes ? c.read<U32>("zone") : 0;
      z.flags = c.read<U16>("zone");
      // This and the two plane fields are not in the record; they start at zero and are not
      // counted in zoneBytes.
      z.zoneId = 0;
      z.planeStart = 0;
      z.planeCount = 0;
   });
   DifRead::list(cursor, mZoneSurfaces, "zone surfaces");
   // The list is missing from older records altogether, in step with the zero ranges given to
   // their zones.
   if (withMeshes)
      DifRead::list(cursor, mZoneStaticMeshes, "zone static meshes");
   DifRead::list(cursor, mZonePortalList, "zone portals");
   DifRead::list(cursor, mPortals, 12, "portals", [](TSReadCursor& c, Portal& p) {
      p.planeIndex = c.read<U16>("portal");
      p.triFanCount = c.read<U16>("portal");
      p.triFanStart = c.read<U32>("portal");
      p.zoneFront = c.read<U16>("portal");
      p.zoneBack = c.read<U16>("portal");
   });
}

void Interior::readSurfaces(TSReadCursor& cursor)
{
   const U32 version = mFileVersion;
   U32 count = 0;
   if (!DifRead::count(cursor, &count, surfaceBytes(version), "surfaces"))
      return;
   mSurfaces.setSize(count);
   // Runs parallel to mSurfaces: entry i belongs to surface i, and both are filled in the same
   // pass because the file interleaves them.
   mLightMapTexGens.setSize(count);
   for (U32 i = 0; i < count && cursor.ok(); i++)
   {
      Surface& s = mSurfaces[i];
      s.windingStart = cursor.read<U32>("surface");
      s.windingCount = readWide(cursor, version, "surface");
      s.planeIndex = cursor.read<U16>("surface");
      s.textureIndex = cursor.read<U16>("surface");
      s.texGenIndex = cursor.read<U32>("surface");
      s.surfaceFlags = cursor.read<U8>("surface");
      s.fanMask = cursor.read<U32>("surface");
      const U16 code = cursor.read<U16>("light-map texture generator");
      const F32 offsetX = cursor.read<F32>("light-map texture generator");
      const F32 offsetY = cursor.read<F32>("light-map texture generator");
      // The code packs the axes of s and t (bits 13-15) and the scale of each as a shift.
      static const U8 axes[6][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
      // For code 0x20C4 the encoding is 1, so s runs along x and t along z; bits 6 to 11 give
      // shift 3 (scale 1/8) and bits 0 to 5 give shift 4 (scale 1/16). Bit 12 is not looked at.
      const U32 encoding = code >> 13;
      // Three bits can hold 6 and 7, but the table has six rows; those two would index past its
      // end.
      if (cursor.ok() && encoding >= 6)
      {
         Con::errorf("Invalid st coord encoding in Interior::readLMapTG");
         cursor.fail("surface %u has light-map axes encoding %u", i, encoding);
         break;
      }
      const U32 shiftX = (code >> 6) & 0x3F, shiftY = code & 0x3F;
      // Six bits reach 63, while shifting a 32-bit 1 by 32 or more is undefined in C++.
      if (cursor.ok() && (shiftX > 31 || shiftY > 31))
      {
         cursor.fail("surface %u has light-map scale shifts %u and %u (at most 31)", i, shiftX, shiftY);
         break;
      }
      TexGenPlanes& lmap = mLightMapTexGens[i];
      // Clears all three axes first, as only one gets a scale below. With scale 1/8 on x and
      // offset 0.25, a point at x = 2 gets s = 2/8 + 0.25 = 0.5.
      lmap.planeX.set(0, 0, 0, offsetX);
      lmap.planeY.set(0, 0, 0, offsetY);
      lmap.planeX[axes[encoding][0]] = 1.0f / F32(1u << shiftX);
      lmap.planeY[axes[encoding][1]] = 1.0f / F32(1u << shiftY);
      s.lightCount = cursor.read<U16>("surface");
      s.lightStateInfoStart = cursor.read<U32>("surface");
      s.mapOffsetX = readWide(cursor, version, "surface");
      s.mapOffsetY = readWide(cursor, version, "surface");
      s.mapSizeX = readWide(cursor, version, "surface");
      s.mapSizeY = readWide(cursor, version, "surface");
      s.extraFlag = hasExtraSurfaceData(version) && cursor.read<U8>("surface") != 0;
   }
   const U64 wide = version >= 13 ? 4 : 1;
   // The normal indices come first in the file, then the alarm ones, each with its own count.
   for (Vector<U32>* indices : {&mNormalLMapIndices, &mAlarmLMapIndices})
      DifRead::list(cursor, *indices, wide, "light-map indices",
                    [&](TSReadCursor& c, U32& index) { index = readWide(c, version, "light-map index"); });
   DifRead::list(cursor, mNullSurfaces, nullSurfaceBytes(version), "null surfaces",
                 [&](TSReadCursor& c, NullSurface& s) { readNullSurface(c, s, version >= 13); });
}

void Interior::readLightMaps(TSReadCursor& cursor)
{
   const bool secondPicture = hasExtraSurfaceData(mFileVersion);
   U32 count = 0;
   // The smallest entry is one or two minimal pictures plus the keep flag's byte.
   if (!DifRead::count(cursor, &count, DifRead::MinPngBytes * (secondPicture ? 2 : 1) + 1, "light maps"))
      return;
   mLightMaps.setSize(count);
   mLightMapKeep.setSize(count);
   // Filled with null before any picture is read, so that after an early break the remaining slots
   // hold null and not stray pointers.
   for (U32 i = 0; i < count; i++)
      mLightMaps[i] = nullptr;
   for (U32 i = 0; i < count && cursor.ok(); i++)
   {
      // Stored in its slot before decoding, so the interior already holds the picture if decoding
      // fails.
      mLightMaps[i] = new GBitmap;
      if (!DifRead::png(cursor, *mLightMaps[i], "light map"))
         break;
      if (!convertToRGB(mLightMaps[i]))
      {
         cursor.fail("light map %u is neither grey, RGB nor RGBA", i);
         break;
      }
      // The second picture is not kept, but it has to be stepped over or the keep flag would be
      // read from its bytes.
      if (secondPicture)
         DifRead::skipPng(cursor, "second light map");
      mLightMapKeep[i] = cursor.read<U8>("light-map keep flag") != 0;
   }
}

void Interior::readLights(TSReadCursor& cursor)
{
   // Counted up inside the lambda below, so it must start from zero for each record.
   mNumTriggerableLights = 0;
   DifRead::list(cursor, mAnimatedLights, 16, "animated lights", [&](TSReadCursor& c, AnimatedLight& light) {
      light.nameIndex = c.read<U32>("animated light");
      light.stateIndex = c.read<U32>("animated light");
      light.stateCount = c.read<U16>("animated light");
      light.flags = c.read<U16>("animated light");
      light.duration = c.read<U32>("animated light");
      // Lights without the ambient bit are the ones counted as triggerable.
      if (!(light.flags & LightAmbientBit))
         mNumTriggerableLights++;
   });
   // Three colour bytes, two 4-byte values and a 2-byte count: 13 bytes, read field by field as
   // the file has no padding.
   DifRead::list(cursor, mLightStates, 13, "light states", [](TSReadCursor& c, LightState& state) {
      state.red = c.read<U8>("light state");
      state.green = c.read<U8>("light state");
      state.blue = c.read<U8>("light state");
      state.activeTime = c.read<U32>("light state");
      state.dataIndex = c.read<U32>("light state");
      state.dataCount = c.read<U16>("light state");
   });
   DifRead::list(cursor, mStateData, 10, "state data", [](TSReadCursor& c, StateData& data) {
      data.surfaceIndex = c.read<U32>("state data");
      data.mapIndex = c.read<U32>("state data");
      data.lightStateIndex = c.read<U16>("state data");
   });
   // The intensity bytes: a count, a word that is ignored, the bytes.
   const U32 stateBytes = cursor.read<U32>("state bytes");
   // Read only to move the cursor past the word.
   cursor.read<U32>("state bytes");
   // The count comes straight from the file, so the vector is sized only once the cursor has
   // accepted it.
   if (cursor.canHold(stateBytes, 1, "state bytes"))
   {
      mStateBytes.setSize(stateBytes);
      cursor.take(mStateBytes.address(), stateBytes, "state bytes");
   }
   DifRead::list(cursor, mLightNames, "light names");
}

void Interior::readSubObjects(TSReadCursor& cursor)
{
   U32 count = 0;
   // Sub-objects vary in length; 4 bytes is only the lower bound used with the count.
   if (!DifRead::count(cursor, &count, 4, "sub-objects"))
      return;
   for (U32 i = 0; i < count && cursor.ok(); i++)
   {
      InteriorSubObject* object = InteriorSubObject::readSubObject(cursor);
      // A null result is turned into a cursor failure, which ends the loop and makes readRecord
      // return false.
      if (!object)
      {
         cursor.fail("sub-object %u could not be made", i);
         break;
      }
      mSubObjects.push_back(object);
   }
}

void Interior::readHullData(TSReadCursor& cursor)
{
   // One value drives both the element size and the read, so the two cannot disagree.
   const bool withStaticMeshFlag = mFileVersion >= 12;
   DifRead::list(cursor, mConvexHulls, hullBytes(withStaticMeshFlag), "convex hulls",
                 [&](TSReadCursor& c, ConvexHull& hull) { readHull(c, hull, withStaticMeshFlag); });
   DifRead::list(cursor, mHullEmitStrings, "hull emit strings");
   DifRead::list(cursor, mHullIndices, "hull indices");
   DifRead::list(cursor, mHullPlaneIndices, "hull plane indices");
   DifRead::list(cursor, mHullEmitStringIndices, "hull emit string indices");
   DifRead::list(cursor, mHullSurfaceIndices, "hull surface indices");
   DifRead::list(cursor, mPolyListPlanes, "poly-list planes");
   DifRead::list(cursor, mPolyListPoints, "poly-list points");
   DifRead::list(cursor, mPolyListStrings, "poly-list strings");
   // No count is stored for the grid: the size of the member array decides how many 8-byte cells
   // are read.
   for (CoordBin& bin : mHullGridCells)
   {
      bin.binStart = cursor.read<U32>("hull grid");
      bin.binCount = cursor.read<U32>("hull grid");
   }
   DifRead::list(cursor, mHullGridEntries, "hull grid entries");
   mHullGridMode = cursor.read<U32>("hull grid mode");
}

void Interior::readStaticMeshes(TSReadCursor& cursor)
{
   // Older records have no mesh count here; readTail takes the single word that stands in its
   // place.
   if (mFileVersion < 10)
      return;
   U32 count = 0;
   // The minimum comes to 131 bytes a mesh, the size of one with all its lists empty.
   if (!DifRead::count(cursor, &count, MinStaticMeshBytes, "static meshes"))
      return;
   for (U32 i = 0; i < count && cursor.ok(); i++)
   {
      ConstructorSimpleMesh* mesh = new ConstructorSimpleMesh;
      // Added before it is read, so that a mesh whose read fails is still held by the interior's
      // list.
      mStaticMeshes.push_back(mesh);
      mesh->read(cursor);
   }
}

// Version 9 has three zero words here, version 10 two, version 11 and later none; then comes the
// trailing marker. Returns false when a word that must be zero is not, and leaves read failures
// for the caller's ok().
bool Interior::readTail(TSReadCursor& cursor)
{
   // Versions below 10 and 11 close with words that must be zero.
   if (mFileVersion < 10 && cursor.read<U32>("placeholder") != 0)
      return false;
   if (mFileVersion < 11 && (cursor.read<U32>("placeholder") != 0 || cursor.read<U32>("placeholder") != 0))
      return false;
   // Only the value 1 announces two more words, a value that is kept and a zero; after any other
   // marker the record ends here.
   if (cursor.read<U32>("trailing marker") == 1)
   {
      mTrailingValue = cursor.read<U32>("trailing value");
      if (cursor.read<U32>("trailing value") != 0)
         return false;
   }
   return true;
}

// Reads the separate vehicle collision block into mVehicleCollision. The block has its own version
// number, which is only checked against the maximum: the element layouts below are the same for
// every accepted version and do not depend on mFileVersion.
bool Interior::readVehicleCollision(TSReadCursor& cursor)
{
   VehicleCollision& vc = mVehicleCollision;
   const U32 version = cursor.read<U32>("vehicle collision version");
   // A failed version read falls through to the cursor test further down, which logs the cursor's
   // own message.
   if (cursor.ok() && version > MaxRecordVersion)
   {
      Con::errorf("%s", IncompatibleVersion);
      return false;
   }
   DifRead::list(cursor, vc.convexHulls, hullBytes(false), "vehicle hulls",
                 [](TSReadCursor& c, ConvexHull& hull) { readHull(c, hull, false); });
   DifRead::list(cursor, vc.hullEmitStrings, "vehicle hull emit strings");
   DifRead::list(cursor, vc.hullIndices, "vehicle hull indices");
   DifRead::list(cursor, vc.hullPlaneIndices, "vehicle hull plane indices");
   DifRead::list(cursor, vc.hullEmitStringIndices, "vehicle hull emit string indices");
   DifRead::list(cursor, vc.hullSurfaceIndices, "vehicle hull surface indices");
   DifRead::list(cursor, vc.polyListPlanes, "vehicle poly-list planes");
   DifRead::list(cursor, vc.polyListPoints, "vehicle poly-list points");
   DifRead::list(cursor, vc.polyListStrings, "vehicle poly-list strings");
   // Passing 14 selects the wide form, 11 bytes with a 4-byte winding count, to match the true
   // given to readNullSurface.
   DifRead::list(cursor, vc.nullSurfaces, nullSurfaceBytes(14), "vehicle null surfaces",
                 [](TSReadCursor& c, NullSurface& s) { readNullSurface(c, s, true); });
   readPoints(cursor, vc.points, "vehicle points");
   DifRead::list(cursor, vc.planes, 16, "vehicle planes", [](TSReadCursor& c, PlaneF& p) { p = DifRead::plane(c); });
   DifRead::list(cursor, vc.windings, "vehicle windings");
   readWindingRuns(cursor, vc.windingRuns, "vehicle winding runs");
   // Unlike read, this logs the cursor's failure itself. It must come before the validation, which
   // needs completely read lists.
   if (!cursor.ok())
   {
      Con::errorf("Interior::readVehicleCollision: %s", cursor.getError());
      return false;
   }
   if (const char* failure = validateVehicleCollision())
   {
      Con::errorf("Interior::readVehicleCollision: %s", failure);
      return false;
   }
   return true;
}
