// The lighting models on the float32 reference beside this test: attenuation at a light's
// radius and at its own place, the reach, both surface contributions over a grid of points,
// normals and light kinds, the choice of a model by name, and the two console functions.
#include "../console/simTestFixture.h"
#include "lightingReference.h"
#include "lightingSystem/lightManager.h"
#include "lightingSystem/qfLightingModel.h"
#include <cmath>
#include <string>

namespace
{
namespace ref = lightingReference;

// Only changes the type: each component is copied as it is, so no rounding enters the exact
// comparisons with the reference.
ref::Vec vec(const Point3F& p)
{
   return {p.x, p.y, p.z};
}

// The reference sees a light only through the fields copied here. If a model starts to read
// another field of the record, copy it here too, or the reference computes without it. The model
// is not part of the copy; callers pass its index separately.
ref::Light refLight(const LightRecord& record)
{
   ref::Light light;
   light.type = record.type;
   light.position = vec(record.position);
   light.direction = vec(record.direction);
   light.colour = {record.colour.red, record.colour.green, record.colour.blue, record.colour.alpha};
   light.ambient = {record.ambient.red, record.ambient.green, record.ambient.blue, record.ambient.alpha};
   light.radius = record.radius;
   light.spotAngle = record.spotAngle;
   light.localAmbientAmount = record.localAmbientAmount;
   light.smoothSpotLight = record.smoothSpotLight;
   light.doubleSidedAmbient = record.doubleSidedAmbient;
   light.useNormals = record.useNormals;
   return light;
}

// A white light at full alpha. Fields not set here, such as direction, ambient and the switches,
// keep the record's defaults, and some tests below rely on that.
LightRecord pointAt(const Point3F& position, F32 radius, S32 type = LightRecord::Point)
{
   LightRecord light;
   light.type = type;
   light.position = position;
   light.radius = radius;
   light.colour.set(1, 1, 1, 1);
   return light;
}

/// The intensity of a model for a light at a point, the model bound as callers bind it.
F32 intensityOf(U32 model, LightRecord& light, const Point3F& point)
{
   // The manager hands out shared model objects, so the light must be bound before the query and
   // released after it; otherwise the model would still point at a caller's local record.
   qfLightingModel* m = qfLightingModelManager::getModel(model);
   m->setLight(&light);
   const F32 intensity = m->getIntensity(&light, point);
   m->reset();
   return intensity;
}

// Exact equality on purpose, alpha included: one differing bit in a nonzero value fails. A NaN
// equals nothing, so it fails here even if both sides produce it.
bool same(const ColorF& engine, const ref::Colour& reference)
{
   return engine.red == reference.r && engine.green == reference.g && engine.blue == reference.b &&
          engine.alpha == reference.a;
}

// Needed besides the equality check, because two equal infinities compare as the same.
bool finite(const ColorF& c)
{
   return std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) && std::isfinite(c.alpha);
}

class LightingModelTest : public SimTest
{
protected:
   // Runs before each test of the fixture, and two of them expect exactly six models, so
   // registering again must not leave more than that.
   void SetUp() override
   {
      SimTest::SetUp();
      qfLightingModelManager::registerModels();
   }
};
} // namespace

