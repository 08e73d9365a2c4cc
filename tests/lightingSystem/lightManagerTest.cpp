// The light manager: the frame's lights gathered from "LightSet", the lights an object is drawn
// with (directional ones first, then those that reach it, at most eight GL lights) and the GL
// state they leave, read from a recorder standing in for GL.
#include "../console/simTestFixture.h"
#include "lightingSystem/lightManager.h"
#include "platform/glApi.h"
#include "sim/sceneObject.h"
#include <map>
#include <vector>

namespace
{
/// The GL light state the manager sets.
struct LightGL
{
   std::map<GLenum, bool> enabled;
   std::map<GLenum, std::vector<GLfloat>> positions;
   std::map<GLenum, GLfloat> quadratic;

   static inline LightGL* current = nullptr;

   static void APIENTRY enable(GLenum cap) { current->enabled[cap] = true; }
   static void APIENTRY disable(GLenum cap) { current->enabled[cap] = false; }
   static void APIENTRY lightfv(GLenum light, GLenum name, const GLfloat* values)
   {
      if (name == GL_POSITION)
         current->positions[light].assign(values, values + 4);
   }
   static void APIENTRY lightf(GLenum light, GLenum name, GLfloat value)
   {
      if (name == GL_QUADRATIC_ATTENUATION)
         current->quadratic[light] = value;
   }
   static void APIENTRY ignore(GLenum, GLenum, const GLfloat*) {}
   static void APIENTRY ignoreModel(GLenum, const GLfloat*) {}

   template <typename F> static void point(U32 index, F function)
   {
      gGLEntries[index].active = gGLEntries[index].loaded = reinterpret_cast<GLProc>(function);
   }
   static constexpr U32 sEntries[] = {GLIndex_glEnable, GLIndex_glDisable, GLIndex_glLightfv,
                                      GLIndex_glLightf, GLIndex_glMaterialfv, GLIndex_glLightModelfv};

   void install()
   {
      current = this;
      point(GLIndex_glEnable, enable);
      point(GLIndex_glDisable, disable);
      point(GLIndex_glLightfv, lightfv);
      point(GLIndex_glLightf, lightf);
      point(GLIndex_glMaterialfv, ignore);
      point(GLIndex_glLightModelfv, ignoreModel);
   }
   static void uninstall()
   {
      for (U32 index : sEntries)
         gGLEntries[index].active = gGLEntries[index].loaded = GLBinding::getStub(index);
      current = nullptr;
   }
   U32 enabledLights() const
   {
      U32 count = 0;
      for (U32 i = 0; i < 8; i++)
      {
         const auto found = enabled.find(GL_LIGHT0 + i);
         count += found != enabled.end() && found->second;
      }
      return count;
   }
};

/// A member of "LightSet" that hands the manager its records and notes the flag it was given.
class LitObject : public SimObject
{
public:
   std::vector<LightRecord> records;
   std::vector<bool> flags;

   void registerLights(LightManager* manager, bool lightingScene) override
   {
      flags.push_back(lightingScene);
      for (LightRecord& record : records)
         manager->addLight(&record);
   }
};

/// A world object of a cube of the given half size at the origin.
class Cube : public SceneObject
{
public:
   explicit Cube(F32 half)
   {
      mObjectBox.set(Point3F(-half, -half, -half), Point3F(half, half, half));
      setPosition(Point3F(0, 0, 0));
   }
};

LightRecord pointLight(const Point3F& position, F32 radius)
{
   LightRecord light;
   light.type = LightRecord::PointLight;
   light.position = position;
   light.radius = radius;
   return light;
}

class LightManagerTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      mGL.install();
   }
   void TearDown() override
   {
      LightGL::uninstall();
      SimTest::TearDown();
   }

   LitObject* addLitObject()
   {
      LitObject* object = new LitObject;
      EXPECT_TRUE(object->registerObject());
      Sim::getLightSet()->addObject(object);
      return object;
   }

   LightGL mGL;
};
} // namespace

TEST_F(LightManagerTest, RegistrationAsksEveryMemberOfTheLightSetInOrderAndStartsEachFrameEmpty)
{
   LitObject* first = addLitObject();
   LitObject* second = addLitObject();
   first->records = {pointLight(Point3F(1, 0, 0), 1)};
   second->records = {pointLight(Point3F(2, 0, 0), 1), pointLight(Point3F(3, 0, 0), 1)};
   LitObject outsider;
   outsider.records = {pointLight(Point3F(9, 0, 0), 1)};

   LightManager manager;
   manager.addLight(nullptr);
   manager.registerLights(true);
   ASSERT_EQ(manager.getLights().size(), 3u);
   EXPECT_EQ(manager.getLights()[0], &first->records[0]);
   EXPECT_EQ(manager.getLights()[2], &second->records[1]);
   EXPECT_EQ(first->flags, std::vector<bool>{true});

   second->deleteObject();
   manager.registerLights(false);
   ASSERT_EQ(manager.getLights().size(), 1u);
   EXPECT_EQ(first->flags, (std::vector<bool>{true, false}));
}

TEST_F(LightManagerTest, AnObjectGetsDirectionalLightsFirstThenTheOnesThatReachItAtMostEight)
{
   LitObject* lights = addLitObject();
   // Ten point lights around the object, one that falls short of it, then the sun.
   for (int i = 0; i < 10; i++)
      lights->records.push_back(pointLight(Point3F(F32(i) * 0.1f, 2, 0), 3));
   lights->records.push_back(pointLight(Point3F(0, 50, 0), 3));
   LightRecord sun;
   sun.direction.set(0, 0, -1);
   lights->records.push_back(sun);

   Cube object(0.5f);
   LightManager manager;
   manager.registerLights(false);
   manager.setupObjectLights(&object);

   const Vector<LightRecord*>& best = manager.getBestLights();
   ASSERT_EQ(best.size(), 8u);
   EXPECT_EQ(best[0], &lights->records[11]);
   for (U32 i = 1; i < 8; i++)
      EXPECT_EQ(best[i], &lights->records[i - 1]) << i;
   EXPECT_TRUE(mGL.enabled[GL_LIGHTING]);
   EXPECT_EQ(mGL.enabledLights(), 8u);
   // The sun shines along its direction; a point light sits at its place and is full at its radius.
   EXPECT_EQ(mGL.positions[GL_LIGHT0], (std::vector<GLfloat>{0, 0, 1, 0}));
   EXPECT_EQ(mGL.positions[GL_LIGHT2], (std::vector<GLfloat>{0.1f, 2, 0, 1}));
   EXPECT_FLOAT_EQ(mGL.quadratic[GL_LIGHT1], 1.0f / 9.0f);

   manager.resetGLLights();
   EXPECT_TRUE(manager.getBestLights().empty());
   EXPECT_FALSE(mGL.enabled[GL_LIGHTING]);
   EXPECT_EQ(mGL.enabledLights(), 0u);
}

TEST_F(LightManagerTest, ALightWithoutRadiusReachesOnlyByTheObjectsOwnSizeAndHasNoFalloffTerm)
{
   LitObject* lights = addLitObject();
   lights->records = {pointLight(Point3F(0.8f, 0, 0), 0), pointLight(Point3F(0.9f, 0, 0), 0)};
   Cube object(0.5f); // its sphere's radius is 0.866
   LightManager manager;
   manager.registerLights(false);
   manager.setupObjectLights(&object);
   ASSERT_EQ(manager.getBestLights().size(), 1u);
   EXPECT_EQ(manager.getBestLights()[0], &lights->records[0]);
   EXPECT_EQ(mGL.quadratic[GL_LIGHT0], 0.0f);
}
