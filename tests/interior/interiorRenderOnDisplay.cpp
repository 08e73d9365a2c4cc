// Placed interiors drawn by the client scene graph in a real window (the software rasteriser
// under a virtual X server): the server places an instance, the local connection ghosts it, the
// end of a lighting pass makes the light maps in GL, and the test renders the scene from a
// camera transform of its own, then reads the back buffer. Light maps and textures combine at
// twice their product; surfaces behind the camera are culled; each (texture, light map) run is
// one draw call; a portal shows what lies behind it only through its hole; the detail level
// follows the camera's distance; dynamic point lights add their falloff where they reach; skins
// and static meshes draw their textures; environment maps blend over the walls by their factor;
// alarm mode draws the alarm light maps; and the GL state the GUI draws with afterwards is the
// one it had.
#include "interiorGhostFixture.h"
#include "../printedLines.h"

#include "Lumenforge/lfInterior.h"
#include "Lumenforge/material.h"
#include "Lumenforge/materialManager.h"
#include "Lumenforge/renderTexture.h"
#include "Lumenforge/shaderKit.h"
#include "Lumenforge/shaderKitRenderState.h"
#include "core/fileStream.h"
#include "dgl/gBitmap.h"

#include "dgl/dgl.h"
#include "dgl/materialPropertyMap.h"
#include "interior/interior.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorMap.h"
#include "interior/interiorMapResource.h"
#include "interior/mirrorSubObject.h"
#include "interior/pathedInterior.h"
#include "lightingSystem/lightManager.h"
#include "lightingSystem/sceneLighting.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/glOutline.h"
#include "platform/platformWindow.h"
#include "sim/pathManager.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

#include <SDL.h>

using namespace interiorTest;

namespace
{
/// A point light in the client's "LightSet": the light manager asks it for its record each frame.
class TestLight : public SimObject
{
public:
   LightRecord record;

   TestLight()
   {
      record.type = LightRecord::Point;
      record.colour = ColorF(1, 0, 0, 1);
      record.radius = 4;
   }
   void registerLights(LightManager* manager, bool) override { manager->addLight(&record); }
};

::testing::AssertionResult near(const ColorI& actual, const ColorI& expected, S32 tolerance)
{
   const S32 d[3] = {actual.red - expected.red, actual.green - expected.green, actual.blue - expected.blue};
   for (S32 v : d)
      if (v > tolerance || v < -tolerance)
         return ::testing::AssertionFailure() << "(" << S32(actual.red) << ", " << S32(actual.green) << ", "
                                              << S32(actual.blue) << ") is not (" << S32(expected.red) << ", "
                                              << S32(expected.green) << ", " << S32(expected.blue) << ")";
   return ::testing::AssertionSuccess();
}

/// A texture channel times a light-map channel, doubled, as the combine stage gives it.
U8 lit(U8 texture, U8 lightMap)
{
   return U8(getMin(F32(texture) * F32(lightMap) * 2.0f / 255.0f + 0.5f, 255.0f));
}

class InteriorDisplayTest : public InteriorGhostTest
{
protected:
   static constexpr S32 Size = 64;
   static inline const ColorI Clear = ColorI(255, 0, 255, 255);

   /// The server's activateLight and deactivateLight reach the ghost's light-map texture.
   void checkAnimatedLights(const char* fixture);

   /// A registered 2-unit red cube (a map file at 1/32 scale) centred at the position.
   InteriorMap* addRedCube(const char* position)
   {
      ResourceManager->registerExtension(".map", InteriorMapResource::create);
      std::string cube = readBytes(std::string(VELMAR_TEST_DATA) + "/twoTone.map");
      for (size_t at; (at = cube.find("twoTone")) != std::string::npos;)
         cube.replace(at, 7, "red");
      writeFile("redCube.map", cube);
      InteriorMap* map = new InteriorMap;
      map->setDataField(StringTable->insert("File"), nullptr, (mScratch + "/redCube.map").c_str());
      map->setDataField(StringTable->insert("position"), nullptr, position);
      map->setDataField(StringTable->insert("scale"), nullptr, "0.03125 0.03125 0.03125");
      if (!map->registerObject())
      {
         delete map;
         return nullptr;
      }
      mObjects.push_back(map);
      return map;
   }

   static void SetUpTestSuite()
   {
      InteriorGhostTest::SetUpTestSuite();
      ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
      SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8); // mirrors mark their area in it
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      sWindow = SDL_CreateWindow("interior test", 0, 0, Size, Size, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
      ASSERT_NE(sWindow, nullptr) << SDL_GetError();
   }

   static void TearDownTestSuite()
   {
      SDL_DestroyWindow(sWindow);
      SDL_Quit();
   }

   void SetUp() override
   {
      InteriorGhostTest::SetUp();
      ASSERT_TRUE(GLBinding::loadLibraries(GLBinding::GLLibraryName, GLBinding::GLULibraryName));
      mContext = wglCreateContext(sWindow);
      ASSERT_NE(mContext, nullptr) << SDL_GetError();
      ASSERT_TRUE(wglMakeCurrent(sWindow, mContext));
      ASSERT_TRUE(GLBinding::detectExtensions());
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      Platform::setWindowSize(Size, Size);
      TextureManager::resurrect(); // the GL context is there: textures upload from now on
   }

   void TearDown() override
   {
      if (GLOutline::isMetricsOn())
         GLOutline::enableMetrics(false);
      for (SimObjectPtr<SimObject>& light : mLights)
         if (light)
            light->deleteObject();
      InteriorGhostTest::TearDown();
      wglMakeCurrent(sWindow, nullptr);
      wglDeleteContext(mContext);
      GLBinding::unloadLibraries();
   }

   /// The ghost of the fixture at the position, with its light maps in GL as the end of a
   /// lighting pass leaves them.
   InteriorInstance* show(const char* name, const Point3F& position = Point3F(0, 0, 0))
   {
      useFixture(name);
      InteriorInstance* ghost = placeGhost(name, position);
      EXPECT_NE(ghost, nullptr) << name;
      SceneLighting::lightScene(nullptr, 0);
      return ghost;
   }

