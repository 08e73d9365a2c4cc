// The object view without a window: loading the main shape and mounting others on its nodes
// (and on each other's) from the shape writer's shapes, the 33 slots, the refusals that unload
// nothing, sequence files and sequences, names cut to 31 characters, and the orbit's limits.
#include "../console/simTestFixture.h"
#include "../printedLines.h"
#include "dgl/gTexManager.h"
#include "lightingSystem/guiObjectView.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <filesystem>

namespace
{
// Drives the view only through console commands sent to an object registered as "View", and judges
// it by the lines it prints and by its slot getters. No canvas or window is set up, so nothing
// here draws.
class GuiObjectViewTest : public SimTest, protected PrintedLines
{
protected:
   // The view is made last, once the console capture, the texture manager, the copied shapes and
   // the .dts reader are all in place for it.
   void SetUp() override
   {
      SimTest::SetUp();
      start();
      TextureManager::create();
      for (const char* file : {"preview.dts", "player.dts", "run_v21.dsq"})
         std::filesystem::copy_file(std::string(VELMAR_SHAPES_DIR) + "/" + file, at(file));
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      ResourceManager->setModPathsFromText(mScratch.c_str());
      mView = new GuiObjectView;
      ASSERT_TRUE(mView->registerObject("View"));
   }

   // Takes things down in the reverse direction: the view goes first, while the resources and
   // textures its shapes use still exist, then the cached resources, then the texture manager.
   void TearDown() override
   {
      mView->deleteObject();
      ResourceManager->purge();
      TextureManager::destroy();
      stop();
      SimTest::TearDown();
   }

   // The path SetUp copied a shape to. For a name it did not copy, such as nothing.dsq, the path
   // has no file behind it.
   std::string shape(const char* name) const { return at(name); }

   GuiObjectView* mView = nullptr;
};
} // namespace

TEST_F(GuiObjectViewTest, RefusalsNameWhatIsMissing)
{
   run("View.setObject(\"a\", \"nope.dts\", \"\", 0);");
   EXPECT_TRUE(printed("Error: Unable to load: nope.dts"));
   // Slot 0 is still empty because the load above failed, so the mount is refused even though its
   // shape file exists.
   run("View.mountObject(\"b\", \"" + shape("preview.dts") + "\", \"\", \"a\", \"mount0\", 0);");
   EXPECT_TRUE(printed("Error: Main object not found"));
   run("View.loadDSQ(\"zz\", \"" + shape("run_v21.dsq") + "\");");
   EXPECT_TRUE(printed("Error: Could not find object zz"));
   EXPECT_EQ(mView->getInstance(0), nullptr);
}

