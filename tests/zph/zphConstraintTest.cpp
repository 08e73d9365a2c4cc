// Constraint kinds and their history rings. The rings: their size, what a lag reads (the newest,
// a clamped lag, a gap filled, a blend between slots against data/sampleRingReference.py, the
// oldest slot once the ring wrapped, the newest recorded when the source stopped), and a jump of
// days recorded in one pass. The kinds: a point beyond the scoping distance, the neutral answers
// of sources that are not players, effects read on demand, and a shape source that goes and
// comes back under its scope id.
#include "kitTest.h"
#include "zph/zphConstraint.h"
#include "zph/zphEffectWrapper.h"
#include "zph/zphSampleBuffer.h"

namespace
{
class ConstraintTest : public KitTest
{
protected:
   /// Slot k's transform: at (k, 2k, 0), turned about z by k / 10.
   static MatrixF slotTransform(U32 k)
   {
      return MatrixF(Point3F(0, 0, F32(k) * 0.1f), Point3F(F32(k), F32(2 * k), 0));
   }

   /// A ring of span 0.5 s at 30 a second with slot k recorded at 34k ms, k = 0..last.
   static void fill(zphSampleXfmBuffer& ring, U32 last)
   {
      ring.configure(0.5f, 30, "caster");
      for (U32 k = 0; k <= last; k++)
      {
         const MatrixF transform = slotTransform(k);
         ring.recordSample(0.034f, 34 * k, &transform);
      }
   }

   static Point3F positionAt(zphSampleXfmBuffer& ring, F32 lag, bool& covered)
   {
      MatrixF transform;
      ring.getSample(lag, transform, covered);
      return transform.getPosition();
   }

   static bool sameRotation(const MatrixF& a, const MatrixF& b)
   {
      for (U32 row = 0; row < 3; row++)
         for (U32 column = 0; column < 3; column++)
            if (a(row, column) != b(row, column))
               return false;
      return true;
   }

   zphConstraintMgr mManager;
};

/// An effect whose state a test sets.
class StandingEffect : public zphEffectWrapper
{
public:
   Point3F getUpdatedPosition() override { return Point3F(9, 9, 9); }
   U32 setAnimClip(const char*, F32, F32, F32, bool) override { return 42; }
   void place(const Point3F& position, bool inScope)
   {
      mUpdatedPosition = position;
      mUpdatedTransform = MatrixF(Point3F(0, 0, 0), position);
      mInScope = inScope;
   }
};
} // namespace

TEST_F(ConstraintTest, ARingCoversItsSpanInWholeSlots)
{
   zphSampleXfmBuffer ring;
   ring.configure(0.5f, 30, "caster");
   EXPECT_EQ(ring.getRingSize(), 16u);
   EXPECT_EQ(ring.getMsPerSample(), 34u);
   EXPECT_EQ(ring.getSpanMs(), 544u);
   // A later configure changes nothing; a rate of 0 is one a second.
   ring.configure(2.0f, 60, "caster");
   EXPECT_EQ(ring.getRingSize(), 16u);
   zphSampleXfmBuffer slow;
   slow.configure(2.0f, 0, "caster");
   EXPECT_EQ(slow.getRingSize(), 3u);
   EXPECT_EQ(slow.getMsPerSample(), 1000u);
   // A span the ring cannot hold is cut, with a warning.
   zphSampleXfmBuffer longest;
   longest.configure(1.0e9f, 255, "caster");
   EXPECT_EQ(longest.getRingSize(), 4096u);
   EXPECT_TRUE(printed("zphConstraintDef: history of caster limited to 4096 samples", ConsoleLogEntry::Warning));
}