   /// Renders the client scene from the camera (looking along +y turned by yaw radians about
   /// z) with a 90 degree view into the whole window.
   void render(const Point3F& camera, F32 yaw = 0)
   {
      glClearColor(Clear.red / 255.0f, Clear.green / 255.0f, Clear.blue / 255.0f, 1);
      glClearDepth(1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      dglSetViewport(RectI(0, 0, Size, Size));
      dglSetFrustum(-0.1, 0.1, -0.1, 0.1, 0.1, 1000);
      glMatrixMode(GL_MODELVIEW);
      MatrixF cameraToWorld(Point3F(0, 0, yaw));
      cameraToWorld.setPosition(camera);
      MatrixF worldToCamera = cameraToWorld;
      worldToCamera.inverse();
      dglLoadMatrix(worldToCamera);
      gClientSceneGraph->renderScene();
   }

   /// The pixel at x, y (y downwards) of the back buffer.
   static ColorI pixel(S32 x, S32 y)
   {
      U8 p[4];
      glReadBuffer(GL_BACK);
      glReadPixels(x, Size - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
      return ColorI(p[0], p[1], p[2], 255);
   }

   /// A light of the client's frame at the world point.
   TestLight* addLight(const Point3F& position)
   {
      TestLight* light = new TestLight;
      light->record.position = position;
      EXPECT_TRUE(light->registerObject());
      Sim::getLightSet()->addObject(light);
      mLights.push_back(light);
      return light;
   }

public:
   /// Shows the fixture and renders it from the camera.
   void showAndRender(const char* name, const Point3F& camera)
   {
      ASSERT_NE(show(name), nullptr);
      render(camera);
   }
   static ColorI centre() { return pixel(Size / 2, Size / 2); }

protected:
   static inline SDL_Window* sWindow = nullptr;
   GLContextHandle mContext = nullptr;
   std::vector<SimObjectPtr<SimObject>> mLights;
};
} // namespace

TEST_F(InteriorDisplayTest, AQuadShowsItsLightMapEvenlyAndNothingFromBehind)
{
   show("quadGrey64", Point3F(-100, 0, 0));
   show("quadGrey128", Point3F(100, 0, 0));
   render(Point3F(-100, -40, 0));
   const ColorI dark = pixel(32, 32);
   for (S32 y = 8; y < 56; y += 4)
      for (S32 x = 8; x < 56; x += 4)
         ASSERT_EQ(pixel(x, y), dark) << x << " " << y;
   EXPECT_GT(dark.red, 0);
   EXPECT_TRUE(near(dark, ColorI(lit(255, 64), lit(255, 64), lit(255, 64)), 2));
   EXPECT_EQ(pixel(2, 2), Clear); // the quad covers 80 % of the view
   render(Point3F(100, -40, 0));
   const ColorI bright = pixel(32, 32);
   EXPECT_GT(bright.red, dark.red);

   // From behind the quad faces away: it is culled.
   render(Point3F(-100, 40, 0), M_PI_F);
   for (S32 y = 4; y < Size; y += 8)
      for (S32 x = 4; x < Size; x += 8)
         ASSERT_EQ(pixel(x, y), Clear) << x << " " << y;
}

TEST_F(InteriorDisplayTest, EachRunOfTextureAndLightMapIsOneDrawCall)
{
   GLOutline::enableMetrics(true);
   struct Case
   {
      const char* name;
      Point3F camera;
      S32 draws;
      S32 triangles;
   };
   const Case cases[] = {
      {"quads100", Point3F(0, -10, 0), 1, 200},
      {"quadsAlternating", Point3F(0, -10, 0), 10, 200},
      // 1363 triangles and a quad: 4095 indices, one call; one triangle more and the quad
      // would make 4098.
      {"batchEdge1363", Point3F(10, -30, 8), 1, 1365},
      {"batchEdge1364", Point3F(10, -30, 8), 2, 1366},
   };
   F32 x = 0;
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      InteriorInstance* ghost = show(c.name, Point3F(x, 0, 0));
      ASSERT_NE(ghost, nullptr);
      render(c.camera + Point3F(x, 0, 0));
      EXPECT_EQ(Con::getIntVariable("$OpenGL::primCount2"), c.draws);
      EXPECT_EQ(Con::getIntVariable("$OpenGL::triCount2"), c.triangles);
      x += 1000;
   }
}

TEST_F(InteriorDisplayTest, WallsShowTextureTimesLightMapAndGLLightingIgnoresTheMaps)
{
   const ColorI wall(192, 48, 32, 255);
   InteriorInstance* ghost = show("litRoom");
   ASSERT_NE(ghost, nullptr);
   // The +y wall six units ahead covers pixels 11 to 53 across and 22 to 42 down.
   render(Point3F(0, -2, 2));
   const ColorI expected(lit(wall.red, 128), lit(wall.green, 128), lit(wall.blue, 128), 255);
   for (S32 y = 24; y < 41; y++)
      for (S32 x = 14; x < 50; x++)
         ASSERT_TRUE(near(pixel(x, y), expected, 2)) << x << " " << y;
   // The +x wall, lit by the grey-64 map.
   render(Point3F(-2, 0, 2), M_PI_F / 2);
   const ColorI side = pixel(32, 32);
   EXPECT_TRUE(near(side, ColorI(lit(wall.red, 64), lit(wall.green, 64), lit(wall.blue, 64), 255), 2));

   // With GL lighting the light maps no longer count: both walls come out alike.
   InteriorInstance* server = dynamic_cast<InteriorInstance*>(mObjects[0].getObject());
   server->setDataField(StringTable->insert("useGLLighting"), nullptr, "1");
   exchange(4);
   ASSERT_TRUE(ghost->isUsingGLLighting());
   render(Point3F(0, -2, 2));
   const ColorI front = pixel(32, 32);
   render(Point3F(-2, 0, 2), M_PI_F / 2);
   EXPECT_TRUE(near(pixel(32, 32), front, 1));
   EXPECT_FALSE(near(front, expected, 8));
}

TEST_F(InteriorDisplayTest, BlueSkyFogOverAShortDistanceTurnsFarWallsBlue)
{
   // The scene's fog texture is built over a terrain's heights: a small one far below.
   ResourceManager->registerExtension(".ter", constructTerrainFile);
   writeFile("flat.ter", readBytes(std::string(VELMAR_TERRAIN_FIXTURES) + "/flat.ter"));
   const std::string terrain = Con::evaluate(("return new TerrainBlock() { terrainFile = \"" + mScratch +
                                              "/flat.ter\"; tile = false; position = \"5000 5000 -3000\"; };")
                                                .c_str());
   ASSERT_NE(terrain, "0");
   mObjects.push_back(dynamic_cast<SceneObject*>(Sim::findObject(terrain.c_str())));
   show("litRoom");
   ASSERT_NE(gClientSceneGraph->getCurrentTerrain(), nullptr);

   const ColorI clearWall(lit(192, 128), lit(48, 128), lit(32, 128), 255);
   render(Point3F(0, -3, 2));
   EXPECT_TRUE(near(pixel(32, 32), clearWall, 2)); // fog from 250 on: the room is clear

   gClientSceneGraph->setFogColor(ColorF(0, 0, 1, 1));
   gClientSceneGraph->setFogDistance(1);
   gClientSceneGraph->setVisibleDistance(10);
   render(Point3F(0, -3, 2));
   // The far wall seven units off: haze 0.885 of the fog's blue over it.
   const ColorI far = pixel(32, 32);
   EXPECT_TRUE(near(far, ColorI(22, 6, 229, 255), 4));
   // The white floor two units ahead of the camera's feet keeps most of its red.
   EXPECT_GT(pixel(32, 62).red, far.red + 150);
}

TEST_F(InteriorDisplayTest, AGUIBitmapAfterTheViewKeepsItsExactColours)
{
   show("litRoom");
   TestLight* light = addLight(Point3F(0, 3, 2)); // the dynamic pass runs too
   (void)light;
   render(Point3F(0, -2, 2));
   TextureHandle bitmap((mScratch + "/wall").c_str(), TexBitmap, false);
   ASSERT_TRUE(bitmap);
   glDisable(GL_DEPTH_TEST);
   dglSetClipRect(RectI(0, 0, Size, Size));
   dglDrawBitmapStretch(bitmap, RectI(8, 8, 16, 16));
   EXPECT_EQ(pixel(16, 16), ColorI(192, 48, 32, 255));
}

TEST_F(InteriorDisplayTest, APortalShowsTheRoomBehindOnlyThroughItsHole)
{
   show("portalRoom");
   render(Point3F(0, -6, 2));
   const Interior::PortalRenderInfo& far = Interior::smRenderState.portalInfo[2];
   ASSERT_TRUE(far.render);
   const RectI& hole = far.viewport;
   const ColorI red(255, 0, 0, 255);
   U32 reds = 0;
   for (S32 y = 0; y < Size; y++)
      for (S32 x = 0; x < Size; x++)
      {
         if (!near(pixel(x, y), red, 2))
            continue;
         reds++;
         EXPECT_TRUE(x >= hole.point.x && x < hole.point.x + hole.extent.x && y >= hole.point.y &&
                     y < hole.point.y + hole.extent.y)
            << x << " " << y;
      }
   EXPECT_GT(reds, 64u);
   EXPECT_TRUE(near(pixel(32, 32), red, 2));
   // Beside the hole, where the red wall lies behind the grey one.
   EXPECT_TRUE(near(pixel(24, 32), ColorI(lit(255, 64), lit(255, 64), lit(255, 64), 255), 2));

   // Three holes in a row, and a ring of three rooms, draw and end.
   show("portalChain", Point3F(100, 0, 0));
   render(Point3F(100, -6, 2));
   EXPECT_TRUE(near(pixel(32, 32), red, 2));
   show("portalCycle", Point3F(200, 0, 0));
   render(Point3F(200, -5, 2));
   // Through the hole at x -3..-1 the red wall, through the one at 1..3 the white one.
   EXPECT_TRUE(near(pixel(23, 32), red, 2));
   EXPECT_TRUE(near(pixel(40, 32), ColorI(255, 255, 255, 255), 2));
}

TEST_F(InteriorDisplayTest, TheDetailLevelFollowsTheDistanceUnlessForced)
{
   // Detail levels red, green and blue; the sphere of the last has radius 45.3, so with a 64
   // pixel view the projected size is 1449 / distance against 250 and 100.
   show("lod");
   InteriorInstance* server = dynamic_cast<InteriorInstance*>(mObjects[0].getObject());
   const ColorI red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255);
   render(Point3F(0, -5, 0));
   EXPECT_TRUE(near(pixel(32, 32), red, 1));
   render(Point3F(0, -10, 0));
   EXPECT_TRUE(near(pixel(32, 32), green, 1));
   render(Point3F(0, -30, 0));
   EXPECT_TRUE(near(pixel(32, 32), blue, 1));
   // Inside the box: the first level.
   render(Point3F(0, -0.5f, 0));
   EXPECT_TRUE(near(pixel(32, 32), red, 1));

