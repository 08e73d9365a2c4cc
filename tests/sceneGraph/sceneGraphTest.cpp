// The scene graph without a window: zones handed out and filled, the walk from the camera's
// zone, culling by distance, fog and frustum, portals, detail choices and scoping. What was
// drawn is read from the draw log of the test shapes.
#include "zoneManagerFake.h"
#include "Lumenforge/shaderManager.h"
#include "platform/platform.h"
#include "sim/netObject.h"
#include "console/console.h"
#include "terrain/sky.h"
#include "../terrain/terrainTestFile.h"
#include <algorithm>
#include <set>

namespace
{
// Follows the object's own chain of zone references. Sorting makes the comparison independent of
// link order, and a zone referenced twice would still show up twice.
std::vector<U32> zonesOf(const SceneObject* object)
{
   std::vector<U32> zones;
   for (const SceneZoneRef* ref = object->getZoneRefs(); ref; ref = ref->nextOfObject)
      zones.push_back(U32(ref->zone));
   std::sort(zones.begin(), zones.end());
   return zones;
}

// Takes a copy, so the draw log itself stays in drawing order. For tests that give their shapes no
// sort keys and so do not pin the order.
std::vector<std::string> sorted(std::vector<std::string> lines)
{
   std::sort(lines.begin(), lines.end());
   return lines;
}

// A set, so neither the order of the reports nor a repeated report of one object affects the
// comparison.
class ScopeRecorder : public SceneScopeSink
{
public:
   std::set<NetObject*> inScope;
   void objectInScope(NetObject* object) override { inScope.insert(object); }
};
} // namespace

class SceneZoneTest : public SceneGraphTest
{
protected:
   // The flags are set before registerObject because registering puts the room in the scene, where
   // it gets its zones and the objects around are rezoned. With mayLieFurtherOut false, an object
   // wholly inside the room is in the room's zones only, not in zone 0 as well. A test that
   // deletes a room itself has to take it out of mBoxes first.
   FakeRoom* addRoom(const Box3F& box, U32 zones, bool mayLieFurtherOut = true)
   {
      FakeRoom* room = new FakeRoom(box, zones);
      room->makeGhost();
      room->mMayLieFurtherOut = mayLieFurtherOut;
      room->setTransform(MatrixF(true));
      EXPECT_TRUE(room->registerObject());
      mBoxes.push_back(room);
      return room;
   }
};

TEST_F(SceneZoneTest, TheRootOwnsZoneZeroAndHoldsEveryOutdoorObject)
{
   EXPECT_EQ(gClientSceneRoot->getFirstZone(), 0);
   EXPECT_EQ(gServerSceneRoot->getFirstZone(), 0);
   SceneTestShape* shape = addShape("shape", Point3F(10, 10, 0));
   EXPECT_EQ(shape->getSceneGraph(), gClientSceneGraph);
   EXPECT_EQ(zonesOf(shape), std::vector<U32>{0});
   // The shape takes no zone of its own; the one in use is the root's.
   EXPECT_EQ(gClientSceneGraph->getZonesInUse(), 1u);
}

TEST_F(SceneZoneTest, ARoomRezonesWhatItsBoxOverlapsButNotWhatHoldsItWhole)
{
   SceneTestShape* inside = addShape("inside", Point3F(5, 5, 5));
   SceneTestShape* around = addShape("around", Point3F(5, 5, 5), Box3F(-50, -50, -50, 50, 50, 50));
   // The root has zone 0, so this room gets 1 and 2. Its box, 0 to 10, cuts into neither side of
   // "around", which reaches from -45 to 55 and therefore stays outdoors.
   FakeRoom* room = addRoom(Box3F(0, 0, 0, 10, 10, 10), 2);
   EXPECT_EQ(room->getFirstZone(), 1);
   EXPECT_EQ(zonesOf(inside), (std::vector<U32>{0, 1, 2}));
   EXPECT_EQ(inside->getZoneCount(), 3);
   EXPECT_EQ(zonesOf(around), std::vector<U32>{0});
   // The room is an object in the scene too, and lies in the zone around it rather than in those
   // it owns.
   EXPECT_EQ(zonesOf(room), std::vector<U32>{0});

   // A room whose zones hold its objects whole keeps them out of the outdoors.
   FakeRoom* closed = addRoom(Box3F(100, 0, 0, 110, 10, 10), 1, false);
   // Added after the room, so this covers an object zoned on entering; "inside" above covers one
   // rezoned by a room that arrives later.
   SceneTestShape* shut = addShape("shut in", Point3F(105, 5, 5));
   EXPECT_EQ(zonesOf(shut), std::vector<U32>{3});
   EXPECT_EQ(closed->getFirstZone(), 3);

   // Moving out of the room moves the shape out of its zones.
   inside->setPosition(Point3F(50, 50, 50));
   EXPECT_EQ(zonesOf(inside), std::vector<U32>{0});
}

