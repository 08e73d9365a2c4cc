// The player view without a window: which weapon a model holds and where, the skin, the orbit
// camera's limits and the mouse. The models and weapons are the test-shape writer's: "preview"
// (a body in "base.body" with "mount0" at (0, 0, 1.2)), "mortar" (its "mountPoint" 0.2 below
// its root), "disc" (no "mountPoint"), "cube" (no "mount0") and "longskin" (a material name of
// 211 bytes).
#include "../console/simTestFixture.h"
#include "core/fileStream.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "game/guiPlayerView.h"
#include "math/mRandom.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include <vector>

namespace
{
class GuiPlayerViewTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      TextureManager::create();
      // The files go straight into the resource manager under the names the view asks for:
      // the weapons' names are fixed, relative to the working directory.
      const std::string shapes = VELMAR_SHAPES_DIR, textures = VELMAR_SHAPE_TEXTURES;
      const struct
      {
         std::string from;
         const char* name;
         ResourceCreateFunction create;
      } files[] = {
         {shapes + "/preview.dts", "shapes/heavy_male.dts", TSShape::createFromStream},
         {shapes + "/preview.dts", "shapes/light_male.dts", TSShape::createFromStream},
         {shapes + "/cube.dts", "shapes/handless.dts", TSShape::createFromStream},
         {shapes + "/longskin.dts", "shapes/medium_male.dts", TSShape::createFromStream},
         {shapes + "/mortar.dts", "shapes/weapon_mortar.dts", TSShape::createFromStream},
         {shapes + "/disc.dts", "shapes/weapon_disc.dts", TSShape::createFromStream},
         {shapes + "/mortar.dts", "shapes/weapon_plasma.dts", TSShape::createFromStream},
      };
      for (const auto& file : files)
      {
         FileStream stream;
         ASSERT_TRUE(stream.open(file.from.c_str(), FileStream::Read)) << file.from;
         ASSERT_TRUE(ResourceManager->addNewResource(file.name, file.create(stream), true)) << file.name;
      }
      // The skins, as skin textures already loaded.
      for (const auto& [from, name] : {std::pair<std::string, const char*>(textures + "/blue.png", "shapes/base.body"),
                                       std::pair<std::string, const char*>(textures + "/red.png", "shapes/red.body")})
      {
         FileStream stream;
         ASSERT_TRUE(stream.open(from.c_str(), FileStream::Read)) << from;
         GBitmap* bitmap = dynamic_cast<GBitmap*>(constructBitmapPNG(stream));
         ASSERT_NE(bitmap, nullptr);
         mSkins.push_back(TextureHandle(TextureManager::registerTextureOfType(StringTable->insert(name), bitmap, TexMesh, false)));
      }
      run("new GuiControlProfile(GuiDefaultProfile);"
          "new GuiPlayerView(View) { extent = \"300 300\"; };");
      mView = dynamic_cast<GuiPlayerView*>(Sim::findObject("View"));
      ASSERT_NE(mView, nullptr);
      mView->onWake();
   }

   void TearDown() override
   {
      run("View.delete();");
      mSkins.clear();
      TextureManager::destroy();
      SimTest::TearDown();
   }

   static GuiEvent at(S32 x, S32 y)
   {
      GuiEvent event;
      event.mousePoint = Point2I(x, y);
      return event;
   }

   const char* textureOf(U32 material) const
   {
      return mView->getModel()->getMaterialList()->getMaterial(material).getName();
   }

   GuiPlayerView* mView = nullptr;
   std::vector<TextureHandle> mSkins;
};
} // namespace