   server->setDetailLevel(2);
   render(Point3F(0, -5, 0));
   EXPECT_TRUE(near(pixel(32, 32), blue, 1));
   server->setDetailLevel(7); // not a level: chosen by distance again
   render(Point3F(0, -5, 0));
   EXPECT_TRUE(near(pixel(32, 32), red, 1));

   Con::setFloatVariable("$pref::Interior::detailAdjust", 5);
   render(Point3F(0, -30, 0));
   EXPECT_EQ(Con::getFloatVariable("$pref::Interior::detailAdjust"), 1.0f);
   Con::setFloatVariable("$pref::Interior::detailAdjust", 0.1f);
   render(Point3F(0, -30, 0));
   EXPECT_FLOAT_EQ(Con::getFloatVariable("$pref::Interior::detailAdjust"), 0.3f);
   Con::setFloatVariable("$pref::Interior::detailAdjust", 1);
}

TEST_F(InteriorDisplayTest, APointLightLightsADiscAtItsFootAndFollowsTheInteriorsMove)
{
   writeFile("lightFalloffMono.png", pictureBytes("lightFalloffMono.png"));
   InteriorInstance* ghost = show("lightWalls");
   ASSERT_NE(ghost, nullptr);
   ghost->getDetailInterior(0)->mLightingTextures[Interior::LightFalloffMono] =
      TextureHandle((mScratch + "/lightFalloffMono").c_str(), TexBitmap, true);
   const ColorI unlit(lit(255, 64), lit(255, 64), lit(255, 64), 255);
   // Slab A's face, 10 wide, fills pixels 12 to 52 from eight units away.
   const Point3F camera(-10, -8, 0);
   render(camera);
   ASSERT_TRUE(near(pixel(32, 32), unlit, 2));

   // A unit in front of the face: a disc of radius 3.9 (15 pixels) around its foot.
   TestLight* light = addLight(Point3F(-10, -1, 0));
   render(camera);
   EXPECT_GT(pixel(32, 32).red, unlit.red + 60);
   EXPECT_TRUE(near(pixel(32, 32), ColorI(pixel(32, 32).red, unlit.green, unlit.blue, 255), 2));
   EXPECT_GT(pixel(24, 32).red, unlit.red + 10);
   EXPECT_TRUE(near(pixel(50, 32), unlit, 2)); // 4.5 units off, beyond the radius

   // Behind the face it lights nothing there, unless it lights both sides.
   light->record.position.set(-10, 0.5f, 0);
   render(camera);
   EXPECT_TRUE(near(pixel(32, 32), unlit, 2));
   light->record.doubleSidedAmbient = true;
   render(camera);
   EXPECT_GT(pixel(32, 32).red, unlit.red + 30);

   // The instance moves 20 units along -x: slab B comes under the light, which lights it.
   light->record.position.set(-10, -1, 0);
   light->record.doubleSidedAmbient = false;
   render(camera);
   InteriorInstance* server = dynamic_cast<InteriorInstance*>(mObjects[0].getObject());
   MatrixF moved(true);
   moved.setPosition(Point3F(-20, 0, 0));
   server->setTransform(moved);
   exchange(4);
   ASSERT_EQ(ghost->getPosition(), Point3F(-20, 0, 0));
   render(camera);
   EXPECT_GT(pixel(32, 32).red, unlit.red + 60);
   EXPECT_TRUE(near(pixel(50, 32), unlit, 2));
}