TEST_F(SceneZoneTest, ReleasedZoneNumbersAreNotGivenOutAgain)
{
   SceneTestShape* shape = addShape("shape", Point3F(5, 5, 5));
   FakeRoom* first = addRoom(Box3F(0, 0, 0, 10, 10, 10), 2);
   EXPECT_EQ(zonesOf(shape), (std::vector<U32>{0, 1, 2}));
   // Taken off the fixture's list before the deletion, so that no pointer to the dead room stays
   // there.
   mBoxes.erase(std::find(mBoxes.begin(), mBoxes.end(), first));
   first->deleteObject();
   EXPECT_EQ(zonesOf(shape), std::vector<U32>{0});
   // Only the root's zone is left, and the list of a released number reads as null.
   EXPECT_EQ(gClientSceneGraph->getZonesInUse(), 1u);
   EXPECT_EQ(gClientSceneGraph->getZoneList(1), nullptr);

   FakeRoom* second = addRoom(Box3F(0, 0, 0, 10, 10, 10), 1);
   // Numbers 1 and 2 are spent, so the new room starts at 3.
   EXPECT_EQ(second->getFirstZone(), 3);
   EXPECT_EQ(zonesOf(shape), (std::vector<U32>{0, 3}));
   // This counts numbers handed out, 0 to 3, including the two released ones. The zones in use are
   // just 0 and 3.
   EXPECT_EQ(gClientSceneGraph->getZoneNumberCount(), 4u);
}

TEST_F(SceneZoneTest, AnObjectInMoreThan128ZonesKeepsWhatFitsAndSaysSo)
{
   FakeRoom* room = addRoom(Box3F(0, 0, 0, 10, 10, 10), 4);
   // Set before the shape is added, because the overlap is worked out as the shape enters the
   // scene.
   room->mOverlapCount = 130;
   SceneTestShape* shape = addShape("shape", Point3F(5, 5, 5));
   EXPECT_TRUE(printed("Zone Overflow!  Object will NOT render correctly.  Copying out as many as possible"));
   // The count stops at the limit of 128 although 130 overlaps were reported; the object stays in
   // the scene with the references that fit.
   EXPECT_EQ(shape->getZoneCount(), 128);
}

TEST_F(SceneZoneTest, FindZoneGoesFromTheOutdoorsIntoTheRoomHoldingThePoint)
{
   FakeRoom* room = addRoom(Box3F(0, 0, 0, 10, 10, 10), 2);
   SceneObject* manager = nullptr;
   // A starting value that neither lookup should return, so a result left unwritten would show.
   U32 zone = 99;
   gClientSceneGraph->findZone(Point3F(5, 5, 5), manager, zone);
   EXPECT_EQ(manager, room);
   EXPECT_EQ(zone, 1u);
   gClientSceneGraph->findZone(Point3F(50, 5, 5), manager, zone);
   EXPECT_EQ(manager, gClientSceneRoot);
   EXPECT_EQ(zone, 0u);
}

