// The lighting kit's view pieces with the software rasteriser: the exposure control multiplies
// what lies beneath it by twice its exposure (a second pass above 1), shaped by a mask texture,
// and exposes its children or leaves them alone; interior detail maps fade to neutral grey
// over their mip chain, and a picture that is neither RGB nor RGBA keeps none.
#include "../platform/glWindowTest.h"
#include "console/simManager.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "dgl/materialList.h"
#include "game/main.h"
#include "lightingSystem/lightManager.h"
#include "math/mMathFn.h"
#include "lightingSystem/qfDetailMapping.h"
#include "lightingSystem/guiObjectView.h"
#include "lightingSystem/qfGuiExposureControl.h"
#include "platform/platformWindow.h"
#include "ts/tsShape.h"

#include <algorithm>
#include <filesystem>

namespace
{
/// A child control that fills its rectangle with one colour.
class FillControl : public GuiControl
{
public:
   ColorI colour = ColorI(200, 100, 40, 255);
   void onRender(Point2I offset, const RectI&) override { dglDrawRectFill(RectI(offset, mBounds.extent), colour); }
};

class LightingViewsDisplayTest : public GLWindowTest
{
protected:
   void SetUp() override
   {
      GLWindowTest::SetUp();
      Sim::init();
      ResourceManagerImpl::create();
      TextureManager::create();
      GameRenderingActive = true;
      TextureManager::resurrect();
      Platform::setWindowSize(Size, Size);
   }

   void TearDown() override
   {
      Sim::shutdown();
      TextureManager::destroy();
      ResourceManagerImpl::destroy();
      Platform::setWindowSize(0, 0);
      GLWindowTest::TearDown();
   }

