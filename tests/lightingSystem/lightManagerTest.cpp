// The light manager on a recording GL: registration from "LightSet", scores on the float32
// reference, the stable choice of the best lights whatever their addresses, what reaches GL and
// what the reset leaves, an object's base light from its lighting options, zone filtering, the
// occlusion cache of static lights (rays, qualities, stamps), and the preferences.
#include "../sim/sceneTestObjects.h"
#include "lightingGL.h"
#include "lightingReference.h"
#include "interior/interiorInstance.h"
#include "lightingSystem/lightManager.h"
#include "lightingSystem/qfLightingModel.h"
#include "platform/glCapabilities.h"
#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <vector>

namespace
{
namespace ref = lightingReference;

/// A member of "LightSet" that hands the manager its records and notes the flag it was given.
class LitObject : public SimObject
{
public:
   // Handed over in this order, which the tests of ties and registration rely on. The object does
   // not own them: they must outlive each use by a manager.
   std::vector<LightRecord*> records;
   // Gains one entry for each call, so its length shows how often the manager asked and not just
   // what it passed.
   std::vector<bool> flags;
   // When null, special slot 0 is left unset and the manager answers with its default record.
   LightRecord* sun = nullptr;

   void registerLights(LightManager* manager, bool lightingScene) override
   {
      flags.push_back(lightingScene);
      for (LightRecord* record : records)
         manager->addLight(record);
      if (sun)
         manager->setSpecialLight(0, sun);
   }
};

/// A client box that answers a light-map colour (or none) and carries settable lighting options.
class LitBox : public TestBox
{
public:
   // A cube centred on its own origin, with half as half its edge: 0.5 gives a unit cube. It is
   // made a ghost before registration so that it counts as a client object.
   explicit LitBox(F32 half) : TestBox(Box3F(-half, -half, -half, half, half, half), 1) { makeGhost(); }

   // Writes the colour even when it answers false, so a caller has to go by the result and not by
   // whether the colour changed.
   bool getLightingAmbientColor(ColorF* colour) override
   {
      *colour = ground;
      return hasGround;
   }
   // Sets all six flags at once, so nothing carries over from an earlier call. The custom colour
   // and the occlusion option have their own setters and stay as they were.
   void setOptions(bool fromGround, bool sun, bool lightMap, bool custom, bool customSelf, bool adaptive)
   {
      mLightFromGround = fromGround;
      mReceiveSunLight = sun;
      mReceiveLMLighting = lightMap;
      mUseCustomAmbientLighting = custom;
      mCustomAmbientSelfIllumination = customSelf;
      mUseAdaptiveSelfIllumination = adaptive;
   }
   void setCustomAmbient(const ColorF& colour) { mCustomAmbientLighting = colour; }
   void setOcclusion(bool on) { mUseLightingOcclusion = on; }

   ColorF ground = ColorF(0.6f, 0.4f, 0.2f, 1);
   // When false the object gets no base light, which leaves the best lights to the registered
   // records alone.
   bool hasGround = true;
};

// Every field not given keeps the LightRecord default. The occlusion test counts on one of these:
// a light casts shadows unless told otherwise.
LightRecord makeLight(S32 type, const Point3F& position, F32 radius, const ColorF& colour)
{
   LightRecord light;
   light.type = type;
   light.position = position;
   light.radius = radius;
   light.colour = colour;
   return light;
}

// Converts a record for the reference scorer, which shares no types with the engine. The linked
// and emitter flags are not carried over; the score test passes them separately.
ref::Light refLight(const LightRecord& r)
{
   ref::Light light;
   light.type = r.type;
   light.position = {r.position.x, r.position.y, r.position.z};
   light.colour = {r.colour.red, r.colour.green, r.colour.blue, r.colour.alpha};
   light.ambient = {r.ambient.red, r.ambient.green, r.ambient.blue, r.ambient.alpha};
   light.radius = r.radius;
   return light;
}

// Puts one LitObject into the light set and a recording GL in place of the real one. A test fills
// the object's records, lets a manager register them, and then reads the manager's lists or the
// recorded GL state.
class LightManagerTest : public SceneTest
{
protected:
   void SetUp() override
   {
      SceneTest::SetUp();
      LightManager::initPrefs();
      qfLightingModelManager::registerModels();
      gl.install();
      mLights = new LitObject;
      ASSERT_TRUE(mLights->registerObject());
      Sim::getLightSet()->addObject(mLights);
   }
   // The colour scale and the two preferences are shared by all managers and outlive any single
   // one, so a test's changes would otherwise reach the next test. The values put back are the
   // defaults that the preferences test expects.
   void TearDown() override
   {
      LightingGL::uninstall();
      LightManager::setColourScale(ColorF(1, 1, 1, 1));
      Con::setIntVariable("$pref::LightManager::qfDynamicLightingOcclusionQuality", 3);
      Con::setIntVariable("$pref::LightManager::qfMaxBestLights", 10);
      SceneTest::TearDown();
   }

