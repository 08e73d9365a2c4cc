// Reading interior resources: the records of the writer's fixtures at every record version, the
// derived tables, the refusal of each corrupt variant with its messages, and the mutation mode
// (every count set to 0xFFFFFFFF and to count + 1, every prefix of a file).
#include "interiorTestFixture.h"

#include "constructor/constructorSimpleMesh.h"
#include "dgl/gBitmap.h"
#include "dgl/materialList.h"
#include "interior/forceField.h"
#include "interior/mirrorSubObject.h"
#include "ts/tsMaterialList.h"

#include <cstring>

using namespace interiorTest;

namespace
{
// Adds one helper to the shared fixture, a way to drain the log, so that a test can tie printed
// messages to the load just before it.
class InteriorReadTest : public InteriorTest
{
protected:
   /// The error and warning lines printed since the last call.
   std::vector<std::string> takeMessages()
   {
      // The copy is taken before the reset, since resetting first would hand back an empty list.
      std::vector<std::string> lines = logBufferTexts();
      resetLog();
      return lines;
   }
};

// Matches by substring, so callers give only the telling part of a message and need not know its
// prefix or the numbers around it. An empty list yields false.
bool containsLine(const std::vector<std::string>& lines, const std::string& text)
{
   for (const std::string& line : lines)
      if (line.find(text) != std::string::npos)
         return true;
   return false;
}

/// The child reference of a leaf as a record of the version stores it.
U32 emptyLeaf(U32 version, U32 zone)
{
   // Only the leaf bit is set and the solid bit stays clear, so the result names a zone. Zone 3
   // becomes 0x80003 at version 14 and 0x8003 at version 13. The "or" binds tighter than the
   // conditional, so each branch is a complete reference.
   return version >= 14 ? 0x80000 | zone : 0x8000 | zone;
}
} // namespace

TEST_F(InteriorReadTest, TheMinimalResourceHasNothingInIt)
{
   // Pins the writer's output to the byte. A field added to or dropped from the fixture shows up
   // here, apart from any fault in the reading below.
   EXPECT_EQ(difBytes("minimal").size(), 37u);
   for (const char* name : {"minimal", "minimalPreview", "minimalEntityMarker"})
   {
      SCOPED_TRACE(name);
      auto resource = loadFixture(name);
      // A refused file gives a null resource, so this has to stop the test before the calls below
      // dereference it.
      ASSERT_TRUE(resource);
      EXPECT_EQ(resource->getNumDetailLevels(), 0u);
      EXPECT_EQ(resource->getNumSubObjects(), 0u);
      EXPECT_EQ(resource->getNumGameEntities(), 0u);
   }
}

TEST_F(InteriorReadTest, TheQuadReadsAlikeAtEveryRecordVersion)
{
   // The versions lie on both sides of the two format changes tested below: 11, where normals and
   // texture matrix indices begin, and 14, where leaf references widen. A new record version
   // belongs in this list together with a matching fixture.
   for (U32 version : {9u, 12u, 13u, 14u})
   {
      SCOPED_TRACE(version);
      auto resource = loadFixture("quad" + std::to_string(version));
      ASSERT_TRUE(resource);
      ASSERT_EQ(resource->getNumDetailLevels(), 1u);
      const Interior& itr = *resource->getDetailLevel(0);
      // The interior keeps the version it was read with instead of being raised to the newest, and
      // its leaf references have to be interpreted by that number.
      EXPECT_EQ(itr.mFileVersion, version);
      EXPECT_EQ(itr.mBoundingBox.min, Point3F(-32, -1, -32));
      EXPECT_EQ(itr.mBoundingBox.max, Point3F(32, 1, 32));
      ASSERT_EQ(itr.mPlanes.size(), 1u);
      // Converting the plane to a point drops its distance, so only the normal is compared here.
      EXPECT_EQ(Point3F(itr.mPlanes[0]), Point3F(0, -1, 0));
      EXPECT_EQ(itr.mPoints.size(), 4u);
      EXPECT_EQ(itr.mWindings.size(), 4u);
      ASSERT_EQ(itr.mSurfaces.size(), 1u);
      const Interior::Surface& s = itr.mSurfaces[0];
      EXPECT_EQ(s.windingCount, 4u);
      // 0xF has its four low bits set, one for each of the surface's four windings.
      EXPECT_EQ(s.fanMask, 0xFu);
      EXPECT_EQ(s.mapSizeX, 4u);
      EXPECT_EQ(s.mapSizeY, 4u);
      ASSERT_EQ(itr.mBSPNodes.size(), 1u);
      // The reference stays in the form the file stores: 0x8000 for versions 9, 12 and 13, but
      // 0x80000 for 14. Code that walks the tree must therefore ask the interior whether an index
      // is a leaf, not test a fixed bit.
      EXPECT_EQ(itr.mBSPNodes[0].frontIndex, emptyLeaf(version, 0));
      EXPECT_EQ(itr.mZones.size(), 1u);
      ASSERT_EQ(itr.mLightMaps.size(), 1u);
      EXPECT_EQ(itr.mLightMaps[0]->getFormat(), GBitmap::RGB);
      EXPECT_TRUE(itr.mLightMapKeep[0]);
      ASSERT_EQ(itr.mMaterialList->size(), 1u);
      EXPECT_STREQ(itr.mMaterialList->getMaterialName(0), "quad");
      // Version 9 has neither list and must leave both empty; versions 12, 13 and 14 give one
      // normal and four indices.
      EXPECT_EQ(itr.mNormals.size(), version >= 11 ? 1u : 0u);
      EXPECT_EQ(itr.mTexMatIndices.size(), version >= 11 ? 4u : 0u);
      EXPECT_EQ(itr.mSurfaceZones.size(), 1u);
      // The quad's one zone is the outside, which this table marks with -1. The room test below
      // shows the other case, where a surface of zone 1 holds 0.
      EXPECT_EQ(itr.mSurfaceZones[0], -1);
   }
}

