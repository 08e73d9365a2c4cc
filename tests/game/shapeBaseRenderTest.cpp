// What a shape-based object queues for a view: a client cube in the client scene, seen by a
// camera ten units away, is traversed, and the images it queued are drawn through a recording
// subclass (the recording GL stands in for the driver): which of the opaque and translucent
// images a plain, mounted, cloaked, fading or destroyed object files, their sort kinds and
// sort keys, and the frame stamp; the images of mounted images, how they are drawn, and their
// lights.
#include "shapeWorldTest.h"
#include "../ts/tsGLRecorder.h"

#include "dgl/dgl.h"
#include "dgl/gTexManager.h"
#include "game/main.h"
#include "game/shapeImageRenderImage.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "lightingSystem/lightManager.h"
#include "game/staticShape.h"
#include "sceneGraph/detailManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRoot.h"
#include "sceneGraph/sceneState.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
/// A static shape whose drawing only writes down the image it was given.
class RecordingShape : public StaticShape
{
public:
   struct Drawn
   {
      bool translucent;
      S32 sortType;
      U32 key;
      S32 slot; ///< the image slot, -1 for the shape itself
   };
   void renderObject(SceneState*, SceneRenderImage* image) override
   {
      const ShapeImageRenderImage* mounted = dynamic_cast<ShapeImageRenderImage*>(image);
      drawn.push_back({image->isTranslucent, image->sortType, image->textureSortKey,
                       mounted && mounted->shape == this ? S32(mounted->index) : -1});
   }
   MountedImage& slot(U32 index) { return mMountedImageList[index]; }
   std::vector<Drawn> drawn;
};

class ShapeBaseRenderTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      TextureManager::create();
      gl.install();
      dglSetViewport(RectI(0, 0, 640, 480));
      dglSetFrustum(-1.0, 1.0, -0.75, 0.75, 1.0, 1000.0);
      SceneGraphWorld::create();
      DetailManager::create();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      copyShape("cube.dts");
      const std::string file = at("cube.dts");
      run("datablock StaticShapeData(Cube) { shapeFile = \"" + file + "\"; };"
          "datablock StaticShapeData(Wreck) { shapeFile = \"" + file + "\"; renderWhenDestroyed = false; };"
          "datablock StaticShapeData(Nothing) { category = \"test\"; };"
          "datablock ShapeBaseImageData(CubeImage) { shapeFile = \"" + file + "\"; offset = \"0 0 5\"; };"
          "datablock ShapeBaseImageData(FixedImage) { shapeFile = \"" + file + "\"; cloakable = false; };");
   }

   /// A client's copy of an image datablock, preloaded.
   static ShapeBaseImageData* image(const char* name)
   {
      ShapeBaseImageData* data = dynamic_cast<ShapeBaseImageData*>(Sim::findObject(name));
      char error[256] = "";
      EXPECT_TRUE(data && data->preload(false, error)) << error;
      return data;
   }

   void TearDown() override
   {
      for (StaticShape* shape : mShapes)
         shape->deleteObject();
      mShapes.clear();
      DetailManager::destroy();
      SceneGraphWorld::destroy();
      TSGLRecorder::uninstall();
      // The shapes' fog texture outlives the draws that made it: released with the manager.
      TSShapeInstance::destroy();
      TextureManager::destroy();
      ShapeWorldTest::TearDown();
   }

   /// A client copy of the datablock's shape at (0, 10, 0), its datablock preloaded as a
   /// client's would be.
   template <class T = RecordingShape> T* addClientShape(const char* dataBlock, bool cloaked = false)
   {
      ShapeBaseData* data = dynamic_cast<ShapeBaseData*>(Sim::findObject(dataBlock));
      char error[256] = "";
      EXPECT_TRUE(data && data->preload(false, error)) << error;
      T* shape = new T;
      shape->setCloakedState(cloaked);
      shape->setNetFlags(NetObject::IsGhost);
      shape->setDataBlock(data);
      MatrixF transform(true);
      transform.setPosition(Point3F(0.0f, 10.0f, 0.0f));
      shape->setTransform(transform);
      EXPECT_TRUE(shape->registerObject());
      mShapes.push_back(shape);
      return shape;
   }

   /// One view from the origin along +y: the traversal, then the queued images drawn.
   static void view()
   {
      SceneState* state = new SceneState(nullptr, gClientSceneGraph->getZoneNumberCount(), -0.1, 0.1, -0.075, 0.075,
                                         0.1, 500, RectI(0, 0, 640, 480), Point3F(0, 0, 0), MatrixF(true), 250,
                                         500, ColorF(0.5f, 0.5f, 0.5f, 1), 0, nullptr, TextureHandle(), 1.0f);
      gDetailManager->beginPreRender();
      gClientSceneGraph->traverseScene(state, gClientSceneRoot, 0, 1, 0xFFFFFFFF);
      gDetailManager->computePotentialDetails();
      state->renderCurrentImages();
      delete state;
   }

   /// The images drawn, as "o" (opaque) and "t" (translucent, by point) in drawing order.
   static std::string kinds(const RecordingShape& shape)
   {
      std::string text;
      for (const RecordingShape::Drawn& drawn : shape.drawn)
         text += drawn.translucent ? (drawn.sortType == SceneRenderImage::SortPoint ? "t" : "T") : "o";
      return text;
   }

   TSGLRecorder gl;
   std::vector<StaticShape*> mShapes;
};

