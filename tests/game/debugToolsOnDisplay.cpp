// The debug view, the collision test tool and the player view in a real window (800 x 600)
// under a virtual X server; frames are drawn at once and read from the back buffer. The tests
// run in a directory of their own, where the player view finds its weapons under "shapes/".
//
// The collision test's geometry is drawn by the game's world drawing inside a 3D view whose
// camera stands at the origin looking along +y with a 90 degree view of 400 x 400 pixels; the
// tool's box is queried 5 units ahead, so its corners land 16 to 24 pixels from the view's
// centre.
#include "../gui/canvasPixels.h"
#include "../printedLines.h"

#include "console/console.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/gFont.h"
#include "dgl/gTexManager.h"
#include "game/collisionTest.h"
#include "game/debugView.h"
#include "game/game.h"
#include "game/guiPlayerView.h"
#include "game/main.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiTSControl.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneGraph.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
/// A 3D view with a fixed camera that draws the game's world.
class FixedWorldView : public GuiTSCtrl
{
   typedef GuiTSCtrl Parent;

public:
   DECLARE_CONOBJECT(FixedWorldView);
   bool queryCamera(CameraQuery* query) override
   {
      query->nearPlane = 0.1f;
      query->farPlane = 100.0f;
      query->fov = 3.1415927f / 2.0f;
      query->cameraMatrix = MatrixF(true);
      query->ortho = false;
      return true;
   }
   void renderWorld(const RectI&) override { GameDrawWorld(); }
};
IMPLEMENT_CONOBJECT(FixedWorldView);

std::string eval(const std::string& expression) { return Con::evaluate(("return " + expression + ";").c_str()); }
void run(const std::string& text) { Con::evaluate(text.c_str()); }

const char* const WindowTitle = "VelmarDebugToolsCheck";
const ColorI Backdrop(10, 20, 30);

/// The whole frame, drawn now and read from the back buffer, top row first.
struct Frame
{
   S32 width = 0, height = 0;
   std::vector<U8> rgba;
   ColorI at(S32 x, S32 y) const
   {
      const U8* p = &rgba[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
      return ColorI(p[0], p[1], p[2], p[3]);
   }
   bool operator==(const Frame& other) const { return rgba == other.rgba; }
};
Frame drawFrame()
{
   Canvas->renderFrame(false, false);
   Frame frame;
   frame.width = Platform::getWindowSize().x;
   frame.height = Platform::getWindowSize().y;
   frame.rgba.resize(size_t(frame.width) * size_t(frame.height) * 4);
   glPixelStorei(GL_PACK_ALIGNMENT, 1);
   glReadBuffer(GL_BACK);
   glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
   return frame;
}

/// The top row of pixels that differ from the backdrop inside a region; -1 when none do.
S32 firstInkRow(const Frame& frame, S32 x0, S32 y0, S32 x1, S32 y1)
{
   for (S32 y = y0; y < y1; y++)
      for (S32 x = x0; x < x1; x++)
         if (!nearColour(frame.at(x, y), Backdrop, 0))
            return y;
   return -1;
}

/// How many pixels of a region are near a colour.
S32 countNear(const Frame& frame, const ColorI& colour, S32 tolerance, S32 x0 = 0, S32 y0 = 0, S32 x1 = 800,
              S32 y1 = 600)
{
   S32 count = 0;
   for (S32 y = y0; y < y1; y++)
      for (S32 x = x0; x < x1; x++)
         if (nearColour(frame.at(x, y), colour, tolerance))
            count++;
   return count;
}

class DebugToolsDisplayTest : public ::testing::Test, protected PrintedLines
{
protected:
   static void SetUpTestSuite()
   {
      // A directory of the test's own is the working directory before the platform caches it.
      char pattern[] = "/tmp/velmarDebugToolsXXXXXX";
      sDir = mkdtemp(pattern);
      std::filesystem::current_path(sDir);
      std::filesystem::create_directories("shapes");
      const std::string shapes = VELMAR_SHAPES_DIR, textures = VELMAR_SHAPE_TEXTURES;
      const std::pair<std::string, const char*> files[] = {
         {shapes + "/preview.dts", "shapes/heavy_male.dts"},    {shapes + "/preview.dts", "shapes/light_male.dts"},
         {shapes + "/mortar.dts", "shapes/weapon_mortar.dts"},  {shapes + "/disc.dts", "shapes/weapon_disc.dts"},
         {textures + "/blue.png", "shapes/base.body.png"},      {textures + "/red.png", "shapes/red.body.png"},
         {textures + "/yellow.png", "shapes/yellow.png"},       {textures + "/cyan.png", "shapes/cyan.png"},
      };
      for (const auto& [from, to] : files)
         std::filesystem::copy_file(from, to);

      setenv("FONTCONFIG_FILE", VELMAR_GUI_TEST_DATA "/fonts.conf", 1);
      StringTableImpl::create();
      Con::init();
      start();
      Platform::init();
      ResourceManagerImpl::create();
      ResourceManager->registerExtension(".uft", GFont::createFromStream);
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      TextureManager::create();
      Sim::init();
      SceneGraphWorld::create();
      TSShapeInstance::init();
      CollisionTest::bindVariables();
      sGame = new DemoGame;
      ResourceManager->setModPathsFromText("shapes");
      Con::setBoolVariable("$DisableSystemProfiling", true);
      run("new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14;"
          "  fontColor = \"255 255 255 255\"; };"
          "new GuiControlProfile(BackdropProfile) { opaque = true; fillColor = \"10 20 30 255\"; };");
      sCreated = eval(std::string("createCanvas(\"") + WindowTitle + "\")") == "1";
   }