TEST_F(InteriorReadTest, LeafReferencesCarryTheBitsOfTheirVersion)
{
   // Below version 14 children are U16 with leaf bit 15 and solid bit 14; from 14 on U32 with
   // bits 19 and 18: the same tree reads alike.
   for (const char* name : {"slab9", "slab13", "slab"})
   {
      SCOPED_TRACE(name);
      auto resource = loadFixture(name);
      ASSERT_TRUE(resource);
      const Interior& itr = *resource->getDetailLevel(0);
      ASSERT_EQ(itr.mBSPNodes.size(), 6u);
      // The six nodes form a chain: the back child of node i is node i + 1 and its front child is
      // an empty leaf. Node 5 ends the chain, so it is left out of the loop and checked on its
      // own.
      for (U32 i = 0; i < 5; i++)
      {
         EXPECT_EQ(itr.mBSPNodes[i].backIndex, i + 1);
         EXPECT_TRUE(itr.isBSPLeafIndex(itr.mBSPNodes[i].frontIndex));
         EXPECT_FALSE(itr.isBSPSolidLeaf(itr.mBSPNodes[i].frontIndex));
      }
      // The leaf and solid bits must both be recognised, and both must be stripped to get the
      // index: at version 14 solid leaf 0 is stored as 0xC0000 and has to come back as 0.
      const U32 last = itr.mBSPNodes[5].backIndex;
      EXPECT_TRUE(itr.isBSPLeafIndex(last) && itr.isBSPSolidLeaf(last));
      EXPECT_EQ(itr.getBSPLeafIndex(last), 0u);
   }
   auto zones = loadFixture("zones");
   ASSERT_TRUE(zones);
   // 0x80005 is the leaf bit plus 5 with the solid bit clear, so it refers to zone 5. The raw
   // value is compared to show that the zone number sits untouched in the low bits.
   EXPECT_EQ(zones->getDetailLevel(0)->mBSPNodes[5].backIndex, 0x80005u);
   EXPECT_EQ(zones->getDetailLevel(0)->getNumZones(), 200u);
}

TEST_F(InteriorReadTest, LightMapsOfEveryPictureKindBecomeRGB)
{
   auto resource = loadFixture("room");
   ASSERT_TRUE(resource);
   const Interior& itr = *resource->getDetailLevel(0);
   ASSERT_EQ(itr.mLightMaps.size(), 3u);
   for (const GBitmap* map : itr.mLightMaps)
   {
      EXPECT_EQ(map->getFormat(), GBitmap::RGB);
      EXPECT_EQ(map->getWidth(), 8u);
   }
   // The RGBA map loses its alpha; the grey map spreads to three equal channels; the palette map
   // (orange with a navy left half) keeps its colours.
   const U8* rgba = itr.mLightMaps[0]->getBits();
   // The three bytes of the first pixel lie side by side, so a map still holding four bytes a
   // pixel would already have failed the format check above.
   EXPECT_EQ(rgba[0], 200);
   EXPECT_EQ(rgba[1], 150);
   EXPECT_EQ(rgba[2], 100);
   // The pixel is away from both edges, so a wrong row stride would be likely to show. The check
   // for a value above 0 matters because a black pixel would also have three equal channels.
   const U8* grey = itr.mLightMaps[1]->getAddress(3, 5);
   EXPECT_EQ(grey[0], grey[1]);
   EXPECT_EQ(grey[1], grey[2]);
   EXPECT_GT(grey[0], 0);
   // Column 6 of 8 lies in the orange right half. Palette indices copied through as if they were
   // colours would not give 255, 165, 0.
   const U8* palette = itr.mLightMaps[2]->getAddress(6, 0);
   EXPECT_EQ(palette[0], 255);
   EXPECT_EQ(palette[1], 165);
   EXPECT_EQ(palette[2], 0);
   EXPECT_FALSE(itr.mLightMapKeep[2]);
}