TEST_F(SceneGraphTest, ObjectsOutsideTheViewTheVisibleDistanceOrTheFogAreNotDrawn)
{
   // The sort keys fix the order of the shapes that should be drawn. The boxes reach one unit from
   // their centres, so the one at 500.5 starts at 499.5 and is drawn, while the one at 501 starts
   // at 500, the limit itself, and is not.
   addShape("ahead", Point3F(0, 50, 0))->mSortKey = 1;
   addShape("just inside the visible distance", Point3F(0, 500.5f, 0))->mSortKey = 2;
   addShape("at the visible distance", Point3F(0, 501, 0));
   addShape("behind", Point3F(0, -50, 0));
   addShape("left of the view", Point3F(-100, 50, 0));
   addShape("beyond the visible distance", Point3F(0, 600, 0));
   render();
   EXPECT_EQ(drawLog(), (std::vector<std::string>{"ahead", "just inside the visible distance"}));

   // Dense fog from height 0 to 10 around a camera at height 5 hides what is 50 units away.
   drawLog().clear();
   FogVolume fog;
   fog.minHeight = 0;
   fog.maxHeight = 10;
   // With percentage 1 this makes 1/10 of full fog per unit: the shape 5 units off is about half
   // fogged, while those about 50 units off are far past full.
   fog.visibleDistance = 10;
   fog.percentage = 1;
   gClientSceneGraph->setFogVolumes(1, &fog);
   addShape("near in the fog", Point3F(0, 5, 5))->mSortKey = 0;
   render(Point3F(0, 0, 5));
   EXPECT_EQ(drawLog(), std::vector<std::string>{"near in the fog"});
}

TEST_F(SceneGraphTest, AnObjectSeenThroughSeveralZonesIsDrawnOnce)
{
   // The shape lies in the room's three zones and in zone 0, so the walk can meet it four times. A
   // single log line shows that it was queued once.
   FakeRoom* room = new FakeRoom(Box3F(-20, -20, -20, 20, 200, 20), 3);
   room->makeGhost();
   room->setTransform(MatrixF(true));
   ASSERT_TRUE(room->registerObject());
   mBoxes.push_back(room);
   addShape("in three zones and the outdoors", Point3F(0, 50, 0));
   render();
   EXPECT_EQ(drawLog(), std::vector<std::string>{"in three zones and the outdoors"});
}

TEST_F(SceneZoneTest, AnObjectOnlyInARoomShowsOnlyWhileTheCameraIsInThatRoom)
{
   // False keeps the shape out of zone 0, so it can be reached only by a walk that starts in the
   // room.
   addRoom(Box3F(-20, -20, -20, 20, 200, 20), 1, false);
   addShape("in the room", Point3F(0, 50, 0));
   addShape("outdoors", Point3F(0, 300, 0));
   render(Point3F(0, 0, 0));
   EXPECT_EQ(sorted(drawLog()), (std::vector<std::string>{"in the room", "outdoors"}));

   drawLog().clear();
   // From y = -100 the camera is outside the box, which starts at y = -20. The shape is straight
   // ahead and within range, so its zone alone keeps it from being drawn.
   render(Point3F(0, -100, 0));
   EXPECT_EQ(drawLog(), std::vector<std::string>{"outdoors"});
}

TEST_F(SceneZoneTest, APortalDrawsTheViewBehindItFirstThroughOpenAndClose)
{
   FakeRoom* room = addRoom(Box3F(-10, -10, -10, 10, 10, 10), 1);
   room->mHasPortal = true;
   // The view through the portal is shifted 1000 units along x, which puts the shape at x = 1000
   // straight ahead of it at 50 units. The main view has that shape far outside its frustum.
   room->mPortalOffset = Point3F(1000, 0, 0);
   addShape("in front", Point3F(0, 5, 0));
   addShape("behind the portal", Point3F(1000, 50, 0));
   render();
   EXPECT_EQ(drawLog(), (std::vector<std::string>{"open portal", "behind the portal", "close portal", "in front"}));

   // A portal whose frustum is empty is skipped.
   drawLog().clear();
   room->mPortalOpen = false;
   render();
   EXPECT_EQ(drawLog(), std::vector<std::string>{"in front"});
}

