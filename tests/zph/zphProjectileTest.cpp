// The kit's projectile and static shape: their datablocks' wire (the bias sent only when it
// matters, the masks only with the override, the custom ambient colour only when used, a crafted
// launch method refused), a client-only projectile's end (its lifetime, or half a second after
// it explodes, and no group to join), and the projectile adapter on a server: the launch
// direction by method and bias, the owner field, and a constraint source that ends with its
// projectile.
#include "kitTest.h"

#include "console/simManager.h"
#include "core/resManager.h"
#include "console/simSet.h"
#include "math/mMatrix.h"
#include "ts/tsShape.h"
#include "zph/ea/zphEA_Projectile.h"
#include "zph/zphEffectVector.h"
#include "zph/zphEffectron.h"
#include "zph/zphProjectile.h"
#include "zph/zphStaticShape.h"

#include <filesystem>

#include <memory>
#include <sstream>

namespace
{
// Helpers for two kinds of test. packed and received carry a datablock through a bit stream
// without a connection; startAndTick, tick and projectiles run an effectron on the server side and
// find what it launched. Tests that need a bare projectile build it themselves.
class ProjectileTest : public KitTest
{
protected:
   // The effectron goes first, while the base fixture is still up. mStarted is null if the
   // effectron has already deleted itself, so it is not deleted twice.
   void TearDown() override
   {
      if (mStarted)
         mStarted->deleteObject();
      KitTest::TearDown();
   }

   static std::vector<U8> packed(SimDataBlock* data)
   {
      std::vector<U8> bytes(4096);
      BitStream out(bytes.data(), S32(bytes.size()));
      data->packData(&out);
      // One byte beyond the stream's position is kept, so that a last byte filled only in part is
      // not cut off.
      bytes.resize(out.getPosition() + 1);
      return bytes;
   }

   /// A fresh datablock of the class read from the bytes and preloaded as a client does; the
   /// preload's error in *error ("" on success).
   template <class T> static std::unique_ptr<T> received(std::vector<U8> bytes, std::string* error)
   {
      // Owned by a plain unique_ptr because it is never registered with Sim; a registered object
      // would have to go through deleteObject.
      std::unique_ptr<T> data(new T);
      BitStream in(bytes.data(), S32(bytes.size()));
      data->unpackData(&in);
      char buffer[256] = "";
      *error = data->preload(false, buffer) ? "" : buffer;
      return data;
   }

   // Null when the name is unknown or belongs to another class. Most callers dereference the
   // result at once, so the datablock must have been declared by a run before.
   template <class T> static T* declared(const char* name) { return dynamic_cast<T*>(Sim::findObject(name)); }

   // The stream's default six significant digits hide float noise: 0.02f prints as 0.02, which
   // lets the tests compare with short literals.
   static std::string text(const Point3F& p)
   {
      std::ostringstream out;
      out << p.x << " " << p.y << " " << p.z;
      return out.str();
   }

   /// The zphProjectiles in MissionCleanup.
   static std::vector<zphProjectile*> projectiles()
   {
      // No MissionCleanup gives an empty list. The pointers are raw, so they hold only until a
      // tick or a script deletes the projectile.
      std::vector<zphProjectile*> found;
      SimGroup* cleanup = nullptr;
      if (Sim::findObject("MissionCleanup", cleanup))
         for (SimObject* object : *cleanup)
            if (zphProjectile* projectile = dynamic_cast<zphProjectile*>(object))
               found.push_back(projectile);
      return found;
   }

   /// Starts the effectron on this server program and runs it for the ticks.
   void startAndTick(const std::string& arguments, U32 ticks)
   {
      // startEffectron answers with an object id as text, which findObject resolves. The ASSERT
      // below leaves only this helper, not the test that called it.
      mStarted = dynamic_cast<zphEffectron*>(Sim::findObject(eval("startEffectron(" + arguments + ")").c_str()));
      ASSERT_NE(mStarted.getObject(), nullptr);
      tick(ticks);
   }