TEST_F(InteriorReadTest, TheLightMapCodeGivesTheTextureGenerationPlanes)
{
   // Code 0x2042: axes encoding 1 (s along x, t along z), shift x 1, shift y 2.
   auto resource = loadFixture("quadLightMapCode");
   ASSERT_TRUE(resource);
   // Each shift divides its axis by a power of two: shift 1 gives the 0.5 of planeX and shift 2
   // the 0.25 of planeY. The offsets are separate from the code and are checked through d.
   const Interior::TexGenPlanes& lmap = resource->getDetailLevel(0)->mLightMapTexGens[0];
   EXPECT_EQ(Point3F(lmap.planeX), Point3F(0.5f, 0, 0));
   EXPECT_EQ(lmap.planeX.d, 0.5f);
   EXPECT_EQ(Point3F(lmap.planeY), Point3F(0, 0, 0.25f));
   EXPECT_EQ(lmap.planeY.d, 0.25f);
}

TEST_F(InteriorReadTest, TheRoomsRecordsAndTablesAreRead)
{
   auto resource = loadFixture("room");
   ASSERT_TRUE(resource);
   const Interior& itr = *resource->getDetailLevel(0);
   EXPECT_TRUE(itr.mHasAlarmState);
   EXPECT_EQ(itr.mNumLightStateEntries, 3u);
   ASSERT_EQ(itr.mAnimatedLights.size(), 4u);
   EXPECT_EQ(itr.mNumTriggerableLights, 2u);
   EXPECT_STREQ(itr.getLightName(0), "door");
   EXPECT_STREQ(itr.getLightName(1), "flick");
   EXPECT_STREQ(itr.getLightName(3), "siren");
   // Masking first leaves the light's other flags out of the comparison, so they may change
   // without failing this line.
   EXPECT_EQ(itr.mAnimatedLights[3].flags & Interior::LightAlarmFlag, Interior::LightAlarmFlag);
   EXPECT_EQ(itr.mStateBytes.size(), 48u);

   // Surfaces 0-5 lie in the outside zone, 6-11 in zone 1.
   ASSERT_EQ(itr.mSurfaceZones.size(), 12u);
   for (U32 s = 0; s < 12; s++)
      EXPECT_EQ(itr.mSurfaceZones[s], s < 6 ? -1 : 0) << s;
   // Zone 1's plane list: the plane of each of its surfaces once, ascending.
   const Interior::Zone& inside = itr.mZones[1];
   // The six surfaces of zone 1 lie in six different planes, so nothing is merged here; the
   // merging of repeats is covered by the derived-table test.
   ASSERT_EQ(inside.planeCount, 6u);
   // Strictly less between neighbours proves both that the run is sorted and that no plane occurs
   // twice. Starting at 1 keeps the unsigned i - 1 from wrapping.
   for (U32 i = 1; i < inside.planeCount; i++)
      EXPECT_LT(itr.mZonePlanes[inside.planeStart + i - 1], itr.mZonePlanes[inside.planeStart + i]);

   // The mirror on the inner +x wall.
   ASSERT_EQ(itr.mSubObjects.size(), 1u);
   // The sub-objects are held by their base type, so the dynamic cast is what proves that the key
   // in the file led to a mirror.
   const MirrorSubObject* mirror = dynamic_cast<const MirrorSubObject*>(itr.mSubObjects[0]);
   ASSERT_NE(mirror, nullptr);
   EXPECT_EQ(mirror->getZone(), 1u);
   EXPECT_EQ(mirror->getSurfaceStart(), 6u);
   EXPECT_EQ(mirror->getSurfaceCount(), 1u);
   EXPECT_EQ(mirror->getAlphaLevel(), 0.5f);
   EXPECT_EQ(mirror->getCentroid(), Point3F(4, 0, 2));
   // Loading alone gives the mirror no reflection to draw from.
   EXPECT_FALSE(mirror->isReflectionValid());
   // Written back, its fields are the file's bytes after the key.
   char written[64];
   // The buffer is twice the 32 bytes the mirror is expected to write, so a field too many shows
   // up as a wrong size and not as a failed write.
   MemStream out(sizeof(written), written, false, true);
   ASSERT_TRUE(mirror->write(out));
   const std::string bytes = difBytes("room");
   // The stream position is the number of bytes written. The length is passed explicitly because
   // the fields contain zero bytes, at which a plain C string would end.
   const std::string mirrorFields(written, out.getPosition());
   EXPECT_EQ(mirrorFields.size(), 32u);
   // The key is the number 1 stored low byte first. Its length of 4 must be given for the same
   // reason: without it the string would stop after the first byte and the search would no longer
   // tie the fields to their key.
   EXPECT_NE(bytes.find(std::string("\x01\0\0\0", 4) + mirrorFields), std::string::npos);
   // The copy takes over the mirror's fields but belongs to no instance. The caller owns it, hence
   // the delete below.
   InteriorSubObject* copy = mirror->clone(nullptr);
   EXPECT_EQ(static_cast<MirrorSubObject*>(copy)->getSurfaceStart(), 6u);
   EXPECT_EQ(copy->getInstance(), nullptr);
   delete copy;

   // The static mesh: bounds from its vertices, its picture in place of its material's texture.
   ASSERT_EQ(itr.mStaticMeshes.size(), 1u);
   const ConstructorSimpleMesh& mesh = *itr.mStaticMeshes[0];
   EXPECT_EQ(mesh.mBounds.min, Point3F(-1, -1, 0));
   // All vertices lie in z = 0, so the box has no thickness and must not be padded or treated as
   // empty.
   EXPECT_EQ(mesh.mBounds.max, Point3F(1, 1, 0));
   EXPECT_TRUE(mesh.mFlagA);
   EXPECT_FALSE(mesh.mFlagB);
   ASSERT_EQ(mesh.mPrimitives.size(), 1u);
   EXPECT_EQ(mesh.mPrimitives[0].count, 4u);
   ASSERT_NE(mesh.mMaterialList, nullptr);
   ASSERT_EQ(mesh.mMaterialList->size(), 1u);
   EXPECT_STREQ(mesh.mMaterialList->getMaterialName(0), "crate");
   EXPECT_EQ(mesh.mMaterialList->getMaterial(0).getWidth(), 8u);

   // The records beside the interiors.
   ASSERT_EQ(resource->getNumSubObjects(), 1u);
   ASSERT_EQ(resource->getNumTriggers(), 1u);
   const InteriorResTrigger& trigger = *resource->getTrigger(0);
   EXPECT_STREQ(trigger.name, "trig1");
   // Compared in lower case, so the test does not depend on the spelling in which the reader hands
   // the name back. The trigger's own name above is compared exactly.
   EXPECT_EQ(lowerCase(trigger.datablock), "doortrigger");
   // A closed box: 8 points - 12 edges + 6 planes = 2, so a lost or doubled record in one of the
   // lists breaks the relation.
   EXPECT_EQ(trigger.polyhedron.pointList.size(), 8u);
   EXPECT_EQ(trigger.polyhedron.planeList.size(), 6u);
   EXPECT_EQ(trigger.polyhedron.edgeList.size(), 12u);
   ASSERT_EQ(trigger.dictionary.entries.size(), 1u);
   EXPECT_STREQ(trigger.dictionary.entries[0].name, "sound");
   ASSERT_EQ(resource->getNumInteriorPathFollowers(), 1u);
   const InteriorPathFollower& door = *resource->getInteriorPathFollower(0);
   EXPECT_EQ(lowerCase(door.name), "door1");
   EXPECT_EQ(door.interiorIndex, 0u);
   ASSERT_EQ(door.triggerIds.size(), 1u);
   EXPECT_EQ(door.wayPoints.size(), 3u);
   EXPECT_EQ(door.wayPoints[1].position, Point3F(0, 0, 3));
   EXPECT_EQ(door.totalMS, 2000u);
   ASSERT_EQ(resource->getNumForceFields(), 1u);
   ASSERT_EQ(resource->getForceField(0)->mTriggers.size(), 1u);
   EXPECT_EQ(lowerCase(resource->getForceField(0)->mTriggers[0]), "trig1");
   ASSERT_EQ(resource->getNumSpecialNodes(), 1u);
   EXPECT_EQ(resource->getSpecialNode(0)->position, Point3F(0, 0, 1));
   ASSERT_EQ(resource->getNumGameEntities(), 3u);
   // The class is kept as text. A name that matches no class is no reason to refuse the file at
   // this stage.
   EXPECT_EQ(lowerCase(resource->getGameEntity(1)->gameClass), "nosuchclass");
   const InteriorDict& fields = resource->getGameEntity(2)->dictionary;
   ASSERT_EQ(fields.entries.size(), 1u);
   EXPECT_STREQ(fields.entries[0].name, "myField");
   // Values stay strings even when they look like numbers; the reader does no conversion.
   EXPECT_STREQ(fields.entries[0].value, "42");
}