TEST_F(ConstraintTest, ALagReadsBackToTheStartAndNoFurther)
{
   zphSampleXfmBuffer ring;
   ring.configure(0.5f, 30, "caster");
   // Sampled every 32 ms from 0 to 320 ms.
   for (U32 ms = 0; ms <= 320; ms += 32)
   {
      const MatrixF transform(Point3F(0, 0, 0), Point3F(F32(ms), 0, 0));
      ring.recordSample(0.032f, ms, &transform);
   }
   bool covered = false;
   EXPECT_EQ(positionAt(ring, 0.0f, covered), Point3F(320, 0, 0));
   EXPECT_TRUE(covered);
   // A second is more than the 320 ms there are: the lag reads from the start.
   EXPECT_EQ(positionAt(ring, 1.0f, covered), Point3F(0, 0, 0));
   EXPECT_FALSE(covered);
}

TEST_F(ConstraintTest, AGapFillsTheSlotsBetween)
{
   zphSampleXfmBuffer ring;
   ring.configure(0.5f, 30, "caster");
   const MatrixF first(Point3F(0, 0, 0), Point3F(1, 0, 0)), second(Point3F(0, 0, 0), Point3F(2, 0, 0));
   ring.recordSample(0.0f, 0, &first);
   ring.recordSample(0.1f, 100, &second);
   EXPECT_EQ(ring.getSampleCount(), 3u) << "slots 1 and 2 both take the later transform";
   bool covered;
   EXPECT_EQ(positionAt(ring, 0.066f, covered), Point3F(2, 0, 0));
   EXPECT_EQ(positionAt(ring, 0.1f, covered), Point3F(1, 0, 0));
}

TEST_F(ConstraintTest, ALagBetweenSlotsBlendsPositionsAndTakesTheNearerRotation)
{
   zphSampleXfmBuffer ring;
   fill(ring, 10);
   const struct
   {
      F32 lag;
      U32 slot;
      F32 blend, x, y; ///< printed by data/sampleRingReference.py
   } rows[] = {
      {0.0935f, 7, 0.24999991059303284f, 7.25f, 14.5f},
      {0.0765f, 7, 0.7500000596046448f, 7.75f, 15.5f},
      {0.02f, 9, 0.4117647111415863f, 9.411764144897461f, 18.823528289794922f},
   };
   for (const auto& row : rows)
   {
      SCOPED_TRACE(row.lag);
      U32 first, second;
      F32 blend;
      bool covered;
      ring.findSampleIndices(row.lag, first, second, blend, covered);
      EXPECT_EQ(first, row.slot);
      EXPECT_EQ(second, row.slot + 1);
      EXPECT_EQ(blend, row.blend);
      EXPECT_TRUE(covered);
      MatrixF transform;
      ring.getSample(row.lag, transform, covered);
      EXPECT_EQ(transform.getPosition(), Point3F(row.x, row.y, 0));
      EXPECT_TRUE(sameRotation(transform, slotTransform(row.blend < 0.5f ? row.slot : row.slot + 1)));
   }
}

TEST_F(ConstraintTest, OnceTheRingWrappedTheLongestLagReadsTheOldestSlot)
{
   zphSampleXfmBuffer ring;
   ring.configure(0.5f, 30, "caster");
   for (U32 ms = 0; ms <= 1024; ms += 32)
   {
      const MatrixF transform(Point3F(0, 0, 0), Point3F(F32(ms), 0, 0));
      ring.recordSample(0.032f, ms, &transform);
   }
   // Slots hold numbers 15 to 30: number 15 (recorded at 512 ms) is the oldest.
   for (const F32 lag : {0.52f, 1.0f})
   {
      SCOPED_TRACE(lag);
      bool covered;
      EXPECT_EQ(positionAt(ring, lag, covered), Point3F(512, 0, 0));
      EXPECT_EQ(covered, lag < 0.6f);
   }
}

