// The shape viewer in a real window (800 x 600) under a virtual X server, every check once with
// multitexturing and once without. The viewer's camera starts at (10, 10, 10) looking along +y
// with a 90 degree view, so a shape loaded 20 units ahead draws at 20 pixels a unit around the
// canvas centre (400, 300). Its light comes from (0.57, 0.57, -0.57) with ambient 0.7 and
// diffuse 0.9: a face turned toward the camera gets the ambient only until the light is set
// behind the camera. The viewer ticks as the client tick runs it, 32 ms at a time; frames are
// drawn at once and read from the back buffer.
#include "../gui/canvasPixels.h"
#include "../printedLines.h"

#include "console/console.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/gFont.h"
#include "dgl/gTexManager.h"
#include "game/main.h"
#include "game/showTSShape.h"
#include "gui/controls/guiTextCtrl.h"
#include "gui/core/guiCanvas.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneGraph.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsLastDetail.h"
#include "ts/tsThread.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace
{
std::string eval(const std::string& expression) { return Con::evaluate(("return " + expression + ";").c_str()); }
void run(const std::string& text) { Con::evaluate(text.c_str()); }

::testing::AssertionResult near(const ColorI& actual, const ColorI& expected, S32 tolerance = 2)
{
   return nearColour(actual, expected, tolerance);
}

const char* const WindowTitle = "VelmarShapeViewerCheck";
const std::string Scratch = "showTSShapeOnDisplay_files";

class ShowTSShapeDisplayTest : public ::testing::TestWithParam<bool>, protected PrintedLines
{
protected:
   static void SetUpTestSuite()
   {
      setenv("FONTCONFIG_FILE", VELMAR_GUI_TEST_DATA "/fonts.conf", 1);
      StringTableImpl::create();
      Con::init();
      start();
      Platform::init();
      ResourceManagerImpl::create();
      ResourceManager->registerExtension(".uft", GFont::createFromStream);
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      ResourceManager->registerExtension(".bmp", constructBitmapBMP);
      TextureManager::create();
      Sim::init();
      SceneGraphWorld::create();
      TSShapeInstance::init();
      ShowTSShape::init();
      sGame = new DemoGame;
      std::filesystem::remove_all(Scratch);
      std::filesystem::create_directories(Scratch);
      for (const auto& entry : std::filesystem::directory_iterator(VELMAR_SHAPES_DIR))
         if (entry.path().extension() == ".dts" || entry.path().extension() == ".ifl")
            std::filesystem::copy_file(entry.path(), Scratch + "/" + entry.path().filename().string());
      for (const auto& entry : std::filesystem::directory_iterator(VELMAR_SHAPE_TEXTURES))
         std::filesystem::copy_file(entry.path(), Scratch + "/" + entry.path().filename().string());
      ResourceManager->setModPathsFromText(Scratch.c_str());
      Con::setBoolVariable("$DisableSystemProfiling", true);
      run("new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14;"
          "  fontColor = \"0 0 0 255\"; };"
          "new GuiControlProfile(NoteProfile) { fontType = \"DejaVu Sans\"; fontSize = 32;"
          "  fontColor = \"250 240 10 255\"; };");
      sCreated = eval(std::string("createCanvas(\"") + WindowTitle + "\")") == "1";
      // The view over the whole canvas, the named controls the viewer finds in a strip at the
      // top, and a note drawn after the view at the bottom right.
      run("new GuiControl(Screen) { profile = GuiDefaultProfile; extent = \"800 600\";"
          "  new ShowTSCtrl(View) { profile = GuiDefaultProfile; extent = \"800 600\"; };"
          "  new GuiTextListCtrl(threadList) { profile = GuiDefaultProfile; extent = \"40 40\"; };"
          "  new GuiTextListCtrl(sequenceList) { profile = GuiDefaultProfile; position = \"40 0\"; extent = \"40 40\"; };"
          "  new GuiSliderCtrl(showDetailSlider) { profile = GuiDefaultProfile; position = \"80 0\"; extent = \"40 20\"; };"
          "  new GuiSliderCtrl(threadPosition) { profile = GuiDefaultProfile; position = \"120 0\"; extent = \"40 20\"; };"
          "  new GuiSliderCtrl(emapAlpha) { profile = GuiDefaultProfile; position = \"160 0\"; extent = \"40 20\"; };"
          "  new GuiTextCtrl(transitionSignal) { profile = GuiDefaultProfile; position = \"200 0\"; extent = \"20 20\"; };"
          "  new GuiTextCtrl(showDetailInfoText1) { profile = GuiDefaultProfile; position = \"220 0\"; extent = \"20 20\"; };"
          "  new GuiTextCtrl(showDetailInfoText2) { profile = GuiDefaultProfile; position = \"240 0\"; extent = \"20 20\"; };"
          "  new GuiTextCtrl(Note) { profile = NoteProfile; position = \"700 560\"; extent = \"100 40\"; text = \"WWW\"; };"
          "};"
          "Canvas.setContent(Screen); Canvas.hideCursor();");
   }

   static void TearDownTestSuite()
   {
      clearShapes();
      Sim::shutdown();
      SceneGraphWorld::destroy();
      delete sGame;
      TSShapeInstance::destroy();
      TextureManager::destroy();
      ResourceManagerImpl::destroy();
      Platform::shutdown();
      stop();
      Con::shutdown();
      std::filesystem::remove_all(Scratch);
   }

   static void clearShapes() { run("if (isObject(showSet)) while (showSet.getCount()) showSet.getObject(0).delete();"); }

   void SetUp() override
   {
      ASSERT_TRUE(sCreated);
      gGLCaps.disableARBMultitexture = GetParam();
      clearShapes();
      ShowTSShape::resetViewer();
      run("$showTransition = false; $showAutoDetail = false; showDetailSlider.value = 0;");
      ticks(1); // the sliders take the viewer's values
   }

   void TearDown() override { gGLCaps.disableARBMultitexture = false; }

   static void load(const char* file)
   {
      run(std::string("showShapeLoad(\"") + Scratch + "/" + file + "\");");
      ASSERT_NE(ShowTSShape::getCurrent(), nullptr) << file;
   }

   /// Client ticks of the viewer.
   static void ticks(U32 count)
   {
      for (U32 i = 0; i < count; i++)
         ShowTSShape::advanceTime(32);
   }

   /// The sequence of that name on thread 0.
   static void play(const char* name)
   {
      const TSShape* shape = ShowTSShape::getCurrent()->getShapeInstance()->getShape();
      run("sequenceList.setSelectedRow(" + std::to_string(shape->findSequenceByName(name)) + "); showSelectSequence();");
   }

   static ColorI pixel(S32 x, S32 y) { return canvasPixel(x, y); }

   /// The middle column of the pixels of row y that are not black.
   static F32 litCentre(S32 y)
   {
      Canvas->renderFrame(false, false);
      std::vector<U8> row(800 * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(0, Platform::getWindowSize().y - 1 - y, 800, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
      S32 first = -1, last = -1;
      for (S32 x = 0; x < 800; x++)
         if (row[x * 4] + row[x * 4 + 1] + row[x * 4 + 2] > 30)
         {
            if (first < 0)
               first = x;
            last = x;
         }
      return first < 0 ? -1.0f : (F32(first) + F32(last) + 1.0f) * 0.5f;
   }

   /// The brightest pixel of a rectangle (by the sum of red, green and blue).
   static ColorI brightest(S32 x0, S32 y0, S32 w, S32 h)
   {
      Canvas->renderFrame(false, false);
      std::vector<U8> pixels(U32(w * h * 4));
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(x0, Platform::getWindowSize().y - y0 - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      ColorI best(0, 0, 0);
      for (U32 i = 0; i < U32(w * h); i++)
         if (pixels[i * 4] + pixels[i * 4 + 1] + pixels[i * 4 + 2] > best.red + best.green + best.blue)
            best = ColorI(pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2]);
      return best;
   }

   /// The box of the pixels that are not black, and the mean colour inside the middle half.
   struct Image
   {
      S32 x0 = 800, y0 = 600, x1 = -1, y1 = -1;
      ColorI centre;
   };
   static Image lit()
   {
      Canvas->renderFrame(false, false);
      std::vector<U8> pixels(800 * 600 * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      Image image;
      for (S32 y = 60; y < 540; y++)
         for (S32 x = 0; x < 690; x++)
         {
            const U8* p = &pixels[U32((y * 800 + x) * 4)];
            if (p[0] + p[1] + p[2] > 30)
            {
               image.x0 = getMin(image.x0, x);
               image.x1 = getMax(image.x1, x);
               image.y0 = getMin(image.y0, y);
               image.y1 = getMax(image.y1, y);
            }
         }
      const U8* c = &pixels[U32((300 * 800 + 400) * 4)];
      image.centre = ColorI(c[0], c[1], c[2]);
      return image;
   }

   static inline bool sCreated = false;
   static inline DemoGame* sGame = nullptr;
};
} // namespace

TEST_P(ShowTSShapeDisplayTest, ATexturedQuadShowsTheAmbientLightUntilTheLightIsBehindTheCamera)
{
   load("viewquad.dts");
   EXPECT_TRUE(near(pixel(400, 300), ColorI(140, 70, 35)));
   run("showSetLightDirection();");
   EXPECT_TRUE(near(pixel(400, 300), ColorI(200, 100, 50)));
   // A text control drawn after the view keeps its own colour: its brightest pixel is its font's.
   EXPECT_TRUE(near(brightest(700, 560, 100, 40), ColorI(250, 240, 10), 0));
}

TEST_P(ShowTSShapeDisplayTest, ASlidingQuadMovesTwentyPixelsAUnitWithTheThreadPosition)
{
   load("viewquad.dts");
   play("slide");
   for (U32 k = 0; k <= 32; k += 8)
   {
      EXPECT_NEAR(litCentre(300), 400.0f + 20.0f * (-8.0f + 16.0f * F32(k) / 32.0f), 1.0f) << k;
      EXPECT_FLOAT_EQ(F32(std::atof(eval("threadPosition.value").c_str())), F32(k) / 32.0f) << k;
      ticks(8);
   }
}

TEST_P(ShowTSShapeDisplayTest, HalfVisibleIsHalfTheColourOverBlack)
{
   load("viewquad.dts");
   play("fade");
   ticks(1);
   EXPECT_TRUE(near(pixel(400, 300), ColorI(70, 35, 17)));
}

TEST_P(ShowTSShapeDisplayTest, AFrameListShowsItsFramesInTurn)
{
   load("viewifl.dts");
   // red.png, green.png (0, 128, 0) and blue.png at the ambient 0.7.
   const ColorI expected[4] = {ColorI(178, 0, 0), ColorI(0, 89, 0), ColorI(0, 0, 178), ColorI(178, 0, 0)};
   U32 at = 0;
   for (U32 frame : {2u, 5u, 8u, 11u})
   {
      ticks(frame - at);
      at = frame;
      EXPECT_TRUE(near(pixel(400, 300), expected[(frame - 2) / 3])) << "frame " << frame;
   }
}

TEST_P(ShowTSShapeDisplayTest, TheEnvironmentMapMovesThePixelByItsAlpha)
{
   load("viewquad.dts");
   const ColorI plain = pixel(400, 300);
   run("emapAlpha.value = 0.5;");
   ticks(1);
   const ColorI mapped = pixel(400, 300);
   // Environment mapping takes a second texture unit: without multitexturing there is none.
   if (GetParam())
      EXPECT_TRUE(near(mapped, plain, 0));
   else
      EXPECT_FALSE(near(mapped, plain, 10));
   run("emapAlpha.value = 0;");
   ticks(1);
   EXPECT_TRUE(near(pixel(400, 300), plain, 0));
}

TEST_P(ShowTSShapeDisplayTest, ASortedMeshDrawsTheNearerPaneOverTheFarther)
{
   load("viewsorted.dts");
   EXPECT_TRUE(near(pixel(400, 300), ColorI(178, 0, 0)));
   // Orbit to the other side: the blue pane is nearer now (and its back, turned to the light, is lit
   // full).
   run("showSetCamera(\"t\"); $showYaw = 3.1415927;");
   ticks(1);
   EXPECT_TRUE(near(pixel(400, 300), ColorI(0, 0, 255)));
}

TEST_P(ShowTSShapeDisplayTest, ADecalFrameShowsTheBoardHidesItOrShiftsIt)
{
   load("viewdecal.dts");
   play("mark");
   run("showStop();");
   // The wall point (-0.5, 0, -1): on the board's black cell, a white one when shifted. A
   // stopped thread takes its position from the "threadPosition" slider.
   for (const auto& [position, colour] :
        {std::pair<F32, ColorI>{0.0f, ColorI(0, 0, 0)}, {0.5f, ColorI(89, 89, 89)}, {1.0f, ColorI(178, 178, 178)}})
   {
      run("threadPosition.value = " + std::to_string(position) + ";");
      ticks(1);

      EXPECT_TRUE(near(pixel(390, 320), colour)) << position;
   }
}

TEST_P(ShowTSShapeDisplayTest, TheBillboardLooksLikeTheShapeItPictures)
{
   load("bb.dts");
   for (const F32 pitch : {1.5707964f, -1.5707964f})
   {
      // The light behind the camera lights the box's smooth corners and the billboard's flat
      // square alike (full), so that the two compare.
      run("showSetCamera(\"t\"); $showPitch = " + std::to_string(pitch) + ";");
      ticks(1);
      run("showSetLightDirection();");
      run("showDetailSlider.value = 0;");
      const Image shape = lit();
      run("showDetailSlider.value = 1;");
      const Image billboard = lit();
      EXPECT_EQ(ShowTSShape::getCurrent()->getShapeInstance()->getCurrentDetail(), 1);
      const F32 width = F32(shape.x1 - shape.x0 + 1), height = F32(shape.y1 - shape.y0 + 1);
      EXPECT_NEAR(F32(billboard.x1 - billboard.x0 + 1), width, 0.06f * width) << pitch;
      EXPECT_NEAR(F32(billboard.y1 - billboard.y0 + 1), height, 0.06f * height) << pitch;
      EXPECT_TRUE(near(billboard.centre, shape.centre, 3)) << pitch;
      // Red on top, blue below.
      EXPECT_TRUE(pitch > 0 ? shape.centre.red > 150 && shape.centre.blue < 20 : shape.centre.blue > 150) << pitch;
   }
}

TEST_P(ShowTSShapeDisplayTest, ATransitionSignalsWhileTheQuadMovesAcross)
{
   load("viewquad.dts");
   play("left");
   EXPECT_NEAR(litCentre(300), 240.0f, 1.0f);
   run("$showTransition = true; $showTransitionDuration = 0.256;");
   play("right");
   ticks(4);
   EXPECT_EQ(std::string(dynamic_cast<GuiTextCtrl*>(Sim::findObject("transitionSignal"))->getText()), "T");
   EXPECT_NEAR(litCentre(300), 400.0f, 1.0f);
   ticks(5);
   EXPECT_EQ(std::string(dynamic_cast<GuiTextCtrl*>(Sim::findObject("transitionSignal"))->getText()), " ");
   EXPECT_NEAR(litCentre(300), 560.0f, 1.0f);
}

TEST_P(ShowTSShapeDisplayTest, TheDetailTextsNameTheDetailItsSizeItsPolygonsAndTheDistance)
{
   load("viewbox.dts");
   pixel(400, 300);
   EXPECT_EQ(std::string(dynamic_cast<GuiTextCtrl*>(Sim::findObject("showDetailInfoText1"))->getText()),
             "detail level: 0, detail size: 100");
   const std::string second = dynamic_cast<GuiTextCtrl*>(Sim::findObject("showDetailInfoText2"))->getText();
   EXPECT_NE(second.find("polys: 12, dist: 20"), std::string::npos) << second;
}

INSTANTIATE_TEST_SUITE_P(Multitexture, ShowTSShapeDisplayTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                            return std::string(info.param ? "WithoutMultitexture" : "WithMultitexture");
                         });
