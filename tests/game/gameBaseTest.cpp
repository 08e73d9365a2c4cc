// Game objects and their datablocks: the datablock's namespace chain from script, its pointer
// type's texts, the datablock's script callbacks, the objects refused without a datablock, the
// shared network state bit for bit and hostile updates refused, "setControl" on a ghost, and
// the ghost priority against a float32 reference (data/ghostPriorityReference.py).
#include "../console/simTestFixture.h"
#include "../printedLines.h"
#include "localGame.h"
#include "testShapeData.h"
#include "audio/audioDataBlock.h"
#include "core/bitStream.h"
#include "game/fx/explosion.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "sim/netConnection.h"
#include "sim/netStringTable.h"
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
/// A test shape whose velocity and type bits a test sets.
class MovingShape : public TestShape
{
public:
   // The datablock is set before registration, since a TestShape without one is refused when it
   // registers.
   MovingShape() { setDataBlock(defaultTestShapeData()); }
   Point3F getVelocity() const override { return velocity; }
   // The bits are ORed into the mask, so those the shape already has stay and a mask of 0 changes
   // nothing.
   void addTypeBits(U32 bits) { mTypeMask |= bits; }
   Point3F velocity = Point3F(0, 0, 0);
};

class GameBaseTest : public SimTest, protected PrintedLines
{
protected:
   void SetUp() override
   {
      // The base fixture comes up first and goes down last. TearDown closes the local game before
      // it destroys the string table, so the connections never outlive it.
      SimTest::SetUp();
      start();
      NetStringTable::create();
      MoveManager::init();
      // The last error is shared by all connections rather than held in one. It is cleared before
      // and after a test, so that an error one test provokes on purpose cannot be read by the
      // next.
      NetConnection::clearLastError();
   }

   void TearDown() override
   {
      // This also runs after tests that never called connectLocally, with both pointers as they
      // were constructed.
      closeLocalGame(mClient, mServer);
      NetConnection::clearLastError();
      NetStringTable::destroy();
      stop();
      SimTest::TearDown();
   }

   /// A local client and server; the server's ghosting is on.
   void connectLocally()
   {
      connectLocalGame(mClient, mServer);
      ASSERT_NE(mServer.getObject(), nullptr);
      mServer->activateGhosting();
   }

   void exchange(U32 count) { exchangeGamePackets(mServer, mClient, count); }

   static TestShape* addShape()
   {
      TestShape* shape = newTestShape();
      EXPECT_TRUE(shape->registerObject());
      Sim::getRootGroup()->addObject(shape);
      return shape;
   }

   /// An update of only the shared state, read into a fresh ghost; the ghost keeps it.
   static TestShape* readIntoGhost(const U8* bytes, U32 size)
   {
      // The ghost is never registered, so it can start without a datablock, and the caller owns it
      // and frees it with a plain delete.
      TestShape* ghost = new TestShape;
      ghost->setNetFlags(NetObject::IsGhost);
      BitStream in(const_cast<U8*>(bytes), S32(size));
      // The qualified name bypasses virtual dispatch: just GameBase's part is read, matching the
      // qualified packUpdate calls below. A virtual call would go to the most derived override,
      // which may expect more bits than these buffers hold.
      ghost->GameBase::unpackUpdate(nullptr, &in);
      return ghost;
   }

   SimObjectPtr<GameConnection> mClient;
   SimObjectPtr<GameConnection> mServer;
};

// The table below fills this struct by position, so a field added or moved here shifts the values
// in the rows.
struct PriorityCase
{
   const char* name;
   Point3F camera, direction;
   F32 fov, cosFov, visible;
   Point3F center, velocity;
   U32 mask;
   S32 skips;
   F32 expected; ///< printed by data/ghostPriorityReference.py
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PriorityCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PriorityCase& c, std::ostream* out)
{
   *out << c.name;
}