TEST_F(ConstraintTest, ASourceThatStoppedReadsItsNewestSample)
{
   zphSampleXfmBuffer ring;
   fill(ring, 10);
   ring.recordSample(0.5f, 1000, nullptr);
   bool covered = true;
   EXPECT_EQ(positionAt(ring, 0.0f, covered), Point3F(10, 20, 0));
   EXPECT_FALSE(covered);
   zphSampleXfmBuffer empty;
   empty.configure(0.5f, 30, "caster");
   MatrixF transform(Point3F(1, 2, 3), Point3F(4, 5, 6));
   empty.getSample(0.1f, transform, covered);
   EXPECT_TRUE(transform.isIdentity());
   EXPECT_FALSE(covered);
}

TEST_F(ConstraintTest, AJumpOfDaysRecordsOneRingsWorth)
{
   zphSampleXfmBuffer ring;
   fill(ring, 0);
   const MatrixF later(Point3F(0, 0, 0), Point3F(7, 0, 0));
   ring.recordSample(0.0f, 4000000000u, &later);
   EXPECT_EQ(ring.getSampleCount(), 1u + 16u);
   bool covered;
   EXPECT_EQ(positionAt(ring, 0.0f, covered), Point3F(7, 0, 0));
   EXPECT_EQ(positionAt(ring, 0.5f, covered), Point3F(7, 0, 0));
}

TEST_F(ConstraintTest, HistoryConstraintsReadTheirRingAndSayWhetherTheLagIsCovered)
{
   mManager.addPredefinedName(zphConstraintMgr::PointSource, StringTable->insert("spot"));
   Vector<zphConstraintDef> definitions;
   definitions.increment();
   definitions.last().parseSpec("spot.#history(0.5)", true, true);
   mManager.buildConstraints(definitions, true);
   const zphConstraintId id = mManager.setReferencePoint(StringTable->insert("spot"), Point3F(1, 2, 3), Point3F(0, 0, 1));
   zphPointHistConstraint* point = dynamic_cast<zphPointHistConstraint*>(mManager.getConstraint(id));
   ASSERT_NE(point, nullptr);
   ASSERT_NE(point->getRing(), nullptr);
   mManager.sample(0.032f, 320, nullptr);
   Point3F position;
   EXPECT_TRUE(point->getPosition(position, 0.1f));
   EXPECT_EQ(position, Point3F(1, 2, 3));
   EXPECT_FALSE(point->getPosition(position, 1.0f));
}

TEST_F(ConstraintTest, APointBeyondTheScopingDistanceIsInvalidAndKeepsItsValues)
{
   // No sky on the client's side: the distance is 1000.
   mManager.addPredefinedName(zphConstraintMgr::PointSource, StringTable->insert("far"));
   Vector<zphConstraintDef> definitions;
   definitions.increment();
   definitions.last().parseSpec("far", false, true);
   mManager.buildConstraints(definitions, false);
   EXPECT_EQ(mManager.getScopingDistanceSquared(), 1.0e6f);
   const zphConstraintId id = mManager.setReferencePoint(StringTable->insert("far"), Point3F(1500, 0, 0), Point3F(0, 0, 1));
   zphConstraint* point = mManager.getConstraint(id);
   const Point3F camera(0, 0, 0);
   mManager.sample(0.016f, 16, &camera);
   EXPECT_FALSE(point->isValid());
   Point3F position;
   EXPECT_FALSE(point->getPosition(position));
   EXPECT_EQ(position, Point3F(1500, 0, 0));
   const Point3F near(1000, 0, 0);
   mManager.sample(0.016f, 32, &near);
   EXPECT_TRUE(point->isValid());

   EXPECT_EQ(point->getDamageState(), -1);
   EXPECT_EQ(point->setAnimClip("wave", 0, 1, 0, false), 0u);
   EXPECT_EQ(point->getSceneObject(), nullptr);
}