   // The transform is set before registration, so the box enters the scene already in place. The
   // box joins mBoxes, the list the fixture cleans up.
   LitBox* addLitBox(F32 half, const Point3F& position = Point3F(0, 0, 0))
   {
      LitBox* box = new LitBox(half);
      MatrixF placement(true);
      placement.setPosition(position);
      box->setTransform(placement);
      EXPECT_TRUE(box->registerObject());
      mBoxes.push_back(box);
      return box;
   }
   /// A static-lighting occluder in the client container.
   TestBox* addOccluder(const Box3F& box)
   {
      // No transform is set, so the box given is in world coordinates. The type mask is what makes
      // occlusion rays see it; a LitBox, with type 1, is a plain target.
      TestBox* object = new TestBox(box, LightManager::OccluderMask);
      object->makeGhost();
      EXPECT_TRUE(object->registerObject());
      mBoxes.push_back(object);
      return object;
   }
   /// Deletes a box before the fixture's own clean-up.
   void removeBox(TestBox* box)
   {
      // The box has to be in the list, since erasing the end iterator is undefined. It leaves the
      // list before it is deleted so that no dangling pointer remains for the clean-up.
      mBoxes.erase(std::find(mBoxes.begin(), mBoxes.end(), box));
      box->deleteObject();
   }
   /// Owned records, registered in the order given.
   LightRecord* own(const LightRecord& record)
   {
      // Each record has its own allocation, so the raw pointers given out stay valid when mOwned
      // grows. Storing the records by value would move them.
      mOwned.push_back(std::make_unique<LightRecord>(record));
      mLights->records.push_back(mOwned.back().get());
      return mOwned.back().get();
   }

   LightingGL gl;
   LitObject* mLights = nullptr;
   std::vector<std::unique_ptr<LightRecord>> mOwned;
};
} // namespace

TEST_F(LightManagerTest, RegistrationAsksTheLightSetInOrderAndEachFrameStartsEmpty)
{
   LightRecord* a = own(makeLight(LightRecord::Point, Point3F(1, 0, 0), 1, ColorF(1, 1, 1, 1)));
   LightRecord* b = own(makeLight(LightRecord::Point, Point3F(2, 0, 0), 1, ColorF(1, 1, 1, 1)));
   LightRecord sun;
   mLights->sun = &sun;
   LightManager manager;
   // A null record must be ignored rather than stored, where later scoring would dereference it.
   manager.addLight(nullptr);
   manager.registerLights(true);
   ASSERT_EQ(manager.getLights().size(), 2u);
   EXPECT_EQ(manager.getLights()[0], a);
   EXPECT_EQ(manager.getLights()[1], b);
   EXPECT_EQ(manager.getSpecialLight(0), &sun);
   // One entry, true: the set's member was asked exactly once and got the caller's flag unchanged.
   EXPECT_EQ(mLights->flags, std::vector<bool>{true});

   // The second registration finds nothing to add, so an empty list proves that the lights of the
   // previous frame were dropped first.
   mLights->records.clear();
   mLights->sun = nullptr;
   manager.registerLights(false);
   EXPECT_TRUE(manager.getLights().empty());
   // Without a sun the slot answers the one default record: a black vector light.
   EXPECT_FALSE(manager.hasSpecialLight(0));
   EXPECT_EQ(manager.getSpecialLight(0)->type, S32(LightRecord::Vector));
   EXPECT_EQ(manager.getSpecialLight(0)->colour, ColorF(0, 0, 0, 1));
   // This manager never registered anything, yet returns the same address. The default record is
   // shared, so a write through one manager's pointer would show up in every other.
   LightManager other;
   EXPECT_EQ(other.getSpecialLight(0), manager.getSpecialLight(0));
}