TEST_F(InteriorDisplayTest, SkinsSwapTheBlendTexturesOnTheClient)
{
   InteriorInstance* ghost = show("quadSkin");
   ASSERT_NE(ghost, nullptr);
   InteriorInstance* server = dynamic_cast<InteriorInstance*>(mObjects[0].getObject());
   render(Point3F(0, -40, 0));
   EXPECT_TRUE(near(pixel(32, 32), ColorI(0, 255, 0, 255), 1));
   server->setSkinBase("night");
   exchange(4);
   EXPECT_STREQ(ghost->getSkinBase(), "night");
   render(Point3F(0, -40, 0));
   EXPECT_TRUE(near(pixel(32, 32), ColorI(255, 0, 0, 255), 1));
   server->setSkinBase("missing");
   exchange(4);
   render(Point3F(0, -40, 0));
   EXPECT_TRUE(near(pixel(32, 32), ColorI(0, 255, 0, 255), 1));
}

TEST_F(InteriorDisplayTest, StaticMeshesDrawTheirEmbeddedOrFileTextures)
{
   show("meshEmbedded", Point3F(-100, 0, 0));
   writeFile("m.png", pictureBytes("red.png"));
   show("meshFile", Point3F(100, 0, 0));
   render(Point3F(-100, -10, 0));
   EXPECT_TRUE(near(pixel(32, 32), ColorI(0, 255, 0, 255), 2));
   render(Point3F(100, -10, 0));
   EXPECT_TRUE(near(pixel(32, 32), ColorI(255, 0, 0, 255), 2));
   // Around the mesh the quad behind it.
   EXPECT_TRUE(near(pixel(4, 32), ColorI(255, 255, 255, 255), 2));
}

TEST_F(InteriorDisplayTest, AnEnvironmentMapBlendsOverTheWallByItsFactor)
{
   // The quad's material "white" reflects red.png at a quarter over its lit colour.
   MaterialPropertyMap* map = new MaterialPropertyMap;
   ASSERT_TRUE(map->registerObject("MaterialPropertyMap"));
   const std::string environment = "environment: " + mScratch + "/red 0.25";
   const char* mapping[] = {"white", environment.c_str()};
   map->addMapping(2, mapping);
   show("quadGrey64");
   render(Point3F(0, -40, 0));
   const F32 base = lit(255, 64);
   EXPECT_TRUE(near(pixel(32, 32), ColorI(U8(0.25f * 255 + 0.75f * base + 0.5f), U8(0.75f * base + 0.5f),
                                          U8(0.75f * base + 0.5f), 255),
                    3));

   // With the preference off the list stays empty and the pass is skipped.
   Con::setBoolVariable("$pref::Interior::ShowEnvironmentMaps", false);
   render(Point3F(0, -40, 0));
   EXPECT_TRUE(near(pixel(32, 32), ColorI(U8(base), U8(base), U8(base), 255), 2));
   Con::setBoolVariable("$pref::Interior::ShowEnvironmentMaps", true);
   map->deleteObject();
}

/// The quad lit by the grey-64 map (128 where its white texture shows) with a one-pixel detail
/// map of the colour for the material (its only mip level keeps the colour unfaded), seen
/// straight on.
ColorI quadWithDetailMap(InteriorDisplayTest& test, const std::string& scratch, const char* material,
                         const ColorI& detail)
{
   GBitmap bitmap(1, 1, false, GBitmap::RGB);
   U8* bytes = bitmap.getAddress(0, 0);
   bytes[0] = detail.red;
   bytes[1] = detail.green;
   bytes[2] = detail.blue;
   {
      FileStream stream;
      EXPECT_TRUE(stream.open((scratch + "/quarryTint.png").c_str(), FileStream::Write));
      EXPECT_TRUE(bitmap.writePNG(stream));
   }
   ResourceManager->addCreatedPath((scratch + "/quarryTint.png").c_str());
   MaterialPropertyMap* map = new MaterialPropertyMap;
   EXPECT_TRUE(map->registerObject("MaterialPropertyMap"));
   const std::string entry = "detail: " + scratch + "/quarryTint";
   const char* mapping[] = {material, entry.c_str()};
   map->addMapping(2, mapping);
   test.showAndRender("quadGrey64", Point3F(0, -40, 0));
   map->deleteObject();
   return test.centre();
}

TEST_F(InteriorDisplayTest, ADetailMapMultipliesTheWallByTwiceItsColour)
{
   const ColorI detail(191, 127, 63, 255);
   const F32 wall = lit(255, 64);
   const ColorI expected(U8(wall * 2 * 191 / 255 + 0.5f), U8(wall * 2 * 127 / 255 + 0.5f),
                         U8(wall * 2 * 63 / 255 + 0.5f), 255);
   EXPECT_TRUE(near(quadWithDetailMap(*this, mScratch, "white", detail), expected, 2));
}

TEST_F(InteriorDisplayTest, AnotherMaterialsDetailMapLeavesTheWallNeutral)
{
   const U8 wall = lit(255, 64);
   EXPECT_TRUE(near(quadWithDetailMap(*this, mScratch, "quarryStone", ColorI(0, 0, 0, 255)),
                    ColorI(wall, wall, wall, 255), 1));
}

TEST_F(InteriorDisplayTest, WithDetailMapsSwitchedOffTheWallIgnoresItsDetailMap)
{
   Con::setBoolVariable("$pref::Interior::qfDetailMaps", false);
   const ColorI seen = quadWithDetailMap(*this, mScratch, "white", ColorI(0, 0, 0, 255));
   Con::setBoolVariable("$pref::Interior::qfDetailMaps", true);
   const U8 wall = lit(255, 64);
   EXPECT_TRUE(near(seen, ColorI(wall, wall, wall, 255), 0));
}

