// The script interface of the shape-based classes as one table: every class with its kind and
// parent, every console method with its argument counts (registered as listed; one argument
// too many warns naming the class and method; the right count does not), the two console
// functions, and the failure values of the methods on a shape without images or mounts.
#include "shapeWorldTest.h"
#include "console/consoleObject.h"
#include "console/namespace.h"
#include "game/staticShape.h"
#include <cstring>
#include <string>

namespace
{
// One row per class, read by two tests: the first checks kind, group and parent, and the player
// test checks the parent again for the rows whose name starts with "Player".
struct ClassRow
{
   const char* name;
   // True expects ClassTypeDataBlock from the class rep, false expects ClassTypeObject.
   bool datablock;
   // The direct parent, compared by name. A grandparent does not pass: ScopeAlwaysShape must
   // answer StaticShape, not ShapeBase.
   const char* parent;
};

const ClassRow ClassRows[] = {
   {"ItemData", true, "ShapeBaseData"},
   {"Item", false, "ShapeBase"},
   {"PlayerData", true, "ShapeBaseData"},
   {"Player", false, "ShapeBase"},
   {"ProjectileData", true, "GameBaseData"},
   {"Projectile", false, "GameBase"},
   {"RigidShapeData", true, "ShapeBaseData"},
   {"RigidShape", false, "ShapeBase"},
   {"ScopeAlwaysShapeData", true, "StaticShapeData"},
   {"ScopeAlwaysShape", false, "StaticShape"},
   {"ShapeBaseData", true, "GameBaseData"},
   {"ShapeBase", false, "GameBase"},
   {"ShapeBaseImageData", true, "GameBaseData"},
};

// The counts include the two leading words of a method call, the method's name and the object, so
// script passes two fewer. A row with 3, 3 such as setHidden takes exactly one argument, and one
// with 2, 2 takes none.
struct MethodRow
{
   const char* className;
   const char* method;
   S32 minArgs;
   S32 maxArgs;
};

// The class name also picks the object that the row is called on: Item, RigidShape and
// ShapeBaseData have their own targets, and any other name is called on S. A row for a further
// class needs a target whose namespace has the method.
const MethodRow ShapeBaseRows[] = {
   {"ShapeBase", "setHidden", 3, 3},
   {"ShapeBase", "isHidden", 2, 2},
   {"ShapeBase", "playAudio", 4, 4},
   {"ShapeBase", "stopAudio", 3, 3},
   {"ShapeBase", "playThread", 3, 4},
   {"ShapeBase", "setThreadDir", 4, 4},
   {"ShapeBase", "stopThread", 3, 3},
   {"ShapeBase", "pauseThread", 3, 3},
   {"ShapeBase", "getSequenceCount", 2, 2},
   {"ShapeBase", "getSequenceName", 3, 3},
   {"ShapeBase", "getSequenceNumber", 3, 3},
   {"ShapeBase", "setFollowObj", 3, 5},
   {"ShapeBase", "clearFollowObj", 2, 2},
   {"ShapeBase", "mountObject", 4, 4},
   {"ShapeBase", "unmountObject", 3, 3},
   {"ShapeBase", "unmount", 2, 2},
   {"ShapeBase", "isMounted", 2, 2},
   {"ShapeBase", "getObjectMount", 2, 2},
   {"ShapeBase", "getMountedObjectCount", 2, 2},
   {"ShapeBase", "getMountedObject", 3, 3},
   {"ShapeBase", "getMountedObjectNode", 3, 3},
   {"ShapeBase", "getMountNodeObject", 3, 3},
   {"ShapeBase", "mountImage", 4, 6},
   {"ShapeBase", "unmountImage", 3, 3},
   {"ShapeBase", "getMountedImage", 3, 3},
   {"ShapeBase", "getPendingImage", 3, 3},
   {"ShapeBase", "isImageFiring", 3, 3},
   {"ShapeBase", "isImageMounted", 3, 3},
   {"ShapeBase", "getMountSlot", 3, 3},
   {"ShapeBase", "getImageSkinTag", 3, 3},
   {"ShapeBase", "getImageState", 3, 3},
   {"ShapeBase", "getImageTrigger", 3, 3},
   {"ShapeBase", "setImageTrigger", 4, 4},
   {"ShapeBase", "getImageAmmo", 3, 3},
   {"ShapeBase", "setImageAmmo", 4, 4},
   {"ShapeBase", "getImageLoaded", 3, 3},
   {"ShapeBase", "setImageLoaded", 4, 4},
   {"ShapeBase", "getMuzzleVector", 3, 3},
   {"ShapeBase", "getMuzzlePoint", 3, 3},
   {"ShapeBase", "getSlotTransform", 3, 3},
   {"ShapeBase", "getAIRepairPoint", 2, 2},
   {"ShapeBase", "getVelocity", 2, 2},
   {"ShapeBase", "setVelocity", 3, 3},
   {"ShapeBase", "applyImpulse", 4, 4},
   {"ShapeBase", "getEyeVector", 2, 2},
   {"ShapeBase", "getEyePoint", 2, 2},
   {"ShapeBase", "getEyeTransform", 2, 2},
   {"ShapeBase", "setEnergyLevel", 3, 3},
   {"ShapeBase", "getEnergyLevel", 2, 2},
   {"ShapeBase", "getEnergyPercent", 2, 2},
   {"ShapeBase", "setDamageLevel", 3, 3},
   {"ShapeBase", "getDamageLevel", 2, 2},
   {"ShapeBase", "getDamagePercent", 2, 2},
   {"ShapeBase", "setDamageState", 3, 3},
   {"ShapeBase", "getDamageState", 2, 2},
   {"ShapeBase", "isDestroyed", 2, 2},
   {"ShapeBase", "isDisabled", 2, 2},
   {"ShapeBase", "isEnabled", 2, 2},
   {"ShapeBase", "applyDamage", 3, 3},
   {"ShapeBase", "applyRepair", 3, 3},
   {"ShapeBase", "setRepairRate", 3, 3},
   {"ShapeBase", "getRepairRate", 2, 2},
   {"ShapeBase", "setRechargeRate", 3, 3},
   {"ShapeBase", "getRechargeRate", 2, 2},
   {"ShapeBase", "getControllingClient", 2, 2},
   {"ShapeBase", "getControllingObject", 2, 2},
   {"ShapeBase", "canCloak", 2, 2},
   {"ShapeBase", "setCloaked", 3, 3},
   {"ShapeBase", "isCloaked", 2, 2},
   {"ShapeBase", "setDamageFlash", 3, 3},
   {"ShapeBase", "getDamageFlash", 2, 2},
   {"ShapeBase", "setWhiteOut", 3, 3},
   {"ShapeBase", "getWhiteOut", 2, 2},
   {"ShapeBase", "getCameraFov", 2, 2},
   {"ShapeBase", "setCameraFov", 3, 3},
   {"ShapeBase", "setInvincibleMode", 4, 4},
   {"ShapeBase", "startFade", 5, 5},
   {"ShapeBase", "setDamageVector", 3, 3},
   {"ShapeBase", "setShapeName", 3, 3},
   {"ShapeBase", "setSkinName", 3, 3},
   {"ShapeBase", "getShapeName", 2, 2},
   {"ShapeBase", "getSkinName", 2, 2},
   {"ShapeBase", "blowUp", 2, 2},
   {"ShapeBase", "getNodeTransform", 3, 3},
   {"ShapeBaseData", "checkDeployPos", 3, 3},
   {"ShapeBaseData", "getDeployTransform", 4, 4},
   {"Item", "isStatic", 2, 2},
   {"Item", "isRotating", 2, 2},
   {"Item", "setCollisionTimeout", 3, 3},
   {"Item", "getLastStickyPos", 2, 2},
   {"Item", "getLastStickyNormal", 2, 2},
   {"RigidShape", "reset", 2, 2},
   {"RigidShape", "freezeSim", 3, 3},
};

// The first row doubles as the probe for whether the player's script methods are registered at
// all, so it has to stay a method that arrives together with the others.
const MethodRow PlayerRows[] = {
   {"Player", "setDirtyFeet", 3, 3},
   {"Player", "getDirtyFeet", 2, 2},
   {"Player", "getState", 2, 2},
   {"Player", "getDamageLocation", 3, 3},
   {"Player", "setArmThread", 3, 3},
   {"Player", "setActionThread", 3, 6},
   {"Player", "setControlObject", 3, 3},
   {"Player", "getControlObject", 2, 2},
   {"Player", "clearControlObject", 2, 2},
   {"Player", "checkDismountPoint", 4, 4},
   {"Player", "isTranquilized", 2, 2},
   {"Player", "setTranquilized", 3, 3},
   {"Player", "isInCombat", 2, 2},
   {"Player", "setInCombat", 3, 3},
   {"Player", "isAnimationLocked", 2, 2},
   {"Player", "playAnimation", 3, 9},
   {"Player", "getAnimationDuration", 3, 3},
   {"Player", "getActionAnimation", 2, 2},
   {"Player", "setLookAnimationOverride", 3, 3},
   {"Player", "copyHeadRotation", 3, 3},
   {"Player", "setMovementSpeedBias", 3, 3},
};

/// count script arguments, each "0".
std::string zeros(S32 count)
{
   std::string args;
   // The separator goes before each argument but the first: a count of 3 gives "0, 0, 0", and a
   // count of 0 gives an empty string, which makes a call with empty parentheses.
   for (S32 i = 0; i < count; i++)
      args += i ? ", 0" : "0";
   return args;
}

class ShapeScriptTableTest : public ShapeWorldTest
{
protected:
   // The base has to run first: it starts the simulation and binds the shape variables before
   // script creates the datablock and the object. Plain is also the target of the ShapeBaseData
   // rows.
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      run("datablock StaticShapeData(Plain) { category = \"tests\"; };"
          "new StaticShape(S) { dataBlock = Plain; };");
   }

