// The choreographer without a client: trigger bits and what they mark, ranking and exec
// conditions, explicit constraints from script (points, transforms, objects, and what deleting
// a source keeps), explicit clients, named effects and particle pools, script events on the
// datablock, the packet usage report's three texts and the datablock's network form.
#include "kitTest.h"
#include "math/mMathFn.h"
#include "math/mQuat.h"
#include "zph/zphConstraint.h"
#include "zph/zphEffectWrapper.h"
#include "zph/zphParticlePool.h"
#include <cmath>

namespace
{
// Each test makes its choreographer by script and then works on it from two sides: script text
// that starts with mId, and direct calls on the returned pointer, so a setter called in one can be
// checked through the other.
class ChoreographerTest : public KitTest
{
protected:
   /// A choreographer made by script, with its id text.
   zphChoreographer* scriptChoreographer()
   {
      // The script on the next line names the datablock Chor, so it has to exist first.
      dataBlock();
      const std::string id = eval("new zphChoreographer() { dataBlock = Chor; }");
      mId = id;
      // The cast gives null when the object was not made or has another type; callers that go on
      // to use the pointer rely on it being a choreographer.
      return dynamic_cast<zphChoreographer*>(Sim::findObject(id.c_str()));
   }

   // The names come in list order, so comparing the result checks both which records are left and
   // how they are ordered.
   std::vector<std::string> recordNames(const zphChoreographer* choreographer) const
   {
      std::vector<std::string> names;
      for (const zphChoreographer::ExplicitConstraint& record : choreographer->getExplicitConstraints())
         names.push_back(record.name);
      return names;
   }

   std::string mId;
};
} // namespace

TEST_F(ChoreographerTest, TriggerBitsWrapAtThirtyTwoAndMarkOnlyChanges)
{
   // Bit numbers are taken modulo 32: 33 lands on bit 1, which is the value 2 in the trigger bits.
   zphChoreographer* choreographer = scriptChoreographer();
   ASSERT_NE(choreographer, nullptr);
   // Collecting empties the dirty mask, so what is read after the next call is only what that call
   // marked.
   NetObject::collectDirtyMasks();
   run(mId + ".setTriggerBit(33);");
   EXPECT_EQ(eval(mId + ".testTriggerBit(1)"), "1");
   EXPECT_EQ(choreographer->getTriggerBits(), 2u);
   EXPECT_EQ(choreographer->getDirtyMask(), U32(zphChoreographer::TriggerMask));
   NetObject::collectDirtyMasks();
   run(mId + ".setTriggerBit(1);");
   EXPECT_EQ(choreographer->getDirtyMask(), 0u) << "the bit was set already";
   // Set as 33, cleared as 1 and tested as 33: all three script methods must wrap the number
   // alike. This is a real change, so the mask is marked again.
   run(mId + ".clearTriggerBit(1);");
   EXPECT_EQ(eval(mId + ".testTriggerBit(33)"), "0");
   EXPECT_EQ(choreographer->getDirtyMask(), U32(zphChoreographer::TriggerMask));
}

TEST_F(ChoreographerTest, RankingDetailAndExecConditionsKeepTheirBits)
{
   zphChoreographer* choreographer = scriptChoreographer();
   // The ranking keeps its low eight bits: 300 - 256 = 44.
   run(mId + ".setRanking(300); " + mId + ".setLevelOfDetail(7);");
   EXPECT_EQ(choreographer->getRanking(), 44);
   EXPECT_EQ(choreographer->getLevelOfDetail(), 7);
   const struct
   {
      const char* text;
      // Only the low 24 bits are kept, and the text wraps at 32 bits instead of stopping at the
      // largest value: 4294967297 is 2^32 + 1 and gives 1, -1 has every bit set and gives
      // 0xFFFFFF, and 0x80001234 loses its top byte.
      U32 conditions;
   } rows[] = {{"0xFFFFFFFF", 0xFFFFFFu}, {"4294967297", 1u}, {"-1", 0xFFFFFFu}, {"0x80001234", 0x1234u}};
   for (const auto& row : rows)
   {
      SCOPED_TRACE(row.text);
      run(mId + ".setExecConditions(\"" + row.text + "\");");
      EXPECT_EQ(choreographer->getExecConditions(), row.conditions);
   }
}