// CosFov is about the cosine of Fov in radians, but the query takes them as two separate inputs.
// Changing one does not change the other, and the last case sets the angle to 0 while it keeps
// CosFov.
const F32 Fov = 0.785375f;
const F32 CosFov = 0.7071f;
const U32 Player = 1 << 14, Item = 1 << 15, Projectile = 1 << 18;

// Expected values carry up to nine significant digits, enough to name one float32 exactly, because
// the test compares without a tolerance. The rows include the edges: AnItemOutOfRange lies 200
// units from the camera with a visible distance of 100, AtTheCamera has a distance of 0 and so no
// direction, and ACameraThatSeesNothing has a visible distance of 0. Dividing by either zero would
// spoil the result.
const PriorityCase sPriorityCases[] = {
   {"AheadMovingAcross", {0, 0, 0}, {0, 1, 0}, Fov, CosFov, 100, {0, 10, 0}, {3, 0, 0}, 0, 3, 1.67199993f},
   {"APlayerBehind", {0, 0, 0}, {0, 1, 0}, Fov, CosFov, 100, {0, -10, 0}, {0, 0, 0}, Player, 0, 0.50999999f},
   {"AProjectileComing", {0, 0, 0}, {0, 1, 0}, Fov, CosFov, 100, {0, 20, 0}, {0, -5, 0}, Projectile | Item, 1,
    1.68000007f},
   {"AProjectileLeaving", {0, 0, 0}, {0, 1, 0}, Fov, CosFov, 100, {0, 20, 0}, {0, 5, 0}, Projectile, 0, 1.38000011f},
   {"AnItemOutOfRange", {1, 2, 3}, {0, 1, 0}, Fov, CosFov, 100, {1, 202, 3}, {0, 0, 0}, Item, 2, 1.25f},
   {"AtTheCamera", {5, 5, 5}, {0, 1, 0}, Fov, CosFov, 100, {5, 5, 5}, {0, 0, 0}, 0, 0, 0.399996012f},
   {"ACameraThatSeesNothing", {0, 0, 0}, {0, 1, 0}, 0, CosFov, 0, {0, 10, 0}, {3, 0, 0}, 0, 1, 1.10000002f},
};

class GhostPriorityTest : public GameBaseTest, public testing::WithParamInterface<PriorityCase>
{
};
} // namespace

TEST_F(GameBaseTest, ADatablocksNameClassNameAndClassAnswerInTurnAndParentClimbs)
{
   // Each function puts its letter before what its parent returns, so the answer spells the chain
   // from the most specific namespace to the most general. Named is declared before Elsewhere
   // because it is Named that ties Kind to TestShapeData.
   run("function GameBaseData::who(%this) { return \"G\"; }"
       "function ShapeBaseData::who(%this) { return \"S\" @ Parent::who(%this); }"
       "function TestShapeData::who(%this) { return \"C\" @ Parent::who(%this); }"
       "function Kind::who(%this) { return \"K\" @ Parent::who(%this); }"
       "function Named::who(%this) { return \"N\" @ Parent::who(%this); }"
       "function Other::who(%this) { return \"O\" @ Parent::who(%this); }"
       "datablock TestShapeData(Named) { className = \"Kind\"; };"
       "datablock TestShapeData(Plain) { category = \"tests\"; };"
       "datablock TestShapeData(Other) { className = \"testshapedata\"; };"
       // Kind already hangs below TestShapeData: an explosion cannot link it, nor itself.
       "datablock ExplosionData(Elsewhere) { className = \"Kind\"; };");
   EXPECT_EQ(eval("Named.who()"), "NKCSG");
   EXPECT_EQ(eval("Plain.who()"), "CSG");
   EXPECT_EQ(eval("Plain.className"), "TestShapeData");
   // This className equals the class name but for case. It adds no level of its own, so C appears
   // once.
   EXPECT_EQ(eval("Other.who()"), "OCSG");
   // The refused link costs Elsewhere the K, but the datablock still exists, still reaches
   // GameBaseData and keeps its className text.
   EXPECT_EQ(eval("Elsewhere.who()"), "G");
   EXPECT_EQ(eval("Elsewhere.className"), "Kind");
}