TEST_F(ShapeBaseRenderTest, APlainShapeQueuesItsSolidPartsAndATranslucentPassForItsShadow)
{
   RecordingShape* shape = addClientShape("Cube");
   view();
   ASSERT_EQ(kinds(*shape), "ot");
   // Sorted by datablock (and skin), not by where the datablock lives in memory.
   EXPECT_EQ(shape->drawn[0].key, U32(shape->getDataBlock()->getId()));
   EXPECT_EQ(shape->getLastRenderFrame(), getRenderFrameCounter());
   EXPECT_GE(shape->getShapeInstance()->getCurrentDetail(), 0);
}

TEST_F(ShapeBaseRenderTest, AMountedPlainShapeWithoutTranslucentPartsDrawsOnlyItsSolidImage)
{
   RecordingShape* shape = addClientShape("Cube");
   RecordingShape* carrier = addClientShape("Nothing");
   carrier->mountObject(shape, 0);
   view();
   EXPECT_EQ(kinds(*shape), "o");
   // A shapeless object queues nothing.
   EXPECT_EQ(kinds(*carrier), "");
}

TEST_F(ShapeBaseRenderTest, CloakedOrFadingShapesDrawOnlyTranslucent)
{
   RecordingShape* cloaked = addClientShape("Cube");
   cloaked->setCloakedState(true);
   cloaked->advanceTime(0.1f);
   RecordingShape* fading = addClientShape("Cube");
   fading->startFade(1.0f, 0.0f, true);
   fading->advanceTime(0.5f);
   ASSERT_GT(cloaked->getCloakLevel(), 0.0f);
   ASSERT_LT(fading->getFadeVal(), 1.0f);
   view();
   EXPECT_EQ(kinds(*cloaked), "t");
   EXPECT_EQ(kinds(*fading), "t");

   // Uncloaking keeps the translucent pass until the level has reached 0.
   cloaked->setCloakedState(false);
   cloaked->advanceTime(0.01f);
   cloaked->drawn.clear();
   view();
   EXPECT_EQ(kinds(*cloaked), "t");
   cloaked->advanceTime(0.5f);
   cloaked->drawn.clear();
   view();
   EXPECT_EQ(kinds(*cloaked), "ot");
}

TEST_F(ShapeBaseRenderTest, ADestroyedShapeIsDrawnOnlyWhenItsDatablockSaysSo)
{
   RecordingShape* kept = addClientShape("Cube");
   RecordingShape* gone = addClientShape("Wreck");
   kept->setDamageState(ShapeBase::Destroyed);
   gone->setDamageState(ShapeBase::Destroyed);
   view();
   EXPECT_EQ(kinds(*kept), "ot");
   EXPECT_EQ(kinds(*gone), "");
}

struct DrawCase
{
   const char* name;
   bool cloaked;
   F32 fadeSeconds; ///< into a one-second fade-out (0: none)
   bool blend;
   F32 alpha;
};