TEST_F(ChoreographerTest, AddConstraintTakesSevenOrThreeNumbersOrASceneObject)
{
   zphChoreographer* choreographer = scriptChoreographer();
   // Two numbers fit neither form, so the text is taken for an object's name, and the error quotes
   // it whole.
   run(mId + ".addConstraint(\"1 2\", \"foo\");");
   EXPECT_TRUE(printed("zphChoreographer::addConstraint() -- failed to find constraint object [1 2].",
                       ConsoleLogEntry::Error));
   // Three words are not enough: "nan" is not accepted as a coordinate, so this ends in the same
   // error as a wrong count.
   run(mId + ".addConstraint(\"1 2 nan\", \"bad\");");
   EXPECT_TRUE(printed("zphChoreographer::addConstraint() -- failed to find constraint object [1 2 nan]."));
   // A failed call leaves no record behind, which is also why the indexes below start at 0.
   EXPECT_TRUE(choreographer->getExplicitConstraints().empty());

   TestShape* shape = newTestShape();
   ASSERT_TRUE(shape->registerObject("Target"));
   run(mId + ".addConstraint(\"1 2 3\", \"point\"); " + mId + ".addConstraint(\"1 2 3 0 0 1 1.57\", \"turned\"); " +
       mId + ".addConstraint(\"4 5 6 0 0 0 1\", \"unturned\"); " + mId + ".addConstraint(Target, \"target\");");
   const auto& records = choreographer->getExplicitConstraints();
   ASSERT_EQ(records.size(), 4u);
   EXPECT_EQ(records[0].kind, zphChoreographer::PointKind);
   EXPECT_EQ(std::get<Point3F>(records[0].value), Point3F(1, 2, 3));

   // This stops the test on a wrong kind, because std::get throws when the variant holds another
   // alternative.
   ASSERT_EQ(records[1].kind, zphChoreographer::TransformKind);
   const MatrixF& turned = std::get<MatrixF>(records[1].value);
   EXPECT_EQ(turned.getPosition(), Point3F(1, 2, 3));
   // A rotation about z by 1.57 radians, as the engine's Euler rotation about z builds it.
   const MatrixF aboutZ(Point3F(0, 0, 1.57f));
   // Only the rotation part is compared, with a tolerance, as the two matrices are reached by
   // different arithmetic.
   for (U32 row = 0; row < 3; row++)
      for (U32 column = 0; column < 3; column++)
         EXPECT_NEAR(turned(row, column), aboutZ(row, column), 1e-5) << row << " " << column;
   // An axis without length turns nothing.
   MatrixF identity(true);
   identity.setPosition(Point3F(4, 5, 6));
   const MatrixF& unturned = std::get<MatrixF>(records[2].value);
   // All sixteen elements must match exactly. Normalising the zero axis by dividing by its length
   // would leave NaN here, which equals nothing.
   for (U32 i = 0; i < 16; i++)
      EXPECT_EQ(unturned[i], identity[i]) << i;

   EXPECT_EQ(records[3].kind, zphChoreographer::ObjectKind);
   EXPECT_EQ(std::get<SimObjectPtr<SceneObject>>(records[3].value).getObject(), shape);
}

TEST_F(ChoreographerTest, DeletingASourceRemovesItsRecordsAndKeepsTheRestInOrder)
{
   zphChoreographer* choreographer = scriptChoreographer();
   TestShape* doomed = newTestShape();
   TestShape* kept = newTestShape();
   ASSERT_TRUE(doomed->registerObject("Doomed"));
   ASSERT_TRUE(kept->registerObject("Kept"));
   // Doomed's two records stand second and fourth, between records of other kinds, so a removal
   // that filled the gap with the last record would show up as a changed order.
   run(mId + ".addConstraint(\"1 1 1\", \"p1\"); " + mId + ".addConstraint(Doomed, \"o1\"); " + mId +
       ".addConstraint(\"2 2 2\", \"p2\"); " + mId + ".addConstraint(Doomed, \"o2\"); " + mId +
       ".addConstraint(Kept, \"o3\"); " + mId + ".addConstraint(\"0 0 0 0 0 1 0\", \"t1\");");
   // Ghostable objects that are not scoped to everyone keep a scope id while they are sources.
   EXPECT_NE(doomed->getScopeId(), 0);
   doomed->deleteObject();
   EXPECT_EQ(recordNames(choreographer), (std::vector<std::string>{"p1", "p2", "o3", "t1"}));
   EXPECT_NE(kept->getScopeId(), 0);
   // The choreographer goes first while the kept shape still exists, so the shape's scope id can
   // be read afterwards.
   choreographer->deleteObject();
   EXPECT_EQ(kept->getScopeId(), 0) << "the manager let go of its scope id";
}