TEST_F(InteriorReadTest, DictionaryTextsKeepThirtyOneCharacters)
{
   auto resource = loadFixture("longDictionary");
   ASSERT_TRUE(resource);
   const InteriorDict& dict = resource->getTrigger(0)->dictionary;
   ASSERT_EQ(dict.entries.size(), 2u);
   // Whole strings are compared, so the text must be exactly 31 characters long and properly
   // terminated: one character more or less fails.
   EXPECT_EQ(std::string(dict.entries[0].name), std::string(31, 'a'));
   EXPECT_EQ(std::string(dict.entries[0].value), std::string(31, 'b'));
   // The second entry shows that the reader consumes all of an overlong text before cutting it. If
   // it stopped after 31 characters, the rest would be taken for the next field and this name
   // would be wrong.
   EXPECT_EQ(std::string(dict.entries[1].name), std::string(31, 'c'));
   // The load has succeeded by now, so the cut is a warning and not a refusal.
   EXPECT_TRUE(containsLine(takeMessages(), "is cut to 31 characters"));
}

TEST_F(InteriorReadTest, AVehicleMarkerWithoutDetailLevelsReadsNoBlock)
{
   auto resource = loadFixture("vehicleMarkerNoDetails");
   ASSERT_TRUE(resource);
   // The entity is still delivered although there is no detail level for a vehicle block to go to.
   // Expecting a block here would run past the end of the file and refuse it.
   EXPECT_EQ(resource->getNumGameEntities(), 1u);
}