// Compares each score with an independent computation, and where the rules give a plain figure
// also with that figure, so an error common to both computations would still be noticed.
TEST_F(LightManagerTest, ScoresFollowTheReferenceAndSaturate)
{
   LightManager manager;
   const Box3F box(-1, -1, -1, 1, 1, 1);
   const Point3F centre(0, 0, 0);
   const F32 radius = mSqrt(3.0f);
   // The type is left alone because a new record is already a vector light.
   LightRecord vector;
   vector.colour.set(0.5f, 0.5f, 0.5f, 1);
   vector.ambient.set(0.2f, 0.2f, 0.2f, 1);
   LightRecord white = makeLight(LightRecord::Point, Point3F(10, 0, 0), 10, ColorF(1, 1, 1, 1));
   // Same place, radius and colour as the moving light, so the type alone lifts the score from
   // 1023 to 4095. Shadows are off, which keeps occlusion out of the comparison.
   LightRecord staticWhite = white;
   staticWhite.type = LightRecord::StaticPoint;
   staticWhite.castsShadows = false;
   // At distance 200 with radius 10 the quadratic term alone is 200 * 200 / 100 = 400, and 1/400
   // is below 1/255, so the light counts for nothing.
   LightRecord dim = makeLight(LightRecord::Point, Point3F(200, 0, 0), 10, ColorF(1, 1, 1, 1));
   // Its raw score is too large for an S32. Converting such a float directly is undefined in C++,
   // so the score has to be clamped to INT_MAX.
   LightRecord linked = makeLight(LightRecord::Point, centre, 10, ColorF(1, 1, 1, 1));
   linked.linkedToObject = true;
   LightRecord emitter = white;
   emitter.colourFromEmitter = true;
   const struct
   {
      const char* name;
      LightRecord* light;
      S32 headline; // the figure the rules give, or -1
   } cases[] = {
      {"vector light, colour 0.5 and ambient 0.2", &vector, 4318},
      {"stock white point light of radius 10 at 10", &white, 1023},
      {"static light at 10", &staticWhite, 4095},
      {"colour from an emitter weighs 0.5", &emitter, -1},
      {"below 1/255 before weighting", &dim, 0},
      {"linked at the centre", &linked, INT_MAX},
   };
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c.name);
      // With no object given there is no zone filter and no occlusion test, only the light against
      // the box's sphere. The score is also stored in the record, where the selection and its
      // sorting find it.
      const S32 score = manager.scoreLight(c.light, nullptr, box, centre, radius, false);
      EXPECT_EQ(score, c.light->score);
      EXPECT_EQ(score, ref::objectScore(0, refLight(*c.light), {0, 0, 0}, c.light->linkedToObject,
                                        c.light->colourFromEmitter));
      if (c.headline >= 0)
      {
         EXPECT_EQ(score, c.headline);
      }
   }
   // Box mode: nearness within the light's reach (the stock tenth cut-off) plus the sphere's.
   qfLightingModel* stock = qfLightingModelManager::getStockModel();
   // The reach is read from the stock model with the light set on it. The light is taken off again
   // before the manager scores, so that no state from this query is left in the model.
   stock->setLight(&white);
   const F32 reach = stock->getRadius(true, false);
   stock->reset();
   EXPECT_EQ(manager.scoreLight(&white, nullptr, box, centre, radius, true),
             ref::boxScore(reach, radius, {0, 0, 0}, {10, 0, 0}));
}

TEST_F(LightManagerTest, TenBestLightsAreKeptButOnlyEightBoundToGL)
{
   // Twelve lights at x = 0 to 11, all of them strong enough to qualify, compete for ten places.
   for (int i = 0; i < 12; i++)
      own(makeLight(LightRecord::Point, Point3F(F32(i), 2, 0), 20, ColorF(1, 1, 1, 1)));
   // Too far and too dim to be kept although there is room.
   LightRecord* faint = own(makeLight(LightRecord::Point, Point3F(0, 0, 900), 1, ColorF(1, 1, 1, 1)));
   LitBox* object = addLitBox(0.5f);
   // Without this a base light could take one of the ten places and the GL light 0 examined below.
   object->hasGround = false;
   LightManager manager;
   manager.registerLights(false);
   manager.setupObjectLights(object);
   const Vector<LightRecord*>& best = manager.getBestLights();
   ASSERT_EQ(best.size(), 10u);
   EXPECT_EQ(std::find(best.begin(), best.end(), faint), best.end());
   // Only neighbours are compared, and equal scores are allowed.
   for (U32 i = 1; i < best.size(); i++)
      EXPECT_GE(best[i - 1]->score, best[i]->score);
   EXPECT_TRUE(gl.isEnabled(GL_LIGHTING));
   // Fixed-function GL guarantees just eight lights, so the ninth and tenth are kept in the list
   // but never sent. The log is searched for GL_LIGHT0 + 8, the first one that would be out of
   // range.
   EXPECT_EQ(gl.enabledLights(), 8u);
   for (const std::string& call : gl.log)
      EXPECT_NE(call, "glEnable " + LightingGL::hex(GL_LIGHT0 + 8));
   // A point light of the stock model sits at its place with the model's terms.
   EXPECT_EQ(gl.lights[GL_LIGHT0][GL_POSITION],
             (std::vector<GLfloat>{best[0]->position.x, best[0]->position.y, best[0]->position.z, 1}));
   // The quadratic term is one over the radius squared: 1 / (20 * 20) = 1/400. A cutoff of 180 is
   // GL's value for a light without a cone.
   EXPECT_EQ(gl.lights[GL_LIGHT0][GL_QUADRATIC_ATTENUATION], std::vector<GLfloat>{1.0f / 400.0f});
   EXPECT_EQ(gl.lights[GL_LIGHT0][GL_SPOT_CUTOFF], std::vector<GLfloat>{180.0f});

   // The preference takes effect on the next setup of the same manager. No reset comes between, so
   // three enabled lights also means that the five left over from the previous setup were switched
   // off.
   Con::setIntVariable("$pref::LightManager::qfMaxBestLights", 3);
   manager.setupObjectLights(object);
   EXPECT_EQ(manager.getBestLights().size(), 3u);
   EXPECT_EQ(gl.enabledLights(), 3u);
}