TEST_F(InteriorDisplayTest, AlarmModeDrawsTheAlarmLightMaps)
{
   InteriorInstance* ghost = show("quadAlarm");
   ASSERT_NE(ghost, nullptr);
   InteriorInstance* server = dynamic_cast<InteriorInstance*>(mObjects[0].getObject());
   const ColorI normal(lit(255, 64), lit(255, 64), lit(255, 64), 255);
   render(Point3F(0, -40, 0));
   EXPECT_TRUE(near(pixel(32, 32), normal, 2));
   Con::evaluate((std::to_string(server->getId()) + ".setAlarmMode(\"On\");").c_str());
   exchange(4);
   render(Point3F(0, -40, 0));
   EXPECT_TRUE(near(pixel(32, 32), ColorI(255, 0, 0, 255), 2));
   Con::evaluate((std::to_string(server->getId()) + ".setAlarmMode(\"Off\");").c_str());
   exchange(4);
   render(Point3F(0, -40, 0));
   EXPECT_TRUE(near(pixel(32, 32), normal, 2));
}

TEST_F(InteriorDisplayTest, AnimatedLightsRewriteTheirSurfacesRectanglesInTheLightMap)
{
   // The floor's light map as an RGBA, a grey and a palette picture: each is RGB once loaded.
   for (const char* fixture : {"room", "roomGrey", "roomPalette"})
   {
      SCOPED_TRACE(fixture);
      checkAnimatedLights(fixture);
      mObjects.back()->deleteObject();
      exchange(4);
   }
}

void InteriorDisplayTest::checkAnimatedLights(const char* fixture)
{
   InteriorInstance* ghost = show(fixture);
   ASSERT_NE(ghost, nullptr);
   InteriorInstance* server = dynamic_cast<InteriorInstance*>(mObjects.back().getObject());
   Interior& itr = *ghost->getDetailInterior(0);
   const U32 floor = 10;
   const Interior::Surface& surface = itr.mSurfaces[floor];
   const TextureHandle& texture =
      gInteriorLMManager.lightMapTexture(itr.mLightMapHandle, ghost->getLightMapHandle(), itr.mNormalLMapIndices[floor]);
   ASSERT_TRUE(texture.getBitmap());
   const GBitmap* bitmap = texture.getBitmap();
   const std::vector<U8> unlit(bitmap->getBits(), bitmap->getBits() + bitmap->getLevelSize(0));

   // What the texture holds: the floor's texels with each slot's colour times its intensities
   // added.
   auto expectTexture = [&](const ColorI& door, const char* what) {
      SCOPED_TRACE(what);
      std::vector<U8> expected = unlit;
      const ColorI slots[2] = {door, ColorI(255, 0, 0, 255)}; // flick is off, in its first state
      for (U32 y = 0; y < surface.mapSizeY; y++)
         for (U32 x = 0; x < surface.mapSizeX; x++)
            for (U32 s = 0; s < 2; s++)
            {
               const U8 intensity = itr.mStateBytes[s * 16 + y * surface.mapSizeX + x];
               U8* texel = &expected[((surface.mapOffsetY + y) * bitmap->getWidth() + surface.mapOffsetX + x) * 3];
               const U8 channels[3] = {slots[s].red, slots[s].green, slots[s].blue};
               for (U32 c = 0; c < 3; c++)
                  texel[c] = U8(getMin(255, S32(texel[c]) + ((channels[c] * intensity + 128) >> 8)));
            }
      std::vector<U8> read(expected.size());
      glBindTexture(GL_TEXTURE_2D, texture.getObject()->texGLName);
      glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, read.data());
      // The floor's rectangle (the roof beside it runs an ambient light of its own).
      for (U32 y = 0; y < surface.mapSizeY; y++)
      {
         const size_t row = ((surface.mapOffsetY + y) * bitmap->getWidth() + surface.mapOffsetX) * 3;
         EXPECT_EQ(std::vector<U8>(read.begin() + row, read.begin() + row + surface.mapSizeX * 3),
                   std::vector<U8>(expected.begin() + row, expected.begin() + row + surface.mapSizeX * 3))
            << "row " << y;
      }
      // The kept bitmap stays unlit, so each rewrite starts from the file's texels.
      EXPECT_EQ(std::vector<U8>(bitmap->getBits(), bitmap->getBits() + bitmap->getLevelSize(0)), unlit);
   };

   // The server switches the door on; the ghost's door runs into its last state.
   Con::evaluate((std::to_string(server->getId()) + ".activateLight(\"DOOR\");").c_str());
   exchange(4);
   ASSERT_TRUE(ghost->getLightSet(0)->lights[0].active);
   ghost->advanceAllLights(600);
   render(Point3F(0, -3, 3));
   expectTexture(ColorI(255, 200, 100, 255), "on");

   // Off again: the door is back in its first state, black.
   Con::evaluate((std::to_string(server->getId()) + ".deactivateLight(\"door\");").c_str());
   exchange(4);
   ASSERT_FALSE(ghost->getLightSet(0)->lights[0].active);
   render(Point3F(0, -3, 3));
   expectTexture(ColorI(0, 0, 0, 255), "off");

   // Whole-texture uploads give the same texels.
   Con::setBoolVariable("$pref::OpenGL::disableSubImage", true);
   Con::evaluate((std::to_string(server->getId()) + ".activateLight(\"door\");").c_str());
   exchange(4);
   ghost->advanceAllLights(600);
   render(Point3F(0, -3, 3));
   Con::setBoolVariable("$pref::OpenGL::disableSubImage", false);
   expectTexture(ColorI(255, 200, 100, 255), "whole texture");
}

TEST_F(InteriorDisplayTest, AMapFileCubeShowsItsTextureFromTheFront)
{
   ResourceManager->registerExtension(".map", InteriorMapResource::create);
   writeFile("twoTone.map", readBytes(std::string(VELMAR_TEST_DATA) + "/twoTone.map"));
   writeFile("twoTone.png", pictureBytes("twoTone.png"));
   InteriorMap* map = new InteriorMap;
   map->setDataField(StringTable->insert("File"), nullptr, (mScratch + "/twoTone.map").c_str());
   ASSERT_TRUE(map->registerObject());
   mObjects.push_back(map);
   connectLocally();
   mServer->objectLocalScopeAlways(map);
   exchange(6);
   ASSERT_NE(mClient->resolveGhost(mServer->getGhostIndex(map)), nullptr);

   // The -y face 68 units ahead spans pixels 17 to 47 at a 90 degree view; its texture runs
   // one texel per unit from x = 0, so the left half (x < 0) shows the picture's blue right half.
   render(Point3F(0, -100, 0));
   EXPECT_TRUE(near(pixel(24, 32), ColorI(0, 0, 255, 255), 2));
   EXPECT_TRUE(near(pixel(39, 32), ColorI(255, 0, 0, 255), 2));
   EXPECT_EQ(pixel(5, 32), Clear);
}