   void tick(U32 ticks)
   {
      // mStarted is looked at before each tick, so the loop ends early once the effectron has
      // gone.
      for (U32 i = 0; i < ticks && mStarted; i++)
      {
         // Pending events run before the effectron's tick. One tick is 32 ms, so 8 ticks are 256
         // ms.
         Sim::advanceTime(32);
         mStarted->processTick(nullptr);
      }
   }

   // Cleared by Sim when the effectron is deleted, which tick and TearDown rely on.
   SimObjectPtr<zphEffectron> mStarted;
};

struct BiasCase
{
   const char* bias;
   const char* arrives;
};

TEST_F(ProjectileTest, ABiasIsSentOnlyWhenAComponentReachesAHundredth)
{
   // The limit applies to the size of a component, not its sign: -0.011 is sent, while 0.005 and
   // 0.0099 are not and leave the receiver at zero. The last two cases show that y and z count as
   // well as x.
   const BiasCase cases[] = {
      {"0.005 0 0", "0 0 0"}, {"0.02 0 0", "0.02 0 0"}, {"0 -0.011 0", "0 -0.011 0"}, {"0 0 0.0099", "0 0 0"}};
   for (const BiasCase& c : cases)
   {
      // The name is declared again on each pass, so declared must be asked afresh for the bias of
      // this pass.
      run(std::string("datablock zphProjectileData(BiasShot) { launchDirBias = \"") + c.bias + "\"; };");
      std::string error;
      std::unique_ptr<zphProjectileData> data =
         received<zphProjectileData>(packed(declared<zphProjectileData>("BiasShot")), &error);
      EXPECT_EQ(error, "") << c.bias;
      EXPECT_EQ(text(data->launchDirBias), c.arrives) << c.bias;
   }
}

TEST_F(ProjectileTest, TheMasksTravelOnlyWithTheOverride)
{
   run("datablock zphProjectileData(MaskedShot) { dynamicCollisionMask = 5; staticCollisionMask = 6;"
       " networking = 8; launchPosSpec = \"caster.mount0\"; ignoreSourceTimeout = true;"
       " launchDirMethod = \"launchDirField\"; };");
   // The launch method is written last, after the masks, so its check below also shows that sender
   // and receiver agree on how many bits the left-out masks take.
   zphProjectileData* sender = declared<zphProjectileData>("MaskedShot");
   std::string error;
   std::unique_ptr<zphProjectileData> off = received<zphProjectileData>(packed(sender), &error);
   EXPECT_EQ(error, "");
   // The sender holds 5 and 6; zero is what the receiver had before unpacking.
   EXPECT_EQ(off->dynamicCollisionMask, 0);
   EXPECT_EQ(off->staticCollisionMask, 0);
   EXPECT_EQ(off->networking, 8);
   EXPECT_STREQ(off->launchPosSpec, "caster.mount0");
   EXPECT_TRUE(off->ignoreSourceTimeout);
   EXPECT_EQ(off->launchDirMethod, S32(zphProjectileData::LaunchDirField));

   // Changes the sender in place, so the pointer from above stays valid and is packed a second
   // time.
   run("MaskedShot.overrideCollisionMasks = true; MaskedShot.staticCollisionMask = -1;");
   std::unique_ptr<zphProjectileData> on = received<zphProjectileData>(packed(sender), &error);
   EXPECT_EQ(on->dynamicCollisionMask, 5);
   EXPECT_EQ(on->staticCollisionMask, -1) << "all 32 bits, converted back from U32";
}

// The launch method travels in two bits: the fourth value is no method and refuses the datablock.
TEST_F(ProjectileTest, ACraftedLaunchMethodFailsTheClientsPreload)
{
   // A valid method to begin with, so that the altered bits are the one thing the preload can
   // object to.
   run("datablock zphProjectileData(CraftedShot) { launchDirMethod = \"orientConstraint\"; };");
   zphProjectileData* sender = declared<zphProjectileData>("CraftedShot");
   // packed is not used here, because it returns bytes when the stream, and with it the bit
   // position to go back to, is gone.
   std::vector<U8> bytes(4096);
   BitStream out(bytes.data(), S32(bytes.size()));
   sender->packData(&out);
   // The method is the last thing written: its two bits become 3.
   out.setBitPosition(out.getBitPosition() - 2);
   // Writes binary 11 over the method and ends at the same position as before, so the packet keeps
   // its length.
   out.writeInt(3, 2);
   bytes.resize(out.getPosition() + 1);
   std::string error;
   // The datablock is dropped at once; the error text is what counts.
   received<zphProjectileData>(bytes, &error);
   EXPECT_EQ(error, "Invalid packet zphProjectileData::unpackData()");
}

TEST_F(ProjectileTest, AStaticShapesAmbientColourTravelsOnlyWhenUsed)
{
   run("datablock zphStaticShapeData(Slab) { sequence = \"Whirl\"; ignoreSceneAmbient = true;"
       " customSceneAmbient = \"1 0 0 1\"; doSpawn = true; };");
   zphStaticShapeData* sender = declared<zphStaticShapeData>("Slab");
   std::string error;
   // Red is set on the sender but not switched on, so it must not arrive; the fields around it
   // must.
   std::unique_ptr<zphStaticShapeData> off = received<zphStaticShapeData>(packed(sender), &error);
   EXPECT_STREQ(off->sequence, "Whirl");
   EXPECT_TRUE(off->ignoreSceneAmbient);
   EXPECT_TRUE(off->doSpawn);
   EXPECT_FALSE(off->useCustomSceneAmbient);
   EXPECT_EQ(off->customSceneAmbient, ColorF(0.5f, 0.5f, 0.5f, 1.0f)) << "the receiver keeps its own colour";

   run("Slab.useCustomSceneAmbient = true;");
   std::unique_ptr<zphStaticShapeData> on = received<zphStaticShapeData>(packed(sender), &error);
   EXPECT_EQ(on->customSceneAmbient, ColorF(1.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(ProjectileTest, TheLaunchPositionSpecIsGatheredForTheSidesOfItsNetworking)
{
   // A spec gives one definition with networking 1 as well as with 8, and a missing spec gives
   // none.
   run("datablock zphProjectileData(ServerShot) { launchPosSpec = \"caster\"; networking = 1; };"
       "datablock zphProjectileData(ClientShot) { launchPosSpec = \"caster\"; networking = 8; };"
       "datablock zphProjectileData(NoSpecShot) { networking = 8; };");
   for (const char* name : {"ServerShot", "ClientShot", "NoSpecShot"})
   {
      Vector<zphConstraintDef> definitions;
      declared<zphProjectileData>(name)->gatherConstraintDefs(definitions);
      EXPECT_EQ(definitions.size(), std::string(name) == "NoSpecShot" ? 0u : 1u) << name;
   }
   // The copy has had no preload and no gatherConstraintDefs of its own, so its definition can
   // only come from the copy constructor.
   std::unique_ptr<zphProjectileData> copy(new zphProjectileData(*declared<zphProjectileData>("ServerShot"), true));
   EXPECT_TRUE(copy->isTempClone());
   EXPECT_TRUE(copy->getLaunchPosDef().isDefined()) << "a copy keeps the parsed definition";
}

// A client-only projectile is a client object nobody sends: it needs "ClientMissionCleanup",
// deletes itself when its tick count reaches the lifetime, and goes 500 ms after it explodes.
TEST_F(ProjectileTest, AClientOnlyProjectileEndsAtItsLifetimeOrHalfASecondAfterItsExplosion)
{
   run("datablock ProjectileData(Dart) { lifetime = 320; };");
   ProjectileData* dart = declared<ProjectileData>("Dart");
   // The loop below counts to the value the datablock holds, not to the 320 in the script. A
   // lifetime of zero would leave nothing to count, hence the fatal check.
   ASSERT_GT(dart->lifetime, 0);

   zphProjectile* homeless = new zphProjectile(zphEffectDefs::CLIENT_ONLY, 0, nullptr);
   homeless->setDataBlock(dart);
   EXPECT_FALSE(homeless->registerObject()) << "no ClientMissionCleanup here";
   // Registration failed, so Sim does not own the object and plain delete is right; deleteObject
   // is for registered ones.
   delete homeless;

   run("new SimGroup(ClientMissionCleanup);");
   // The projectile deletes itself, and this pointer turning null is how the test sees it. A raw
   // pointer would dangle after the last tick.
   SimObjectPtr<zphProjectile> timed(new zphProjectile(zphEffectDefs::CLIENT_ONLY, 0, nullptr));
   timed->setDataBlock(dart);
   ASSERT_TRUE(timed->registerObject());
   EXPECT_TRUE(timed->isClientOnly());
   EXPECT_TRUE(timed->isGhost());
   EXPECT_EQ(timed->getGroup(), Sim::findObject("ClientMissionCleanup"));
   // Starts at 1 to stop one tick short: a lifetime of 10 would get nine ticks here, and the
   // tenth, below, deletes the projectile.
   for (S32 i = 1; i < dart->lifetime; i++)
      timed->processTick(nullptr);
   ASSERT_TRUE(timed) << "alive one tick before its lifetime";
   timed->processTick(nullptr);
   EXPECT_FALSE(timed);

   SimObjectPtr<zphProjectile> exploding(new zphProjectile(zphEffectDefs::CLIENT_ONLY, 0, nullptr));
   exploding->setDataBlock(dart);
   ASSERT_TRUE(exploding->registerObject());
   // The end after an explosion runs on Sim time, not on processTick: 480 ms is still before the
   // 500, and 32 more make 512, past it.
   exploding->explode(Point3F(0, 0, 0), Point3F(0, 0, 1), 0);
   Sim::advanceTime(480);
   EXPECT_TRUE(exploding) << "still there 480 ms after";
   Sim::advanceTime(32);
   EXPECT_FALSE(exploding) << "gone 512 ms after";
}

TEST_F(ProjectileTest, AServerProjectileJoinsMissionCleanupOnlyWhenItExists)
{
   run("datablock ProjectileData(Dart) { lifetime = 320; };");
   SimObjectPtr<zphProjectile> loose(new zphProjectile(zphEffectDefs::GHOSTABLE, 0, nullptr));
   loose->setDataBlock(declared<ProjectileData>("Dart"));
   ASSERT_TRUE(loose->registerObject()) << "no MissionCleanup is no failure";
   EXPECT_EQ(loose->getGroup(), nullptr);
   // With no group to clean it up, the test deletes it itself.
   loose->deleteObject();
   run("new SimGroup(MissionCleanup);");
   SimObjectPtr<zphProjectile> kept(new zphProjectile(zphEffectDefs::SERVER_ONLY, 0, nullptr));
   kept->setDataBlock(declared<ProjectileData>("Dart"));
   ASSERT_TRUE(kept->registerObject());
   EXPECT_EQ(kept->getGroup(), Sim::findObject("MissionCleanup"));
   EXPECT_FALSE(kept->isClientOnly());
   // A server-only projectile must not reach clients, so both flags that would let it be ghosted
   // are off.
   EXPECT_EQ(kept->getNetFlags() & (NetObject::Ghostable | NetObject::ScopeAlways), 0u);
}

// One launch. expected is compared as text, with components rounded to three decimals.
struct AimCase
{
   const char* name;
   const char* method; ///< launchDirMethod
   const char* bias;
   const char* expected; ///< the velocity over the muzzle velocity of 10
};

class ProjectileAimTest : public ProjectileTest, public testing::WithParamInterface<AimCase>
{
};

// The effect stands at (5, 0, 0) turned a quarter about +x, which carries +z to +y; without a
// second position the aim point is the origin.
TEST_P(ProjectileAimTest, TheLaunchFollowsTheMethodAndTheBias)
{
   // With networking 1 the projectile is made on the server, where projectiles() can find it.
   // "caster" in the wrapper names the constraint that the last argument of startEffectron fills.
   const AimCase& c = GetParam();
   run("new SimGroup(MissionCleanup);"
       "datablock zphProjectileData(AimShot) { muzzleVelocity = 10; networking = 1; launchDirMethod = \"" +
       std::string(c.method) + "\"; launchDirBias = \"" + c.bias + "\"; };"
       "datablock zphEffectWrapperData(AimWrap) { effect = AimShot; constraint = \"caster\"; lifetime = 1; };"
       "datablock zphEffectronData(AimFx) { duration = 1; addEffect = AimWrap; };");
   // The transform reads as position, axis and angle in radians: (5, 0, 0), the x axis, and half
   // of pi. Eight ticks are 256 ms, well within the wrapper's lifetime of 1 s.
   startAndTick("AimFx, \"5 0 0 1 0 0 1.5707963\", \"caster\"", 8);
   const std::vector<zphProjectile*> shots = projectiles();
   // Fatal, because shots[0] is read next.
   ASSERT_EQ(shots.size(), 1u);
   Point3F velocity = shots[0]->getVelocity() / 10.0f;
   // Rounds to three decimals, 0.70710677 to 0.707. Adding 0.0f turns a negative zero into plain
   // zero, which would otherwise print as "-0" and fail the text comparison.
   for (F32* v : {&velocity.x, &velocity.y, &velocity.z})
      *v = std::round(*v * 1000.0f) / 1000.0f + 0.0f;
   EXPECT_EQ(text(velocity), c.expected);
   EXPECT_EQ(eval(std::string("") + std::to_string(shots[0]->getId()) + ".zphOwner"),
             std::to_string(mStarted->getId()));
}

const AimCase sAimCases[] = {
   {"TowardTheSecondPosition", "towardPos2Constraint", "0 0 0", "-1 0 0"},
   {"AlongTheOrientationsZ", "orientConstraint", "0 0 0", "0 1 0"},
   {"StraightUp", "launchDirField", "0 0 0", "0 0 1"},
   {"StraightUpBentAndRenormalised", "launchDirField", "1 0 0", "0.707 0 0.707"},
   {"ABiasAgainstTheDirectionLeavesStraightUp", "launchDirField", "0 0 -1", "0 0 1"},
};

INSTANTIATE_TEST_SUITE_P(Methods, ProjectileAimTest, testing::ValuesIn(sAimCases),
                         [](const testing::TestParamInfo<AimCase>& info) { return std::string(info.param.name); });

TEST_F(ProjectileTest, AConstraintSourceEndsWhenScriptDeletesItsProjectile)
{
   // Duration and lifetime of -1 set no end by time, so the effect's end must come from its
   // projectile. The projectile's own lifetime of 3000 outlasts the 30 ticks, 960 ms, that this
   // test runs.
   run("new SimGroup(MissionCleanup);"
       "datablock zphProjectileData(SourceShot) { muzzleVelocity = 1; networking = 1; lifetime = 3000; };"
       "datablock zphEffectWrapperData(SourceWrap) { effect = SourceShot; constraint = \"caster\";"
       " lifetime = -1; isConstraintSrc = true; };"
       "datablock zphEffectronData(SourceFx) { duration = -1; addEffect = SourceWrap; };");
   startAndTick("SourceFx, \"0 0 10 1 0 0 0\", \"caster\"", 8);
   ASSERT_NE(mStarted->getPhrase(), nullptr);
   ASSERT_EQ(mStarted->getPhrase()->getCurrentEffects()->count(), 1u);
   std::vector<zphProjectile*> shots = projectiles();
   ASSERT_EQ(shots.size(), 1u);
   tick(20);
   EXPECT_EQ(mStarted->getPhrase()->getCurrentEffects()->count(), 1u) << "flies as long as its projectile";
   // Deletes through script by id; shots[0] dangles from here on and must not be used again.
   run(std::to_string(shots[0]->getId()) + ".delete();");
   // The effect ends during its effectron's own ticks, not inside the delete call, so time has to
   // pass before the count is read.
   tick(2);
   EXPECT_EQ(mStarted->getPhrase()->getCurrentEffects()->count(), 0u);
}
// A static shape ghost with the kit's datablock plays its "sequence" on thread 0, and one naming
// a sequence the shape lacks plays nothing and says nothing; its ambient colour is none, its own
// or the scene's, and the custom colour stops the sampling below it.
TEST_F(ProjectileTest, AStaticShapeGhostPlaysItsSequenceAndTakesItsAmbientColour)
{
   // Without a loader for the extension and the scratch directory on the mod paths, set below, the
   // resource manager could not supply the shape.
   ResourceManager->registerExtension(".dts", TSShape::createFromStream);
   std::filesystem::copy_file(std::string(VELMAR_SHAPES_DIR) + "/rune.dts", at("rune.dts"),
                              std::filesystem::copy_options::overwrite_existing);
   ResourceManager->setModPathsFromText(mScratch.c_str());
   const std::string shape = at("rune.dts");
   run("datablock zphStaticShapeData(WhirlSlab) { shapeFile = \"" + shape + "\"; sequence = \"Whirl\";"
       " useCustomSceneAmbient = true; customSceneAmbient = \"0.25 0.5 0.75 1\"; };"
       "datablock zphStaticShapeData(MuteSlab) { shapeFile = \"" + shape + "\"; sequence = \"NoSuchSwirl\";"
       " ignoreSceneAmbient = true; };");
   // No connection preloads these datablocks, so the test does it as a client would; the ghosts
   // below need the shape this loads.
   for (const char* name : {"WhirlSlab", "MuteSlab"})
   {
      char error[256] = "";
      ASSERT_TRUE(declared<SimDataBlock>(name)->preload(false, error)) << error;
   }
   // Drops what was printed so far, so that the check at the end concerns the ghosts alone.
   sLines.clear();
   struct Case
   {
      const char* data;
      bool plays;
      bool answers;
   };
   for (const Case c : {Case{"WhirlSlab", true, true}, Case{"MuteSlab", false, false}})
   {
      // Never registered, so unique_ptr may delete it.
      std::unique_ptr<zphStaticShape> ghost(new zphStaticShape);
      // Set by hand before the datablock, so that the shape already counts as a client's ghost
      // when its sequence is started.
      ghost->setNetFlags(NetObject::IsGhost);
      ASSERT_TRUE(ghost->setDataBlock(declared<GameBaseData>(c.data))) << c.data;
      ASSERT_NE(ghost->getShapeInstance(), nullptr) << c.data;
      // A thread with no sequence holds a negative index.
      EXPECT_EQ(ghost->getThread(0).sequence >= 0, c.plays) << c.data;
      ghost->setTransform(MatrixF(true));
      ASSERT_TRUE(ghost->getAmbientCache().dirty) << "a moved ghost samples below it";
      // 9 lies outside the range of a normal colour, so finding it unchanged shows that a false
      // answer wrote nothing.
      ColorF colour(9, 9, 9, 9);
      EXPECT_EQ(ghost->getLightingAmbientColor(&colour), c.answers) << c.data;
      if (c.answers)
      {
         EXPECT_EQ(colour, ColorF(0.25f, 0.5f, 0.75f, 1.0f));
         // Answering with the custom colour also clears the mark left by the move, so no sampling
         // is still due.
         EXPECT_FALSE(ghost->getAmbientCache().dirty);
      }
      else
         EXPECT_EQ(colour, ColorF(9, 9, 9, 9)) << "no colour";
   }
   // The first letter is left out of the search so that it matches both "Sequence" and "sequence".
   for (const PrintedLine& line : sLines)
      EXPECT_EQ(line.text.find("equence"), std::string::npos) << line.text;
}
} // namespace