   /// The row's registration, then a script call with one argument too many on an object of
   /// the row's namespace (named target), which warns and does nothing.
   void checkRow(const MethodRow& row, const char* target)
   {
      // All rows share the same assertion lines, so the trace is what tells which method failed.
      SCOPED_TRACE(std::string(row.className) + "::" + row.method);
      // Namespaces and their entries are looked up by interned string, hence the insert into the
      // string table instead of passing the row's plain pointer.
      Namespace* ns = Namespace::find(StringTable->insert(row.className));
      // A failed ASSERT returns from this helper only. The caller's loop goes on, so one missing
      // method does not hide the results of the rows after it.
      ASSERT_NE(ns, nullptr);
      Namespace::Entry* entry = ns->lookup(StringTable->insert(row.method));
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->mMinArgs, row.minArgs);
      EXPECT_EQ(entry->mMaxArgs, row.maxArgs);
      // A null usage counts as an empty one here, because EXPECT_STREQ treats a null pointer and
      // "" as different.
      EXPECT_STREQ(entry->mUsage ? entry->mUsage : "", "");

      const std::string warning = std::string(row.className) + "::" + row.method + " - wrong number of arguments.";
      // Two of the counted words are the name and the object, so maxArgs - 1 arguments is one more
      // than allowed. For playThread (3, 4) this builds S.playThread(0, 0, 0), five words against
      // a maximum of four.
      const std::string call = std::string(target) + "." + row.method + "(" + zeros(row.maxArgs - 1) + ")";
      // Without this a warning left by an earlier call could satisfy the search below.
      sLines.clear();
      run(call + ";");
      bool warned = false;
      // Names intern without case: the warning spells the method as its first registration
      // anywhere did (GuiObjectView's unMountObject beside ShapeBase's unmountObject).
      for (const PrintedLine& line : sLines)
         warned = warned || strcasestr(line.text.c_str(), warning.c_str()) != nullptr;
      EXPECT_TRUE(warned) << call;
   }
};
} // namespace

