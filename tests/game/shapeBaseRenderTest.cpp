// What a shape-based object queues for a view: a client cube in the client scene, seen by a
// camera ten units away, is traversed, and the images it queued are drawn through a recording
// subclass (the recording GL stands in for the driver): which of the opaque and translucent
// images a plain, mounted, cloaked, fading or destroyed object files, their sort kinds and
// sort keys, and the frame stamp.
#include "shapeWorldTest.h"
#include "../ts/tsGLRecorder.h"

#include "dgl/dgl.h"
#include "dgl/gTexManager.h"
#include "game/main.h"
#include "game/staticShape.h"
#include "sceneGraph/detailManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRoot.h"
#include "sceneGraph/sceneState.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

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
   };
   void renderObject(SceneState*, SceneRenderImage* image) override
   {
      drawn.push_back({image->isTranslucent, image->sortType, image->textureSortKey});
   }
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
          "datablock StaticShapeData(Nothing) { category = \"test\"; };");
   }

   void TearDown() override
   {
      for (StaticShape* shape : mShapes)
         shape->deleteObject();
      mShapes.clear();
      DetailManager::destroy();
      SceneGraphWorld::destroy();
      TSGLRecorder::uninstall();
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
} // namespace