   static void TearDownTestSuite()
   {
      Sim::shutdown();
      SceneGraphWorld::destroy();
      delete sGame;
      TSShapeInstance::destroy();
      TextureManager::destroy();
      ResourceManagerImpl::destroy();
      Platform::shutdown();
      stop();
      Con::shutdown();
      std::filesystem::current_path("/tmp");
      std::filesystem::remove_all(sDir);
   }

   void SetUp() override { ASSERT_TRUE(sCreated); }

   /// A screen of the backdrop holding the given controls.
   static void showScreen(const std::string& controls)
   {
      run("if (isObject(Screen)) Screen.delete();"
          "new GuiControl(Screen) { profile = BackdropProfile; extent = \"800 600\";" +
          controls + "};"
                     "Canvas.setContent(Screen); Canvas.hideCursor();");
   }

   static inline std::string sDir;
   static inline bool sCreated = false;
   static inline DemoGame* sGame = nullptr;
};
} // namespace

// Line 0 of one view and line 2 of another are two font heights apart; empty lines between
// keep their places, and a line beyond the last changes nothing.
TEST_F(DebugToolsDisplayTest, DebugViewLinesKeepTheirPlaces)
{
   showScreen("new DebugView(First) { position = \"0 0\"; extent = \"200 600\"; };"
              "new DebugView(Third) { position = \"200 0\"; extent = \"200 600\"; };");
   run("First.setText(0, \"Lines\", \"1 1 1\"); Third.setText(2, \"Lines\", \"1 1 1\");");
   DebugView* first = dynamic_cast<DebugView*>(Sim::findObject("First"));
   ASSERT_NE(first, nullptr);
   GFont* font = first->getControlProfile()->mFont;
   ASSERT_NE(font, nullptr);
   const S32 height = S32(font->getHeight());

   const Frame frame = drawFrame();
   const S32 firstRow = firstInkRow(frame, 0, 0, 200, 600);
   const S32 thirdRow = firstInkRow(frame, 200, 0, 400, 600);
   ASSERT_GE(firstRow, 0);
   EXPECT_EQ(thirdRow - firstRow, 2 * height);
   // The same text in the same colour: the same pixels, two lines down.
   for (S32 y = firstRow; y < firstRow + height; y++)
      for (S32 x = 0; x < 200; x++)
         ASSERT_TRUE(nearColour(frame.at(200 + x, y + 2 * height), frame.at(x, y), 0)) << x << " " << y;

   run("Third.setText(64, \"Beyond\", \"1 0 0\"); Third.setText(-1, \"Before\");");
   EXPECT_TRUE(drawFrame() == frame);
   // A coloured line takes its colour.
   run("First.setText(0, \"Lines\", \"1 0 0\");");
   const Frame red = drawFrame();
   EXPECT_GT(countNear(red, ColorI(255, 0, 0), 60, 0, 0, 200, 600), 10);
   EXPECT_EQ(countNear(red, ColorI(255, 255, 255), 60, 0, 0, 200, 600), 0);
}