TEST_F(InteriorDisplayTest, AMirrorShowsARedCubeAtItsMirroredColumn)
{
   // A 2-unit red cube (a map file at 1/32 scale) centred at (3, -10, 1), in front of a mirror
   // of alpha 0 that faces -y. Seen from (0, -20, 1) along +y the cube itself spans pixels 38 to
   // 45, its reflection (centred at 3 units across, 30 ahead) pixels 34 to 36.
   InteriorMap* map = addRedCube("3 -10 1");
   ASSERT_NE(map, nullptr);
   const ColorI red(255, 0, 0, 255);

   struct Case
   {
      const char* name;
      Point3F position;
      Point3F scale;
      S32 reflectedColumn;
   };
   // At scale 2 and y = 5 the mirror plane is y = 5: the reflection lies 40 ahead, 2.4 pixels
   // from the centre.
   const Case cases[] = {{"scale1", Point3F(0, 0, 0), Point3F(1, 1, 1), 35}, {"scale2", Point3F(0, 5, 0), Point3F(2, 2, 2), 34}};
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      useFixture("mirrorQuad");
      InteriorInstance* server = place("mirrorQuad", c.position);
      server->setScale(c.scale);
      if (!mClient)
         connectLocally();
      mServer->objectLocalScopeAlways(map);
      exchange(6);
      InteriorInstance* ghost = ghostOf(server);
      ASSERT_NE(ghost, nullptr);
      ASSERT_EQ(ghost->getSubObjects(0).size(), 1u);
      // Where the mirror reflects nothing it shows the fog colour.
      gClientSceneGraph->setFogColor(ColorF(0, 0.5f, 1, 1));
      const ColorI fog(0, 128, 255, 255);

      render(Point3F(0, -20, 1));
      EXPECT_TRUE(near(pixel(c.reflectedColumn, 32), red, 2)) << "the reflection";
      EXPECT_TRUE(near(pixel(41, 32), red, 2)) << "the cube itself";
      EXPECT_TRUE(near(pixel(10, 32), fog, 2)) << "the mirror reflects nothing there";

      // From behind the plane, or on it, the mirror makes no image.
      render(Point3F(0, 20, 1), M_PI_F);
      EXPECT_EQ(pixel(c.reflectedColumn, 32), Clear);
      MirrorSubObject* mirror = dynamic_cast<MirrorSubObject*>(ghost->getSubObjects(0)[0]);
      ASSERT_NE(mirror, nullptr);
      EXPECT_EQ(mirror->getRenderImage(nullptr, Point3F(0, -0.004f, 0)), nullptr);
      EXPECT_EQ(mirror->getRenderImage(nullptr, Point3F(0, 1, 0)), nullptr);
      // The reflection is the world plane's, whatever the scale.
      mirror->computeReflection();
      Point3F reflected(3, -10, 1);
      mirror->getReflection().mulP(reflected);
      EXPECT_EQ(reflected, Point3F(3, 2 * c.position.y + 10, 1));

      server->deleteObject();
      exchange(4);
   }
}

TEST_F(InteriorDisplayTest, TwoMirrorsInOneViewBothReflect)
{
   // Two 16-unit mirrors in the plane y = 0, at x -10 and 10, each with a red cube before it at
   // x -5 and 5. Seen from (0, -20, 1) the reflections (centred 5 across, 30 ahead) lie at
   // pixels 26 to 28 in the left mirror and 36 to 38 in the right one.
   InteriorMap* left = addRedCube("-5 -10 1");
   InteriorMap* right = addRedCube("5 -10 1");
   ASSERT_TRUE(left && right);
   useFixture("mirrorQuad");
   InteriorInstance* mirrors[2] = {place("mirrorQuad", Point3F(-10, 0, 1)), place("mirrorQuad", Point3F(10, 0, 1))};
   for (InteriorInstance* mirror : mirrors)
      mirror->setScale(Point3F(0.25f, 1, 0.25f));
   connectLocally();
   mServer->objectLocalScopeAlways(left);
   mServer->objectLocalScopeAlways(right);
   exchange(6);
   ASSERT_TRUE(ghostOf(mirrors[0]) && ghostOf(mirrors[1]));
   gClientSceneGraph->setFogColor(ColorF(0, 0.5f, 1, 1));
   const ColorI red(255, 0, 0, 255), fog(0, 128, 255, 255);

   render(Point3F(0, -20, 1));
   EXPECT_TRUE(near(pixel(27, 32), red, 2)) << "the left mirror's reflection";
   EXPECT_TRUE(near(pixel(37, 32), red, 2)) << "the right mirror's reflection";
   EXPECT_TRUE(near(pixel(22, 32), fog, 2)) << "the left mirror beside its reflection";
   EXPECT_TRUE(near(pixel(42, 32), fog, 2)) << "the right mirror beside its reflection";
   EXPECT_EQ(pixel(32, 32), Clear) << "the gap between the mirrors";
}

TEST_F(InteriorDisplayTest, AMovingDoorDrawsWhereItsPathPutsIt)
{
   // room.dif's door (a box [-1, 1] x [4, 5] x [0, 3]) at x 10, on a path 3 units up in 1000 ms.
   // From (10, -10, 1.5) along +y it covers the centre of the view until it has risen.
   PathManager::create(true);
   PathManager::create(false);
   connectLocally();
   Sim::getClientGroup()->addObject(mServer);
   run("datablock PathedInteriorData(ShownDoor) { category = \"doors\"; };"
       "new SimGroup(MissionGroup) { new SimGroup() { new Path() {"
       "new Marker() { position = \"0 0 0\"; msToNext = 1000; smoothingType = \"Linear\"; };"
       "new Marker() { position = \"0 0 3\"; msToNext = 0; smoothingType = \"Linear\"; }; };"
       "new PathedInterior(Door) { dataBlock = ShownDoor; interiorResource = \"" + file("room") +
       "\"; interiorIndex = 0; basePosition = \"10 0 0\"; }; }; };"
       "pathOnMissionLoadDone();" + std::string(mServer->getIdString()) + ".transmitPaths();");
   exchange(2);
   PathedInterior* door = dynamic_cast<PathedInterior*>(Sim::findObject("Door"));
   ASSERT_NE(door, nullptr);
   mServer->objectLocalScopeAlways(door);
   exchange(6);
   PathedInterior* ghost = dynamic_cast<PathedInterior*>(mClient->resolveGhost(mServer->getGhostIndex(door)));
   ASSERT_NE(ghost, nullptr);

   render(Point3F(10, -10, 1.5f));
   EXPECT_NE(pixel(32, 32), Clear) << "the door at its base";
   EXPECT_EQ(pixel(5, 32), Clear);

   run("Door.setPathPosition(1000);");
   exchange(2);
   render(Point3F(10, -10, 1.5f));
   EXPECT_EQ(pixel(32, 32), Clear) << "the door has risen above the view's centre";
   EXPECT_NE(pixel(32, 25), Clear) << "the door, now above the centre";

   run("MissionGroup.delete();");
   exchange(4);
   closeLocalGame(mClient, mServer);
   PathManager::destroy(true);
   PathManager::destroy(false);
}