TEST_F(GuiPlayerViewTest, TheWeaponFollowsTheModelFilesBaseName)
{
   struct Case
   {
      const char* model;
      const char* weapon;
   };
   const Case cases[] = {
      {"shapes/heavy_male.dts", "shapes/weapon_mortar.dts"},   {"heavy_female", "shapes/weapon_mortar.dts"},
      {"players/Varrok_heavy.dts", "shapes/weapon_mortar.dts"}, {"medium_male.dts", "shapes/weapon_plasma.dts"},
      {"a\\b\\medium_female.dts", "shapes/weapon_plasma.dts"},  {"Varrok_medium", "shapes/weapon_plasma.dts"},
      {"shapes/Heavy_male.dts", "shapes/weapon_disc.dts"},      {"shapes/heavy_male_old.dts", "shapes/weapon_disc.dts"},
      {"", "shapes/weapon_disc.dts"},
   };
   for (const Case& c : cases)
      EXPECT_STREQ(GuiPlayerView::getWeaponFile(c.model), c.weapon) << c.model;
}

TEST_F(GuiPlayerViewTest, TheWeaponHangsByItsMountPointAtTheHand)
{
   run("View.setModel(\"shapes/heavy_male.dts\", \"red\");");
   ASSERT_NE(mView->getModel(), nullptr);
   ASSERT_NE(mView->getWeapon(), nullptr);
   EXPECT_EQ(mView->getWeapon()->getShape()->materialList->getMaterialName(0), std::string("yellow.png"));
   // The hand at 1.2, the mount point 0.2 below the weapon's root: the root at 1.4.
   EXPECT_NEAR((mView->getWeaponTransform().getPosition() - Point3F(0.0f, 0.0f, 1.4f)).len(), 0.0f, 1e-6f);

   // A weapon without "mountPoint" hangs at its root.
   run("View.setModel(\"shapes/light_male.dts\", \"red\");");
   ASSERT_NE(mView->getWeapon(), nullptr);
   EXPECT_EQ(mView->getWeapon()->getShape()->materialList->getMaterialName(0), std::string("cyan.png"));
   EXPECT_EQ(mView->getWeaponTransform().getPosition(), Point3F(0.0f, 0.0f, 1.2f));

   // A model without "mount0" holds nothing; a model that does not load leaves the view empty.
   run("View.setModel(\"shapes/handless.dts\", \"red\");");
   EXPECT_NE(mView->getModel(), nullptr);
   EXPECT_EQ(mView->getWeapon(), nullptr);
   run("View.setModel(\"shapes/missing.dts\", \"red\");");
   EXPECT_EQ(mView->getModel(), nullptr);
   EXPECT_EQ(mView->getWeapon(), nullptr);
}

TEST_F(GuiPlayerViewTest, TheSkinReplacesTheBaseTextureWhenItExists)
{
   run("View.setModel(\"shapes/heavy_male.dts\", \"red\");");
   ASSERT_NE(mView->getModel(), nullptr);
   EXPECT_TRUE(mView->getModel()->ownMaterialList());
   EXPECT_STREQ(textureOf(0), "shapes/red.body");
   run("View.setModel(\"shapes/heavy_male.dts\", \"green\");");
   EXPECT_STREQ(textureOf(0), "shapes/base.body");
   // A skin name that would leave the directory is refused: the base texture stays.
   run("View.setModel(\"shapes/heavy_male.dts\", \"../red\");");
   EXPECT_STREQ(textureOf(0), "shapes/base.body");
   EXPECT_TRUE(logContains("GuiPlayerView::setModel - refused skin name"));
}

TEST_F(GuiPlayerViewTest, AMaterialNameTooLongToSkinIsLeftAsItIs)
{
   resetLog();
   run("View.setModel(\"shapes/medium_male.dts\", \"red\");");
   ASSERT_NE(mView->getModel(), nullptr);
   EXPECT_TRUE(logContains("GuiPlayerView::setModel - material name too long to skin"));
   // The view goes on: the weapon is there.
   EXPECT_NE(mView->getWeapon(), nullptr);
}