TEST_F(LightManagerTest, TheResetPutsTheMaterialAndEveryLightBackInItsOrder)
{
   own(makeLight(LightRecord::Point, Point3F(0, 2, 0), 20, ColorF(1, 1, 1, 1)));
   LitBox* object = addLitBox(0.5f);
   LightManager manager;
   manager.registerLights(false);
   manager.setupObjectLights(object);
   ASSERT_FALSE(manager.getBestLights().empty());
   // Drops the calls made by the setup, so that the comparison below covers the reset alone, call
   // by call.
   gl.log.clear();
   manager.resetGLLights();
   const std::string front = LightingGL::hex(GL_FRONT_AND_BACK);
   std::vector<std::string> expected = {"glMaterialfv " + front + " " + LightingGL::hex(GL_AMBIENT) + " 0 0 0 0",
                                        "glMaterialfv " + front + " " + LightingGL::hex(GL_DIFFUSE) + " 1 1 1 1"};
   // All eight lights are disabled, highest first, although only one was registered. The reset
   // does not depend on how many were bound.
   for (int i = 7; i >= 0; i--)
      expected.push_back("glDisable " + LightingGL::hex(GL_LIGHT0 + U32(i)));
   expected.push_back("glDisable " + LightingGL::hex(GL_LIGHTING));
   EXPECT_EQ(gl.log, expected);
   EXPECT_TRUE(manager.getBestLights().empty());
   EXPECT_FALSE(LightManager::hasLightingTarget());
}

// Equal scores bind the lights in the order they were registered, however their records lie in
// memory: a choice by address would change with every allocation.
TEST_F(LightManagerTest, EqualScoresKeepTheirRegistrationOrderWhateverTheirAddresses)
{
   // Identical records in one block of memory give identical scores, so nothing but the tie rule
   // can decide their order.
   std::vector<LightRecord> pool(12, makeLight(LightRecord::Point, Point3F(0, 3, 0), 20, ColorF(1, 1, 1, 1)));
   LitBox* object = addLitBox(0.5f);
   object->hasGround = false;
   // Five places for twelve equal lights: the tie rule has to settle which ones are kept as well
   // as how they are sorted.
   Con::setIntVariable("$pref::LightManager::qfMaxBestLights", 5);
   // A fixed seed makes every execution try the same twenty orders, so a failure can be repeated.
   std::mt19937 shuffle(7);
   for (int run = 0; run < 20; run++)
   {
      std::vector<LightRecord*> order;
      for (LightRecord& record : pool)
         order.push_back(&record);
      std::shuffle(order.begin(), order.end(), shuffle);
      // Registration order is now unrelated to address order. The pool owns these records, so they
      // do not go through own().
      mLights->records = order;
      // One record twice: it is a candidate once, at its first place.
      mLights->records.insert(mLights->records.begin() + 1, order[0]);
      LightManager manager;
      manager.registerLights(false);
      manager.setupObjectLights(object);
      const Vector<LightRecord*>& best = manager.getBestLights();
      ASSERT_EQ(best.size(), 5u) << run;
      // If the repeated record were kept twice it would stand at places 0 and 1, and order[4]
      // would drop out of the five.
      for (U32 i = 0; i < 5; i++)
         EXPECT_EQ(best[i], order[i]) << "run " << run << " place " << i;
   }
}