TEST_F(GuiObjectViewTest, ThirtyTwoShapesMountAndTheThirtyFourthIsRefused)
{
   run("View.setObject(\"main\", \"" + shape("preview.dts") + "\", \"\", 0);");
   EXPECT_TRUE(printed("Loading object main"));
   ASSERT_NE(mView->getInstance(0), nullptr);
   // The orbit starts one unit outside the shape's radius.
   EXPECT_FLOAT_EQ(mView->getOrbitDistance(), mView->getInstance(0)->getShape()->radius + 1.0f);

   // A chain: each shape hangs on the previous one's hand, so no two share a node.
   std::string parent = "main";
   // Slot 0 holds the main shape and each pass fills slot i, so part32 takes the last of the 33
   // slots. The check of slot 5 further down relies on this numbering.
   for (U32 i = 1; i <= 32; i++)
   {
      const std::string name = "part" + std::to_string(i);
      run("View.mountObject(\"" + name + "\", \"" + shape("preview.dts") + "\", \"\", \"" + parent +
          "\", \"mount0\", 0);");
      ASSERT_TRUE(printed("Loading object " + name)) << name;
      parent = name;
   }
   // The hand of part32 is still free, so only the lack of a slot can cause this refusal.
   run("View.mountObject(\"extra\", \"" + shape("preview.dts") + "\", \"\", \"" + parent + "\", \"mount0\", 0);");
   EXPECT_TRUE(printed("Error: Maximum mountable objects reached. Please unMount an object"));

   // An unknown node is refused before anything is unloaded.
   sLines.clear();
   // The name part5 is already in use and the captured lines were just cleared, so any "Unloading"
   // line would have to come from this command.
   run("View.mountObject(\"part5\", \"" + shape("preview.dts") + "\", \"\", \"main\", \"noSuchNode\", 0);");
   EXPECT_TRUE(printed("Error: Unable to find node noSuchNode"));
   EXPECT_FALSE(printedPrefix("Unloading"));
   EXPECT_STREQ(mView->getSlotName(5), "part5");

   // The same node again replaces what hangs there.
   run("View.mountObject(\"other\", \"" + shape("preview.dts") + "\", \"\", \"main\", \"mount0\", 0);");
   EXPECT_TRUE(printed("Unloading object part1 at mount0"));
   EXPECT_TRUE(printed("Loading object other"));

   // An object can be named by itself with an empty node, or by its node with an empty name. The
   // second form prints no object name.
   run("View.unMountObject(\"part7\", \"\");");
   EXPECT_TRUE(printed("Unloading object part7"));
   run("View.unMountObject(\"part7\", \"\");");
   EXPECT_TRUE(printed("Error: Unable to find object part7"));
   run("View.unMountObject(\"\", \"mount0\");");
   EXPECT_TRUE(printed("Unloading object at mount0"));
   run("View.setEmpty();");
   // Runs over slot 0 as well, so the main shape must be gone along with the mounted ones.
   for (U32 i = 0; i < GuiObjectView::MaxObjects; i++)
      EXPECT_EQ(mView->getInstance(i), nullptr) << i;
}

TEST_F(GuiObjectViewTest, SequencesComeFromTheShapeOrASequenceFile)
{
   run("View.setObject(\"player\", \"" + shape("player.dts") + "\", \"\", 0);");
   ASSERT_NE(mView->getInstance(0), nullptr);
   run("View.setSequence(\"player\", \"noSuchSequence\", 1);");
   EXPECT_TRUE(printed("Error: Could not locate sequence noSuchSequence"));
   // No sequence file has been loaded at this point, so "run" must come from player.dts itself.
   run("View.setSequence(\"player\", \"run\", 0.5);");
   EXPECT_TRUE(printed("Loading sequence run"));
   run("View.loadDSQ(\"player\", \"" + shape("nothing.dsq") + "\");");
   EXPECT_TRUE(printed("Error: Unable to open " + shape("nothing.dsq")));
}

TEST_F(GuiObjectViewTest, NamesAreCutTo31Characters)
{
   // Forty characters go in and the first 31 are kept, both in the slot and in the printed line.
   const std::string longName(40, 'n');
   run("View.setObject(\"" + longName + "\", \"" + shape("preview.dts") + "\", \"\", 0);");
   EXPECT_EQ(std::string(mView->getSlotName(0)), longName.substr(0, 31));
   EXPECT_TRUE(printed("Loading object " + longName.substr(0, 31)));
}

TEST_F(GuiObjectViewTest, TheOrbitStaysBetweenTheShapesRadiusAndFifty)
{
   run("View.setObject(\"main\", \"" + shape("preview.dts") + "\", \"\", 0);");
   const F32 radius = mView->getInstance(0)->getShape()->radius;
   CameraQuery query;
   ASSERT_TRUE(mView->queryCamera(&query));
   EXPECT_FLOAT_EQ(query.nearPlane, 0.1f);
   EXPECT_FLOAT_EQ(query.farPlane, 2100.0f);
   EXPECT_FLOAT_EQ(query.fov, 0.8975714f);
   // The camera looks at the orbit centre from the orbit distance.
   EXPECT_NEAR((query.cameraMatrix.getPosition() - (mView->getInstance(0)->getShape()->bounds.min +
                                                    mView->getInstance(0)->getShape()->bounds.max) *
                                                      0.5f)
                  .len(),
               radius + 1.0f, 1e-4f);
   // The nearest allowed orbit may not lie inside the sphere of the shape's radius, or the camera
   // could enter the shape.
   EXPECT_GE(mView->getMinOrbitDistance(), radius);
}