TEST_F(LightingModelTest, SixModelsInTheirOrderFallOffAsTheirTermsSay)
{
   // Fatal if it fails, because the two tables below have six entries and are indexed by model
   // number.
   ASSERT_EQ(qfLightingModelManager::getModelCount(), 6u);
   // At the light's radius: 1, 1/6, 1/2, 1/11, 1/2, 1/11; at its own place 1000000 without a
   // constant term, 1 with one.
   const F32 atRadius[6] = {1.0f, 1.0f / 6.0f, 0.5f, 1.0f / 11.0f, 0.5f, 1.0f / 11.0f};
   // At distance zero a model without a constant term would divide by zero; a large finite value
   // is expected instead of infinity.
   const F32 atLight[6] = {1000000.0f, 1000000.0f, 1.0f, 1.0f, 1.0f, 1.0f};
   for (U32 model = 0; model < 6; model++)
   {
      SCOPED_TRACE(qfLightingModelManager::getModel(model)->getName());
      // The radii 0 and -1 are degenerate: the tables do not cover them, so the engine only has to
      // give exactly what the reference gives.
      for (F32 radius : {10.0f, 3.0f, 0.0f, -1.0f})
      {
         LightRecord light = pointAt(Point3F(0, 0, 0), radius);
         // One point at the radius along x, one at the light itself and one off every axis, at
         // distance sqrt(4 + 25 + 49), about 8.83. With radius 0 the first two coincide.
         for (const Point3F& at : {Point3F(radius, 0, 0), Point3F(0, 0, 0), Point3F(2, 5, -7)})
            EXPECT_EQ(intensityOf(model, light, at), ref::intensity(int(model), refLight(light), vec(at)))
               << radius << " at " << at.x << " " << at.y << " " << at.z;
      }
      // The light is away from the origin, so a model that measured from the origin instead of
      // from the light would fail. From x = 1 to x = 11 is exactly the radius of 10.
      LightRecord ten = pointAt(Point3F(1, 2, 3), 10);
      EXPECT_FLOAT_EQ(intensityOf(model, ten, Point3F(11, 2, 3)), atRadius[model]);
      EXPECT_FLOAT_EQ(intensityOf(model, ten, Point3F(1, 2, 3)), atLight[model]);
      // Vector lights are half strength everywhere.
      LightRecord sun;
      // Relies on a default-constructed record being a vector light; neither position nor radius
      // is set.
      EXPECT_EQ(intensityOf(model, sun, Point3F(5, 5, 5)), 0.5f);
   }
}

TEST_F(LightingModelTest, TheStockReachIsWhereTheLightFallsToATenthOrTo1Over255)
{
   LightRecord light = pointAt(Point3F(0, 0, 0), 10);
   for (U32 model = 0; model < 6; model++)
   {
      qfLightingModel* m = qfLightingModelManager::getModel(model);
      m->setLight(&light);
      for (bool tenth : {false, true})
      {
         const F32 stock = ref::stockRadius(int(model), refLight(light), tenth);
         // The second argument asks for the stock rule. Only model 1 answers differently without
         // it, and then it ignores the tenth switch as well.
         EXPECT_EQ(m->getRadius(tenth, true), stock) << model;
         // The advanced model's own reach is the radius.
         EXPECT_EQ(m->getRadius(tenth, false), model == 1 ? 10.0f : stock) << model;
      }
      m->reset();
   }
   qfLightingModel* stock = qfLightingModelManager::getStockModel();
   stock->setLight(&light);
   // Stock attenuation here is 100 / d², so a tenth is reached at 10 x sqrt(10) = 31.6228. The
   // exact 1/255 would give 159.6872; the expected 159.6886 belongs to a slightly smaller
   // threshold, and the tolerance is tight enough to tell them apart.
   EXPECT_NEAR(stock->getRadius(false, false), 159.6886f, 1e-4f);
   EXPECT_NEAR(stock->getRadius(true, false), 31.6228f, 1e-4f);
   // Constant, linear and quadratic terms: 1 / (0.01 x d²) gives 1 at distance 10 and 1/100 at
   // distance 100.
   EXPECT_EQ(stock->getAttenuation(), Point3F(0, 0, 0.01f));
   stock->reset();
   EXPECT_FALSE(stock->isBound());
}