TEST_F(ShapeBaseRenderTest, DrawingFadesOrCloaksTheShapeAndPutsTheGLStateBack)
{
   const DrawCase cases[] = {
      {"plain", false, 0.0f, false, 1.0f},
      {"half faded", false, 0.5f, true, 0.5f},
      // Fully cloaked at once (cloaked before it was added): an eighth of the shape shows.
      {"cloaked", true, 0.0f, true, 0.125f},
   };
   for (const DrawCase& c : cases)
   {
      SCOPED_TRACE(c.name);
      StaticShape* shape = addClientShape<StaticShape>("Cube", c.cloaked);
      if (c.fadeSeconds > 0.0f)
      {
         shape->startFade(1.0f, 0.0f, true);
         shape->advanceTime(c.fadeSeconds);
      }
      gl.draws.clear();
      view();
      // The cube's one mesh once: the solid pass, or the see-through one; the other pass of
      // a plain cube draws nothing.
      ASSERT_EQ(gl.draws.size(), 1u);
      EXPECT_EQ(gl.draws[0].blend, c.blend);
      EXPECT_NEAR(gl.draws[0].color[3], c.alpha, 1e-6);
      EXPECT_EQ(gl.modelview.size(), 1u);
      EXPECT_EQ(gl.projection.size(), 1u);
      EXPECT_EQ(gl.s.units[0].textureMatrix.size(), 1u);
      EXPECT_FALSE(gl.s.enabled[GL_LIGHTING]);
      shape->deleteObject();
      mShapes.pop_back();
   }
}

TEST_F(ShapeBaseRenderTest, AMountedImageQueuesItsOwnPairOfImagesNamingItsSlot)
{
   RecordingShape* shape = addClientShape("Cube");
   ShapeBaseImageData* cube = image("CubeImage");
   ASSERT_TRUE(shape->mountImage(cube, 2, false, NetStringHandle()));
   view();
   std::string opaque, translucent;
   for (const RecordingShape::Drawn& drawn : shape->drawn)
   {
      (drawn.translucent ? translucent : opaque) += std::to_string(drawn.slot) + " ";
      // The opaque image sorted by the image's datablock, the translucent one by its point.
      if (!drawn.translucent && drawn.slot == 2)
      {
         EXPECT_EQ(drawn.key, U32(cube->getId()));
      }
      if (drawn.translucent)
      {
         EXPECT_EQ(drawn.sortType, SceneRenderImage::SortPoint);
      }
   }
   EXPECT_EQ(opaque.size(), 5u) << opaque; // "2 " and "-1 " in either order
   EXPECT_NE(opaque.find("2 "), std::string::npos);
   EXPECT_NE(translucent.find("2 "), std::string::npos);
   EXPECT_NE(translucent.find("-1 "), std::string::npos);

   // Mounted on something, a plain owner without translucent parts drops both translucent
   // images; a cloaked owner keeps only those.
   RecordingShape* carrier = addClientShape("Nothing");
   carrier->mountObject(shape, 0);
   shape->drawn.clear();
   view();
   EXPECT_EQ(kinds(*shape), "oo");
   RecordingShape* cloaked = addClientShape("Cube", true);
   ASSERT_TRUE(cloaked->mountImage(cube, 0, false, NetStringHandle()));
   view();
   EXPECT_EQ(kinds(*cloaked), "tt");
   // A shapeless owner draws no images.
   RecordingShape* shapeless = addClientShape("Nothing");
   ASSERT_TRUE(shapeless->mountImage(cube, 0, false, NetStringHandle()));
   view();
   EXPECT_EQ(kinds(*shapeless), "");
}

struct ImageDrawCase
{
   const char* name;
   const char* image;
   bool cloaked;
   F32 shapeAlpha;
   F32 imageAlpha;
};

TEST_F(ShapeBaseRenderTest, AnImageIsDrawnAtItsMountAndCloakedWithItsOwnerWhenCloakable)
{
   const ImageDrawCase cases[] = {
      {"plain", "CubeImage", false, 1.0f, 1.0f},
      // Fully cloaked, a cloakable image shows 0.15 of itself (its owner an eighth).
      {"cloaked", "CubeImage", true, 0.125f, 0.15f},
      {"cloaked, not cloakable", "FixedImage", true, 0.125f, 1.0f},
   };
   for (const ImageDrawCase& c : cases)
   {
      SCOPED_TRACE(c.name);
      StaticShape* shape = addClientShape<StaticShape>("Cube", c.cloaked);
      ASSERT_TRUE(shape->mountImage(image(c.image), 0, false, NetStringHandle()));
      gl.draws.clear();
      view();
      // The shape's mesh and the image's, whichever order the passes give them.
      ASSERT_EQ(gl.draws.size(), 2u);
      const Point3F a(F32(gl.draws[0].modelview.m[12]), F32(gl.draws[0].modelview.m[13]),
                      F32(gl.draws[0].modelview.m[14]));
      const Point3F b(F32(gl.draws[1].modelview.m[12]), F32(gl.draws[1].modelview.m[13]),
                      F32(gl.draws[1].modelview.m[14]));
      const F32 apart = (a - b).len();
      // The image's offset of 5 above the owner; the fixed image sits at the owner.
      EXPECT_NEAR(apart, std::string(c.image) == "CubeImage" ? 5.0f : 0.0f, 1e-4);
      std::vector<F32> alphas = {gl.draws[0].color[3], gl.draws[1].color[3]};
      std::sort(alphas.begin(), alphas.end());
      EXPECT_NEAR(alphas[0], std::min(c.shapeAlpha, c.imageAlpha), 1e-6);
      EXPECT_NEAR(alphas[1], std::max(c.shapeAlpha, c.imageAlpha), 1e-6);
      EXPECT_EQ(gl.modelview.size(), 1u);
      EXPECT_EQ(gl.projection.size(), 1u);
      shape->deleteObject();
      mShapes.pop_back();
   }
}