TEST_F(GuiPlayerViewTest, TheOrbitStaysBetweenTheModelsRadiusAndFive)
{
   run("View.setModel(\"shapes/heavy_male.dts\", \"red\");");
   const F32 radius = mView->getModel()->getShape()->radius;
   ASSERT_GT(radius, 0.5f);
   ASSERT_LT(radius, 5.0f);
   CameraQuery query;
   mView->setOrbitDistance(7.0f);
   ASSERT_TRUE(mView->queryCamera(&query));
   EXPECT_EQ(mView->getOrbitDistance(), 5.0f);
   mView->setOrbitDistance(0.5f);
   mView->queryCamera(&query);
   EXPECT_EQ(mView->getOrbitDistance(), radius);
   EXPECT_EQ(query.nearPlane, 0.1f);
   EXPECT_EQ(query.farPlane, 2100.0f);
   EXPECT_EQ(query.fov, 0.8975714f);
   // The camera looks at the model's centre from the orbit distance.
   const Point3F centre = mView->getModel()->getShape()->center;
   const Point3F toCentre = centre - query.cameraMatrix.getPosition();
   EXPECT_NEAR(toCentre.len(), radius, 1e-5f);
   EXPECT_NEAR(mDot(toCentre, query.cameraMatrix.getColumn(1)), radius, 1e-5f);
}

TEST_F(GuiPlayerViewTest, DragsTurnAndZoomByThePixel)
{
   run("setRandomSeed(7); View.setModel(\"shapes/heavy_male.dts\", \"red\");");
   const F32 startZ = mView->getRotationZ();
   EXPECT_GE(startZ, -4.14f);
   EXPECT_LE(startZ, -1.0f);
   mView->onMouseDown(at(100, 100));
   mView->onMouseDragged(at(200, 110));
   const F32 oneDragZ = mView->getRotationZ();
   const F32 oneDragX = mView->getRotationX();
   EXPECT_NEAR(oneDragZ - startZ, 1.0f, 1e-5f);
   EXPECT_NEAR(oneDragX, 0.1f, 1e-6f);
   CameraQuery one;
   mView->queryCamera(&one);

   run("setRandomSeed(7); View.setModel(\"shapes/heavy_male.dts\", \"red\");");
   EXPECT_EQ(mView->getRotationZ(), startZ);
   // Waking again puts the rotation about x back to 0.
   mView->onSleep();
   mView->onWake();
   EXPECT_EQ(mView->getRotationX(), 0.0f);
   run("setRandomSeed(7); View.setModel(\"shapes/heavy_male.dts\", \"red\");");
   mView->onMouseDown(at(100, 100));
   mView->onMouseDragged(at(150, 105));
   mView->onMouseDragged(at(200, 110));
   EXPECT_NEAR(mView->getRotationZ(), oneDragZ, 1e-6f);
   EXPECT_NEAR(mView->getRotationX(), oneDragX, 1e-6f);
   CameraQuery two;
   mView->queryCamera(&two);
   EXPECT_NEAR((two.cameraMatrix.getPosition() - one.cameraMatrix.getPosition()).len(), 0.0f, 1e-5f);

   // The right button moves the camera in and out; a left drag is then no turn.
   mView->setOrbitDistance(3.5f);
   mView->onRightMouseDown(at(0, 0));
   mView->onRightMouseDragged(at(30, 50));
   EXPECT_NEAR(mView->getOrbitDistance(), 4.0f, 1e-6f);
   mView->onMouseDragged(at(500, 500));
   EXPECT_NEAR(mView->getRotationZ(), oneDragZ, 1e-6f);
   // A released button ends the drag: moving on changes nothing.
   mView->onRightMouseUp(at(30, 50));
   mView->onRightMouseDragged(at(30, 150));
   EXPECT_NEAR(mView->getOrbitDistance(), 4.0f, 1e-6f);
}

TEST_F(GuiPlayerViewTest, OnlySequenceChoicesZeroToSixAreKept)
{
   run("View.setSeq(6);");
   EXPECT_EQ(mView->getSeq(), 6);
   run("View.setSeq(7); View.setSeq(-1);");
   EXPECT_EQ(mView->getSeq(), 6);
}