TEST_F(ConstraintTest, AShapeThatIsNoPlayerAnswersNeutrallyAndANodeItLacksIsSaid)
{
   zphShapeConstraint shape(&mManager);
   TestShape* source = newTestShape();
   ASSERT_TRUE(source->registerObject());
   shape.setShape(source);
   EXPECT_EQ(shape.setAnimClip("wave", 0, 1, 0, false), 0u);
   EXPECT_EQ(shape.lockAnimation(), 0u);
   EXPECT_EQ(shape.getAnimClipDuration("wave"), 0.0f);
   EXPECT_EQ(shape.getDamageState(), S32(ShapeBase::Enabled));
   EXPECT_EQ(shape.getTriggerBits(), 0u);

   zphShapeNodeConstraint node(&mManager);
   node.setNodeName(StringTable->insert("Head"));
   node.setShape(source);
   EXPECT_TRUE(printed("Failed to find node [Head]", ConsoleLogEntry::Error));
   EXPECT_EQ(node.getNodeIndex(), -1);
   source->deleteObject();
   EXPECT_EQ(shape.getSceneObject(), nullptr);
   EXPECT_EQ(shape.getDamageState(), -1);
}

TEST_F(ConstraintTest, EffectsAreReadOnDemandAndOnlyInScope)
{
   StandingEffect effect;
   zphEffectConstraint constraint(&mManager);
   zphConstraintDef definition;
   definition.parseSpec("#effect.Shield", true, true);
   constraint.setDefinition(definition);
   constraint.setEffect(&effect);
   effect.place(Point3F(1, 2, 3), true);
   Point3F position;
   EXPECT_TRUE(constraint.getPosition(position));
   EXPECT_EQ(position, Point3F(1, 2, 3));
   MatrixF transform;
   EXPECT_TRUE(constraint.getTransform(transform));
   EXPECT_EQ(transform.getPosition(), Point3F(1, 2, 3));
   EXPECT_EQ(constraint.setAnimClip("wave", 0, 1, 0, false), 42u);
   // At the box centre the effect answers for itself.
   definition.posAtBoxCenter = true;
   constraint.setDefinition(definition);
   EXPECT_TRUE(constraint.getPosition(position));
   EXPECT_EQ(position, Point3F(9, 9, 9));
   effect.place(Point3F(1, 2, 3), false);
   EXPECT_FALSE(constraint.getPosition(position));
   constraint.setEffect(nullptr);
   EXPECT_FALSE(constraint.isValid());
   EXPECT_EQ(constraint.setAnimClip("wave", 0, 1, 0, false), 0u);
}

TEST_F(ConstraintTest, ADeletedShapeWithAScopeIdComesBackWhenItsGhostArrives)
{
   zphShapeConstraint* constraint = new zphShapeConstraint(&mManager);
   TestShape* first = newTestShape();
   ASSERT_TRUE(first->registerObject());
   const U16 scopeId = first->acquireScopeId();
   first->setRenderTransform(MatrixF(Point3F(0, 0, 0), Point3F(1, 1, 1)));
   constraint->setShape(first);
   EXPECT_EQ(constraint->getScopeId(), scopeId);
   first->deleteObject();
   EXPECT_FALSE(constraint->isValid());
   EXPECT_TRUE(constraint->isMissing());

   // The missing list is the manager's; the next object of that scope id is taken at once.
   struct Ghost : TestShape
   {
      void setScope(U16 id) { mScopeId = id; }
   };
   Ghost* second = new Ghost;
   second->setDataBlock(defaultTestShapeData());
   ASSERT_TRUE(second->registerObject());
   second->setScope(scopeId);
   second->setRenderTransform(MatrixF(Point3F(0, 0, 0), Point3F(5, 5, 5)));
   mManager.restoreMissingSources(second, nullptr);
   EXPECT_EQ(constraint->getSceneObject(), second);
   EXPECT_TRUE(constraint->isValid());
   Point3F position;
   constraint->getPosition(position);
   EXPECT_EQ(position, Point3F(1, 1, 1)) << "restored without sampling";
   delete constraint;
   second->deleteObject();
}
