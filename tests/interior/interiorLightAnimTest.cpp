// The animated lights of room.dif run on a placed instance: the loop halfway between its last
// state and its first, the ramp that holds its last colour, the flicker that changes only once
// its second state's time has passed, alarm mode, a light of an unknown kind, the slots and
// dirty surfaces a change reaches, and the intensity merge.
#include "interiorGhostFixture.h"

#include "interior/interior.h"
#include "interior/interiorInstance.h"

namespace
{
// room.dif's lights: door (ramp, states (0,0,0) at 0 and (255,200,100) at 500, 1000 ms),
// flick (flicker, red at 0 and blue at 100, 300 ms), amb (loop, grey 10 at 0, 100 at 500 and
// 50 at 800, 1000 ms), siren (alarm loop, red at 0 and black at 200, 400 ms).
enum Light : U32
{
   Door = 0,
   Flick = 1,
   Amb = 2,
   Siren = 3,
};
const U32 Floor = 10;

class InteriorLightAnimTest : public InteriorGhostTest
{
protected:
   const InstanceLightSet::LightInstanceState& light(InteriorInstance* room, U32 index)
   {
      return room->getLightSet(0)->lights[index];
   }
};
} // namespace

TEST_F(InteriorLightAnimTest, LoopsAndRampsInterpolateBetweenTheirStates)
{
   struct Case
   {
      const char* name;
      U32 light;
      std::vector<U32> steps; ///< advances in milliseconds
      U32 state;
      ColorI color;
   };
   const std::vector<Case> cases = {
      // 900 ms: halfway from the state at 800 (50) to the first (10): 0.5 x 10 + 0.5 x 50 + 0.5.
      {"loopAfterLastState", Amb, {900}, 2, ColorI(30, 30, 30, 255)},
      // 1250 ms wraps to 250: halfway from 10 (at 0) to 100 (at 500).
      {"loopWraps", Amb, {900, 350}, 0, ColorI(55, 55, 55, 255)},
      // 250 ms: halfway from black to (255, 200, 100): 127.5 + 0.5, 100.5, 50.5, cut.
      {"rampHalfway", Door, {250}, 0, ColorI(128, 100, 50, 255)},
      {"rampHoldsItsLastColour", Door, {400, 400, 5000}, 1, ColorI(255, 200, 100, 255)},
      {"rampAtItsEnd", Door, {1000}, 1, ColorI(255, 200, 100, 255)},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      InteriorInstance* room = place("room");
      room->activateLightByIndex(0, c.light);
      for (U32 ms : c.steps)
         room->advanceAllLights(ms);
      EXPECT_EQ(light(room, c.light).currentState, c.state);
      EXPECT_EQ(light(room, c.light).currentColor, c.color);
   }
}

TEST_F(InteriorLightAnimTest, AChangeReachesTheSlotsAndMarksTheSurface)
{
   InteriorInstance* room = place("room");
   room->activateLight("DOOR");
   InstanceLightSet& set = const_cast<InstanceLightSet&>(*room->getLightSet(0));
   set.clearDirty(Floor);
   room->advanceAllLights(250);
   EXPECT_EQ(set.slots[0].color, ColorI(128, 100, 50, 255));
   EXPECT_TRUE(set.isDirty(Floor));

   // At its end a ramp changes no more, so the surface stays clean.
   room->advanceAllLights(1000);
   set.clearDirty(Floor);
   room->advanceAllLights(1000);
   EXPECT_FALSE(set.isDirty(Floor));

   // Lights that are off do not run.
   EXPECT_EQ(light(room, Amb).currentTime, 0u);
}

TEST_F(InteriorLightAnimTest, AFlickerChangesOnlyAfterItsSecondStateTime)
{
   InteriorInstance* room = place("room");
   room->activateLight("flick");
   for (U32 step = 0; step < 50; step++)
   {
      room->advanceAllLights(40);
      const InstanceLightSet::LightInstanceState& state = light(room, Flick);
      // The time runs from 0 and is reset when it reaches 100: 40, 80, 0, 40, 80, 0, ...
      EXPECT_EQ(state.currentTime, (step % 3 == 2) ? 0u : 40u * (step % 3 + 1));
      const Interior::LightState& shown =
         room->getDetailInterior(0)->mLightStates[room->getDetailInterior(0)->mAnimatedLights[Flick].stateIndex +
                                                  state.currentState];
      EXPECT_EQ(state.currentColor, ColorI(shown.red, shown.green, shown.blue, 255));
   }
}

TEST_F(InteriorLightAnimTest, AlarmModeRunsOnlyTheAlarmLights)
{
   InteriorInstance* room = place("room");
   room->activateLight("door");
   room->setAlarmMode(true);
   room->advanceAllLights(300);
   EXPECT_EQ(light(room, Door).currentTime, 0u);
   EXPECT_FALSE(light(room, Siren).active);
   EXPECT_EQ(light(room, Siren).currentTime, 300u);
   EXPECT_EQ(light(room, Siren).currentState, 1u);
   room->setAlarmMode(false);
   room->advanceAllLights(300);
   EXPECT_EQ(light(room, Door).currentTime, 300u);
   EXPECT_EQ(light(room, Siren).currentTime, 300u);
}

TEST_F(InteriorLightAnimTest, ALightOfAnUnknownKindNeverChanges)
{
   InteriorInstance* room = place("room");
   Interior& itr = *room->getDetailInterior(0);
   const U16 flags = itr.mAnimatedLights[Door].flags;
   itr.mAnimatedLights[Door].flags = 1;
   room->activateLight("door");
   room->advanceAllLights(700);
   EXPECT_EQ(light(room, Door).currentColor, ColorI(0, 0, 0, 255));
   EXPECT_EQ(light(room, Door).currentTime, 0u);
   itr.mAnimatedLights[Door].flags = flags;
}

TEST(InteriorLightMergeTest, IntensitiesAddTheColourCappedAt255)
{
   // Texels 0, 10, 200 (each channel alike); intensities 255, 255, 128; colour (255, 128, 0).
   U8 pixels[9] = {0, 0, 0, 10, 10, 10, 200, 200, 200};
   const U8 intensities[3] = {255, 255, 128};
   InteriorInstance::mergeIntensityMap(pixels, 3, 1, intensities, ColorI(255, 128, 0, 255));
   // (255 x 255 + 128) >> 8 = 254; (128 x 255 + 128) >> 8 = 128; (255 x 128 + 128) >> 8 = 128;
   // (128 x 128 + 128) >> 8 = 64.
   const U8 expected[9] = {254, 128, 0, 255, 138, 10, 255, 255, 200};
   for (U32 i = 0; i < 9; i++)
      EXPECT_EQ(pixels[i], expected[i]) << i;
}
