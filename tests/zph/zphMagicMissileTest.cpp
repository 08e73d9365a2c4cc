// The magic missile's flight on the server, heard through the choreographer's impact callback:
// a shapeless camera at (0, 0, 100) with no turn is the launcher and nothing collides
// (collisionMask 0), so each flight ends with its lifetime. The figures are float32 sums of the
// tick steps: 1.6 a tick along y at 50 units a second, gravity 9.81 x 0.032 on z when ballistic,
// nine moves in a lifetime of ten ticks.
#include "kitTest.h"

#include "game/camera.h"
#include "game/processList.h"
#include "zph/zphMagicMissile.h"
#include <cmath>
#include <cstdio>
#include <ostream>

namespace
{
/// Records what the missile reports.
class ImpactRecorder : public zphChoreographer
{
public:
   // Flattens a callback into one line so that a test can compare position, normal and object at
   // once. The brackets stay empty when nothing was hit, and %g keeps six significant digits,
   // which hides the last-place noise of the summed float steps.
   void impactNotify(const Point3F& position, const Point3F& normal, SceneObject* object) override
   {
      char text[160];
      std::snprintf(text, sizeof(text), "IMPACT [%s] %g %g %g / %g %g %g", object ? object->getIdString() : "",
                    position.x, position.y, position.z, normal.x, normal.y, normal.z);
      impacts.push_back(text);
   }
   // One entry per callback in order of arrival; comparing the whole vector therefore also catches
   // a second notification.
   std::vector<std::string> impacts;
};

// Holds the launcher and the recorder that the flights share. Tests build missiles with missile(),
// launch them and then move time on with tick(); nothing flies between those calls.
class MagicMissileTest : public KitTest
{
protected:
   // The base set-up comes first, before any script is run. The assertion on the camera leaves
   // SetUp early, so placeAt is not reached with a null caster.
   void SetUp() override
   {
      KitTest::SetUp();
      run("datablock CameraData(Obs) { category = \"t\"; };"
          "new Camera(C) { dataBlock = Obs; };");
      mCaster = dynamic_cast<Camera*>(Sim::findObject("C"));
      ASSERT_NE(mCaster, nullptr);
      placeAt(mCaster, Point3F(0, 0, 100));
      mSpell = serverChoreographer<ImpactRecorder>();
   }

   // Both transforms are set, so code reading the render transform sees the new place at once
   // instead of the one before the move. The matrix starts as the identity, which leaves the
   // object facing +y.
   static void placeAt(SceneObject* object, const Point3F& position)
   {
      MatrixF transform(true);
      transform.setPosition(position);
      object->setTransform(transform);
      object->setRenderTransform(transform);
   }

   /// A server missile of a datablock with these fields, owned by the recorder.
   zphMagicMissile* missile(const std::string& fields, const std::string& name = "MD")
   {
      // The caller's fields come after collisionMask = 0, so they could override it. A test that
      // needs a second missile passes another name, since MD is then taken.
      run("datablock zphMagicMissileData(" + name + ") { collisionMask = 0; " + fields + " };");
      zphMagicMissileData* data = dynamic_cast<zphMagicMissileData*>(Sim::findObject(name.c_str()));
      EXPECT_NE(data, nullptr);
      zphMagicMissile* flying = new zphMagicMissile(true, false);
      // The datablock goes in before registerObject, because registration runs the object's onAdd,
      // which should find it set.
      flying->setDataBlock(data);
      EXPECT_TRUE(flying->registerObject());
      flying->setChoreographer(mSpell);
      return flying;
   }

   // Moves simulation time and the server's process list together, one 32 ms step at a time. Time
   // goes first, so events falling due within a step run before the objects are processed for that
   // step.
   static void tick(U32 count)
   {
      for (U32 i = 0; i < count; i++)
      {
         Sim::advanceTime(ProcessList::TickMs);
         gServerProcessList.advanceServerTime(ProcessList::TickMs);
      }
   }