TEST_F(ChoreographerTest, ExplicitClientsAreConnectionsHeldOnce)
{
   zphChoreographer* choreographer = scriptChoreographer();
   run(mId + ".addExplicitClient(424242);");
   EXPECT_TRUE(printed("zphChoreographer::addExplicitClient: Failed to find connection 424242", ConsoleLogEntry::Error));
   GameConnection* connection = new GameConnection;
   ASSERT_TRUE(connection->registerObject());
   // The same connection is added twice in one script and must be counted once; deleting it takes
   // it off the list with no call to remove it.
   run(mId + ".addExplicitClient(" + connection->getIdString() + "); " + mId + ".addExplicitClient(" +
       connection->getIdString() + ");");
   EXPECT_EQ(choreographer->getExplicitClients().size(), 1u);
   connection->deleteObject();
   EXPECT_TRUE(choreographer->getExplicitClients().empty());
}

TEST_F(ChoreographerTest, NamedEffectsAndParticlePoolsAreFoundAndLeave)
{
   zphChoreographer* choreographer = scriptChoreographer();
   zphEffectWrapper* effect = new zphEffectWrapper;
   ASSERT_TRUE(effect->registerObject("Shield"));
   choreographer->addNamedEffect(effect);
   // The lookup takes a string table entry; inserting the same text again returns the same
   // pointer.
   EXPECT_EQ(choreographer->findNamedEffect(StringTable->insert("Shield")), effect);
   effect->deleteObject();
   EXPECT_EQ(choreographer->findNamedEffect(StringTable->insert("Shield")), nullptr);

   run("datablock zphParticlePoolData(Pool) { poolType = \"normal\"; };");
   zphParticlePoolData* poolData = dynamic_cast<zphParticlePoolData*>(Sim::findObject("Pool"));
   zphParticlePool* pools[3];
   for (S32 i = 0; i < 3; i++)
   {
      pools[i] = new zphParticlePool;
      pools[i]->setDataBlock(poolData);
      ASSERT_TRUE(pools[i]->registerObject());
      // A pool is found by its datablock and index together, so three pools can share one
      // datablock. The link runs both ways: the pool is told its choreographer and the
      // choreographer lists the pool.
      pools[i]->setKey(poolData, i);
      pools[i]->setChoreographer(choreographer);
      choreographer->addParticlePool(pools[i]);
   }
   EXPECT_EQ(choreographer->findParticlePool(poolData, 2), pools[2]);
   EXPECT_EQ(choreographer->findParticlePool(nullptr, 2), nullptr);
   // A pool that goes leaves the list; the choreographer that goes leaves its pools.
   pools[0]->deleteObject();
   EXPECT_EQ(choreographer->findParticlePool(poolData, 0), nullptr);
   EXPECT_EQ(choreographer->findParticlePool(poolData, 2), pools[2]);
   choreographer->deleteObject();
   EXPECT_EQ(pools[1]->getChoreographer(), nullptr);
}

TEST_F(ChoreographerTest, ScriptEventsGoToTheDatablockWithTheTransformAsSevenNumbers)
{
   zphChoreographer* choreographer = scriptChoreographer();
   // The handler lives in the namespace of the datablock's name and gets the datablock first, then
   // the choreographer. The null object arrives as empty text, which is why two bars stand side by
   // side in the expected output.
   run("function Chor::onHit(%db, %choreographer, %object, %transform, %data)"
       "{ echo(%choreographer.getId() == " + mId + ", \"|\", %object, \"|\", %transform, \"|\", %data); return 7; }");
   MatrixF transform;
   AngAxisF(Point3F(0, 0, 1), 0.5f).setMatrix(&transform);
   transform.setPosition(Point3F(1, 2, 3));
   // The handler's return value comes back to the caller as text.
   EXPECT_STREQ(choreographer->executeScriptEvent("onHit", nullptr, transform, "dd"), "7");
   EXPECT_EQ(sOut, "1||1 2 3 0 0 1 0.5|dd\n");
}