TEST_F(InteriorReadTest, TheVehicleBlockGoesToDetailLevelZero)
{
   auto resource = loadFixture("slab");
   ASSERT_TRUE(resource);
   // The block is reached through the detail level, not the resource, so the interior owns the
   // vehicle hulls beside its own collision data.
   const Interior::VehicleCollision& vc = resource->getDetailLevel(0)->mVehicleCollision;
   ASSERT_EQ(vc.convexHulls.size(), 1u);
   EXPECT_EQ(vc.convexHulls[0].maxZ, 0.5f);
   EXPECT_EQ(vc.points.size(), 8u);
   EXPECT_EQ(vc.nullSurfaces.size(), 6u);
   EXPECT_EQ(vc.planes.size(), 6u);
}

TEST_F(InteriorReadTest, DerivedTablesFollowTheTree)
{
   // terminal zones: a node over two solid leaves is 0xFFFF, one over leaves of one zone
   // zone | 0x8000, a node over a mix gets nothing and its children are marked in turn.
   Interior itr;
   // Must be set before the tree is processed, because the version decides which bits mark a leaf
   // and a solid leaf. The references below use the version 14 bits.
   itr.mFileVersion = 14;
   // The values are 0xC0000 for solid leaf 0, 0x80003 for zone 3 and 0x80004 for zone 4.
   const U32 solid0 = 0x80000 | 0x40000, zone3 = 0x80000 | 3, zone4 = 0x80000 | 4;
   // Node 0 leads to nodes 1 and 2, and node 2 to node 3 and a leaf of zone 4. The last value
   // starts as 7, which is none of the expected results, so a node that is never written fails the
   // test.
   itr.mBSPNodes.push_back({0, 1, 2, 7});
   itr.mBSPNodes.push_back({0, solid0, solid0, 7});
   itr.mBSPNodes.push_back({0, 3, zone4, 7});
   itr.mBSPNodes.push_back({0, zone3, zone3, 7});
   itr.truncateZoneTree();
   // Node 0 covers solid leaves and zones 3 and 4, a mix, so it gets 0. Node 2 is mixed too, with
   // zones 3 and 4 below it. Only nodes 1 and 3 are uniform, and node 3 becomes 0x8003.
   EXPECT_EQ(itr.mBSPNodes[0].terminalZone, 0);
   EXPECT_EQ(itr.mBSPNodes[1].terminalZone, 0xFFFF);
   EXPECT_EQ(itr.mBSPNodes[2].terminalZone, 0);
   EXPECT_EQ(itr.mBSPNodes[3].terminalZone, 3 | 0x8000);

   Interior none;
   // With no nodes there is no root either, so the function has to return before it looks at node
   // 0.
   none.truncateZoneTree();
   EXPECT_TRUE(none.mBSPNodes.empty());

   // A zone that lists a surface twice gets its plane once, and its run is sorted.
   Interior zoned;
   zoned.mPlanes.setSize(3);
   // Surfaces 0 and 2 share plane 2 and surface 1 lies in plane 0, so the planes appear both
   // repeated and out of order.
   for (U16 plane : {2, 0, 2})
   {
      Interior::Surface s = {};
      // The flip bit shares the field with the plane number. It has to be masked off when the
      // plane list is built, or the list would hold the flagged value and not 2.
      s.planeIndex = U16(plane | (plane == 2 ? U32(Interior::PlaneFlip) : 0u));
      zoned.mSurfaces.push_back(s);
   }
   // Five entries for three surfaces: 2, 0, 1, 2, 0 must become 0, 1, 2.
   for (U16 s : {2, 0, 1, 2, 0})
      zoned.mZoneSurfaces.push_back(s);
   Interior::Zone z = {};
   z.surfaceCount = 5;
   zoned.mZones.push_back(z);
   // Sorting comes first and shortens the zone's run from 5 to 3, so the plane list is built from
   // a run without repeats.
   zoned.sortZoneSurfaces();
   zoned.buildZonePlaneLists();
   ASSERT_EQ(zoned.mZones[0].surfaceCount, 3u);
   EXPECT_EQ(zoned.mZoneSurfaces[0], 0);
   EXPECT_EQ(zoned.mZoneSurfaces[1], 1);
   EXPECT_EQ(zoned.mZoneSurfaces[2], 2);
   // Surfaces 0, 1 and 2 give planes 2, 0 and 2, which reduce to 0 and 2 in ascending order.
   ASSERT_EQ(zoned.mZones[0].planeCount, 2u);
   EXPECT_EQ(zoned.mZonePlanes[0], 0);
   EXPECT_EQ(zoned.mZonePlanes[1], 2);
}