   Camera* mCaster = nullptr;
   ImpactRecorder* mSpell = nullptr;
};

struct FlightCase
{
   const char* name;
   const char* fields;
   F32 startingSpeed;     ///< below 0: the datablock's
   const char* startingVector; ///< null: the datablock's
   // Counts up to and including the tick that reports the impact.
   U32 ticks;
   const char* impact;
};

void PrintTo(const FlightCase& c, std::ostream* out)
{
   *out << c.name;
}

class MissileFlightTest : public MagicMissileTest, public testing::WithParamInterface<FlightCase>
{
};

// Runs to one tick short of the expected end to show that no impact comes early, then takes the
// last tick and compares the report. For a case of one tick the first call is tick(0), which does
// nothing.
TEST_P(MissileFlightTest, EndsWhereTheTickStepsLeadIt)
{
   zphMagicMissile* flying = missile(GetParam().fields);
   if (GetParam().startingSpeed >= 0.0f)
   {
      // The missile has no name, so script reaches it through a global holding its id. Both
      // setters must run before launch for the start to use them.
      run("$m = " + std::to_string(flying->getId()) + ";");
      run("$m.setStartingVelocity(" + std::to_string(GetParam().startingSpeed) + ");");
      run(std::string("$m.setStartingVelocityVector(\"") + GetParam().startingVector + "\");");
   }
   // The pointer clears itself when the object is deleted, so it can be asked about the missile
   // after it is gone.
   SimObjectPtr<zphMagicMissile> alive(flying);
   flying->launch(nullptr, mCaster);
   tick(GetParam().ticks - 1);
   EXPECT_TRUE(mSpell->impacts.empty());
   tick(1);
   EXPECT_EQ(mSpell->impacts, std::vector<std::string>{GetParam().impact});
   // Gone 500 ms after the impact.
   tick(15);
   // Fifteen ticks are 480 ms, still short of the 500; the sixteenth makes 512 and the missile is
   // deleted.
   EXPECT_NE(alive.getObject(), nullptr);
   tick(1);
   EXPECT_EQ(alive.getObject(), nullptr);
}

const FlightCase sFlightCases[] = {
   // Ten ticks, nine moves: a build that moves on the last tick too gives 16.
   {"Straight", "muzzleVelocity = 50; lifetime = 320;", -1.0f, nullptr, 10, "IMPACT [] 0 14.4 100 / 0 1 0"},
   {"Ballistic", "muzzleVelocity = 50; lifetime = 320; isBallistic = 1;", -1.0f, nullptr, 10,
    "IMPACT [] 0 14.4 99.548 / 0 0.998407 -0.0564156"},
   {"StartingVelocityUp", "muzzleVelocity = 50; lifetime = 320;", 10.0f, "0 0 1", 10, "IMPACT [] 0 0 102.88 / 0 0 1"},
   {"MissingValuesAreZero", "muzzleVelocity = 50; lifetime = 320;", 10.0f, "0", 10, "IMPACT [] 0 14.4 100 / 0 1 0"},
   // A lifetime under a tick ends at the first tick, where it was launched.
   {"LifetimeUnderATick", "lifetime = 20;", -1.0f, nullptr, 1, "IMPACT [] 0 0 100 / 0 1 0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MissileFlightTest, testing::ValuesIn(sFlightCases),
                         [](const testing::TestParamInfo<FlightCase>& info) { return std::string(info.param.name); });

TEST_F(MagicMissileTest, EchoingTheLaunchOffsetPrintsALineToPaste)
{
   zphMagicMissile* flying = missile("echoLaunchOffset = 1; launchOffset = \"0 0 1\";");
   // No tick follows: launch itself prints the line and places the missile, the offset of 1 on z
   // taking it from 100 to 101.
   flying->launch(nullptr, mCaster);
   EXPECT_TRUE(printed("launchOffsetServer = \"0 0 1\";"));
   EXPECT_EQ(flying->getCurrPosition(), Point3F(0, 0, 101));
}

TEST_F(MagicMissileTest, WithoutALauncherNothingIsComputedAndTheErrorSaysWhich)
{
   zphMagicMissile* flying = missile("lifetime = 320;");
   // The launch gives up before it sets a position, so the missile remains at the origin instead
   // of at the caster's height.
   flying->launch(nullptr, nullptr);
   EXPECT_TRUE(printed("zphMagicMissile::get_launch_data(): missing launch constraint object missile."));
   EXPECT_EQ(flying->getCurrPosition(), Point3F(0, 0, 0));
   zphMagicMissile* reversed = missile("reverseTargeting = 1;", "MDR");
   // Here the caster is present but the target is null, and with reverseTargeting it is the target
   // that is required. The separate message tells the two cases apart.
   reversed->launch(nullptr, mCaster);
   EXPECT_TRUE(printed("zphMagicMissile::get_launch_data(): missing target constraint object for reverse targeted "
                       "missile."));
}

struct FiniteCase
{
   const char* name;
   const char* fields;
   bool targetOnLaunch; ///< the target sits on the launch point
};

void PrintTo(const FiniteCase& c, std::ostream* out)
{
   *out << c.name;
}

class MissileStaysFiniteTest : public MagicMissileTest, public testing::WithParamInterface<FiniteCase>
{
};

// Steps singly for 40 ticks, 1.28 seconds, and checks after each, so a failure names the first
// tick whose position is not finite. The default lifetime of 4095 ticks is far longer, so the
// missile is in flight throughout.
TEST_P(MissileStaysFiniteTest, EveryTickPositionIsFinite)
{
   run("new Camera(T) { dataBlock = Obs; };");
   SceneObject* target = dynamic_cast<SceneObject*>(Sim::findObject("T"));
   ASSERT_NE(target, nullptr);
   // The second position lies directly behind the launcher, which faces +y, so the way to the
   // target is the exact opposite of the launch heading.
   placeAt(target, GetParam().targetOnLaunch ? Point3F(0, 0, 100) : Point3F(0, -20, 100));
   zphMagicMissile* flying = missile(GetParam().fields);
   flying->launch(target, mCaster);
   for (U32 i = 0; i < 40; i++)
   {
      tick(1);
      const Point3F p = flying->getCurrPosition();
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
   }
}

// Each case brings a vector or divisor to zero. The first has no distance to its target and no
// speed, the second blends two opposite headings half and half, the third has no direction to
// accelerate along, the fourth has a hover gradient of 0, and the last has an axis that cannot be
// normalised. Acceleration lasts 3200 ms, 100 ticks, so it is active for the whole check.
const FiniteCase sFiniteCases[] = {
   {"GuidedOnItsAimPoint", "isGuided = 1; precision = 100; muzzleVelocity = 0;", true},
   {"GuidedBlendCancels", "isGuided = 1; precision = 50; launchAimPan = 0;", false},
   {"AcceleratingFromRest", "muzzleVelocity = 0; acceleration = 10; accelLifetime = 3200;", false},
   {"HoverOverTheTarget", "isGuided = 1; precision = 30; hoverAltitude = 5; hoverAttackDistance = 3;"
                          " hoverAttackGradient = 0; hoverTime = 96;", false},
   {"ZeroWiggleAxis", "wiggleAxis = \"0 0 0 0 0 1\"; wiggleMagnitudes = \"1 0.5\"; wiggleSpeeds = \"2 3\";", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, MissileStaysFiniteTest, testing::ValuesIn(sFiniteCases),
                         [](const testing::TestParamInfo<FiniteCase>& info) { return std::string(info.param.name); });

TEST_F(MagicMissileTest, AGuidedMissileTurnsOntoItsTargetAndAWiggleKeepsItsSpeed)
{
   run("new Camera(T) { dataBlock = Obs; };");
   SceneObject* target = dynamic_cast<SceneObject*>(Sim::findObject("T"));
   // A quarter turn to the side of the launch heading. At 20 units a second the missile covers
   // 0.64 a tick, 19.2 in 30 ticks, so it is still short of the target 30 units away when its
   // heading is read.
   placeAt(target, Point3F(30, 0, 100));
   zphMagicMissile* guided = missile("isGuided = 1; precision = 20; muzzleVelocity = 20;");
   guided->launch(target, mCaster);
   tick(30);
   const Point3F heading = guided->getVelocity() / guided->getVelocity().len();
   // On a unit vector 0.9 means within about 26 degrees of the x axis. The speed check beside it
   // shows that guidance turns the velocity without stretching it.
   EXPECT_GT(heading.x, 0.9f);
   EXPECT_NEAR(guided->getVelocity().len(), 20.0f, 0.001f);

   zphMagicMissile* wiggling = missile("wiggleAxis = \"0 0 1\"; wiggleMagnitudes = \"0.5\"; wiggleSpeeds = \"10\";", "MDW");
   wiggling->launch(nullptr, mCaster);
   tick(5);
   // A turn about z swings the launch heading out of +y, so any x component must come from the
   // wiggle; the length stays at the default 50.
   EXPECT_NE(wiggling->getVelocity().x, 0.0f);
   EXPECT_NEAR(wiggling->getVelocity().len(), 50.0f, 0.001f);
}
} // namespace

namespace
{
class MagicMissileGhostTest : public KitTest
{
};
} // namespace

// A script-made missile's ghost takes its choreographer only as a zphChoreographer: an index
// that names another ghost (here a second missile) fails the packet.
TEST_F(MagicMissileGhostTest, AChoreographerIndexNamingAnotherKindOfGhostFailsThePacket)
{
   // The choreographer is always in scope, so it is ghosted whatever the client's view takes in.
   // The second missile exists only to supply a valid ghost index of the wrong class.
   run("datablock zphMagicMissileData(MD) { collisionMask = 0; };"
       "datablock zphChoreographerData(Chor) { category = \"kit\"; };"
       "$chor = new zphChoreographer() { dataBlock = Chor; }; $chor.setScopeAlways();"
       "new zphMagicMissile(Other) { dataBlock = MD; };"
       "new zphMagicMissile(Sent) { dataBlock = MD; };");
   zphMagicMissile* sent = dynamic_cast<zphMagicMissile*>(Sim::findObject("Sent"));
   zphMagicMissile* other = dynamic_cast<zphMagicMissile*>(Sim::findObject("Other"));
   zphChoreographer* choreographer = dynamic_cast<zphChoreographer*>(Sim::findObject(eval("$chor").c_str()));
   ASSERT_TRUE(sent && other && choreographer);
   sent->setChoreographer(choreographer);
   connectLocalGame(mClient, mServer);
   ASSERT_NE(mServer.getObject(), nullptr);
   // Datablocks go over before ghosting starts, because a ghost refers to its datablock by id and
   // the client must already hold it. The exchanges between the steps let the packets arrive.
   mServer->transmitDataBlocks(0);
   exchange(4);
   mServer->activateGhosting();
   exchange(8);
   const S32 choreographerIndex = mServer->getGhostIndex(choreographer);
   const S32 otherIndex = mServer->getGhostIndex(other);
   // An object that is not ghosted has index -1, which would spoil the 13-bit edit below, so both
   // indices are checked first.
   ASSERT_GE(choreographerIndex, 0);
   ASSERT_GE(otherIndex, 0);

   std::vector<U8> bytes(4096);
   BitStream out(bytes.data(), S32(bytes.size()));
   sent->packUpdate(mServer, GameBase::InitialUpdateMask, &out);
   const S32 end = out.getBitPosition();
   // The initial block ends with the choreographer's 13-bit index; the done and moved flags follow.
   const auto readBack = [&](S32 index) {
      // Each call edits its own copy, so one index leaves no trace in the next.
      std::vector<U8> copy = bytes;
      BitStream edit(copy.data(), S32(copy.size()));
      // Two flag bits and the 13 bits of the index put its start 15 bits before the end.
      edit.setBitPosition(end - 2 - 13);
      edit.writeInt(U32(index), 13);
      // The last error is shared by all connections, so it is cleared before the read for a true
      // answer and again afterwards so that the provoked failure does not leak out.
      NetConnection::clearLastError();
      zphMagicMissile* ghost = ghostOf<zphMagicMissile>(copy, mClient);
      const bool failed = NetConnection::hasLastError();
      delete ghost;
      NetConnection::clearLastError();
      return failed;
   };
   // The control: with the proper index the edited packet reads without error, so the failure on
   // the next line is due to the kind of ghost and not to the editing.
   EXPECT_FALSE(readBack(choreographerIndex));
   EXPECT_TRUE(readBack(otherIndex));
}