TEST_F(GameBaseTest, ThePointerTypeTakesOnlyAGameBaseDataAndOneName)
{
   run("datablock TestShapeData(Good) { category = \"tests\"; };"
       "datablock AudioDescription(NotGame) { volume = 1; };");
   GameBaseData* pointer = nullptr;
   const char* good[] = {"Good"};
   Con::setData(TypeGameBaseDataPtr, &pointer, 0, 1, good);
   EXPECT_EQ(pointer, Sim::findObject("Good"));
   const char* wrong[] = {"NotGame"};
   Con::setData(TypeGameBaseDataPtr, &pointer, 0, 1, wrong);
   // The pointer held Good until now, so null shows that a wrong class clears the old value
   // instead of leaving it.
   EXPECT_EQ(pointer, nullptr);
   EXPECT_TRUE(printed("Object 'NotGame' is not a member of the 'GameBaseData' data block class"));
   const char* two[] = {"Good", "Good"};
   Con::setData(TypeGameBaseDataPtr, &pointer, 0, 2, two);
   EXPECT_TRUE(printed("Cannot set multiple args to a single pointer."));
   const char* empty[] = {""};
   Con::setData(TypeGameBaseDataPtr, &pointer, 0, 1, empty);
   EXPECT_EQ(pointer, nullptr);
}

TEST_F(GameBaseTest, AServerObjectsDatablockHearsItsLife)
{
   run("datablock TestShapeData(Crate) { category = \"tests\"; };"
       "datablock TestShapeData(Barrel) { category = \"tests\"; };"
       "function TestShapeData::onAdd(%db, %obj) { echo(%db.getName() SPC \"onAdd\" SPC %obj.getClassName()); }"
       "function TestShapeData::onNewDataBlock(%db, %obj) { echo(%db.getName() SPC \"onNewDataBlock\"); }"
       "function TestShapeData::onRemove(%db, %obj) { echo(%db.getName() SPC \"onRemove\"); }");
   // The datablock is announced before the object's own onAdd, so a script's onNewDataBlock runs
   // first.
   EXPECT_EQ(run("$shape = new TestShape() { dataBlock = Crate; };"), "Crate onNewDataBlock\nCrate onAdd TestShape\n");
   EXPECT_EQ(eval("$shape.getDataBlock()"), eval("Crate.getId()"));
   // Changing the datablock of a live object calls the new one alone: Crate hears no onRemove.
   EXPECT_EQ(run("$shape.setDataBlock(Barrel);"), "Barrel onNewDataBlock\n");
   // A failed lookup returns 0 and leaves Barrel in place, as the check after the message
   // confirms.
   EXPECT_EQ(eval("$shape.setDataBlock(Missing)"), "0");
   EXPECT_TRUE(printed("Could not find data block \"Missing\""));
   EXPECT_EQ(eval("$shape.getDataBlock()"), eval("Barrel.getId()"));
   EXPECT_EQ(run("$shape.delete();"), "Barrel onRemove\n");

   // Without a datablock, or with one of another class, the object is refused.
   EXPECT_EQ(eval("isObject(new TestShape())"), "0");
   // An ExplosionData is a game datablock too, so this refusal comes from the shape wanting its
   // own kind, not from the pointer type.
   run("datablock ExplosionData(Blast) { category = \"tests\"; };");
   EXPECT_EQ(eval("isObject(new TestShape() { dataBlock = Blast; })"), "0");
}