TEST_F(LightManagerTest, RemovingAKindMovesTheLastLightIntoTheGap)
{
   // Nearest first in box mode: point, static, point, static.
   LightRecord* point = own(makeLight(LightRecord::Point, Point3F(0, 2, 0), 20, ColorF(1, 1, 1, 1)));
   LightRecord* staticPoint = own(makeLight(LightRecord::StaticPoint, Point3F(0, 2.5f, 0), 20, ColorF(1, 1, 1, 1)));
   LightRecord* point2 = own(makeLight(LightRecord::Point, Point3F(0, 3, 0), 20, ColorF(1, 1, 1, 1)));
   LightRecord* static2 = own(makeLight(LightRecord::StaticPoint, Point3F(0, 3.5f, 0), 20, ColorF(1, 1, 1, 1)));
   LightManager manager;
   manager.registerLights(false);
   LitBox* object = addLitBox(0.5f);
   // Rebuilds the list from the registered lights each time, which the second half needs because
   // the first removal has already shortened it. In box mode only nearness counts, so a static
   // light gets no advantage over a moving one.
   const auto select = [&] {
      manager.selectBestLights(object, object->getWorldBox(), 10, true);
      return std::vector<LightRecord*>(manager.getBestLights().begin(), manager.getBestLights().end());
   };
   ASSERT_EQ(select(), (std::vector<LightRecord*>{point, staticPoint, point2, static2}));
   // The gap at 1 is filled by static2, which must be examined in its new place: it goes too, and
   // point2 moves in. Stepping on after the first removal would leave static2 behind.
   manager.removeLightsByKind(false, true);
   EXPECT_EQ(std::vector<LightRecord*>(manager.getBestLights().begin(), manager.getBestLights().end()),
             (std::vector<LightRecord*>{point, point2}));
   select();
   // Here static2 fills the gap at 0 and stays, and point2 is then removed from the end. The
   // farther static light ends up first, so after a removal the list is no longer sorted by score.
   manager.removeLightsByKind(true, false);
   EXPECT_EQ(std::vector<LightRecord*>(manager.getBestLights().begin(), manager.getBestLights().end()),
             (std::vector<LightRecord*>{static2, staticPoint}));
}

// Runs one object through the combinations of its options, then checks selection and a missing
// light-map colour. The manager registers no ordinary lights, so anything in its best list has to
// be the base light.
TEST_F(LightManagerTest, ABaseLightComesFromTheGroundAndTheObjectsOptions)
{
   LightRecord sun;
   sun.direction.set(0.6f, 0, -0.8f);
   sun.colour.set(0.7f, 0.7f, 0.7f, 1);
   sun.ambient.set(0.3f, 0.3f, 0.3f, 1);
   mLights->sun = &sun;
   const ColorF ground(0.6f, 0.4f, 0.2f, 1);
   // Half of the ground colour, alpha included: 0.6, 0.4, 0.2, 1 becomes 0.3, 0.2, 0.1, 0.5. The
   // custom colour is halved in the same way.
   const ColorF halfGround(0.3f, 0.2f, 0.1f, 0.5f);
   const ColorF custom(0.8f, 0.2f, 0.4f, 1);
   const ColorF halfCustom(0.4f, 0.1f, 0.2f, 0.5f);
   const Point3F down(0, 0, -1);
   const struct
   {
      const char* name;
      // The first five go to setOptions in this order. The last one goes to setupObjectLights and
      // decides whether the sun's direction may be used: indoors the base light points straight
      // down even when it takes the sun's colour.
      bool fromGround, sunLight, lightMap, customAmbient, customSelf, outdoors;
      S32 type;
      Point3F direction;
      // With both sun and light map on, the colour is the light map's at 0.8, so red is 0.6 * 0.8
      // = 0.48 and the sun's own 0.7 does not appear. The ambient is still the sun's.
      ColorF colour, ambient;
   } cases[] = {
      {"from the ground outdoors", true, true, true, false, false, true, LightRecord::Vector, sun.direction,
       halfGround, halfGround},
      {"from the ground indoors", true, true, true, false, false, false, LightRecord::Ambient, down, halfGround,
       halfGround},
      {"custom ambient", false, true, true, true, false, true, LightRecord::Ambient, down, halfCustom, halfCustom},
      {"sun and light map", false, true, true, false, false, true, LightRecord::Vector, sun.direction,
       ColorF(0.6f * 0.8f, 0.4f * 0.8f, 0.2f * 0.8f, 0.8f), sun.ambient},
      {"sun indoors keeps straight down", false, true, false, false, false, false, LightRecord::Vector, down,
       sun.colour, sun.ambient},
      {"the light map alone", false, false, true, false, false, true, LightRecord::Ambient, down, halfGround,
       halfGround},
      {"nothing", false, false, false, false, false, true, LightRecord::Ambient, down, ColorF(0, 0, 0, 0),
       ColorF(0, 0, 0, 0)},
   };
   LitBox* object = addLitBox(0.5f);
   object->ground = ground;
   object->setCustomAmbient(custom);
   LightManager manager;
   manager.registerLights(false);
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c.name);
      // All six options are written for every case, so the one object can be reused without a case
      // inheriting from the one before.
      object->setOptions(c.fromGround, c.sunLight, c.lightMap, c.customAmbient, c.customSelf, false);
      manager.setupObjectLights(object, c.outdoors);
      const LightRecord& base = LightManager::getBaseLight();
      EXPECT_EQ(base.type, c.type);
      EXPECT_EQ(base.direction, c.direction);
      EXPECT_EQ(base.colour, c.colour);
      EXPECT_EQ(base.ambient, c.ambient);
      // The base light is placed 10000 units back against its direction. For straight down that is
      // z = 10000, directly overhead.
      EXPECT_EQ(base.position, c.direction * -10000.0f);
      // Holds for every case, including those that take neither colour nor direction from the sun.
      EXPECT_EQ(base.castsShadows, sun.castsShadows);
   }
   // Selected, the ambient brightens by a quarter.
   object->setOptions(false, true, false, false, false, false);
   // The sun's ambient of 0.3 gains 0.25 and becomes 0.55 in each colour channel, while alpha
   // remains 1.
   object->setSelected(true);
   manager.setupObjectLights(object, true);
   EXPECT_EQ(LightManager::getBaseLight().ambient, ColorF(0.55f, 0.55f, 0.55f, 1));
   object->setSelected(false);

   // Without a light-map colour there is no base light: nothing to bind.
   object->hasGround = false;
   // The options still ask for the sun alone, yet the missing light-map colour is enough to
   // suppress the base light. The previous setup had lights to bind, so light 0 must also be
   // turned off and not merely left out.
   manager.setupObjectLights(object, true);
   EXPECT_TRUE(manager.getBestLights().empty());
   EXPECT_FALSE(gl.isEnabled(GL_LIGHT0));
}