// ---- Refusals -------------------------------------------------------------------------------------

namespace
{
// One corrupt fixture and the messages its refusal must print. Each text is a part of a line, and
// other lines may come before, between or after them.
struct Refusal
{
   const char* fixture;
   std::vector<const char*> lines; ///< printed in this order
};

// The test framework finds this by argument-dependent lookup, so it must stay in the namespace of
// Refusal. Without it a failing case would be described by the raw bytes of the struct.
void PrintTo(const Refusal& refusal, std::ostream* out)
{
   *out << refusal.fixture;
}

// Each row becomes a test of its own. A fixture name needs a prefix of exactly four characters, as
// in "bad_" or "cut_", and must remain unique once that is removed. Where two texts are listed,
// the first gives the cause and the second the record that was given up because of it.
const Refusal Refusals[] = {
   {"bad_version43", {"InteriorResource::read: incompatible file version found."}},
   {"bad_version45", {"InteriorResource::read: incompatible file version found."}},
   {"bad_detail2Version15",
    {"Interior::read: incompatible file version found.", "Unable to read detail level 2 in interior resource"}},
   {"bad_forceFieldVersion1",
    {"ForceField::read: incompatible file version found.", "Unable to read field 0 in interior resource"}},
   {"bad_bspChildToRoot", {"reached twice", "Unable to read detail level 0"}},
   {"bad_hullGridEntry", {"hull grid entry 0 names hull 1 of 1", "Unable to read detail level 0"}},
   {"bad_windingCount40", {"surface 0 has 40 windings", "Unable to read detail level 0"}},
   {"bad_emitStringPoint", {"names a point beyond the hull's 8", "Unable to read detail level 0"}},
   {"bad_loopDuration0", {"animated light 2 lasts 0 ms", "Unable to read detail level 0"}},
   {"bad_lightMapRect", {"surface 10's light-map rectangle", "Unable to read detail level 0"}},
   {"bad_mirrorSurfaceStart", {"the mirror's surfaces lie outside", "Unable to read detail level 0"}},
   {"bad_lightStateSlots", {"light slots run past the 2 light state entries", "Unable to read detail level 0"}},
   {"bad_subObjectKey2", {"Bad key in subObject stream!", "Unable to read detail level 0"}},
   {"bad_mirrorDetail", {"the mirror's detail level is not one of the resource's", "Unable to read detail level 0"}},
   {"bad_mirrorSmallDetail",
    {"sub-object 0 of detail level 0: the mirror's surfaces lie outside the interior of its detail level",
     "Unable to read detail level 0"}},
   {"bad_triggerableLights65536", {"65536 triggerable lights (at most 65535)", "Unable to read detail level 0"}},
   {"bad_foreignLightSlot", {"light state data 0 feeds slot 2, not one of surface 10's", "Unable to read detail level 0"}},
   {"bad_planeIndex", {"surface 0 names plane 40", "Unable to read detail level 0"}},
   {"bad_textureIndex", {"surface 0 names material 1 of 1"}},
   {"bad_texGenIndex", {"surface 0 names texture generator 1 of 1"}},
   {"bad_surfaceWindings", {"surface 0's windings run past"}},
   {"bad_windingPoint", {"winding 0 is not a point"}},
   {"bad_lmapAxes", {"Invalid st coord encoding in Interior::readLMapTG", "Unable to read detail level 0"}},
   {"bad_solidLeafIndex", {"solid leaf 5 beyond"}},
   {"bad_leafZone", {"zone leaf 7 beyond"}},
   {"bad_nodeIndex", {"child node 99 of 6"}},
   {"bad_sharedNode", {"reached twice"}},
   {"bad_deepTree", {"deeper than 1024"}},
   {"bad_solidLeafRun", {"solid leaf 0's surfaces run past"}},
   {"bad_solidLeafSurface", {"solid leaf surface 0 is not a surface"}},
   {"bad_solidLeafNull", {"solid leaf surface 0 is not a surface"}},
   {"bad_zoneSurfaceRun", {"zone 0's surfaces run past"}},
   {"bad_zoneSurface", {"zone surface 0 is not a surface"}},
   {"bad_hullRun", {"hull 0's points run past"}},
   {"bad_hullSurfaceRun", {"hull 0's surfaces run past"}},
   {"bad_hullPoint", {"hull index 0 is not a point"}},
   {"bad_hullSurface", {"hull surface 0 is not a surface"}},
   {"bad_hullPlane", {"hull plane 0 is not a plane"}},
   {"bad_emitStringIndex", {"hull emit string index 0 lies past"}},
   {"bad_polyListPoint", {"names a point beyond its 8"}},
   {"bad_polyListPlane", {"names a plane beyond its 6"}},
   {"bad_polyListString", {"the poly-list string of hull 0 runs past"}},
   {"bad_gridRun", {"hull grid cell 0 runs past"}},
   {"bad_lightMapIndex", {"surface 0 names light map 1 of 1"}},
   {"bad_alarmMapIndex", {"surface 0 names light map 1 of 1"}},
   {"bad_lightMapCount", {"6 surfaces but 5 and 6 light-map indices"}},
   {"bad_trailing", {"Unable to read detail level 0"}},
   {"bad_placeholder", {"Unable to read detail level 0"}},
   {"bad_normalIndex", {"texture matrix 0 names normal 5 of 1"}},
   {"bad_texMatIndex", {"texture matrix index 0 is not a texture matrix"}},
   {"bad_lightName", {"animated light 3 has no terminated name"}},
   {"bad_stateTimes", {"animated light 2's state times"}},
   {"bad_stateAtDuration", {"animated light 0's state times"}},
   {"bad_lightDuration", {"animated light 0 lasts 4294967295 ms"}},
   {"bad_lightStates", {"animated light 1's states"}},
   {"bad_stateDataMap", {"light state data 4's intensity map"}},
   {"bad_stateDataSurface", {"light state data 0 names surface 12 of 12"}},
   {"bad_lightStateRun", {"light state 8's data run past"}},
   {"bad_lightRun", {"animated light 3's states"}},
   {"bad_mirrorZone", {"the mirror's zone"}},
   {"bad_mirrorNoSurfaces", {"the mirror's surfaces lie outside"}},
   {"bad_zoneMesh", {"zone static mesh 0 is not a static mesh"}},
   {"bad_zoneMeshRun", {"zone 1's static meshes run past"}},
   {"bad_zonePortalRun", {"zone 1's portals run past"}},
   {"bad_meshIndex", {"static mesh: an index names no vertex", "Unable to read detail level 0"}},
   {"bad_meshCounts", {"static mesh: its vertex, normal and coordinate lists differ"}},
   {"bad_meshStrip", {"static mesh: a strip runs past the indices"}},
   {"bad_meshWrap", {"static mesh: a primitive names no GL wrap mode"}},
   {"bad_meshPngWithoutList", {"static mesh picture 0 replaces no material"}},
   {"bad_meshTextureIndex", {"static mesh picture 1 replaces no material"}},
   {"bad_meshLightMap", {"static mesh 0 names a light map beyond the 3"}},
   {"bad_meshDiffuse", {"static mesh: a primitive names no material"}},
   {"bad_portalZone", {"portal 0 joins zones 3 and 1 of 3"}},
   {"bad_portalFans", {"portal 0's fans run past"}},
   {"bad_portalIndex", {"zone portal 0 is not a portal"}},
   {"bad_windingRun", {"winding run 0 runs past"}},
   {"bad_triggerId", {"path follower \"door1\" names", "Unable to read child 0 in interior resource"}},
   {"bad_interiorIndex", {"path follower \"door1\" names", "Unable to read child 0 in interior resource"}},
   {"bad_triggerEdgePoint", {"trigger \"trig1\" edge 3", "Unable to read trigger 0 in interior resource"}},
   {"bad_triggerEdgeFace", {"trigger \"trig1\" edge 3", "Unable to read trigger 0 in interior resource"}},
   {"bad_vehicleHullPoint", {"Interior::readVehicleCollision: hull index 0 is not a point"}},
   {"bad_vehiclePolyListPlane", {"Interior::readVehicleCollision: hull 0's poly-list plane 0 is not a plane"}},
   {"bad_vehicleVersion", {"Interior::read: incompatible file version found."}},
   {"bad_vehicleNullSurface", {"vehicle hull surface 0 is not a null surface"}},
   {"bad_vehicleWinding", {"vehicle winding 0 is not a point"}},
   // A list whose count the bytes left cannot hold names the first record they cannot hold.
   {"cut_detail0Start", {"InteriorResource::read: records count 1 beyond the 100 bytes left",
                         "Unable to read detail level 0 in interior resource"}},
   {"cut_detail0Inside", {"Unable to read detail level 0 in interior resource"}},
   {"cut_subObject", {"InteriorResource::read: records count 1 beyond the 100 bytes left",
                      "Unable to read subobject 0 in interior resource"}},
};

// Parameterised tests need a fixture that carries the parameter, which the plain tests above do
// not have. Set-up and clean-up are those of the shared fixture.
class InteriorRefusalTest : public InteriorTest, public ::testing::WithParamInterface<Refusal>
{
};
} // namespace