TEST_F(DebugToolsDisplayTest, TheCollisionToolDrawsOnlyWhenAskedTo)
{
   showScreen("new FixedWorldView(World) { profile = BackdropProfile; position = \"200 100\"; extent = \"400 400\"; };");
   CollisionTest::settings() = CollisionTest::Settings();
   const Frame before = drawFrame();
   MatrixF ahead(true);
   ahead.setPosition(Point3F(0.0f, 5.0f, 0.0f));
   run("$Collision::boxSize = 0.5;");
   gCollisionTest.collide(ahead);
   // Everything off: the tool draws nothing at all.
   EXPECT_TRUE(drawFrame() == before);

   run("$Collision::renderAlways = 1;");
   const Frame drawn = drawFrame();
   run("$Collision::renderAlways = 0;");
   // Corner k: +x for bit 2, +y (farther) for bit 1, +z (up) for bit 0, each in its own colour,
   // at its projection around the view's centre (400, 300).
   static const ColorI corners[8] = {ColorI(0, 0, 0),     ColorI(255, 0, 0),   ColorI(0, 255, 0),
                                     ColorI(0, 0, 255),   ColorI(255, 255, 0), ColorI(255, 0, 255),
                                     ColorI(0, 255, 255), ColorI(255, 255, 255)};
   S32 found = 0;
   for (U32 k = 0; k < 8; k++)
   {
      const F32 depth = (k & 2) ? 5.5f : 4.5f;
      const S32 x = 400 + S32(((k & 4) ? 0.5f : -0.5f) / depth * 200.0f);
      const S32 y = 300 - S32(((k & 1) ? 0.5f : -0.5f) / depth * 200.0f);
      if (countNear(drawn, corners[k], 40, x - 2, y - 2, x + 3, y + 3) > 0)
         found++;
   }
   EXPECT_GE(found, 7);
   EXPECT_FALSE(drawn == before);
   CollisionTest::settings() = CollisionTest::Settings();
}

TEST_F(DebugToolsDisplayTest, ThePlayerViewShowsTheSkinAndTheModelsWeapon)
{
   showScreen("new GuiPlayerView(Preview) { profile = BackdropProfile; position = \"250 150\"; extent = \"300 300\"; };");
   run("setRandomSeed(3); Preview.setModel(\"shapes/heavy_male.dts\", \"red\");");
   const Frame heavy = drawFrame();
   // The body fills the view's centre in the skin, not the base texture.
   const ColorI centre = heavy.at(400, 300);
   EXPECT_GT(centre.red, 60) << S32(centre.red);
   EXPECT_LT(centre.blue, 20) << S32(centre.blue);
   EXPECT_EQ(countNear(heavy, ColorI(0, 0, centre.red), 2, 250, 150, 550, 450), 0);
   // The mortar, yellow, is held above it; no cyan anywhere.
   EXPECT_GT(countNear(heavy, ColorI(centre.red, centre.red, 0), 8, 250, 150, 550, 450), 50);
   EXPECT_EQ(countNear(heavy, ColorI(0, centre.red, centre.red), 8, 250, 150, 550, 450), 0);

   run("setRandomSeed(3); Preview.setModel(\"shapes/heavy_male.dts\", \"nothing\");");
   const Frame base = drawFrame();
   EXPECT_GT(base.at(400, 300).blue, 60);
   EXPECT_LT(base.at(400, 300).red, 20);

   run("setRandomSeed(3); Preview.setModel(\"shapes/light_male.dts\", \"red\");");
   const Frame light = drawFrame();
   EXPECT_GT(countNear(light, ColorI(0, centre.red, centre.red), 8, 250, 150, 550, 450), 50);
   EXPECT_EQ(countNear(light, ColorI(centre.red, centre.red, 0), 8, 250, 150, 550, 450), 0);
}

// Dragging turns the view by the pixel: one drag of 100 pixels shows what two of 50 show.
TEST_F(DebugToolsDisplayTest, OneLongDragEqualsTwoShortOnes)
{
   showScreen("new GuiPlayerView(Preview) { profile = BackdropProfile; position = \"250 150\"; extent = \"300 300\"; };");
   GuiPlayerView* view = dynamic_cast<GuiPlayerView*>(Sim::findObject("Preview"));
   ASSERT_NE(view, nullptr);
   auto at = [](S32 x, S32 y) {
      GuiEvent event;
      event.mousePoint = Point2I(x, y);
      return event;
   };
   run("setRandomSeed(5); Preview.setModel(\"shapes/heavy_male.dts\", \"red\");");
   const Frame still = drawFrame();
   view->onMouseDown(at(300, 300));
   view->onMouseDragged(at(400, 300));
   view->onMouseUp(at(400, 300));
   const Frame once = drawFrame();
   EXPECT_FALSE(once == still);

   run("setRandomSeed(5); Preview.setModel(\"shapes/heavy_male.dts\", \"red\");");
   EXPECT_TRUE(drawFrame() == still);
   view->onMouseDown(at(300, 300));
   view->onMouseDragged(at(350, 300));
   view->onMouseDragged(at(400, 300));
   view->onMouseUp(at(400, 300));
   EXPECT_TRUE(drawFrame() == once);
}