TEST_F(LightingModelTest, BoxReachStockByVisibleColourAdvancedByRadius)
{
   const struct
   {
      const char* name;
      U32 model;
      // Except for the box around the light, each box straddles the x axis, so its distance from
      // the light at the origin is simply its smallest x.
      Box3F box;
      // Brightness decides for the stock model: at distance 100, red 1.0 arrives as 0.01, above
      // 1/255 (about 0.0039), while red 0.3 arrives as 0.003, below it.
      F32 red;
      bool reached;
   } cases[] = {
      // Stock, radius 10: at distance 10 the attenuation is 1; at 100 it is 1/100.
      {"stock, a box at the radius", 0, Box3F(10, -1, -1, 12, 1, 1), 1.0f, true},
      {"stock, far but bright enough", 0, Box3F(100, -1, -1, 102, 1, 1), 1.0f, true},
      {"stock, far and too dim to show", 0, Box3F(100, -1, -1, 102, 1, 1), 0.3f, false},
      {"stock, the light inside the box", 0, Box3F(-1, -1, -1, 1, 1, 1), 0.01f, true},
      {"advanced, inside the radius", 1, Box3F(9, -1, -1, 12, 1, 1), 1.0f, true},
      {"advanced, beyond the radius", 1, Box3F(10.5f, -1, -1, 12, 1, 1), 1.0f, false},
   };
   for (const auto& c : cases)
   {
      LightRecord light = pointAt(Point3F(0, 0, 0), 10);
      light.colour.set(c.red, 0, 0, 1);
      qfLightingModel* m = qfLightingModelManager::getModel(c.model);
      m->setLight(&light);
      EXPECT_EQ(m->getBoxIntensity(c.box), c.reached) << c.name;
      m->reset();
   }
}

/// Both contributions over a grid: points around the light, normals towards, across and away,
/// every kind of light, with and without their switches; each equals the reference bit for bit
/// and stays finite.
TEST_F(LightingModelTest, SurfaceContributionsMatchTheReferenceOverAGrid)
{
   const S32 types[] = {LightRecord::Point, LightRecord::Spot, LightRecord::Vector, LightRecord::StaticPoint,
                        LightRecord::StaticSpot};
   // The fourth normal is not of unit length and the last is zero, so a model that normalises
   // without a guard would show up as a NaN.
   const Point3F normals[] = {Point3F(0, 0, 1), Point3F(0, 0, -1), Point3F(1, 0, 0), Point3F(0.3f, -2, 0.7f),
                              Point3F(0, 0, 0)};
   U32 compared = 0;
   // Models 3 and 5 are not in this grid; their attenuation is compared with the reference in the
   // fall-off test, which runs all six.
   for (U32 model : {0u, 1u, 2u, 4u})
      for (S32 type : types)
         for (F32 angle : {0.0f, 40.0f, 90.0f})
            for (U32 switches = 0; switches < 8; switches++)
            {
               // The light hangs 4 above the plane of the grid with radius 6, so points fall on
               // both sides of the radius: about 4.04 away at the grid's centre, about 9.55 at the
               // corner (-6, -6).
               LightRecord light = pointAt(Point3F(0.5f, -0.25f, 4), 6, type);
               light.colour.set(0.9f, 0.6f, 0.3f, 1);
               light.ambient.set(0.2f, 0.1f, 0.05f, 1);
               light.direction.set(0, 0, 1); // cones open downwards
               light.spotAngle = angle;
               // Bit 1 drives both the local ambient amount and the smooth cone edge, so those two
               // are tested together and never apart.
               light.localAmbientAmount = (switches & 1) ? 0.25f : 0.0f;
               light.doubleSidedAmbient = (switches & 2) != 0;
               // Inverted: a set bit turns normals off, so switches 0 is the plain case with
               // normals in use.
               light.useNormals = (switches & 4) == 0;
               light.smoothSpotLight = (switches & 1) != 0;
               qfLightingModel* m = qfLightingModelManager::getModel(model);
               m->setLight(&light);
               // The order used throughout: bind the light, prepare, light any number of points,
               // then reset.
               m->prepare();
               // Both steps are exact in binary floating point, so the loops reach 6 exactly and
               // give 9 x 5 points.
               for (F32 x = -6; x <= 6; x += 1.5f)
                  for (F32 y = -6; y <= 6; y += 3)
                     for (const Point3F& normal : normals)
                     {
                        const Point3F p(x, y, 0);
                        // Filled with -1 so that an output the model fails to write shows up as a
                        // mismatch instead of passing by chance.
                        ColorF diffuse(-1, -1, -1, -1), ambient(-1, -1, -1, -1);
                        Point3F direction(-1, -1, -1);
                        m->lightPoint(p, normal, diffuse, ambient, direction);
                        // The advanced model has a reference function of its own; the others share
                        // one that takes the model's index.
                        const ref::Lit expected = model == 1
                                                     ? ref::advancedPoint(refLight(light), vec(p), vec(normal))
                                                     : ref::stockPoint(int(model), refLight(light), vec(p), vec(normal));
                        SCOPED_TRACE(std::string(m->getName()) + " type " + std::to_string(type) + " angle " +
                                     std::to_string(angle) + " switches " + std::to_string(switches));
                        ASSERT_TRUE(same(diffuse, expected.diffuse)) << x << " " << y;
                        ASSERT_TRUE(same(ambient, expected.ambient)) << x << " " << y;
                        ASSERT_TRUE(direction.x == expected.direction.x && direction.y == expected.direction.y &&
                                    direction.z == expected.direction.z);
                        ASSERT_TRUE(finite(diffuse) && finite(ambient));
                        compared++;
                     }
               m->reset();
            }
   // Guards against loops that silently run empty. The full grid makes 4 x 5 x 3 x 8 x 225 =
   // 108000 comparisons.
   EXPECT_GT(compared, 10000u);
}