TEST_F(SceneZoneTest, MirrorsInMirrorsStopAtThreeAndFlipCullingEachTime)
{
   // The room's portal looks back into the room itself, so every view queues it again.
   FakeRoom* room = addRoom(Box3F(-10, -10, -10, 10, 10, 10), 1);
   room->mHasPortal = true;
   room->mPortalMirrors = true;
   addShape("box", Point3F(0, 5, 0));
   render();
   // Three portal views and then the main one, so the box is drawn four times. Each view is closed
   // before the next opens: they run one after another, deepest first, and are not nested.
   EXPECT_EQ(drawLog(), (std::vector<std::string>{"open portal", "box", "close portal", "open portal", "box",
                                                 "close portal", "open portal", "box", "close portal", "box"}));
   // Deepest first: mirrored, not mirrored (two flips), mirrored.
   const std::vector<std::string> culls = [&] {
      std::vector<std::string> out;
      // rfind from position 0 matches only at the start of the line, which picks the culling calls
      // out of a log that also holds viewports and clip plane calls.
      for (const std::string& line : gl.log)
         if (line.rfind("cull", 0) == 0)
            out.push_back(line);
      return out;
   }();
   // Three, two, one and no flips: an odd number culls front faces, an even number back faces. The
   // last entry leaves ordinary back face culling in force.
   EXPECT_EQ(culls, (std::vector<std::string>{"cull front", "cull back", "cull front", "cull back"}));
}

TEST_F(SceneGraphTest, DetailChosenAtSubmissionIsAppliedAtDrawing)
{
   // A sphere of radius sqrt(3) seen over 640 pixels of a 90 degree view covers about
   // 554 / distance pixels of radius: 110 near (detail 0), 25 in the middle (detail 1) and under
   // 5 far away (not drawn).
   SceneTestShape* nearShape = addShape("near", Point3F(0, 5, 0));
   // Its distance is sqrt(10² + 20²), about 22.4, and 554 / 22.4 gives the 25 pixels. The tiny
   // one, at about 400, comes to 1.4.
   SceneTestShape* middle = addShape("middle", Point3F(-10, 20, 0));
   SceneTestShape* tiny = addShape("tiny", Point3F(20, 400, 0));
   for (SceneTestShape* shape : {nearShape, middle, tiny})
      shape->mTrackDetail = true;
   nearShape->mSortKey = 0;
   middle->mSortKey = 1;
   render();
   EXPECT_EQ(drawLog(), (std::vector<std::string>{"near detail 0", "middle detail 1"}));
   // A shape rejected for its size is given no detail record, so just the two that were drawn
   // count as active.
   EXPECT_EQ(tiny->mShape.mDetailRecord, nullptr);
   EXPECT_EQ(gDetailManager->getActiveCount(), 2u);

   // Not drawn in the next frame: its record goes back to the free list.
   middle->setPosition(Point3F(0, -30, 0));
   drawLog().clear();
   render();
   EXPECT_EQ(drawLog(), std::vector<std::string>{"near detail 0"});
   EXPECT_EQ(middle->mShape.mDetailRecord, nullptr);
   EXPECT_EQ(gDetailManager->getFreeCount(), 1u);
   // With its record gone the shape has no choice to apply, and the call reports that instead of
   // using the last frame's detail.
   EXPECT_FALSE(gDetailManager->selectCurrentDetail(&middle->mShape));
}

TEST_F(SceneGraphTest, VisibleDistanceModIsClampedAtTheNextRender)
{
   for (const auto& [set, expected] : {std::pair<F32, F32>{5.0f, 1.0f}, {0.01f, 0.1f}, {0.5f, 0.5f}})
   {
      // The global accepts any value; it is render() that brings it into 0.1 to 1. Until then it
      // can hold 5.
      gVisibleDistanceMod = set;
      render();
      EXPECT_FLOAT_EQ(gVisibleDistanceMod, expected) << set;
   }
   // At a tenth of the visible distance an object 100 units away is gone.
   addShape("100 away", Point3F(0, 100, 0));
   gVisibleDistanceMod = 0.1f;
   render();
   EXPECT_TRUE(drawLog().empty());
}