// ---- The shader kit's materials ---------------------------------------------------------------

namespace
{
/// The interiors with the shader kit up and fixture programs of predictable output: the height
/// pass writes one colour, the normal pass passes its input through, and the interior program
/// gives twice the light map times the base texture, as the fixed-function units do.
class InteriorMaterialDisplayTest : public InteriorDisplayTest, public PrintedLines
{
protected:
   static inline const ColorI HeightColour = ColorI(64, 128, 191, 255);

   void SetUp() override
   {
      InteriorDisplayTest::SetUp();
      start();
      writeFile("fixture_plain.vert", "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_TexCoord[3] = gl_MultiTexCoord3;"
                                      " gl_Position = ftransform(); }\n");
      writeFile("fixture_height.frag", "uniform vec2 TextureSize;\n"
                                       "void main() { gl_FragColor = vec4(64.0, 128.0, 191.0, 255.0) / 255.0"
                                       " + 0.0 * TextureSize.x; }\n");
      writeFile("fixture_pass.frag", "uniform sampler2D Source;\n"
                                     "void main() { gl_FragColor = texture2D(Source, gl_TexCoord[0].xy); }\n");
      writeFile("fixture_interior.frag",
                "uniform sampler2D LightMap;\nuniform sampler2D BaseTexture;\nuniform vec3 EyePos;\n"
                "void main() { gl_FragColor = 2.0 * texture2D(LightMap, gl_TexCoord[0].xy) *"
                " texture2D(BaseTexture, gl_TexCoord[0].zw) + 0.0 * EyePos.x; }\n");
      writeFile("fixture_green.frag", "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
      // The fog texture's colour times its haze at the fragment's fog coordinates (nothing
      // from the black texture bound without fog).
      writeFile("fixture_fog.frag", "uniform sampler2D FogTexture;\n"
                                    "void main() { vec4 fog = texture2D(FogTexture, gl_TexCoord[3].xy);"
                                    " gl_FragColor = vec4(fog.rgb * fog.a, 1.0); }\n");
      ASSERT_TRUE(initShaderKit());
   }

   void TearDown() override
   {
      shutdownShaderKit();
      stop();
      InteriorDisplayTest::TearDown();
   }

   std::string fixture(const char* name) const { return "\"" + mScratch + "/fixture_" + name + "\""; }

   /// The interior program, and the map-making materials unless left out.
   void declareMaterials(bool mapMakers, const char* interiorProgram = "interior.frag")
   {
      std::string script = "new SubShader(InteriorParallax20) { VertexFile[0] = " + fixture("plain.vert") +
                           "; PixelFile[0] = " + fixture(interiorProgram) + "; };";
      if (mapMakers)
         script += "new SubShader(HeightFixture) { VertexFile[0] = " + fixture("plain.vert") +
                   "; PixelFile[0] = " + fixture("height.frag") + "; };"
                   "new SubShader(PassFixture) { VertexFile[0] = " + fixture("plain.vert") +
                   "; PixelFile[0] = " + fixture("pass.frag") + "; };"
                   "new Material() { name = \"heightmapCreator\"; Shader20 = HeightFixture; };"
                   "new Material() { name = \"nmapCreator\"; Shader20 = PassFixture; samplers[0] = \"Source\"; };";
      Con::evaluate(script.c_str());
   }

   std::string scratchFile(const std::string& name) const { return readBytes(mScratch + "/" + name); }

   /// The interior of the placed instance's first detail level.
   static Interior* interiorOf(InteriorInstance* instance) { return instance->getDetailInterior(0); }
};

std::string materialText(const std::string& directory, const char* texture)
{
   char text[LFInterior::MaterialTextRoom];
   LFInterior::formatMaterialText(text, directory.c_str(), texture);
   return text;
}
} // namespace

TEST_F(InteriorMaterialDisplayTest, TexturesWithoutMaterialGetAMapAndAMaterialTextOnce)
{
   declareMaterials(true);
   InteriorInstance* ghost = show("litRoom");
   ASSERT_NE(ghost, nullptr);
   render(Point3F(0, -2, 2));
   EXPECT_TRUE(printed("Generating material for texture wall, width 8, height 8"));
   EXPECT_TRUE(printed("Generating material for texture white, width 8, height 8"));

   // The map: the texture's size, every pixel the height pass's colour.
   GBitmap map;
   {
      FileStream file;
      ASSERT_TRUE(file.open((mScratch + "/wall_height_auto.png").c_str(), FileStream::Read));
      ASSERT_TRUE(map.readPNG(file));
   }
   ASSERT_EQ(map.getWidth(), 8u);
   ASSERT_EQ(map.getHeight(), 8u);
   for (U32 y = 0; y < 8; y++)
      for (U32 x = 0; x < 8; x++)
      {
         ColorI c;
         ASSERT_TRUE(map.getColor(x, y, c));
         ASSERT_TRUE(near(c, HeightColour, 1)) << x << " " << y;
      }
   const std::string blocks = materialText(mScratch, "wall") + materialText(mScratch, "white");
   EXPECT_EQ(scratchFile("autogenMatList.cs"), blocks);

   // Drawn through the generated materials: twice texture times light map, as without them.
   Interior* interior = interiorOf(ghost);
   ASSERT_NE(interior->mShaderData->getMaterial(0), nullptr);
   EXPECT_TRUE(interior->mShaderData->isEnabled());
   const ColorI expected(lit(192, 128), lit(48, 128), lit(32, 128), 255);
   EXPECT_TRUE(near(pixel(32, 32), expected, 2));

   // A later preparation without the materials (a new run) generates again: no line, the map
   // kept byte for byte, the same blocks appended.
   const std::string mapBytes = scratchFile("wall_height_auto.png");
   for (U32 i = 0; i < 2; i++)
      interior->mShaderData->getMaterial(i)->deleteObject();
   sLines.clear();
   LFInterior* again = LFInterior::initData();
   EXPECT_TRUE(again->loadMaterials(interior->mMaterialList, mScratch.c_str()));
   EXPECT_FALSE(printedPrefix("Generating material"));
   EXPECT_EQ(scratchFile("wall_height_auto.png"), mapBytes);
   EXPECT_EQ(scratchFile("autogenMatList.cs"), blocks + blocks);
   LFInterior::destroyData(again);
}

TEST_F(InteriorMaterialDisplayTest, TheWallsDrawThroughTheirOwnMaterialsAndNothingIsWritten)
{
   // Materials declared for both textures: the map makers are there, yet no map, no list.
   declareMaterials(true, "green.frag");
   for (const char* texture : {"wall", "white"})
      Con::evaluate(("new Material() { mapTo = \"" + mScratch + "/" + texture +
                     "\"; Shader20 = InteriorParallax20; textures[0] = \"Lightmap\"; samplers[0] = \"LightMap\"; };")
                       .c_str());
   ASSERT_NE(show("litRoom"), nullptr);
   render(Point3F(0, -2, 2));
   EXPECT_EQ(pixel(32, 32), ColorI(0, 255, 0, 255));
   render(Point3F(-2, 0, 2), M_PI_F / 2);
   EXPECT_EQ(pixel(32, 32), ColorI(0, 255, 0, 255));
   EXPECT_FALSE(printedPrefix("Generating material"));
   EXPECT_FALSE(Platform::isFile((mScratch + "/wall_height_auto.png").c_str()));
   EXPECT_FALSE(Platform::isFile((mScratch + "/autogenMatList.cs").c_str()));
}

TEST_F(InteriorMaterialDisplayTest, FogCoordinatesReachTheInteriorProgram)
{
   // The scene's fog texture is built over a terrain's heights, as in the fixed-function test.
   ResourceManager->registerExtension(".ter", constructTerrainFile);
   writeFile("flat.ter", readBytes(std::string(VELMAR_TERRAIN_FIXTURES) + "/flat.ter"));
   const std::string terrain = Con::evaluate(("return new TerrainBlock() { terrainFile = \"" + mScratch +
                                              "/flat.ter\"; tile = false; position = \"5000 5000 -3000\"; };")
                                                .c_str());
   ASSERT_NE(terrain, "0");
   mObjects.push_back(dynamic_cast<SceneObject*>(Sim::findObject(terrain.c_str())));
   declareMaterials(true, "fog.frag");
   InteriorInstance* ghost = show("litRoom");
   ASSERT_NE(ghost, nullptr);
   render(Point3F(0, -3, 2));
   EXPECT_LT(pixel(32, 32).red, 8); // fog from 250 on: no haze in the room

   gClientSceneGraph->setFogColor(ColorF(1, 1, 1, 1));
   gClientSceneGraph->setFogDistance(1);
   gClientSceneGraph->setVisibleDistance(10);
   render(Point3F(0, -3, 2));
   // The far wall seven units off: haze 0.885 of the white fog, as the fixed-function pass has it.
   EXPECT_NEAR(pixel(32, 32).red, 226, 4);
   EXPECT_NE(interiorOf(ghost)->mShaderData->getFogCoordBuffer(), nullptr);
}

TEST_F(InteriorMaterialDisplayTest, WithoutTheMapMakersNothingIsWrittenAndTheUnitsDraw)
{
   declareMaterials(false);
   InteriorInstance* ghost = show("litRoom");
   ASSERT_NE(ghost, nullptr);
   render(Point3F(0, -2, 2));
   EXPECT_FALSE(Platform::isFile((mScratch + "/wall_height_auto.png").c_str()));
   EXPECT_EQ(scratchFile("autogenMatList.cs"), "");
   EXPECT_EQ(interiorOf(ghost)->mShaderData->getMaterial(0), nullptr);
   EXPECT_FALSE(interiorOf(ghost)->mShaderData->isEnabled());
   EXPECT_TRUE(near(pixel(32, 32), ColorI(lit(192, 128), lit(48, 128), lit(32, 128), 255), 2));
}

TEST_F(InteriorMaterialDisplayTest, DuringAReflectionTheUnitsDrawAndEndRenderAnswersFalse)
{
   declareMaterials(true);
   InteriorInstance* ghost = show("litRoom");
   ASSERT_NE(ghost, nullptr);
   render(Point3F(0, -2, 2));
   LFInterior* data = interiorOf(ghost)->mShaderData;
   ASSERT_TRUE(data->isEnabled());
   ASSERT_TRUE(data->beginRender(false, nullptr, nullptr, 0, Point3F(0, 0, 0)));
   EXPECT_TRUE(data->bindMaterial(0));
   EXPECT_FALSE(data->bindMaterial(data->getMaterialCount())); // one past the list
   EXPECT_TRUE(data->endRender());

   RenderTextureFormat format;
   gRenderTextureManager->chooseFormat(RenderTextureFormat(), format);
   RenderTexture* target = gRenderTextureManager->createTexture(Size, Size, format);
   ASSERT_NE(target, nullptr);
   MatrixF camera(true);
   ShaderKitRenderState::setReflection(&camera, PlaneF(0, 0, 1, 0), target);
   ASSERT_TRUE(ShaderKitRenderState::beginReflectionRender());
   EXPECT_FALSE(data->isEnabled());
   ASSERT_TRUE(data->beginRender(false, nullptr, nullptr, 0, Point3F(0, 0, 0)));
   EXPECT_FALSE(data->bindMaterial(0));
   EXPECT_FALSE(data->endRender());
   glDisableClientState(GL_VERTEX_ARRAY);
   for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB})
   {
      glClientActiveTextureARB(unit);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   }
   ShaderKitRenderState::endReflectionRender();
   gRenderTextureManager->releaseTexture(target);

   // The GUI draws with its exact colours after the material path.
   render(Point3F(0, -2, 2));
   TextureHandle bitmap((mScratch + "/wall").c_str(), TexBitmap, false);
   ASSERT_TRUE(bitmap);
   glDisable(GL_DEPTH_TEST);
   dglSetClipRect(RectI(0, 0, Size, Size));
   dglDrawBitmapStretch(bitmap, RectI(8, 8, 16, 16));
   EXPECT_EQ(pixel(16, 16), ColorI(192, 48, 32, 255));
}