TEST_F(ShapeScriptTableTest, EveryClassHasItsKindAndParent)
{
   for (const ClassRow& row : ClassRows)
   {
      SCOPED_TRACE(row.name);
      AbstractClassRep* rep = AbstractClassRep::findClassRep(row.name);
      // rfind with position 0 can match only at the start, so this is a prefix test that holds for
      // Player and PlayerData. They are passed over just while unregistered; once they have a
      // class rep, the checks below apply to them too.
      if (!rep && std::string(row.name).rfind("Player", 0) == 0)
         continue; // the player's classes are checked with their own rows below
      // Directly in the test body a failed ASSERT ends the whole test, so the first missing class
      // stops the loop. The EXPECT checks below let it continue.
      ASSERT_NE(rep, nullptr);
      EXPECT_EQ(rep->getClassType(),
                row.datablock ? AbstractClassRep::ClassTypeDataBlock : AbstractClassRep::ClassTypeObject);
      EXPECT_EQ(rep->getClassGroupMask(), AbstractClassRep::ClassGroupGameMask);
      ASSERT_NE(rep->getParentClass(), nullptr);
      EXPECT_STREQ(rep->getParentClass()->getClassName(), row.parent);
   }
}

TEST_F(ShapeScriptTableTest, EveryMethodIsRegisteredWithItsCountsAndWarnsOnOneArgumentTooMany)
{
   copyShape("crate.dts");
   // S is a StaticShape and does not have the methods of Item or RigidShape, so those rows need
   // live objects of their own class.
   run("datablock ItemData(Thing) { category = \"tests\"; };"
       "new Item(I) { dataBlock = Thing; };"
       "datablock RigidShapeData(Box) { category = \"tests\"; };"
       "new RigidShape(R) { dataBlock = Box; };");
   for (const MethodRow& row : ShapeBaseRows)
   {
      // Copied into a std::string so that the comparisons below compare text and not pointers.
      const std::string className = row.className;
      checkRow(row, className == "Item" ? "I" : className == "RigidShape" ? "R" : className == "ShapeBaseData"
                                                                              ? "Plain"
                                                                              : "S");
   }
}