TEST_F(GameBaseTest, TheSharedStateTravelsBitForBit)
{
   TestShape* shape = addShape();
   shape->setScale(Point3F(1.5f, 2.0f, 0.25f));
   const U16 scopeId = shape->acquireScopeId();
   // Id 0 stands for no scope id on the wire, so the full layout below needs a nonzero one.
   ASSERT_NE(scopeId, 0);
   const U32 mask = GameBase::ScaleMask | GameBase::DataBlockMask | GameBase::ScopeIdMask;
   U8 packed[64] = {};
   BitStream out(packed, sizeof(packed));
   // A return of 0 means that no state bits are left over for a later update.
   EXPECT_EQ(shape->GameBase::packUpdate(nullptr, mask, &out), 0u);

   U8 expected[64] = {};
   BitStream reference(expected, sizeof(expected));
   // The layout is a flag and three 32-bit floats, a flag and 13 bits of datablock, a flag for the
   // scope id, a flag for its being nonzero, and its 14 bits: 97 + 14 + 1 + 1 + 14 = 127 bits.
   reference.writeFlag(true);
   reference.write(1.5f);
   reference.write(2.0f);
   reference.write(0.25f);
   reference.writeFlag(true);
   // Datablock ids travel less 3, so id 3 is sent as 0 and 13 bits reach up to id 8194.
   reference.writeInt(defaultTestShapeData()->getId() - 3, 13);
   reference.writeFlag(true);
   reference.writeFlag(true);
   reference.writeInt(scopeId, 14);
   ASSERT_EQ(out.getBitPosition(), reference.getBitPosition());
   // Both buffers start zeroed and are compared whole, so a stray write past the last bit would
   // show as well.
   EXPECT_EQ(std::memcmp(packed, expected, sizeof(packed)), 0);

   TestShape* ghost = readIntoGhost(packed, sizeof(packed));
   EXPECT_FALSE(NetConnection::hasLastError()) << NetConnection::getLastError();
   EXPECT_EQ(ghost->getScale(), Point3F(1.5f, 2.0f, 0.25f));
   EXPECT_EQ(ghost->getDataBlock(), defaultTestShapeData());
   EXPECT_EQ(ghost->getScopeId(), scopeId);
   // The ghost takes over the id's value without counting a reference to it.
   EXPECT_EQ(ghost->getScopeIdRefs(), 0);
   delete ghost;

   // A mask without the bits sends three clear flags; a released scope id sends id 0.
   shape->releaseScopeId();
   U8 small[8] = {};
   BitStream none(small, sizeof(small));
   shape->GameBase::packUpdate(nullptr, GameBase::ScopeIdMask, &none);
   EXPECT_EQ(none.getBitPosition(), 4);
   // The four bits are 0 (scale), 0 (datablock), 1 (scope id sent) and 0 (id is zero). The first
   // bit written is the lowest, so the third gives 0x04.
   EXPECT_EQ(small[0], 0x04);
}