TEST_F(LightManagerTest, AdaptiveSelfIlluminationFollowsTheInstalledVectorLight)
{
   LightRecord sun;
   sun.direction.set(0, 0, -1);
   sun.colour.set(0.7f, 0.7f, 0.7f, 1);
   sun.ambient.set(0.3f, 0.3f, 0.3f, 1);
   mLights->sun = &sun;
   LitBox* object = addLitBox(0.5f);
   // Sun only, with the adaptive flag on, so the sole light bound is the base light carrying the
   // sun's colour.
   object->setOptions(false, true, false, false, false, true);
   LightManager manager;
   manager.registerLights(false);
   manager.setupObjectLights(object, true);
   ASSERT_TRUE(LightManager::isAdaptiveSelfIllumination());
   // The base light (the sun's colour) is bound with its diffuse dimmed by its ambient.
   const std::vector<GLfloat>& diffuse = gl.lights[GL_LIGHT0][GL_DIFFUSE];
   // Stops the test here if no diffuse colour was sent, since the lines below index into it.
   ASSERT_EQ(diffuse.size(), 4u);
   EXPECT_EQ(LightManager::getAdaptiveSelfIlluminationColour(), ColorF(diffuse[0], diffuse[1], diffuse[2], 1));
   // The diffuse is the colour times one minus the ambient: 0.7 * (1 - 0.3) = 0.49. The
   // self-illumination colour has to equal what GL received, not the sun's undimmed 0.7.
   EXPECT_FLOAT_EQ(diffuse[0], 0.7f * 0.7f);
}

TEST_F(LightManagerTest, AZoneRestrictedLightNeverReachesAnObjectInNoZone)
{
   LightRecord* restricted = own(makeLight(LightRecord::Point, Point3F(0, 2, 0), 20, ColorF(1, 1, 1, 1)));
   // Limits the light to zone 0. It is near and bright enough to be chosen otherwise, so only the
   // zone rule can keep it out.
   restricted->diffuseRestrictZone = true;
   restricted->zones[0] = 0;
   LitBox* object = addLitBox(0.5f); // no scene graph here: the object lies in no zone
   object->hasGround = false;
   LightManager manager;
   manager.registerLights(false);
   manager.setupObjectLights(object);
   EXPECT_TRUE(manager.getBestLights().empty());
   // The value -2 in the first entry stands for no zone at all and matches no zone number, zone 0
   // included.
   EXPECT_EQ(LightManager::getTargetZone(0), -2);
   // An interior is never filtered by zone.
   InteriorInstance interior;
   // Naming an interior as the target leaves no target set, so no zones remain to compare with,
   // and the same restricted light now scores above zero.
   LightManager::setLightingTarget(true, &interior);
   EXPECT_FALSE(LightManager::hasLightingTarget());
   EXPECT_GT(manager.scoreLight(restricted, &interior, object->getWorldBox(), Point3F(0, 0, 0), 1, true), 0);
}