TEST_F(ChoreographerTest, PacketUsageReportsItsThreeTexts)
{
   zphChoreographer* choreographer = scriptChoreographer();
   // A stream of 200 bytes that may be written up to 1500: the current limit is 12000 - 1600
   // bits, the largest 12000 - 3600.
   std::vector<U8> buffer(1500);
   BitStream stream(buffer.data(), 200, 1500);
   const struct
   {
      // The limits may be reached but not passed: 8400 is still plain usage at 100.0%, 8401 is a
      // warning. The echo value is a percentage from which plain usage is reported, so 4200 bits,
      // half the limit, print with 0 and stay silent with 100.
      S32 used;
      U8 echo;
      const char* text;
   } rows[] = {
      {10401, 100, "zphEffectron: [Chor] WARNING -- packed-bits (10401) > limit (10400) for current PacketSize "
                   "settings. [PACKET OVERRUN POSSIBLE]"},
      {8401, 100, "zphEffectron: [Chor] WARNING -- packed-bits (8401) > limit (8400) for max PacketSize settings. "
                  "[PACKET OVERRUN POSSIBLE]"},
      {8400, 100, "zphEffectron: [Chor] -- packed-bits (8400) < limit (8400). [100.0% full]"},
      {4200, 0, "zphEffectron: [Chor] -- packed-bits (4200) < limit (8400). [50.0% full]"},
      {4200, 100, nullptr},
   };
   for (const auto& row : rows)
   {
      SCOPED_TRACE(row.used);
      sLines.clear();
      choreographer->getChoreographerData()->echoPacketUsage = row.echo;
      // Moving the write position stands in for packing that many bits, so no data has to be
      // written.
      stream.setBitPosition(row.used);
      choreographer->reportPacketUsage(&stream, 0, "zphEffectron:");
      if (row.text)
         EXPECT_EQ(texts(ConsoleLogEntry::Error), std::vector<std::string>{row.text});
      else
         EXPECT_TRUE(sLines.empty());
   }
}

TEST_F(ChoreographerTest, TheDatablockTravelsItsFourFields)
{
   run("datablock zphChoreographerData(Sent) { execOnNewClients = true; echoPacketUsage = 55;"
       " clientScriptFile = \"QMV/fx/a.cs\"; clientInitFunction = \"startIt\"; };");
   zphChoreographerData* sent = dynamic_cast<zphChoreographerData*>(Sim::findObject("Sent"));
   ASSERT_NE(sent, nullptr);
   U8 bytes[512];
   BitStream out(bytes, sizeof(bytes));
   sent->packData(&out);
   // The receiver is a bare object that was never registered, so its values can only come from the
   // stream.
   zphChoreographerData received;
   // The reader is given just the bytes that were written, so reading more than was packed would
   // make the stream invalid.
   BitStream in(bytes, S32(out.getPosition()));
   received.unpackData(&in);
   EXPECT_TRUE(in.isValid());
   EXPECT_TRUE(received.execOnNewClients);
   EXPECT_EQ(received.echoPacketUsage, 55);
   EXPECT_STREQ(received.clientScriptFile, "QMV/fx/a.cs");
   EXPECT_STREQ(received.clientInitFunction, "startIt");

   zphChoreographerData* pointer = nullptr;
   Con::addVariable("$test::chor", TypezphChoreographerDataPtr, &pointer);
   // The console variable is typed, so naming a datablock of another class prints an error; the
   // later assignment shows it still takes a right one.
   run("datablock zphParticlePoolData(NotChor) { poolType = \"normal\"; }; $test::chor = NotChor;");
   EXPECT_TRUE(printed("Object 'NotChor' is not a member of the 'zphChoreographerData' data block class"));
   run("$test::chor = Sent;");
   EXPECT_EQ(pointer, sent);
}

TEST_F(ChoreographerTest, WithoutAConnectionTheCameraIsNothingAtTheOrigin)
{
   zphChoreographer* choreographer = scriptChoreographer();
   // It starts away from the origin so that the zeros prove the position is written even when no
   // camera is returned.
   Point3F position(5, 5, 5);
   EXPECT_EQ(choreographer->getCamera(&position), nullptr);
   EXPECT_EQ(position, Point3F(0, 0, 0));
}