struct ImageLightCase
{
   const char* name;
   const char* type;
   S32 lightTime;  ///< ms
   S32 elapsed;    ///< ms since the light started
   F32 intensity;  ///< negative: no light
};

TEST_F(ShapeBaseRenderTest, ImageLightsShineAtTheirMountAsTheirKindSays)
{
   const ImageLightCase cases[] = {
      {"constant", "ConstantLight", 1000, 700, 1.0f},
      {"pulsing at its start", "PulsingLight", 1000, 0, 0.575f},
      {"pulsing at its crest", "PulsingLight", 1000, 500, 1.0f},
      {"a shot's flash halfway", "WeaponFireLight", 1000, 500, 0.5f},
      {"a shot's flash over", "WeaponFireLight", 1000, 1001, -1.0f},
      {"a flash of no length shines on", "WeaponFireLight", 0, 5000, 1.0f},
   };
   Sim::advanceTime(10000);
   int index = 0;
   for (const ImageLightCase& c : cases)
   {
      SCOPED_TRACE(c.name);
      const std::string name = "Lamp" + std::to_string(index++);
      run("datablock ShapeBaseImageData(" + name + ") { shapeFile = \"" + at("cube.dts") +
          "\"; offset = \"0 0 5\"; lightType = " + c.type + "; lightTime = " + std::to_string(c.lightTime) +
          "; lightColor = \"0.5 1 0.25 1\"; lightRadius = 7; };");
      RecordingShape* shape = addClientShape("Cube");
      ASSERT_TRUE(shape->mountImage(image(name.c_str()), 1, false, NetStringHandle()));
      EXPECT_TRUE(Sim::getLightSet()->isMember(shape));
      shape->slot(1).lightStartTime = Sim::getCurrentTime() - SimTime(c.elapsed);

      LightManager lights;
      shape->registerLights(&lights, true); // the scene's static lighting: none
      EXPECT_TRUE(lights.getLights().empty());
      shape->registerLights(&lights, false);
      if (c.intensity < 0.0f)
      {
         EXPECT_TRUE(lights.getLights().empty());
      }
      else
      {
         ASSERT_EQ(lights.getLights().size(), 1u);
         const LightRecord& light = *lights.getLights()[0];
         EXPECT_EQ(light.type, LightRecord::Point);
         EXPECT_EQ(light.radius, 7.0f);
         EXPECT_TRUE(light.position.equal(Point3F(0.0f, 10.0f, 5.0f)));
         EXPECT_NEAR(light.colour.red, 0.5f * c.intensity, 1e-5);
         EXPECT_NEAR(light.colour.green, 1.0f * c.intensity, 1e-5);
         EXPECT_NEAR(light.colour.blue, 0.25f * c.intensity, 1e-5);
      }
      // The last light gone, the object leaves the light set.
      EXPECT_TRUE(shape->unmountImage(1));
      EXPECT_FALSE(Sim::getLightSet()->isMember(shape));
   }
   // A server object's lamp is not the frame's: in a local game it would light the scene twice.
   run("new StaticShape(ServerLamp) { dataBlock = Cube; }; ServerLamp.mountImage(Lamp0, 1);");
   SimObject* server = Sim::findObject("ServerLamp");
   ASSERT_NE(server, nullptr);
   EXPECT_EQ(eval("ServerLamp.getMountedImage(1).getName()"), "Lamp0");
   EXPECT_FALSE(Sim::getLightSet()->isMember(server));
   server->deleteObject();
}
} // namespace