/// A static light above an object with a small occluder in the ray to the object's +x face:
/// quality 0 casts seven rays (one blocked), 1 skips the far side's samples, 2 casts the centre's
/// ray alone, 3 casts none. The cache keeps each answer until a stamp changes.
TEST_F(LightManagerTest, OcclusionRaysByQualityAreCachedUntilAStampChanges)
{
   LightRecord* light = own(makeLight(LightRecord::StaticPoint, Point3F(0, 0, 10), 30, ColorF(1, 1, 1, 1)));
   LitBox* object = addLitBox(1.0f);
   // The ray from (0, 0, 10) to the +x face's centre at (1, 0, 0) passes (0.5, 0, 5), the middle
   // of this box. The rays to the centre and the z faces stay at x = 0 and the one to the -x face
   // is at x = -0.5 there, so all of them miss.
   TestBox* occluder = addOccluder(Box3F(0.3f, -0.2f, 4.8f, 0.7f, 0.2f, 5.2f));
   LightManager manager;
   manager.registerLights(false);
   const struct
   {
      S32 quality;
      // One blocked ray of seven leaves 6/7. Without the far side's sample there are six rays, and
      // 5/6 is left. The centre's ray is clear, so quality 2 sees the light in full.
      F32 visibility;
   } cases[] = {{0, 1.0f - 1.0f / 7.0f}, {1, 1.0f - 1.0f / 6.0f}, {2, 1.0f}, {3, 1.0f}};
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c.quality);
      Con::setIntVariable("$pref::LightManager::qfDynamicLightingOcclusionQuality", c.quality);
      // Without this the answer cached for the previous quality would be returned, as neither the
      // light nor the object has changed.
      LightManager::forgetObject(object->getId());
      // A value that no case expects, so a result of 1 shows that the scoring wrote it, even at
      // quality 3 where no ray is cast.
      light->visibility = 0.5f;
      manager.scoreLight(light, object, object->getWorldBox(), Point3F(0, 0, 0), mSqrt(3.0f), false);
      EXPECT_FLOAT_EQ(light->visibility, c.visibility);
      // The object's own box never blocks its rays.
      EXPECT_EQ(object->getCollisionDisableCount(), 0);
      // One entry for the one pair of light and object, however many rays were cast. Quality 3
      // tests nothing and therefore stores nothing.
      EXPECT_EQ(LightManager::getOcclusionEntryCount(), c.quality < 3 ? 1u : 0u);
   }

   // Quality 0 again, then the occluder goes: the cache keeps 6/7 until the light's stamp moves.
   Con::setIntVariable("$pref::LightManager::qfDynamicLightingOcclusionQuality", 0);
   LightManager::forgetObject(object->getId());
   // Scores again and returns the visibility left in the record, whether it came from new rays or
   // from the cache.
   const auto score = [&] {
      manager.scoreLight(light, object, object->getWorldBox(), Point3F(0, 0, 0), mSqrt(3.0f), false);
      return light->visibility;
   };
   EXPECT_FLOAT_EQ(score(), 6.0f / 7.0f);
   // Deleting an occluder changes no stamp on the light or on the object, so the next call still
   // returns the old 6/7.
   removeBox(occluder);
   EXPECT_FLOAT_EQ(score(), 6.0f / 7.0f);
   light->changeStamp++;
   EXPECT_EQ(score(), 1.0f);
   // A moved object is tested again too: this occluder stands in the rays to the centre and to
   // both z faces.
   addOccluder(Box3F(-0.2f, -0.2f, 4.8f, 0.2f, 0.2f, 5.2f));
   // The same placement as before, but setting it counts as a move. Adding the occluder alone
   // would leave the cached answer of 1 in force.
   MatrixF placement(true);
   object->setTransform(placement);
   // Three of the seven rays run straight down the z axis and are blocked. The rays to the side
   // faces are about 0.5 off the axis at that height, outside the box's 0.2, so four remain.
   EXPECT_FLOAT_EQ(score(), 4.0f / 7.0f);
   // An object without the option, or a light that casts no shadows, is not tested.
   object->setOcclusion(false);
   // The second occluder is still there and the cached answer is now stale, so a new test would
   // give 4/7 again. A result of 1 means that no test was made.
   light->changeStamp++;
   EXPECT_EQ(score(), 1.0f);
   // Its entries go with the object.
   ASSERT_EQ(LightManager::getOcclusionEntryCount(), 1u);
   // The entry outlived the switched-off option and goes only when the object is deleted. A
   // leftover entry would otherwise remain for an object that no longer exists.
   removeBox(object);
   EXPECT_EQ(LightManager::getOcclusionEntryCount(), 0u);
}