TEST_F(SceneGraphTest, FogVolumesBeyondThreeAreDropped)
{
   FogVolume volumes[5];
   for (U32 i = 0; i < 5; i++)
      volumes[i].minHeight = F32(i);
   gClientSceneGraph->setFogVolumes(5, volumes);
   ASSERT_EQ(gClientSceneGraph->getFogVolumeCount(), 3u);
   EXPECT_EQ(gClientSceneGraph->getFogVolumes()[2].minHeight, 2.0f);
}

TEST_F(SceneGraphTest, ScopingPutsObjectsInVisibleZonesWithinReachInScope)
{
   // Not made a ghost, so the shape goes to the server's scene graph, the one that scopes. The
   // flags are set before it is placed.
   auto addServerShape = [&](const Point3F& position) {
      SceneTestShape* shape = new SceneTestShape("server");
      shape->setNetFlags(NetObject::Ghostable);
      return placeShape(shape, position);
   };
   SceneTestShape* nearShape = addServerShape(Point3F(0, 50, 0));
   SceneTestShape* edge = addServerShape(Point3F(0, 101, 0)); // its sphere reaches within 100
   SceneTestShape* farShape = addServerShape(Point3F(0, 300, 0));
   SceneTestShape* always = addServerShape(Point3F(0, 10, 0));
   // Well within reach at 10 units, yet missing from the expected set: scopeScene leaves out
   // objects that are always in scope.
   always->setScopeAlways();
   ScopeRecorder recorder;
   gServerSceneGraph->scopeScene(Point3F(0, 0, 0), 100.0f, recorder);
   EXPECT_EQ(recorder.inScope, (std::set<NetObject*>{nearShape, edge}));
   EXPECT_EQ(recorder.inScope.count(farShape), 0u);
   always->clearScopeAlways();
}

TEST_F(SceneGraphTest, SmallObjectsBehindAHillAreNotDrawn)
{
   // Flat ground at height 0 with a ridge 50 high across y = 96 .. 104 (squares 12 and 13).
   std::vector<U16> heights(TerrainBlock::BlockSize * TerrainBlock::BlockSize, 0);
   // Heights are stored row by row, with y picking the row, in 32nds of a unit: 50 * 32 is 50
   // units. A square is 8 units wide, so rows 12 and 13 start at y = 96 and 104.
   for (U32 x = 0; x < TerrainBlock::BlockSize; x++)
      for (U32 y = 12; y <= 13; y++)
         heights[y * TerrainBlock::BlockSize + x] = 50 * 32;
   TerrainBlock* terrain = new TerrainBlock;
   setTestTerrainHeights(terrain, heights);
   // The ghost bit is added to the flags already there, which puts the terrain on the client's
   // side like the shapes it should hide.
   terrain->setNetFlags(terrain->getNetFlags() | NetObject::IsGhost);
   MatrixF placement(true);
   // Starts the block at x = -1024, so that the line of sight along x = 0 crosses the inside of
   // the ridge and not its end.
   placement.setPosition(Point3F(-1024, 0, 0));
   terrain->setTransform(placement);
   gClientContainer.addObject(terrain);
   gClientSceneGraph->addObjectToScene(terrain);
   mLoose.push_back(terrain);

   addShape("before the ridge", Point3F(0, 50, 2))->mSortKey = 1;
   addShape("behind the ridge", Point3F(0, 200, 2))->mSortKey = 2;
   // No higher than the small shape, so the ridge hides it just as well. It is drawn because an
   // object this wide is not tested against the terrain.
   addShape("large behind the ridge", Point3F(0, 300, 2), Box3F(-50, -50, -1, 50, 50, 1))->mSortKey = 3;
   // A room behind the ridge: what stands in it is also in a zone other than the outdoors, and
   // is never tested against the terrain.
   FakeRoom* room = new FakeRoom(Box3F(100, 180, -10, 140, 220, 10), 1);
   room->makeGhost();
   room->setTransform(MatrixF(true));
   ASSERT_TRUE(room->registerObject());
   mBoxes.push_back(room);
   addShape("in a room behind the ridge", Point3F(120, 200, 2))->mSortKey = 4;
   // From height 5 the line to the small shape at y = 200 passes y = 100 at a height of about 4,
   // far below the ridge's 50.
   render(Point3F(0, 0, 5));
   EXPECT_EQ(drawLog(),
             (std::vector<std::string>{"before the ridge", "large behind the ridge", "in a room behind the ridge"}));

   // The terrain was never registered but added by hand, so it is taken out by hand, in the
   // reverse order.
   gClientSceneGraph->removeObjectFromScene(terrain);
   gClientContainer.removeObject(terrain);
}

