// The choreographer's ghost update and constraint block, written by a server object and read
// into a ghost, and crafted by a hostile server: counts beyond the bits left, an unknown record
// kind, a second first-update block, parameter fields that name declared fields, ghost indices
// that do not resolve. Each bad block fails its packet right at what is wrong (the reader stops
// there: no loop or reservation runs on a count it could not hold), and deleting the ghost
// afterwards touches nothing freed (the tests run under ASan too).
#include "kitTest.h"
#include "zph/zphConstraint.h"
#include <cstring>

namespace
{
// The fixture holds the writers for hand-made updates. Their bit order has to match what
// unpackUpdate reads, since the stream carries no tags: one flag too many shifts every later
// field.
class ChoreographerUpdateTest : public KitTest
{
protected:
   /// The base game object's part of an update that carries nothing.
   static void writeEmptyBase(BitStream& out)
   {
      // An update opens with these three flags. Left false, they let a test go straight to the
      // choreographer's own part, three bits in.
      out.writeFlag(false);
      out.writeFlag(false);
      out.writeFlag(false);
   }

   /// A first-update block with the parameter fields given as name, value pairs.
   static void writeFirstBlock(BitStream& out, U32 id, const std::vector<std::pair<const char*, const char*>>& fields)
   {
      // The flag announces the block. With no parameter fields the block takes 1 + 8 + 8 + 32 + 32
      // + 1 = 82 bits.
      out.writeFlag(true);
      out.writeInt(0, 8);
      out.writeInt(0, 8);
      out.writeInt(0, 32);
      out.writeInt(id, 32);
      // A true flag stands before each pair and a false one ends the list, so the list carries no
      // count.
      for (const auto& field : fields)
      {
         out.writeFlag(true);
         out.writeString(field.first, 255);
         out.writeLongString(1023, field.second);
      }
      out.writeFlag(false);
   }

   /// A new ghost that read the crafted update of that many bits.
   zphChoreographer* readUpdate(const std::vector<U8>& bytes, S32 bits)
   {
      // The ghost flag is set before the read, and the object is never registered with Sim, so the
      // caller owns it and frees it with a plain delete.
      zphChoreographer* ghost = new zphChoreographer;
      ghost->setNetFlags(NetObject::IsGhost);
      // BitStream takes a writable buffer, hence the copy of the const bytes. It is gone when the
      // method returns, so whatever the ghost keeps must not point into it.
      std::vector<U8> copy = bytes;
      // Bits are rounded up to whole bytes: 86 bits give (86 + 7) >> 3 = 11 bytes. The reader's
      // end is thus the end of the update and not that of the 4096-byte buffer.
      BitStream in(copy.data(), (bits + 7) >> 3);
      ghost->unpackUpdate(nullptr, &in);
      return ghost;
   }

   // The buffer starts zeroed for each test. Within a test it is reused, so bytes of an earlier
   // row may lie beyond what the current row wrote; readers are therefore bounded by the written
   // length.
   std::vector<U8> mBytes = std::vector<U8>(4096);
};

// Returning a std::string makes EXPECT_EQ compare text, where two char pointers would be compared
// by address.
std::string field(zphChoreographer* object, const char* name)
{
   return object->getDataField(StringTable->insert(name), nullptr);
}
} // namespace