   /// The window filled with one grey, then the control drawn over all of it.
   static ColorI exposeGrey(qfGuiExposureControl& control, U8 grey, S32 x = Size / 2)
   {
      dglSetClipRect(RectI(0, 0, Size, Size));
      glClearColor(grey / 255.0f, grey / 255.0f, grey / 255.0f, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      control.onRender(Point2I(0, 0), RectI(0, 0, Size, Size));
      return pixel(x, Size / 2);
   }

   static ColorI pixel(S32 x, S32 y)
   {
      U8 p[4];
      glReadBuffer(GL_BACK);
      glReadPixels(x, Size - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
      return ColorI(p[0], p[1], p[2], 255);
   }

   static void near(const ColorI& actual, S32 expected, S32 tolerance = 2)
   {
      EXPECT_NEAR(actual.red, expected, tolerance);
      EXPECT_NEAR(actual.green, expected, tolerance);
      EXPECT_NEAR(actual.blue, expected, tolerance);
   }
};
} // namespace

TEST_F(LightingViewsDisplayTest, TheExposureMultipliesThePictureByTwiceItsValue)
{
   qfGuiExposureControl control;
   control.setExtent(Point2I(Size, Size));
   const std::pair<const char*, S32> cases[] = {{"0.5 0.5 0.5 1", 60}, {"1 1 1 1", 120}, {"0 0 0 1", 0},
                                                {"1.5 1.5 1.5 1", 180}};
   for (const auto& [exposure, expected] : cases)
   {
      SCOPED_TRACE(exposure);
      control.setDataField(StringTable->insert("exposure"), nullptr, exposure);
      near(exposeGrey(control, 60), expected);
   }
   // One channel above 1, the others at 0.5: only that channel triples.
   control.setDataField(StringTable->insert("exposure"), nullptr, "1.5 0.5 0.5 1");
   const ColorI mixed = exposeGrey(control, 60);
   EXPECT_NEAR(mixed.red, 180, 2);
   EXPECT_NEAR(mixed.green, 60, 2);
   EXPECT_NEAR(mixed.blue, 60, 2);
}

TEST_F(LightingViewsDisplayTest, AMaskShapesTheExposure)
{
   // Black on the left half, white on the right.
   GBitmap* mask = new GBitmap(8, 8, false, GBitmap::RGB);
   for (U32 y = 0; y < 8; y++)
      for (U32 x = 0; x < 8; x++)
         mask->setColor(x, y, x < 4 ? ColorI(0, 0, 0, 255) : ColorI(255, 255, 255, 255));
   TextureHandle held("exposureMask", mask, TexBitmap);
   qfGuiExposureControl control;
   ASSERT_TRUE(control.registerObject());
   control.setExtent(Point2I(Size, Size));
   control.setDataField(StringTable->insert("exposure"), nullptr, "1 1 1 1");
   control.setDataField(StringTable->insert("maskTextureName"), nullptr, "exposureMask");
   Con::evaluate("if (!isObject(GuiDefaultProfile)) new GuiControlProfile(GuiDefaultProfile);");
   control.awaken();
   ASSERT_TRUE(control.isAwake());
   near(exposeGrey(control, 60, Size / 8), 0);
   near(exposeGrey(control, 60, Size - Size / 8), 120);
   control.sleep();
   control.unregisterObject();
}

TEST_F(LightingViewsDisplayTest, FilterChildrenExposesTheChildOrLeavesIt)
{
   Con::evaluate("if (!isObject(GuiDefaultProfile)) new GuiControlProfile(GuiDefaultProfile);");
   qfGuiExposureControl* control = new qfGuiExposureControl;
   ASSERT_TRUE(control->registerObject());
   control->setExtent(Point2I(Size, Size));
   control->setDataField(StringTable->insert("exposure"), nullptr, "0.25 0.25 0.25 1");
   FillControl* child = new FillControl;
   ASSERT_TRUE(child->registerObject());
   child->setExtent(Point2I(Size, Size));
   control->addObject(child);
   const ColorI untouched = exposeGrey(*control, 60);
   EXPECT_EQ(untouched, ColorI(200, 100, 40, 255));
   control->setDataField(StringTable->insert("filterChildren"), nullptr, "1");
   const ColorI exposed = exposeGrey(*control, 60);
   EXPECT_NEAR(exposed.red, 100, 2);
   EXPECT_NEAR(exposed.green, 50, 2);
   EXPECT_NEAR(exposed.blue, 20, 2);
   control->deleteObject();
}

TEST_F(LightingViewsDisplayTest, DetailMapsFadeToNeutralGreyAndOtherFormatsKeepNone)
{
   ASSERT_TRUE(LightManager::useDetailMaps()) << "detail maps are on by default with 4 units or more";
   // 128 x 128: eight levels; k = 1, 0.75, 0.5, 0.25, then 0 from level 4 on.
   GBitmap colour(128, 128, false, GBitmap::RGBA);
   for (U32 y = 0; y < 128; y++)
      for (U32 x = 0; x < 128; x++)
         colour.setColor(x, y, ColorI(255, 0, 227, 40));
   colour.extrudeMipLevels();
   ASSERT_EQ(colour.getNumMipLevels(), 8u);
   ASSERT_TRUE(qfDetailMapping::fadeMipLevels(&colour));
   const S32 expectedRed[8] = {255, 223, 191, 159, 127, 127, 127, 127};
   for (U32 level = 0; level < 8; level++)
   {
      const U8* p = colour.getAddress(0, 0, level);
      EXPECT_EQ(p[0], expectedRed[level]) << level;
      EXPECT_EQ(p[3], 40) << level; // alpha untouched
   }
   // Below 127 the product truncates towards 127: (0 - 127) * 0.75 + 127 = 31.75.
   EXPECT_EQ(colour.getAddress(0, 0, 1)[1], 31);

   // Through the material property map: a material with an RGB map, one with a grey map.
   const std::string directory = "detailMaps";
   Platform::createPath((directory + "/x").c_str());
   {
      GBitmap rgb(16, 16, false, GBitmap::RGB);
      GBitmap grey(16, 16, false, GBitmap::Alpha);
      FileStream file;
      ASSERT_TRUE(file.open((directory + "/rgbDetail.png").c_str(), FileStream::Write));
      ASSERT_TRUE(rgb.writePNG(file));
      file.close();
      ASSERT_TRUE(file.open((directory + "/greyDetail.png").c_str(), FileStream::Write));
      ASSERT_TRUE(grey.writePNG(file));
   }
   ResourceManager->registerExtension(".png", constructBitmapPNG);
   ResourceManager->setModPathsFromText(directory.c_str());
   Con::evaluate("new MaterialPropertyMap(MaterialPropertyMap);"
                 "addMaterialMapping(\"stone\", \"detail: detailMaps/rgbDetail\");"
                 "addMaterialMapping(\"sand\", \"detail: detailMaps/greyDetail\");");
   const char* names[] = {"stone", "sand", "plain"};
   MaterialList list(3, names);
   qfDetailMapping maps;
   maps.init(&list, &list);
   EXPECT_NE(maps.getNeutralTexture().getGLName(), 0u);
   ASSERT_NE(maps.getDetailTexture(0), nullptr);
   EXPECT_EQ(maps.getDetailTexture(1), nullptr);
   EXPECT_EQ(maps.getDetailTexture(2), nullptr);
   EXPECT_TRUE(std::any_of(sLines.begin(), sLines.end(), [](const PrintedLine& line) {
      return line.level == ConsoleLogEntry::Warning && line.text.find("greyDetail") != std::string::npos;
   }));
   maps.clear();
   EXPECT_EQ(maps.getDetailTexture(0), nullptr);
   EXPECT_EQ(maps.getOwner(), nullptr);
   std::filesystem::remove_all(directory);
}

TEST_F(LightingViewsDisplayTest, TheObjectViewLightsItsShapeWithItsOwnDirectionalLight)
{
   ResourceManager->registerExtension(".dts", TSShape::createFromStream);
   const std::string directory = "objectView";
   std::filesystem::create_directories(directory);
   std::filesystem::copy_file(std::string(VELMAR_SHAPES_DIR) + "/preview.dts", directory + "/preview.dts",
                              std::filesystem::copy_options::overwrite_existing);
   ResourceManager->setModPathsFromText(directory.c_str());
   GuiObjectView* view = new GuiObjectView;
   ASSERT_TRUE(view->registerObject());
   view->setExtent(Point2I(Size, Size));
   view->setObject("cube", "objectView/preview.dts", "", 0);
   ASSERT_NE(view->getInstance(0), nullptr);
   view->setDataField(StringTable->insert("lightColor"), nullptr, "1 0 0 1");
   view->setDataField(StringTable->insert("ambientColor"), nullptr, "0 0 0 1");
   // Unwoken, the camera looks along +y at the cube's -y face.
   const auto faceColour = [&](const char* direction) {
      view->setDataField(StringTable->insert("lightDirection"), nullptr, direction);
      glClearColor(0, 0, 1, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      view->onRender(Point2I(0, 0), RectI(0, 0, Size, Size));
      return pixel(Size / 2, Size / 2);
   };
   // The box's corners carry the mean of their three faces' normals: N.L is 1 / sqrt(3) at
   // every corner of the face the light falls straight into.
   const ColorI lit = faceColour("0 1 0");
   EXPECT_NEAR(lit.red, 255.0f / mSqrt(3.0f), 3);
   EXPECT_NEAR(lit.green, 0, 3);
   EXPECT_NEAR(lit.blue, 0, 3);
   // From behind the face is dark.
   const ColorI dark = faceColour("0 -1 0");
   EXPECT_NEAR(dark.red, 0, 3);
   EXPECT_NEAR(dark.blue, 0, 3);
   view->deleteObject();
   ResourceManager->purge();
   std::filesystem::remove_all(directory);
}
