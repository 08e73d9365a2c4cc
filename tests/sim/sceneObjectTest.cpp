/*
 * Checks how a scene object's placement spreads to the state derived from it: world box and
 * sphere, inverse matrix, render copies, container bins and, on ghosts, the ambient light cache.
 * Most tests place a box through the fixture, move, scale or turn it from code or script, then
 * compare the derived values with numbers worked out by hand. Bins are checked twice, by the refs
 * an object holds and by searching the server container. The ambient colour tests run on the
 * simulated platform clock, so the order of samples, clock steps and colour requests decides their
 * results.
 */
#include "sceneTestObjects.h"

#include "math/mQuat.h"
#include "platform/platform.h"

#include <cstring>

namespace
{
// The default tolerance allows for float rounding in values that passed through a matrix. Tests
// that turn an object by a rounded angle pass a wider one.
void expectPoint(const Point3F& actual, const Point3F& expected, F32 tolerance = 1e-4f)
{
   EXPECT_NEAR(actual.x, expected.x, tolerance);
   EXPECT_NEAR(actual.y, expected.y, tolerance);
   EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expectBox(const Box3F& actual, const Box3F& expected, F32 tolerance = 1e-4f)
{
   expectPoint(actual.min, expected.min, tolerance);
   expectPoint(actual.max, expected.max, tolerance);
}

/// A world object that is added but never put into the scene.
class LooseObject : public SceneObject
{
public:
   // Half extents of 1, 2 and 3 differ per axis, so swapped axes would show in the world box.
   LooseObject() { mObjectBox.set(Point3F(-1, -2, -3), Point3F(1, 2, 3)); }
};
} // namespace

// The box spans 1, 2 and 3 units either side of its origin, so the sphere reaches a corner at
// sqrt(1 + 4 + 9) = sqrt(14). The world transform is the inverse of the placement, which is why
// its position is the negated one. The render values must match straight after adding, before any
// move.
TEST_F(SceneTest, AddingComputesTheWorldBoxSphereAndRenderSet)
{
   TestBox* box = addBox(Box3F(-1, -2, -3, 1, 2, 3), Point3F(10, 20, 30));
   expectBox(box->getWorldBox(), Box3F(9, 18, 27, 11, 22, 33));
   expectPoint(box->getWorldSphere().center, Point3F(10, 20, 30));
   EXPECT_NEAR(box->getWorldSphere().radius, std::sqrt(14.0f), 1e-5f);
   expectBox(box->getRenderWorldBox(), box->getWorldBox());
   expectPoint(box->getRenderPosition(), Point3F(10, 20, 30));
   expectPoint(box->getWorldTransform().getPosition(), Point3F(-10, -20, -30));
}

// Placement and boxes must follow a move even when no container holds the object, and no bin refs
// may appear as a side effect. The change count stays 0 because this object is not a ghost.
TEST_F(SceneTest, SetTransformOutsideTheSceneOnlyMovesPlacementAndBoxes)
{
   LooseObject* object = new LooseObject;
   ASSERT_TRUE(object->registerObject());
   object->setPosition(Point3F(100, 0, 0));
   EXPECT_EQ(object->getContainer(), nullptr);
   EXPECT_EQ(Container::getBinRefCount(object), 0u);
   expectBox(object->getWorldBox(), Box3F(99, -2, -3, 101, 2, 3));
   expectPoint(object->getWorldTransform().getPosition(), Point3F(-100, 0, 0));
   EXPECT_EQ(object->getTransformChangeCount(), 0);
   // The object is not in mBoxes, so TearDown would not delete it.
   object->deleteObject();
}

// A move must take the object out of its old bins as well as file it in the new ones; a stale ref
// would let searches at the old place still reach it.
TEST_F(SceneTest, SetTransformInTheSceneRefilesTheBins)
{
   TestBox* box = addWorldBox(0, 0, 0, 10, 10, 10);
   EXPECT_EQ(gServerContainer.getBinIndexOfRef(box, 0), 0u);
   box->setPosition(Point3F(200, 300, 0)); // bins (3, 4)
   ASSERT_EQ(Container::getBinRefCount(box), 1u);
   // A bin index is row * 16 + column. With bins 64 units wide, x 200..210 lies in column 3 and y
   // 300..310 in row 4, which gives 67.
   EXPECT_EQ(gServerContainer.getBinIndexOfRef(box, 0), 4u * 16 + 3);
   EXPECT_EQ(findInBox(gServerContainer, Box3F(0, 0, 0, 10, 10, 10)).size(), 0u);
   EXPECT_EQ(findInBox(gServerContainer, Box3F(205, 305, 5, 206, 306, 6)).size(), 1u);
}

// Scaling works about the object's position, not the middle of its box. The centred box grows
// evenly, from 90..110 to 80..120 in x, while the one with its corner at the origin grows away
// from it, from 0..40 to 0..80.
TEST_F(SceneTest, SetScaleDoublesTheBoxAboutThePositionRefilesAndMarksBitOne)
{
   NetObject::collectDirtyMasks();
   TestBox* centred = addBox(Box3F(-10, -10, -10, 10, 10, 10), Point3F(100, 100, 0));
   centred->setScale(Point3F(2, 2, 2));
   expectBox(centred->getWorldBox(), Box3F(80, 80, -20, 120, 120, 20));
   EXPECT_EQ(centred->getDirtyMask() & 1u, 1u);

   TestBox* corner = addWorldBox(0, 0, 0, 40, 40, 40); // bin (0, 0)
   ASSERT_EQ(Container::getBinRefCount(corner), 1u);
   corner->setScale(Point3F(2, 2, 2)); // 0..80: bins 0 and 1 on both axes
   // The span 0..80 crosses the bin edge at 64 on both axes, so the object needs 2 * 2 = 4 refs.
   // Entries 1 and 3 of the bin extent are the last bins on the two axes.
   EXPECT_EQ(Container::getBinRefCount(corner), 4u);
   EXPECT_EQ(corner->binExtent()[1], 1);
   EXPECT_EQ(corner->binExtent()[3], 1);
   // This search lies wholly outside the unscaled 0..40 box, so a hit proves that both the box and
   // the bins were renewed.
   EXPECT_EQ(findInBox(gServerContainer, Box3F(70, 70, 70, 75, 75, 75)), std::vector<SceneObject*>{corner});
   NetObject::collectDirtyMasks();
}

// The server object makes the same moves as the ghost, yet its count stays 0 and its ambient cache
// is not marked dirty.
TEST_F(SceneTest, OnlyGhostsCountTransformChanges)
{
   TestBox* server = addWorldBox(0, 0, 0, 1, 1, 1);
   TestBox* ghost = new TestBox(Box3F(0, 0, 0, 1, 1, 1));
   ghost->makeGhost();
   ASSERT_TRUE(ghost->registerObject());
   mBoxes.push_back(ghost);
   // Read after registration, so that the difference measures the three moves alone.
   const S32 before = ghost->getTransformChangeCount();
   for (int i = 0; i < 3; i++)
   {
      server->setPosition(Point3F(F32(i), 0, 0));
      ghost->setPosition(Point3F(F32(i), 0, 0));
   }
   EXPECT_EQ(server->getTransformChangeCount(), 0);
   EXPECT_EQ(ghost->getTransformChangeCount(), before + 3);
   EXPECT_TRUE(ghost->getAmbientCache().dirty);
   EXPECT_FALSE(server->getAmbientCache().dirty);
}

namespace
{
/// A test box that can be moved the translation-only way.
class TranslatedBox : public TestBox
{
public:
   using TestBox::TestBox;
   using SceneObject::setTranslation;
};

// Compares bytes rather than values, since == treats 0 and -0 as equal and would hide a difference
// in the sign of a zero.
void expectSameBits(const MatrixF& actual, const MatrixF& expected)
{
   EXPECT_EQ(std::memcmp(actual.m, expected.m, sizeof(actual.m)), 0)
      << "position " << actual.getPosition().x << " " << actual.getPosition().y << " " << actual.getPosition().z;
}
} // namespace

// The translation-only move must leave exactly what setTransform of the unturned matrix leaves:
// both matrices and their render copies bit for bit, the boxes, spheres and bins, whatever the
// object was turned to before and whatever its scale.
TEST_F(SceneTest, SetTranslationPlacesAsTheUnturnedTransformDoes)
{
   struct Case
   {
      Point3F position;
      Point3F scale;
   };
   // The negative zeros test the sign of zero, and the large coordinates test rounding. In the
   // last case the scale of -2 turns the x span -1..1.5 into -3..2, so minimum and maximum trade
   // places.
   const Case cases[] = {
      {Point3F(100, 200, 3), Point3F(1, 1, 1)},
      {Point3F(-0.0f, -0.0f, 5), Point3F(1, 1, 1)},
      {Point3F(1.0e6f, -2.5e5f, 0.125f), Point3F(1, 1, 1)},
      {Point3F(63.5f, 64.0f, -7), Point3F(1, 1, 1)},     // across a bin edge
      {Point3F(-300.25f, 17, 2), Point3F(-2, 1, 0.5f)}, // a mirrored, uneven scale
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(testing::Message() << c.position.x << " " << c.position.y << " " << c.position.z);
      TestBox* general = new TestBox(Box3F(-1, -2, -3, 1.5f, 2, 3));
      TranslatedBox* translated = new TranslatedBox(Box3F(-1, -2, -3, 1.5f, 2, 3));
      for (TestBox* box : {general, static_cast<TestBox*>(translated)})
      {
         ASSERT_TRUE(box->registerObject());
         mBoxes.push_back(box);
         box->setScale(c.scale);
      }
      // Turns the object first, so that any rotation the translation-only move failed to clear
      // would remain in its matrices and fail the comparison.
      translated->setTransform(MatrixF(Point3F(0.3f, 0.2f, 1.1f), Point3F(5, 6, 7)));
      MatrixF unturned(true);
      unturned.setPosition(c.position);
      general->setTransform(unturned);
      translated->setTranslation(c.position);

      expectSameBits(translated->getTransform(), general->getTransform());
      expectSameBits(translated->getWorldTransform(), general->getWorldTransform());
      expectSameBits(translated->getRenderTransform(), general->getRenderTransform());
      expectSameBits(translated->getRenderWorldTransform(), general->getRenderWorldTransform());
      // The world box and the render box are both held against the general object's world box, so
      // this also proves that the render copy agrees with the world one. The spheres below are
      // checked the same way.
      for (const Box3F* boxes : {&translated->getWorldBox(), &translated->getRenderWorldBox()})
      {
         EXPECT_TRUE(boxes->min.equal(general->getWorldBox().min));
         EXPECT_TRUE(boxes->max.equal(general->getWorldBox().max));
      }
      for (const SphereF* sphere : {&translated->getWorldSphere(), &translated->getRenderWorldSphere()})
      {
         EXPECT_TRUE(sphere->center.equal(general->getWorldSphere().center));
         EXPECT_EQ(sphere->radius, general->getWorldSphere().radius);
      }
      for (U32 i = 0; i < 4; i++)
         EXPECT_EQ(translated->binExtent()[i], general->binExtent()[i]);
      EXPECT_EQ(Container::getBinRefCount(translated), Container::getBinRefCount(general));
   }
}

// The origin is a corner of the box, so turning about the centre (1, 1, 1) has to move the
// position while the centre stays put.
TEST_F(SceneTest, RotateObjTurnsAboutTheWorldBoxCentre)
{
   TestBox* box = addWorldBox(0, 0, 0, 2, 2, 2);
   box->assignName("spinner");
   Con::evaluate("spinner.RotateObj(\"0 0 1.5708\");", false, nullptr);
   // The centre stays; the origin turns about it.
   expectPoint(box->getWorldBox().getCenter(), Point3F(1, 1, 1), 1e-3f);
   // The offset from the centre to the position, with z left out because a turn about z does not
   // change it. A quarter turn carries the position to a neighbouring corner, 2 units from where
   // it began, hence the 1.9 bound below.
   Point3F offset(-1, -1, 0);
   MatrixF(Point3F(0, 0, 1.5708f)).mulV(offset);
   expectPoint(box->getPosition(), Point3F(1, 1, 0) + offset, 1e-3f);
   EXPECT_GT((box->getPosition() - Point3F(0, 0, 0)).len(), 1.9f);
}

// The text is a position, an axis and an angle. When it stops after the position, the current axis
// and angle must survive instead of falling back to no rotation.
TEST_F(SceneTest, ScriptSetTransformKeepsWhatTheTextLeavesOut)
{
   TestBox* box = addWorldBox(-1, -1, -1, 1, 1, 1);
   box->assignName("mover");
   Con::evaluate("mover.setTransform(\"4 5 6 0 0 1 0.5\");", false, nullptr);
   EXPECT_EQ(eval("mover.getTransform()"), "4 5 6 0 0 1 0.5");
   Con::evaluate("mover.setTransform(\"1 2 3\");", false, nullptr);
   EXPECT_EQ(eval("mover.getTransform()"), "1 2 3 0 0 1 0.5");
   EXPECT_EQ(eval("mover.getPosition()"), "1 2 3");
   // The box is symmetric about its origin, so its world centre equals the position however it is
   // turned.
   EXPECT_EQ(eval("mover.getWorldBoxCenter()"), "1 2 3");
}

TEST_F(SceneTest, ScriptGettersAndSetters)
{
   // The box starts at its origin instead of surrounding it, so position (10, 0, 0) and world
   // centre (11, 2, 3) differ and the two getters cannot be confused.
   TestBox* box = addBox(Box3F(0, 0, 0, 2, 4, 6), Point3F(10, 0, 0));
   box->assignName("thing");
   EXPECT_EQ(eval("thing.getObjectBox()"), "0 0 0 2 4 6");
   EXPECT_EQ(eval("thing.getWorldBox()"), "10 0 0 12 4 6");
   // The centre of the world box, not the position.
   EXPECT_EQ(eval("thing.getWorldBoxCenter()"), "11 2 3");
   EXPECT_EQ(eval("thing.getPosition()"), "10 0 0");
   EXPECT_EQ(eval("thing.getForwardVector()"), "0 1 0");
   EXPECT_EQ(eval("thing.getTransform()"), "10 0 0 1 0 0 0");
   EXPECT_EQ(eval("thing.getWorldTransform()"), "-10 -0 -0 1 0 0 0"); // the inverse's zeros are negative
   // A missing axis is 0, which no placement divides by: the scale is refused.
   Con::evaluate("thing.setScale(\"2 3\");", false, nullptr);
   // The refusal is whole: the two axes that were given are not applied either.
   EXPECT_EQ(eval("thing.getScale()"), "1 1 1");
   Con::evaluate("thing.setScale(\"2 3 4\");", false, nullptr);
   EXPECT_EQ(eval("thing.getScale()"), "2 3 4");
   EXPECT_EQ(eval("thing.getLightingOffset()"), "0.000000 0.000000 0.000000 0.000000");
   Con::evaluate("thing.setLightingOffset(\"0.25 0.5\");", false, nullptr);
   EXPECT_EQ(eval("thing.getLightingOffset()"), "0.250000 0.500000 0.000000 0.000000");
}

// Writing the fields stores the values, which read back at once, but the world box keeps the old
// placement until afterInspectorApply. Then the half extent of 1 doubles to 2 about x = 100,
// giving 98..102.
TEST_F(SceneTest, TransformFieldsTakeEffectAfterInspectorApply)
{
   TestBox* box = addWorldBox(-1, -1, -1, 1, 1, 1);
   box->setDataField(StringTable->insert("position"), nullptr, "100 0 0");
   box->setDataField(StringTable->insert("scale"), nullptr, "2 2 2");
   EXPECT_EQ(std::string(box->getDataField(StringTable->insert("position"), nullptr)), "100 0 0");
   expectBox(box->getWorldBox(), Box3F(-1, -1, -1, 1, 1, 1)); // not yet applied
   box->afterInspectorApply();
   expectBox(box->getWorldBox(), Box3F(98, -2, -2, 102, 2, 2));
   EXPECT_EQ(findInBox(gServerContainer, Box3F(101, 0, 0, 101, 0, 0)).size(), 1u);
   EXPECT_EQ(std::string(box->getDataField(StringTable->insert("rotation"), nullptr)), "1 0 0 0");
}

// With no surface to sample, the call still succeeds and gives grey 0.2 with alpha 1. The dirty
// mark is cleared although the cache does not become valid.
TEST_F(SceneTest, AmbientColourWithNothingBelowHandsOutThePreviousColour)
{
   TestBox* ghost = new TestBox(Box3F(0, 0, 0, 1, 1, 1));
   ghost->makeGhost();
   ASSERT_TRUE(ghost->registerObject());
   mBoxes.push_back(ghost);
   ghost->setPosition(Point3F(0, 0, 50)); // marks the cache dirty
   // Values no result here can have, so a channel left unwritten would be noticed.
   ColorF color(9, 9, 9, 9);
   EXPECT_TRUE(ghost->getLightingAmbientColor(&color));
   EXPECT_FALSE(ghost->getAmbientCache().dirty);
   EXPECT_FALSE(ghost->getAmbientCache().valid);
   EXPECT_FLOAT_EQ(color.red, 0.2f);
   EXPECT_FLOAT_EQ(color.green, 0.2f);
   EXPECT_FLOAT_EQ(color.blue, 0.2f);
   EXPECT_FLOAT_EQ(color.alpha, 1.0f);
   // The call must leave nothing switched on behind it: no collision disable still held and no
   // probe flag still set.
   EXPECT_EQ(ghost->getCollisionDisableCount(), 0);
   EXPECT_FALSE(SceneObject::isAmbientProbe());
}

namespace
{
/// An object whose ambient cache holds a sampled colour, as if lit ground lay below it.
class LitObject : public SceneObject
{
public:
   // Fills the cache as a finished probe would, with dirty off so that the sample is used as it
   // stands. A fresh sample also drops the previous colour, so the next request returns its target
   // at once; passing false keeps that colour, and the next request moves from it at the smoothing
   // rate.
   void setSample(const ColorF& color, bool fresh = true)
   {
      mAmbientCache.valid = true;
      mAmbientCache.dirty = false;
      mAmbientCache.sampledColor = color;
      if (fresh)
         mAmbientCache.hasPrevious = 0;
   }
   void setReceiveLMLighting(bool receive) { mReceiveLMLighting = receive; }
   ColorF ambient()
   {
      ColorF color(9, 9, 9, 9);
      EXPECT_TRUE(getLightingAmbientColor(&color));
      return color;
   }
};

void expectColor(const ColorF& actual, F32 r, F32 g, F32 b, F32 a)
{
   EXPECT_NEAR(actual.red, r, 1e-5f);
   EXPECT_NEAR(actual.green, g, 1e-5f);
   EXPECT_NEAR(actual.blue, b, 1e-5f);
   EXPECT_NEAR(actual.alpha, a, 1e-5f);
}
} // namespace

TEST_F(SceneTest, AmbientColourWithoutLightMapLightingFadesToBlackAtTheSmoothingRate)
{
   LitObject object;
   // The fourth value is the mark. The three zeros raise nothing, since no channel can be below
   // them here.
   const F32 marked[4] = {0, 0, 0, 1}; // an offset marked as set: the preference is not read
   object.setLightingOffset(marked);
   object.setSample(ColorF(0.3f, 0.35f, 0.1f, 0.5f));
   expectColor(object.ambient(), 0.3f, 0.35f, 0.1f, 0.5f); // nothing before it: no smoothing

   // Black, reached at 0.2 per 100 ms: 50 ms later each channel has fallen at most 0.1.
   object.setReceiveLMLighting(false);
   Platform::advanceTime(50);
   // Alpha goes from 0.5 to 1 at once and is not smoothed like the colour channels. Blue would
   // pass zero, as 0.1 is its whole value, and stops there.
   expectColor(object.ambient(), 0.2f, 0.25f, 0.0f, 1.0f);
   Platform::advanceTime(1000);
   // 1000 ms would allow a step of 2.0, but the fade ends at its target instead of overshooting.
   expectColor(object.ambient(), 0.0f, 0.0f, 0.0f, 1.0f);

   // A bright sample is held at 0.4 and risen to at the same rate.
   object.setReceiveLMLighting(true);
   // Keeps the black just returned as the starting point; a fresh sample would jump straight to
   // 0.4.
   object.setSample(ColorF(0.9f, 0.8f, 0.7f, 1.0f), false);
   Platform::advanceTime(100);
   expectColor(object.ambient(), 0.2f, 0.2f, 0.2f, 1.0f);
   Platform::advanceTime(100);
   expectColor(object.ambient(), 0.4f, 0.4f, 0.4f, 1.0f);
}

// The offset replaces the colour as a whole or not at all, and the test is strictly "below": a
// single channel at or above its offset leaves the sample unchanged.
TEST_F(SceneTest, AmbientColourIsRaisedToTheLightingOffsetOnlyWhenEveryChannelIsBelowIt)
{
   Con::setVariable("$pref::Object::lightingOffset", "0.3 0.3 0.3 1");
   struct Case
   {
      ColorF sample;
      F32 r, g, b;
   } const cases[] = {
      {ColorF(0.1f, 0.2f, 0.25f, 1), 0.3f, 0.3f, 0.3f},
      {ColorF(0.1f, 0.2f, 0.35f, 1), 0.1f, 0.2f, 0.35f}, // blue is not below the offset
      {ColorF(0.3f, 0.1f, 0.1f, 1), 0.3f, 0.1f, 0.1f},   // red equals it
   };
   for (const Case& c : cases)
   {
      // A new object for each case, because the offset read from the preference and the previous
      // colour both stay with the object.
      LitObject object;
      object.setSample(c.sample);
      expectColor(object.ambient(), c.r, c.g, c.b, 1.0f);
      EXPECT_EQ(object.getLightingOffset()[3], 1.0f); // the preference was read into the offset
   }

   // Once an offset marked as set is stored, the preference is no longer read.
   LitObject object;
   object.setSample(ColorF(0.1f, 0.1f, 0.1f, 1));
   object.ambient();
   Con::setVariable("$pref::Object::lightingOffset", "0.2 0.2 0.2 1");
   object.setSample(ColorF(0.1f, 0.1f, 0.1f, 1));
   // Reading the preference again would give 0.2 here; 0.3 shows that the stored offset is used.
   expectColor(object.ambient(), 0.3f, 0.3f, 0.3f, 1.0f);
   Con::setVariable("$pref::Object::lightingOffset", "");
}

// An empty group name together with a null list must give an empty index list.
TEST_F(SceneTest, LightGroupNamesWithoutLightsResolveToNothing)
{
   TestBox* box = addWorldBox(0, 0, 0, 1, 1, 1);
   box->assignName("lamp");
   box->setDataField(StringTable->insert("lightGroupName"), nullptr, "");
   box->resolveLightGhostList(nullptr);
   EXPECT_EQ(box->getLightGhostIndices().size(), 0u);
}

// Needs no fixture, as it reads the class registration without creating an object.
TEST(SceneObjectClass, IsANetworkObjectClassNamedSceneObject)
{
   EXPECT_STREQ(SceneObject::getStaticClassRep()->getClassName(), "SceneObject");
   EXPECT_EQ(SceneObject::getStaticClassRep()->getParentClass(), NetObject::getStaticClassRep());
   EXPECT_EQ(SceneObject::getStaticClassRep()->getClassType(), AbstractClassRep::ClassTypeObject);
}