TEST_F(ChoreographerUpdateTest, AGhostReadsTheFirstUpdateAndTheTriggerBits)
{
   zphChoreographer* server = serverChoreographer();
   // The values differ from one another, so two fields read in the wrong order would show.
   server->setRanking(5);
   server->setLevelOfDetail(3);
   server->setExecConditions(0x123456);
   // Bits 31 and 0 are the two ends of the word; a transfer narrower than 32 bits would lose one
   // of them.
   server->setTriggerBits(0x80000001u);
   // The server sets both names, but just the one with the underscore is expected on the ghost;
   // "color" reads back empty there.
   server->setDataField(StringTable->insert("_color"), nullptr, "1 0 0");
   server->setDataField(StringTable->insert("color"), nullptr, "0 1 0");
   // The masks are joined so that a single update carries everything compared below.
   zphChoreographer* ghost =
      ghostOf(updateOf(server, GameBase::InitialUpdateMask | GameBase::DataBlockMask | zphChoreographer::TriggerMask));
   EXPECT_FALSE(NetConnection::hasLastError()) << NetConnection::getLastError();
   EXPECT_EQ(ghost->getRanking(), 5);
   EXPECT_EQ(ghost->getLevelOfDetail(), 3);
   EXPECT_EQ(ghost->getExecConditions(), 0x123456u);
   EXPECT_EQ(ghost->getChoreographerId(), server->getChoreographerId());
   EXPECT_EQ(ghost->getTriggerBits(), 0x80000001u);
   EXPECT_EQ(ghost->getChoreographerData(), server->getChoreographerData());
   EXPECT_EQ(field(ghost, "_color"), "1 0 0");
   EXPECT_EQ(field(ghost, "color"), "");
   // Reading the update entered the ghost in the client's lookup by id, and its destructor must
   // take it out again. The second lookup uses the server object's id because the ghost is freed
   // by then.
   EXPECT_EQ(Zephrane::findClientChoreographer(server->getChoreographerId()), ghost);
   delete ghost;
   EXPECT_EQ(Zephrane::findClientChoreographer(server->getChoreographerId()), nullptr);
}

TEST_F(ChoreographerUpdateTest, ExplicitConstraintsReachAGhostAsPointsTransformsAndScopeIds)
{
   zphChoreographer* server = serverChoreographer();
   TestShape* shape = newTestShape();
   // The name is what the "#scene.Tower" definition below refers to, and it is the text that
   // should arrive in the ghost's scene names.
   ASSERT_TRUE(shape->registerObject("Tower"));
   MatrixF transform(Point3F(0, 0, 1), Point3F(4, 5, 6));
   server->addPointConstraint(Point3F(1, 2, 3), StringTable->insert("spot"));
   server->addTransformConstraint(transform, StringTable->insert("frame"));
   server->addObjectConstraint(shape, StringTable->insert("caster"));
   zphConstraintDef scene;
   ASSERT_TRUE(scene.parseSpec("#scene.Tower", true, true));
   Vector<zphConstraintDef> definitions;
   definitions.push_back(scene);
   // Scene names come from built definitions and not from the three explicit adds above, so this
   // has to run before packConstraints.
   server->getConstraintMgr()->buildConstraints(definitions, true);

   BitStream out(mBytes.data(), S32(mBytes.size()));
   server->packConstraints(nullptr, &out);
   zphChoreographer* ghost = new zphChoreographer;
   ghost->setNetFlags(NetObject::IsGhost);
   // The reader gets the written bytes and no more, so a field read too wide runs out of data.
   BitStream in(mBytes.data(), S32(out.getPosition()));
   ASSERT_TRUE(ghost->unpackConstraints(nullptr, &in));
   const auto& records = ghost->getExplicitConstraints();
   // Records arrive in the order they were added: point, transform, shape. The indices below rely
   // on it.
   ASSERT_EQ(records.size(), 3u);
   EXPECT_EQ(std::get<Point3F>(records[0].value), Point3F(1, 2, 3));
   // Comparing memory asks for the same bits in every float of the matrix, so a rounded or packed
   // transform would fail here.
   EXPECT_EQ(0, std::memcmp(&std::get<MatrixF>(records[1].value), &transform, sizeof(MatrixF)));
   // Not ghosted to this client, but the object keeps a scope id while it is a source.
   EXPECT_EQ(records[2].kind, zphChoreographer::ShapeScopeIdKind);
   EXPECT_EQ(std::get<U16>(records[2].value), shape->getScopeId());
   ASSERT_EQ(ghost->getConstraintMgr()->getSceneNames().size(), 1u);
   EXPECT_STREQ(ghost->getConstraintMgr()->getSceneNames()[0], "Tower");
   // The ghost indices run parallel to the scene names, and -1 marks a name with no ghost to go
   // with it.
   EXPECT_EQ(ghost->getConstraintMgr()->getGhostIndices()[0], -1);
   delete ghost;
}

