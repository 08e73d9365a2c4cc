// The model effect's client object in a local game, with the writer's rune shape (detail 0 a
// collision box with the line-of-sight detail "LOS-9" above it, a cyclic sequence and a blend):
// it needs a connection, rays hit the line-of-sight detail, the sequence offset rule, clip tags
// and their resets, forced material flags on its own list, and the lighting options.
#include "kitTest.h"

#include "collision/collision.h"
#include "core/resManager.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"
#include "zph/ce/zphModelData.h"
#include "zph/zphModel.h"

#include <filesystem>

namespace
{
// Builds model objects from datablocks declared in script and checks how each responds to rays,
// clips, flags and lighting fields. A datablock is declared and preloaded by hand on the client
// side, then given to a new object, which is registered. Registration needs a live server
// connection, so each test connects before it makes a model. The tests then read the result from
// the model's thread, shape instance or accessors, and the clip tests carry the tag returned by
// one call into later ones.
class ModelTest : public KitTest
{
protected:
   void SetUp() override
   {
      KitTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      std::filesystem::copy_file(std::string(VELMAR_SHAPES_DIR) + "/rune.dts", at("rune.dts"),
                                 std::filesystem::copy_options::overwrite_existing);
      ResourceManager->setModPathsFromText(mScratch.c_str());
   }

   /// A model datablock of the rune with the extra fields, preloaded as a client does.
   zphModelData* runeData(const char* name, const std::string& fields = "")
   {
      run(std::string("datablock zphModelData(") + name + ") { shapeFile = \"" + at("rune.dts") + "\"; " + fields +
          " };");
      zphModelData* data = dynamic_cast<zphModelData*>(Sim::findObject(name));
      EXPECT_NE(data, nullptr) << name;
      if (!data)
         return nullptr;
      char error[256] = "";
      // Loads the shape here, because no network transfer does it in a local game; the model takes
      // its shape from this datablock.
      EXPECT_TRUE(data->preload(false, error)) << error;
      return data;
   }