TEST_F(LightingModelTest, OnlyStaticSpotLightsHaveACone)
{
   for (U32 model : {0u, 1u})
   {
      // A narrow cone pointing down from z = 4; the point lies well off its axis.
      for (S32 type : {LightRecord::Spot, LightRecord::StaticSpot})
      {
         // Seen from the light, (3, 0, 0) lies atan(3/4), about 37 degrees, off the axis and so
         // outside a 10 degree cone, but its distance of 5 is well within the radius. Only the
         // cone can darken it.
         LightRecord light = pointAt(Point3F(0, 0, 4), 20, type);
         // The direction is not set, so this test depends on the record's default axis being the
         // downward one.
         light.spotAngle = 10;
         qfLightingModel* m = qfLightingModelManager::getModel(model);
         m->setLight(&light);
         m->prepare();
         // Starts at zero, so red above zero can only come from the model.
         ColorF diffuse(0, 0, 0, 0), ambient;
         Point3F direction;
         m->lightPoint(Point3F(3, 0, 0), Point3F(0, 0, 1), diffuse, ambient, direction);
         EXPECT_EQ(diffuse.red > 0.0f, type == LightRecord::Spot) << model << " " << type;
         m->reset();
      }
      // A cone of angle 0 lights exactly along its axis and nowhere else, without a NaN.
      LightRecord pin = pointAt(Point3F(0, 0, 4), 20, LightRecord::StaticSpot);
      pin.spotAngle = 0;
      qfLightingModel* m = qfLightingModelManager::getModel(model);
      m->setLight(&pin);
      m->prepare();
      ColorF onAxis(0, 0, 0, 0), offAxis(0, 0, 0, 0), ambient;
      Point3F direction;
      m->lightPoint(Point3F(0, 0, 0), Point3F(0, 0, 1), onAxis, ambient, direction);
      m->lightPoint(Point3F(0.5f, 0, 0), Point3F(0, 0, 1), offAxis, ambient, direction);
      EXPECT_GT(onAxis.red, 0.0f) << model;
      EXPECT_TRUE(finite(onAxis));
      EXPECT_EQ(offAxis.red, 0.0f) << model;
      m->reset();
   }
}

TEST_F(LightingModelTest, TheStockVectorLightGivesItsAmbientTheAdvancedOneAShareOfItsColour)
{
   LightRecord sun;
   sun.direction.set(0, 0, -1);
   sun.colour.set(0.8f, 0.8f, 0.8f, 1);
   sun.ambient.set(0.3f, 0.2f, 0.1f, 1);
   sun.localAmbientAmount = 0.5f;
   for (U32 model : {0u, 1u})
   {
      qfLightingModel* m = qfLightingModelManager::getModel(model);
      m->setLight(&sun);
      m->prepare();
      ColorF diffuse, ambient;
      Point3F direction;
      m->lightPoint(Point3F(0, 0, 0), Point3F(0, 0, 1), diffuse, ambient, direction);
      // Stock passes the light's ambient through and ignores the local amount. Advanced ignores
      // that ambient and scales the whole colour, alpha included: 0.8 x 0.5 = 0.4 and 1 x 0.5 =
      // 0.5.
      EXPECT_EQ(ambient, model == 0 ? sun.ambient : ColorF(0.4f, 0.4f, 0.4f, 0.5f)) << model;
      m->reset();
   }
}