TEST_P(InteriorRefusalTest, TheVariantIsRefusedWithItsMessages)
{
   const Refusal& refusal = GetParam();
   // Clears what set-up may have printed, so that the lines examined below come from this load
   // alone.
   resetLog();
   EXPECT_FALSE(loadFixture(refusal.fixture));
   const std::vector<std::string> lines = logBufferTexts();
   // Declared outside the loop so that the search never goes back, which is what enforces the
   // order. With lines A, B and expected texts B, A, it stops at 1 for B and then runs to 2 for A,
   // which fails.
   size_t at = 0;
   for (const char* expected : refusal.lines)
   {
      while (at < lines.size() && lines[at].find(expected) == std::string::npos)
         at++;
      // Reaching the end means the text was not found from the current position on. The loop goes
      // on after a failure, but every later text then fails as well, so the first one reported is
      // the one to look at.
      EXPECT_LT(at, lines.size()) << "no line with \"" << expected << "\" (in order) among:\n"
                                  << ::testing::PrintToString(lines);
   }
}

INSTANTIATE_TEST_SUITE_P(Variants, InteriorRefusalTest, ::testing::ValuesIn(Refusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                            // Drops the four-character prefix, turning "bad_version43" into
                            // "version43". Test names may hold only letters, digits and
                            // underscores and must not repeat within the suite.
                            return std::string(info.param.fixture).substr(4);
                         });