TEST_F(ChoreographerUpdateTest, CraftedCountsAndKindsFailThePacketWhereTheyStand)
{
   const struct
   {
      const char* name;
      std::vector<U32> words; ///< 32-bit fields written in turn
      // The count is 32 bits wide, so stopping at bit 32 means that nothing after it was read.
      S32 stopsAt;            ///< the bit the reader stops at
   } rows[] = {
      {"explicit count 0xFFFFFFFF", {0xFFFFFFFFu}, 32},
      {"explicit count 4097", {4097u}, 32},
   };
   for (const auto& row : rows)
   {
      SCOPED_TRACE(row.name);
      // The last error outlives the packet that set it. Without clearing, a row could pass on the
      // error of the row before.
      NetConnection::clearLastError();
      BitStream out(mBytes.data(), S32(mBytes.size()));
      for (U32 word : row.words)
         out.writeInt(word, 32);
      // The filler leaves 64 * 32 = 2048 bits after the count. Even at one bit a record, 4097
      // records could not fit, while a reader that went on would find data and end at another bit
      // than the expected one.
      for (U32 i = 0; i < 64; i++)
         out.writeInt(0xFFFFFFFFu, 32);
      zphChoreographer* ghost = new zphChoreographer;
      ghost->setNetFlags(NetObject::IsGhost);
      BitStream in(mBytes.data(), S32(out.getPosition()));
      EXPECT_FALSE(ghost->unpackConstraints(nullptr, &in));
      EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet zphChoreographer::unpackConstraints()");
      EXPECT_EQ(in.getBitPosition(), row.stopsAt);
      EXPECT_TRUE(ghost->getExplicitConstraints().empty());
      delete ghost;
   }

   // A record of kind 7, after a good one.
   NetConnection::clearLastError();
   {
      BitStream out(mBytes.data(), S32(mBytes.size()));
      // The count of 2 is honest, so the packet passes the count check and the failure has to come
      // from the second record's kind.
      out.writeInt(2, 32);
      out.writeString("spot", 255);
      out.writeInt(zphChoreographer::PointKind, 8);
      out.writePoint3F(Point3F(1, 2, 3));
      out.writeString("odd", 255);
      out.writeInt(7, 8);
      // These 256 spare bits keep the reader from simply running out of data after the unknown
      // kind.
      for (U32 i = 0; i < 8; i++)
         out.writeInt(0, 32);
      zphChoreographer* ghost = new zphChoreographer;
      ghost->setNetFlags(NetObject::IsGhost);
      BitStream in(mBytes.data(), S32(out.getPosition()));
      EXPECT_FALSE(ghost->unpackConstraints(nullptr, &in));
      EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet zphChoreographer::unpackConstraints()");
      delete ghost;
   }

   // A name count of 0xFFFFFFFF after no records: the names the ghost had stay.
   NetConnection::clearLastError();
   {
      BitStream out(mBytes.data(), S32(mBytes.size()));
      out.writeInt(0, 32);
      // After the records a flag tells whether a list of scene names follows; true leads on to its
      // 32-bit count.
      out.writeFlag(true);
      out.writeInt(0xFFFFFFFFu, 32);
      for (U32 i = 0; i < 64; i++)
         out.writeInt(0, 32);
      zphChoreographer* ghost = new zphChoreographer;
      ghost->setNetFlags(NetObject::IsGhost);
      BitStream in(mBytes.data(), S32(out.getPosition()));
      EXPECT_FALSE(ghost->unpackConstraints(nullptr, &in));
      // Record count, flag and name count make 65 bits; the reader must stop right behind the
      // count it refuses.
      EXPECT_EQ(in.getBitPosition(), 32 + 1 + 32);
      EXPECT_TRUE(ghost->getConstraintMgr()->getSceneNames().empty());
      delete ghost;
   }
}