TEST_F(ShapeScriptTableTest, ThePlayersMethodsAreRegisteredWithTheirCounts)
{
   // The player's script interface comes with its own change; until it is registered the
   // rows wait.
   Namespace* player = Namespace::find(StringTable->insert("Player"));
   // The order matters: the lookup goes through the namespace pointer, so the null check has to
   // come before it.
   if (!AbstractClassRep::findClassRep("Player") || !player ||
       !player->lookup(StringTable->insert(PlayerRows[0].method)))
      GTEST_SKIP() << "the player's script methods are not registered in this build";
   for (const ClassRow& row : ClassRows)
      if (std::string(row.name).rfind("Player", 0) == 0)
      {
         AbstractClassRep* rep = AbstractClassRep::findClassRep(row.name);
         ASSERT_NE(rep, nullptr) << row.name;
         ASSERT_NE(rep->getParentClass(), nullptr);
         EXPECT_STREQ(rep->getParentClass()->getClassName(), row.parent);
      }
   // This must stay behind the skip above, since script can create these two objects only when the
   // player's classes exist.
   run("datablock PlayerData(Walker) { category = \"tests\"; };"
       "new Player(P) { dataBlock = Walker; };");
   for (const MethodRow& row : PlayerRows)
      checkRow(row, "P");
}

TEST_F(ShapeScriptTableTest, TheRightCountCallsWithoutAWarning)
{
   for (const MethodRow& row : ShapeBaseRows)
   {
      // The Item, RigidShape and ShapeBaseData rows are left out because every call here goes to
      // S.
      if (std::string(row.className) != "ShapeBase")
         continue;
      SCOPED_TRACE(row.method);
      sLines.clear();
      // These calls really run, all on the same S and in table order, so a method meets whatever
      // state the earlier ones left. The smallest count is used: mountImage (4, 6) becomes
      // S.mountImage(0, 0). Other output is accepted; just the argument warning fails the test.
      run(std::string("S.") + row.method + "(" + zeros(row.minArgs - 2) + ");");
      for (const PrintedLine& line : sLines)
         EXPECT_EQ(line.text.find("wrong number of arguments"), std::string::npos) << line.text;
   }
}

TEST_F(ShapeScriptTableTest, FailureValuesOnAShapeWithoutImagesOrMounts)
{
   // Indices below and above the range both give an empty name.
   EXPECT_EQ(eval("S.getSequenceName(-1)"), "");
   EXPECT_EQ(eval("S.getSequenceName(99)"), "");
   EXPECT_EQ(eval("S.getMountNodeObject(40)"), "0");
   EXPECT_EQ(eval("S.getMountedObject(5)"), "0");
   EXPECT_EQ(eval("S.getImageState(7)"), "Error");
   // The fallback direction is the unit vector along +y, not a zero vector, while the muzzle point
   // below falls back to the origin.
   EXPECT_EQ(eval("S.getMuzzleVector(9)"), "0 1 0");
   EXPECT_EQ(eval("S.getMuzzlePoint(9)"), "0 0 0");
   EXPECT_EQ(eval("S.getImageSkinTag(9)"), "-1");

   // A mount cycle is refused with an error, and nothing hangs.
   run("new StaticShape(T) { dataBlock = Plain; }; S.mountObject(T, 0);");
   sLines.clear();
   run("T.mountObject(S, 0);");
   // The refusal leaves the first mount as it was: T still hangs on S, and S on nothing.
   EXPECT_EQ(eval("T.getObjectMount()"), eval("S.getId()"));
   EXPECT_EQ(eval("S.isMounted()"), "0");
   // The line names both objects, each by its own id.
   EXPECT_TRUE(printed("ShapeBase::mountObject: " + eval("S.getId()") + " is already on the mount chain of " +
                       eval("T.getId()") + "; not mounted"));
}

TEST_F(ShapeScriptTableTest, TheTwoFunctions)
{
   EXPECT_EQ(eval("isDebugBuild()"), "0");
   // The value 2 is cut to the upper limit of 1. The 0.3 before it makes sure that the preference
   // has to change to get there.
   run("setShadowDetailLevel(0.3); setShadowDetailLevel(2);");
   EXPECT_EQ(eval("$pref::Shadows"), "1");
   // A step of 0.0005 is too small to count, so the preference stays at 0.5.
   run("setShadowDetailLevel(0.5); setShadowDetailLevel(0.5005);");
   EXPECT_EQ(eval("$pref::Shadows"), "0.5");
   // Too many arguments warn and change nothing.
   sLines.clear();
   // The 0.2 differs clearly from the current 0.5, so it would show in the preference if the
   // function had run despite the extra argument.
   run("setShadowDetailLevel(0.2, 1);");
   EXPECT_TRUE(std::any_of(sLines.begin(), sLines.end(), [](const PrintedLine& line) {
      return line.text.find("setShadowDetailLevel - wrong number of arguments.") != std::string::npos;
   }));
   EXPECT_EQ(eval("$pref::Shadows"), "0.5");
}