TEST_F(SceneGraphTest, ASkyHandsOverItsFogAndIsForgottenWhenItLeaves)
{
   // A server sky: its side's scene graph takes its fog.
   Sky* sky = nullptr;
   // The script's result names the new object, and findObject turns that into a pointer. The
   // temporary string lives until the whole statement ends, so its c_str() stays valid during the
   // lookup.
   Sim::findObject(eval("new Sky() { fogDistance = 100; visibleDistance = 300; fogColor = \"0.1 0.2 0.3 1\";"
                        " fogVolume1 = \"200 0 40\"; }")
                      .c_str(),
                   sky);
   ASSERT_NE(sky, nullptr);
   EXPECT_EQ(gServerSceneGraph->getCurrentSky(), sky);
   EXPECT_FLOAT_EQ(gServerSceneGraph->getFogDistance(), 100);
   EXPECT_FLOAT_EQ(gServerSceneGraph->getVisibleDistance(), 300);
   EXPECT_FLOAT_EQ(gServerSceneGraph->getFogColor().blue, 0.3f);
   ASSERT_EQ(gServerSceneGraph->getFogVolumeCount(), 1u);
   // The volume's text ends in its upper height. Volumes the script leaves unset are not handed
   // over, hence the count of one.
   EXPECT_FLOAT_EQ(gServerSceneGraph->getFogVolumes()[0].maxHeight, 40);

   sky->removeFromScene();
   EXPECT_EQ(gServerSceneGraph->getCurrentSky(), nullptr);
   EXPECT_EQ(sky->getSceneGraph(), nullptr);
   // Leaving twice does nothing.
   gServerSceneGraph->removeObjectFromScene(sky);
   sky->deleteObject();
}

TEST_F(SceneGraphTest, TheDecalManagerBitOnAnotherClassMakesNoDecalManager)
{
   // A type bit is no proof of class: only a decal manager's own class takes the slot.
   TestBox* impostor = new TestBox(Box3F(-1, -1, -1, 1, 1, 1), 1 | 512);
   impostor->makeGhost();
   impostor->setTransform(MatrixF(true));
   ASSERT_TRUE(impostor->registerObject());
   // Checked first, because an object that never reached the scene would leave the slot empty too
   // and prove nothing about its class.
   EXPECT_EQ(impostor->getSceneGraph(), gClientSceneGraph);
   EXPECT_EQ(gClientSceneGraph->getDecalManager(), nullptr);
   impostor->deleteObject();
}

TEST_F(SceneZoneTest, ObjectsDeletedWhileInTheSceneLeaveNoReferencesBehind)
{
   SceneTestShape* shape = addShape("stays", Point3F(5, 5, 5));
   FakeRoom* room = new FakeRoom(Box3F(0, 0, 0, 10, 10, 10), 1);
   room->makeGhost();
   room->setTransform(MatrixF(true));
   // Added without being registered, so these two objects are destroyed with plain delete and
   // their destructors have to do the unlinking.
   room->addToScene();
   SceneTestShape* loose = new SceneTestShape("deleted", Box3F(4, 4, 4, 6, 6, 6));
   loose->makeGhost();
   loose->setTransform(MatrixF(true));
   loose->addToScene();
   EXPECT_EQ(zonesOf(loose), (std::vector<U32>{0, 1}));
   // The shape goes while it still refers to the room's zone; the room then goes while "stays"
   // still refers to it and has to be put back in zone 0 alone.
   delete loose;
   delete room;
   EXPECT_EQ(zonesOf(shape), std::vector<U32>{0});
   EXPECT_EQ(gClientSceneGraph->getZoneList(1), nullptr);
   // Drawing walks the zone lists once more, so a reference left to either deleted object would be
   // followed here.
   render(Point3F(5, -20, 5));
   EXPECT_EQ(drawLog(), std::vector<std::string>{"stays"});
}