TEST_F(LightingModelTest, AModelIsChosenByItsNameInEitherFormElseTheStockModel)
{
   // A name matches in its short or its full form, exactly: different case, a trailing space, an
   // empty string and null all fall back to model 0.
   const struct
   {
      const char* name;
      U32 index;
   } cases[] = {
      {"Near Linear", 4},
      {"QF - Near Linear (Glowmere)", 4},
      {"Inverse Square Fast Falloff", 3},
      {"QF - Original Advanced (Glowmere)", 1},
      {"near linear", 0},
      {"QF - near Linear (Glowmere)", 0},
      {"Near Linear ", 0},
      {"", 0},
      {nullptr, 0},
   };
   for (const auto& c : cases)
      EXPECT_EQ(qfLightingModelManager::getModel(c.name), qfLightingModelManager::getModel(c.index))
         << (c.name ? c.name : "null");
   // A long name is compared, never formatted into a buffer of a fixed size.
   const std::string longName(255, 'N');
   EXPECT_EQ(qfLightingModelManager::getModel(longName.c_str()), qfLightingModelManager::getStockModel());
   // The wrapped form is 5 + 255 + 11 = 271 characters long, more than a 256-byte buffer would
   // hold.
   const std::string longForm = "QF - " + longName + " (Glowmere)";
   EXPECT_EQ(qfLightingModelManager::getModel(longForm.c_str()), qfLightingModelManager::getStockModel());
}

TEST_F(LightingModelTest, ScriptCountsTheModelsAndNamesThemByAnUnsignedIndex)
{
   EXPECT_EQ(eval("qfLightingModelCount()"), "6");
   const struct
   {
      // Read as unsigned, -1 becomes 4294967295 and is past the end like 6, so both give an empty
      // name. A signed index would slip under a check against the count alone.
      const char* index;
      const char* name;
   } cases[] = {
      {"0", "QF - Original Stock (Glowmere)"},
      {"1", "QF - Original Advanced (Glowmere)"},
      {"3", "QF - Inverse Square Fast Falloff (Glowmere)"},
      {"5", "QF - Near Linear Fast Falloff (Glowmere)"},
      {"6", ""},
      {"-1", ""},
   };
   for (const auto& c : cases)
      EXPECT_EQ(eval(std::string("qfLightingModelName(") + c.index + ")"), c.name) << c.index;
}

TEST_F(LightingModelTest, TheColourScaleTintsWhatModelsHandGL)
{
   LightRecord light = pointAt(Point3F(0, 0, 0), 5);
   light.colour.set(0.5f, 1.0f, 0.25f, 1);
   // The scale is static state shared by every model, so the test puts it back to white at its
   // end; otherwise later tests would read tinted colours. It multiplies per channel: 0.5 x 2 = 1,
   // 1 x 0.5 = 0.5, 0.25 x 1 = 0.25, and alpha 1 x 0.75 = 0.75.
   LightManager::setColourScale(ColorF(2, 0.5f, 1, 0.75f));
   // The cast is unchecked and holds only while the stock model derives from the GL base class.
   qfLightingModelGLBase* m = static_cast<qfLightingModelGLBase*>(qfLightingModelManager::getStockModel());
   m->setLight(&light);
   EXPECT_EQ(m->getGLDiffuse()[0], 1.0f);
   EXPECT_EQ(m->getGLDiffuse()[1], 0.5f);
   EXPECT_EQ(m->getGLDiffuse()[2], 0.25f);
   EXPECT_EQ(m->getGLDiffuse()[3], 0.75f);
   m->reset();
   LightManager::setColourScale(ColorF(1, 1, 1, 1));
}