// ---- Mutation mode --------------------------------------------------------------------------------

namespace
{
// Copies byte by byte because a count may lie at an unaligned offset. The number is written in the
// machine's own byte order, which has to be the file's low byte first. The caller must leave four
// bytes from the offset on.
void putU32(std::string& bytes, size_t at, U32 value)
{
   std::memcpy(&bytes[at], &value, 4);
}

// The counterpart of putU32, with the same demands on offset and byte order.
U32 getU32(const std::string& bytes, size_t at)
{
   U32 value;
   std::memcpy(&value, &bytes[at], 4);
   return value;
}
} // namespace

TEST_F(InteriorReadTest, EveryCountSetTooHighIsRefusedBeforeAnythingIsSized)
{
   for (const char* name : {"slab", "room", "quad9", "portal", "sign"})
   {
      SCOPED_TRACE(name);
      const std::string bytes = difBytes(name);
      const std::vector<size_t> offsets = countOffsets(name);
      // Without this an empty list of offsets would skip the loop below and the test would pass
      // having tried nothing.
      ASSERT_FALSE(offsets.empty());
      for (size_t at : offsets)
      {
         // Each offset starts from a fresh copy, so exactly one count is wrong at a time and a
         // failure points to the check that belongs to it.
         std::string huge = bytes;
         // The largest count is also the one whose product with a record size overflows 32 bits,
         // so the reader has to weigh it against the bytes left before it multiplies or allocates.
         putU32(huge, at, 0xFFFFFFFF);
         EXPECT_FALSE(loadBytes(huge)) << "count at byte " << at;
         // One more element than written shifts everything after it; whatever the reader then
         // makes of it, it must not read outside the file.
         std::string more = bytes;
         putU32(more, at, getU32(bytes, at) + 1);
         // The result is ignored on purpose, since both acceptance and refusal are allowed here.
         // The load only has to come back; a stray read shows as a crash or under a memory
         // checker.
         loadBytes(more);
      }
   }
}

TEST_F(InteriorReadTest, EveryPrefixOfAFileIsRefused)
{
   for (const char* name : {"slab", "quad12", "sign", "minimal"})
   {
      SCOPED_TRACE(name);
      const std::string bytes = difBytes(name);
      // The whole file must load first, otherwise the refusals below would prove nothing about the
      // cut.
      ASSERT_TRUE(loadBytes(bytes));
      // Runs from the empty file to one lacking only its last byte, so for "minimal" the lengths
      // are 0 to 36. Every length is a full load, so the work grows with the square of the file
      // size, which matters when a fixture is added to the list.
      for (size_t n = 0; n < bytes.size(); n++)
         ASSERT_FALSE(loadBytes(bytes.substr(0, n))) << "the first " << n << " bytes";
   }
}