   /// A registered model of the datablock (null when it failed to register).
   static zphModel* model(zphModelData* data)
   {
      zphModel* object = new zphModel;
      // The datablock is set before registration, which builds the object from it.
      object->setDataBlock(data);
      if (!object->registerObject())
      {
         // A refused object belongs to nobody and is freed here. A registered one is not the
         // caller's to delete.
         delete object;
         return nullptr;
      }
      return object;
   }
};

TEST_F(ModelTest, AModelNeedsAConnectionToAServer)
{
   runeData("LonelyRune");
   // Registration fails without a connection, so the new expression yields 0 instead of an id.
   EXPECT_EQ(eval("new zphModel(LonelyModel) { dataBlock = LonelyRune; }"), "0");
   connectLocally();
   const std::string id = eval("new zphModel(HomeModel) { dataBlock = LonelyRune; }");
   EXPECT_NE(id, "0");
   zphModel* home = dynamic_cast<zphModel*>(Sim::findObject("HomeModel"));
   ASSERT_NE(home, nullptr);
   EXPECT_EQ(home->getGroup(), static_cast<SimGroup*>(GameConnection::getServerConnection()))
      << "the model goes with the connection";
}

TEST_F(ModelTest, ARayHitsTheLineOfSightDetailNotDetailZero)
{
   connectLocally();
   zphModel* rune = model(runeData("SightRune"));
   ASSERT_NE(rune, nullptr);
   ASSERT_EQ(rune->getCollisionDetails().size(), 1u);
   EXPECT_EQ(rune->getCollisionDetails()[0], 0);
   ASSERT_EQ(rune->getLOSDetails().size(), 1u);
   // Looked up by name, so the test does not depend on where the detail stands in the shape.
   EXPECT_EQ(rune->getLOSDetails()[0], rune->getShapeInstance()->getShape()->findDetailByName("LOS-9"));
   RayInfo hit;
   ASSERT_TRUE(rune->castRay(Point3F(0, 0, 5), Point3F(0, 0, -5), &hit));
   // The ray runs 10 units down from z = 5, so a top at z = 2 gives t = (5 - 2) / 10 = 0.3; the
   // box's top at 1 would give 0.4.
   EXPECT_NEAR(hit.t, 0.3f, 1e-4f) << "the slab's top at 2, not the box's at 1";
   EXPECT_EQ(hit.object, rune);
   // A parallel ray at (5, 5) passes beside the shape and must miss.
   EXPECT_FALSE(rune->castRay(Point3F(5, 5, 5), Point3F(5, 5, -5), &hit));
}

// One row of the offset table: extra datablock fields in script form, and the main thread position
// expected from them.
struct OffsetCase
{
   const char* fields;
   F32 position;
};

TEST_F(ModelTest, TheSequenceOffsetStartsWithinTheSequence)
{
   connectLocally();
   // An offset counts only from 0 up to, but not including, the duration, which is 1 for this
   // sequence. Anything outside starts at 0 and is not clamped to the nearer end: 3 gives 0, not
   // 1.
   const OffsetCase cases[] = {
      {"sequence = \"Whirl\";", 0.0f},
      {"sequence = \"Whirl\"; sequenceOffset = 0.25;", 0.25f},
      {"sequence = \"Whirl\"; sequenceOffset = 1;", 0.0f}, // the duration: as a fresh start
      {"sequence = \"Whirl\"; sequenceOffset = 3;", 0.0f},
      {"sequence = \"Whirl\"; sequenceOffset = -1;", 0.0f},
   };
   S32 index = 0;
   for (const OffsetCase& offset : cases)
   {
      // Each row declares a datablock of its own, OffsetRune0 to OffsetRune4, so no row inherits
      // fields from another.
      const std::string name = "OffsetRune" + std::to_string(index++);
      zphModel* rune = model(runeData(name.c_str(), offset.fields));
      ASSERT_NE(rune, nullptr) << offset.fields;
      ASSERT_NE(rune->getMainThread(), nullptr) << offset.fields;
      EXPECT_NEAR(rune->getMainThread()->getPos(), offset.position, 1e-6f) << offset.fields;
   }
   zphModel* none = model(runeData("StillRune"));
   ASSERT_NE(none, nullptr);
   // Without a sequence in the datablock there is no main thread at all, so callers must check for
   // null.
   EXPECT_EQ(none->getMainThread(), nullptr);
}

TEST_F(ModelTest, ClipTagsAndTheirResets)
{
   connectLocally();
   zphModel* rune = model(runeData("ClipRune", "sequence = \"Whirl\"; sequenceRate = 2;"));
   ASSERT_NE(rune, nullptr);
   EXPECT_NEAR(rune->getAnimClipDuration("Tilt"), 0.5f, 1e-6f);
   EXPECT_EQ(rune->getAnimClipDuration("NoSuchQuarryClip"), 0.0f);

   // A blend clip is added to the model's clip list and leaves the main thread alone; the tag is
   // what later removes it.
   const S32 blend = rune->setAnimClip("Tilt", 0.5f, 1.0f, 0.0f);
   EXPECT_LT(blend, 0) << "a blend clip's tag has the top bit";
   EXPECT_EQ(rune->getClipCount(), 1u);
   // Tag 0 stands for no clip, so resetting it must leave the list as it is.
   rune->resetAnimation(0);
   EXPECT_EQ(rune->getClipCount(), 1u);
   rune->resetAnimation(blend);
   EXPECT_EQ(rune->getClipCount(), 0u);
   // A second reset with a tag already used up changes nothing.
   rune->resetAnimation(blend);
   EXPECT_EQ(rune->getClipCount(), 0u);

   rune->setSequenceRateFactor(1.5f);
   // The datablock's sequenceRate of 2 times the factor 1.5.
   EXPECT_FLOAT_EQ(rune->getMainThread()->getScale(), 3.0f);
   // A clip that is no blend takes over the main thread, and its tag is positive.
   const S32 main = rune->setAnimClip("Whirl", 0.5f, 4.0f, 0.0f);
   EXPECT_GT(main, 0);
   // 1.5 x 4: the clip's own rate replaces the sequenceRate of 2, while the factor still applies.
   EXPECT_FLOAT_EQ(rune->getMainThread()->getScale(), 6.0f) << "rate factor x rate";
   EXPECT_NEAR(rune->getMainThread()->getPos(), 0.5f, 1e-6f) << "a transition of 0 sets the clip at once";
   rune->resetAnimation(main + 1);
   EXPECT_FLOAT_EQ(rune->getMainThread()->getScale(), 6.0f) << "another tag leaves the clip";
   rune->resetAnimation(main);
   // The datablock's rate is back, 2 x 1.5, and the factor set earlier survives the clip.
   EXPECT_FLOAT_EQ(rune->getMainThread()->getScale(), 3.0f) << "sequenceRate x rate factor";

   // The failure value is the tag that resetAnimation ignores, so a caller may pass it on
   // unchecked.
   EXPECT_EQ(rune->setAnimClip("NoSuchQuarryClip", 0, 1, 0), 0);
   EXPECT_TRUE(printed("zphModel::setAnimClip() -- failed to find a sequence matching the name, \"NoSuchQuarryClip\"."));
}

TEST_F(ModelTest, AClipOnAModelWithoutASequenceGoesAtItsReset)
{
   connectLocally();
   zphModel* rune = model(runeData("BareRune"));
   ASSERT_NE(rune, nullptr);
   const S32 main = rune->setAnimClip("Whirl", 0.0f, 1.0f, -1.0f);
   EXPECT_GT(main, 0);
   // The clip had to create the main thread, since the datablock names no sequence; the reset
   // therefore removes it again.
   ASSERT_NE(rune->getMainThread(), nullptr);
   rune->resetAnimation(main);
   EXPECT_EQ(rune->getMainThread(), nullptr);
}

TEST_F(ModelTest, FlagsAreForcedOnTheModelsOwnMaterials)
{
   connectLocally();
   zphModel* rune = model(runeData("FlagRune", "forceOnMaterialFlags = $MaterialFlags::Additive; "
                                               "forceOffMaterialFlags = $MaterialFlags::S_Wrap;"));
   ASSERT_NE(rune, nullptr);
   const TSShape* shape = rune->getShapeInstance()->getShape();
   // The shape is shared through its datablock, so forcing flags needs a separate material list
   // for this model.
   ASSERT_NE(rune->getShapeInstance()->getMaterialList(), shape->materialList);
   // The shape's material has S_Wrap and T_Wrap; S_Wrap is taken off and Additive put on, which
   // leaves T_Wrap and Additive.
   EXPECT_EQ(rune->getShapeInstance()->getMaterialList()->getFlags(0),
             U32(TSMaterialList::T_Wrap | TSMaterialList::Additive));
   // The shape's own list keeps both wrap bits, so other models of it are unaffected.
   EXPECT_EQ(shape->materialList->getFlags(0), U32(TSMaterialList::S_Wrap | TSMaterialList::T_Wrap));
}

TEST_F(ModelTest, TheLightingOptionsComeFromTheDatablock)
{
   connectLocally();
   zphModel* plain = model(runeData("PlainLitRune"));
   ASSERT_NE(plain, nullptr);
   // The defaults: no lighting from the ground, and sunlight received.
   EXPECT_FALSE(plain->lightsFromGround());
   EXPECT_TRUE(plain->receivesSunLight());
   zphModel* lit = model(runeData("LitRune", "overrideLightingOptions = true; receiveSunLight = false; "
                                             "useCustomAmbientLighting = true; customAmbientLighting = \"0 1 0 1\";"));
   ASSERT_NE(lit, nullptr);
   // Follows from overrideLightingOptions, the one field here that the other options go with.
   EXPECT_TRUE(lit->lightsFromGround());
   EXPECT_FALSE(lit->receivesSunLight());
   EXPECT_TRUE(lit->usesCustomAmbientLighting());
   EXPECT_EQ(lit->getCustomAmbientLighting().green, 1.0f);
}
} // namespace