TEST_F(SceneGraphTest, FrameTimesAreTakenAtEverySecondRender)
{
   // The first render only records the time; the second measures from it; the third records
   // again, and so on. (The clock is past 0, where the first render could not tell a recorded
   // time from none.)
   Platform::advanceTime(1000);
   render();
   EXPECT_FLOAT_EQ(gClientSceneGraph->getFrameDeltaSeconds(), 0.0f);
   Platform::advanceTime(250);
   render();
   EXPECT_FLOAT_EQ(gClientSceneGraph->getFrameDeltaSeconds(), 0.25f);
   Platform::advanceTime(100);
   render();
   // This render only records the time, so the delta of the previous pair stays.
   EXPECT_FLOAT_EQ(gClientSceneGraph->getFrameDeltaSeconds(), 0.25f);
   Platform::advanceTime(40);
   render();
   // Measured from the third render, 40 ms ago. A result of 0.14 would mean the third had not
   // recorded its time.
   EXPECT_FLOAT_EQ(gClientSceneGraph->getFrameDeltaSeconds(), 0.04f);
}

TEST_F(SceneGraphTest, TheFrameTimesReachTheShaderKitsGlobals)
{
   // Created before the first render so that the second, the one that takes a delta, finds the
   // manager to write to.
   ShaderManager::create();
   Platform::advanceTime(1000);
   render();
   Platform::advanceTime(500);
   render();
   // The clock has not been advanced since the last render, so this is the time that render saw,
   // converted from milliseconds to seconds.
   const F32 now = F32(Platform::getVirtualMilliseconds()) / 1000.0f;
   const GlobalParameter* frameTime = gShaderManager->findGlobal("krx_FrameTime");
   const GlobalParameter* delta = gShaderManager->findGlobal("krx_DeltaFrameTime");
   ASSERT_TRUE(frameTime && delta);
   EXPECT_FLOAT_EQ(frameTime->value[0], now);
   EXPECT_FLOAT_EQ(delta->value[0], 0.5f);
   EXPECT_FALSE(frameTime->exported);
   ShaderManager::destroy();
}

TEST_F(SceneGraphTest, ShapesMaySkipFogInTheFirstFrameOnly)
{
   // The preference stays on for all three renders, so it is the frame count that ends the
   // skipping; the third shows that it does not come back.
   Con::setBoolVariable("$pref::TS::skipFirstFog", true);
   render();
   EXPECT_TRUE(TSShapeInstance::smSkipFog);
   render();
   EXPECT_FALSE(TSShapeInstance::smSkipFog);
   render();
   EXPECT_FALSE(TSShapeInstance::smSkipFog);
}

TEST_F(SceneZoneTest, AWalkThroughAManagerInTwoZonesSaysSoAndGoesOn)
{
   // The inner room lies in both zones of the outer room, and the camera in the second.
   FakeRoom* outer = addRoom(Box3F(-50, -50, -50, 50, 50, 50), 2, false);
   // Makes the outer room place a point in its second zone, number 2. Set after the room is
   // registered, since it matters only once a point is looked up.
   outer->mPointZoneOffset = 1;
   FakeRoom* inner = addRoom(Box3F(-10, -10, -10, 10, 10, 10), 1);
   ASSERT_EQ(zonesOf(inner), (std::vector<U32>{1, 2}));
   SceneObject* manager = nullptr;
   U32 zone = 0;
   gClientSceneGraph->findZone(Point3F(0, 0, 0), manager, zone);
   // The walk has to start from the inner room for the error to arise, so this is settled before
   // anything is rendered.
   ASSERT_EQ(manager, inner);
   addShape("outdoors", Point3F(0, 100, 0));
   render(Point3F(0, 0, 0));
   EXPECT_TRUE(printedPrefix("Error, must have one and only one zone to be a traversal root."));
   // The inner room is in zones 1 and 2 where a start needs exactly one. The walk still gets to
   // the outdoors and draws what is there.
   EXPECT_EQ(drawLog(), std::vector<std::string>{"outdoors"});
}