TEST_F(GameBaseTest, HostileUpdatesFailThePacket)
{
   run("datablock AudioDescription(Sound) { volume = 1; };"
       "datablock ExplosionData(Blast) { category = \"tests\"; };");
   struct Hostile
   {
      const char* name;
      Point3F scale;
      bool sendScale;
      S32 dataBlockId; ///< -1: no datablock flag
      bool truncate;
   };
   const F32 nan = std::numeric_limits<F32>::quiet_NaN();
   const S32 sound = S32(Sim::findObject("Sound")->getId());
   const S32 blast = S32(Sim::findObject("Blast")->getId());
   // Each row breaks one thing, so a failure points at one check. Id 8000 is sent as 7997, which
   // fits in 13 bits and therefore arrives as a well-formed id that names nothing.
   for (const Hostile& h : {Hostile{"no such datablock", {1, 1, 1}, false, 8000, false},
                            Hostile{"not a game datablock", {1, 1, 1}, false, sound, false},
                            Hostile{"a datablock the object refuses", {1, 1, 1}, false, blast, false},
                            Hostile{"a NaN scale", {1, nan, 1}, true, -1, false},
                            Hostile{"a zero scale", {1, 1, 0}, true, -1, false},
                            Hostile{"a scale cut short", {1, 1, 1}, true, -1, true}})
   {
      // Without this, the error of the previous row would satisfy the check for this one.
      NetConnection::clearLastError();
      U8 bytes[64] = {};
      BitStream out(bytes, sizeof(bytes));
      // writeFlag returns the flag it wrote, so the values follow just when the reader will look
      // for them.
      if (out.writeFlag(h.sendScale))
      {
         out.write(h.scale.x);
         out.write(h.scale.y);
         out.write(h.scale.z);
      }
      if (out.writeFlag(h.dataBlockId >= 0))
         out.writeInt(U32(h.dataBlockId - 3), 13);
      out.writeFlag(false);
      // Five bytes are 40 bits: the scale flag, all 32 bits of x and 7 bits of y, so the stream
      // ends inside the second float.
      TestShape* ghost = readIntoGhost(bytes, h.truncate ? 5 : U32(sizeof(bytes)));
      EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet GameBase::unpackUpdate()") << h.name;
      // A refused scale must not reach the ghost, which keeps its initial one.
      EXPECT_EQ(ghost->getScale(), Point3F(1, 1, 1)) << h.name;
      delete ghost;
   }
}

TEST_F(GameBaseTest, AGhostTellsItsScriptWhenItsClientTakesAndLeavesControl)
{
   run("function TestShape::setControl(%this, %on) { echo(\"setControl\" SPC %on); }");
   connectLocally();
   TestShape* first = addShape();
   TestShape* second = addShape();
   // Elsewhere: the server sends a control object whose state differs from the client's copy.
   second->setPosition(Point3F(3, 0, 0));
   // Only the ghosts speak: the server objects are taken and left in silence.
   sOut.clear();
   mServer->setControlObject(first);
   exchange(6);
   ASSERT_NE(mClient->getControlObject(), nullptr);
   // Both ends live in one process, so the ghost can be traced straight back to the server object
   // it stands for.
   EXPECT_EQ(mClient->getControlObject()->getServerObject(), first);
   EXPECT_EQ(sOut, "setControl 1\n");
   sOut.clear();
   mServer->setControlObject(second);
   exchange(6);
   EXPECT_EQ(mClient->getControlObject()->getServerObject(), second);
   // The order matters: the old ghost is told it lost control before the new one is told it gained
   // it.
   EXPECT_EQ(sOut, "setControl 0\nsetControl 1\n");
}

TEST_P(GhostPriorityTest, TheFiveWeightsGiveTheReferencesValue)
{
   const PriorityCase& c = GetParam();
   MovingShape* shape = new MovingShape;
   shape->addTypeBits(c.mask);
   shape->velocity = c.velocity;
   // For a centre of (1, 202, 3) the position is (1, 202, 2.5), and the box then spans z 2.5 to
   // 3.5.
   shape->setPosition(c.center - Point3F(0, 0, 0.5f)); // the box spans z 0..1 around its position
   ASSERT_TRUE(shape->registerObject());
   Sim::getRootGroup()->addObject(shape);
   // The reference values assume this exact centre, so a change to the test shape's box stops here
   // instead of showing up as a wrong priority.
   ASSERT_EQ(shape->getWorldBox().getCenter(), c.center);
   CameraScopeQuery query;
   query.pos = c.camera;
   query.orientation = c.direction;
   query.fov = c.fov;
   query.cosFov = c.cosFov;
   query.visibleDistance = c.visible;
   const F32 priority = shape->computeGhostPriority(&query, 0, c.skips);
   EXPECT_FALSE(std::isnan(priority));
   EXPECT_EQ(priority, c.expected);
}

// The case name becomes part of the test's name, so it must be unique and hold nothing but
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, GhostPriorityTest, testing::ValuesIn(sPriorityCases),
                         [](const testing::TestParamInfo<PriorityCase>& info) { return info.param.name; });