TEST_F(ChoreographerUpdateTest, ASecondFirstBlockFailsThePacketAndRegistersNothingMore)
{
   BitStream out(mBytes.data(), S32(mBytes.size()));
   writeEmptyBase(out);
   writeFirstBlock(out, 77, {});
   // One more false flag ends the update: 3 + 82 + 1 = 86 bits.
   out.writeFlag(false);
   const S32 bits = out.getBitPosition();
   zphChoreographer* ghost = readUpdate(mBytes, bits);
   EXPECT_FALSE(NetConnection::hasLastError());
   ASSERT_EQ(Zephrane::getClientChoreographers().size(), 1u);

   std::vector<U8> again = mBytes;
   BitStream in(again.data(), (bits + 7) >> 3);
   // The same bytes that were good a moment ago go to the same ghost, so the refusal depends on
   // what the ghost has already read and not on the packet's content.
   ghost->unpackUpdate(nullptr, &in);
   EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet zphChoreographer::unpackUpdate()");
   // A second entry for one ghost would outlive the destructor's removal and leave a freed pointer
   // in the list, which is why the size is checked both before and after the delete.
   EXPECT_EQ(Zephrane::getClientChoreographers().size(), 1u);
   delete ghost;
   EXPECT_TRUE(Zephrane::getClientChoreographers().empty());
}

TEST_F(ChoreographerUpdateTest, ParameterFieldsSetOnlyDynamicFieldsWithThePrefix)
{
   for (const char* prefix : {"", "_"})
   {
      SCOPED_TRACE(*prefix ? "prefix _" : "no prefix");
      // The prefix is a script preference, so it is set anew in each pass before the update is
      // read.
      run(std::string("$Pref::Server::ZPH::parameterFieldPrefix = \"") + prefix + "\";");
      NetConnection::clearLastError();
      BitStream out(mBytes.data(), S32(mBytes.size()));
      writeEmptyBase(out);
      // The first three names are declared fields; "_a b" and "9lives" are no identifiers. "_ok"
      // fits both prefixes, and "plain" fits only the empty one.
      writeFirstBlock(out, 0,
                      {{"dataBlock", "Chor"}, {"nameTag", "evil"}, {"postponeActivation", "1"}, {"_a b", "1"},
                       {"_ok", "yes"}, {"plain", "set"}, {"9lives", "1"}});
      out.writeFlag(false);
      zphChoreographer* ghost = readUpdate(mBytes, out.getBitPosition());
      // A refused field is skipped and logged, and the packet goes on; this differs from a bad
      // count or kind, which fails it.
      EXPECT_FALSE(NetConnection::hasLastError());
      EXPECT_EQ(ghost->getDataBlock(), nullptr);
      EXPECT_STREQ(ghost->getNameTag(), "");
      EXPECT_FALSE(ghost->isPostponedActivation());
      EXPECT_EQ(field(ghost, "_ok"), "yes");
      EXPECT_EQ(field(ghost, "plain"), *prefix ? "" : "set");
      EXPECT_TRUE(printed("zphChoreographer::unpackUpdate() -- refused parameter field \"dataBlock\""));
      delete ghost;
   }
}

TEST_F(ChoreographerUpdateTest, AGhostIndexThatResolvesNothingLeavesTheRecordOut)
{
   // This connection has received no ghosts, so index 9 resolves to nothing.
   GameConnection* connection = new GameConnection;
   ASSERT_TRUE(connection->registerObject());
   BitStream out(mBytes.data(), S32(mBytes.size()));
   out.writeInt(1, 32);
   out.writeString("caster", 255);
   out.writeInt(zphChoreographer::ObjectKind, 8);
   // The true flag is followed by a ghost index of GhostIndexBits; the false flag after it says
   // that no scene names follow.
   out.writeFlag(true);
   out.writeInt(9, zphChoreographer::GhostIndexBits);
   out.writeFlag(false);
   zphChoreographer* ghost = new zphChoreographer;
   ghost->setNetFlags(NetObject::IsGhost);
   BitStream in(mBytes.data(), S32(out.getPosition()));
   // The read succeeds: an index that resolves to nothing is logged as an error and its record
   // dropped, while the rest of the packet stays valid.
   EXPECT_TRUE(ghost->unpackConstraints(connection, &in));
   EXPECT_TRUE(printed("CANNOT RESOLVE GHOST 9 caster", ConsoleLogEntry::Error));
   EXPECT_TRUE(ghost->getExplicitConstraints().empty());
   delete ghost;
}