TEST_F(LightManagerTest, TextureCombiningDoublesTheColourUnlessTheBloomPassRuns)
{
   // The capabilities are global to the program. They are put back at the end, which is always
   // reached since the checks in between do not stop the test.
   const GLCapabilities saved = gGLCaps;
   gGLCaps.multitexture = gGLCaps.textureEnvCombine = true;
   gGLCaps.disableARBMultitexture = gGLCaps.disableEXTTexEnvCombine = false;
   gGLCaps.textureUnits = 4;
   const std::string scale = "glTexEnvi " + LightingGL::hex(GL_TEXTURE_ENV) + " " + LightingGL::hex(GL_RGB_SCALE);
   LightManager::setupTextureCombine();
   // Only the last call is compared: the colour scale is set at the end of the setup, and 2
   // doubles the result of the combine stage.
   EXPECT_EQ(gl.log.back(), scale + " 0x2");
   LightManager::setBloomPassActive(true);
   LightManager::setupTextureCombine();
   EXPECT_EQ(gl.log.back(), scale + " 0x1");
   // The bloom flag is static, so left on it would keep the scale at 1 for tests that run later.
   LightManager::setBloomPassActive(false);
   LightManager::resetTextureCombine();
   EXPECT_EQ(gl.log.back(),
             "glTexEnvi " + LightingGL::hex(GL_TEXTURE_ENV) + " " + LightingGL::hex(GL_TEXTURE_ENV_MODE) + " " +
                LightingGL::hex(GL_REPLACE));
   EXPECT_TRUE(LightManager::useBlendedTerrainLighting());
   EXPECT_TRUE(LightManager::useDetailMaps());
   // Detail maps need the fourth texture unit, whereas blended terrain lighting still works with
   // three.
   gGLCaps.textureUnits = 3;
   EXPECT_TRUE(LightManager::useBlendedTerrainLighting());
   EXPECT_FALSE(LightManager::useDetailMaps());
   // The disable flag wins over the reported extension: multitexture is still true here, yet the
   // setup sends nothing to GL.
   gGLCaps.disableARBMultitexture = true;
   gl.log.clear();
   LightManager::setupTextureCombine();
   EXPECT_TRUE(gl.log.empty());
   EXPECT_FALSE(LightManager::useBlendedTerrainLighting());
   gGLCaps = saved;
}

// SetUp has already installed the defaults, so the test reads them first, then changes some from
// script and constructs a manager to see that the changes survive.
TEST_F(LightManagerTest, PreferencesStartAtTheirDefaultsAndASecondManagerKeepsWhatScriptSet)
{
   const struct
   {
      const char* name;
      // Compared as text, the form in which script reads a variable, so a default of 1 has to
      // print as "1" and not as "1.0".
      const char* value;
   } defaults[] = {
      {"$pref::LightManager::qfDynamicParticleSystemLighting", "1"},
      {"$pref::LightManager::qfBlendedTerrainDynamicLighting", "1"},
      {"$pref::LightManager::qfMaxBestLights", "10"},
      {"$pref::LightManager::qfLightingProfileQuality", "0"},
      {"$pref::LightManager::qfLightingProfileAllowShadows", "1"},
      {"$pref::LightManager::qfUseDynamicShadows", "1"},
      {"$pref::LightManager::qfDynamicLightingOcclusionQuality", "3"},
      {"$pref::LightManager::qfDynamicShadowQuality", "0"},
      {"$pref::LightManager::qfMultipleDynamicShadows", "1"},
      {"$LightManager::qfInGUIEditor", "0"},
      {"$pref::Interior::qfDetailMaps", "1"},
      {"$SceneLighting::qfFilterRelight", "0"},
      {"$SceneLighting::qfFilterRelightVisible", "1"},
      {"$SceneLighting::qfFilterRelightByDistance", "1"},
      {"$SceneLighting::qfFilterRelightByDistanceRadius", "60"},
   };
   for (const auto& d : defaults)
      EXPECT_EQ(eval(d.name), d.value) << d.name;
   run("$pref::LightManager::qfMaxBestLights = 4; $pref::LightManager::qfDynamicLightingOcclusionQuality = 1;"
       "$SceneLighting::qfFilterRelightByDistanceRadius = 12.5;");
   LightManager second;
   EXPECT_EQ(eval("$pref::LightManager::qfMaxBestLights"), "4");
   EXPECT_EQ(eval("$pref::LightManager::qfDynamicLightingOcclusionQuality"), "1");
   // The typed getters must agree with the script variables, and the radius keeps its fraction.
   EXPECT_EQ(LightManager::getMaxBestLights(), 4);
   EXPECT_EQ(LightManager::getRelightFilter().radius, 12.5f);
   // TearDown restores the other two preferences but not this radius.
   run("$SceneLighting::qfFilterRelightByDistanceRadius = 60;");
}
