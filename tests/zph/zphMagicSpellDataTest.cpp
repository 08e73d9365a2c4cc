// The magic spell datablock: its fields as script sees them, the add-effect fields and methods
// that fill the five lists, the delivery rule a missile brings, and the network form: its size,
// a client's resolution of the received ids with its errors, and a received datablock re-packed
// before resolution (a demo being recorded) writing the ids out as they came.
#include "kitTest.h"

#include "zph/zphMagicMissile.h"
#include "zph/zphEffectWrapper.h"
#include "zph/zphMagicSpell.h"
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <vector>

namespace
{
class MagicSpellDataTest : public KitTest
{
protected:
   void SetUp() override
   {
      KitTest::SetUp();
      // Declared in dependency order, the message before the wrappers that name it. The two
      // wrappers share one effect but are separate objects, which lets the list tests tell entries
      // apart by pointer.
      run("datablock zphConsoleMessageData(SpellMsg) { message = \"m\"; };"
          "datablock zphEffectWrapperData(W) { effect = SpellMsg; };"
          "datablock zphEffectWrapperData(W2) { effect = SpellMsg; };"
          "datablock zphMagicMissileData(MD) { category = \"t\"; };");
   }

   static zphMagicSpellData* spell(const char* name)
   {
      return dynamic_cast<zphMagicSpellData*>(Sim::findObject(name));
   }

   // Returns only the bytes written, unlike the missile tests' helper, so two results can be
   // compared whole and a reader is given the packet's true length. Use bits where the exact size
   // matters.
   static std::vector<U8> packed(SimDataBlock* data, S32* bits = nullptr)
   {
      std::vector<U8> bytes(4096);
      BitStream out(bytes.data(), S32(bytes.size()));
      data->packData(&out);
      EXPECT_TRUE(out.isValid());
      if (bits)
         *bits = out.getBitPosition();
      bytes.resize(out.getPosition());
      return bytes;
   }

   // Takes the bytes by value because the stream wants writable memory. It also expects the stream
   // to remain valid, so a deliberately broken packet has to be read without it.
   static void unpack(zphMagicSpellData& received, std::vector<U8> bytes)
   {
      BitStream in(bytes.data(), S32(bytes.size()));
      received.unpackData(&in);
      EXPECT_TRUE(in.isValid());
   }
};

TEST_F(MagicSpellDataTest, FieldsReadTheirDefaultsInDeclarationOrder)
{
   run("datablock zphMagicSpellData(S) { category = \"t\"; };");
   ASSERT_NE(spell("S"), nullptr);
   const char* const expected[][2] = {
      {"castingDur", "0"},         {"deliveryDur", "0"},       {"lingerDur", "0"},
      {"numCastingLoops", "1"},    {"numDeliveryLoops", "1"},  {"numLingerLoops", "1"},
      {"extraCastingTime", "0"},   {"extraDeliveryTime", "0"}, {"extraLingerTime", "0"},
      {"allowMovementInterrupts", "1"}, {"movementInterruptSpeed", "2"}, {"missile", ""},
      {"launchOnServerSignal", "0"}, {"primaryTargetTypes", "16384"}, {"addCastingEffect", ""},
   };
   for (const auto& field : expected)
      EXPECT_EQ(eval(std::string("S.") + field[0]), field[1]) << field[0];

   // The fields follow the choreographer's, in the order given.
   std::vector<std::string> names;
   // Entries may have no name; they are kept as empty strings so that positions in names match
   // positions in the field list.
   for (const AbstractClassRep::Field& field : spell("S")->getClassRep()->getFieldList())
      names.push_back(field.name ? field.name : "");
   const auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
   EXPECT_LT(at("clientInitFunction"), at("castingDur"));
   // Counting from castingDur, the three durations, three loop counts and three extra times take
   // places 0 to 8, the two interrupt fields 9 and 10, then missile, launchOnServerSignal and
   // primaryTargetTypes at 13. An entry put in between would break the distance.
   EXPECT_EQ(at("castingDur") + 13, at("primaryTargetTypes"));
   EXPECT_EQ(at("primaryTargetTypes") + 5, at("addLingerEffect"));
}

TEST_F(MagicSpellDataTest, EachAddEffectAssignmentAppendsOneEntryAndReadsBackEmpty)
{
   // Assigning to an add-effect field is an append, so repeating it within one declaration is
   // meaningful: the order is kept and so is the duplicate W.
   run("datablock zphMagicSpellData(S) { addImpactEffect = W; addImpactEffect = W2; addImpactEffect = W;"
       " addCastingEffect = W2; addLingerEffect = Nope; };");
   zphMagicSpellData* data = spell("S");
   ASSERT_NE(data, nullptr);
   // Copied into a std::vector so the whole list can be compared in one expectation.
   const std::vector<zphEffectBaseData*> impact(data->getEffects(zphMagicSpellDefs::ImpactPhrase).begin(),
                                                data->getEffects(zphMagicSpellDefs::ImpactPhrase).end());
   zphEffectBaseData* w = dynamic_cast<zphEffectBaseData*>(Sim::findObject("W"));
   zphEffectBaseData* w2 = dynamic_cast<zphEffectBaseData*>(Sim::findObject("W2"));
   EXPECT_EQ(impact, (std::vector<zphEffectBaseData*>{w, w2, w}));
   // The field is only a way in: it stores nothing itself, and script cannot read the list back
   // through it.
   EXPECT_EQ(eval("S.addImpactEffect"), "");
   ASSERT_EQ(data->getEffects(zphMagicSpellDefs::CastingPhrase).size(), 1u);
   EXPECT_EQ(data->getEffects(zphMagicSpellDefs::CastingPhrase)[0], w2);
   // A name that finds nothing is reported by the pointer type and leaves a null entry.
   ASSERT_EQ(data->getEffects(zphMagicSpellDefs::LingerPhrase).size(), 1u);
   EXPECT_EQ(data->getEffects(zphMagicSpellDefs::LingerPhrase)[0], nullptr);
   EXPECT_TRUE(data->getEffects(zphMagicSpellDefs::LaunchPhrase).empty());
}

TEST_F(MagicSpellDataTest, AddMethodsAppendOrNameTheMethodAndResetEmptiesOnlyTheLists)
{
   run("datablock zphMagicSpellData(S) { castingDur = 0.5; addLaunchEffect = W; };");
   zphMagicSpellData* data = spell("S");
   ASSERT_NE(data, nullptr);
   // One good name and two that find nothing. Unlike the field assignment above, which leaves a
   // null entry, a failing method call reports itself by name and adds nothing.
   run("S.addDeliveryEffect(W2); S.addLingerEffect(Nope); S.addCastingEffect(\"\");");
   EXPECT_TRUE(printed("zphMagicSpellData::addLingerEffect() -- failed to find zphEffectWrapperData [Nope]."));
   EXPECT_TRUE(printed("zphMagicSpellData::addCastingEffect() -- failed to find zphEffectWrapperData []."));
   EXPECT_EQ(data->getEffects(zphMagicSpellDefs::DeliveryPhrase).size(), 1u);
   EXPECT_TRUE(data->getEffects(zphMagicSpellDefs::LingerPhrase).empty());
   EXPECT_TRUE(data->getEffects(zphMagicSpellDefs::CastingPhrase).empty());

   // Adding straight after the reset shows that the emptied lists are still usable; the loop then
   // expects one entry under impact and none under the other phrases, including launch, which had
   // one.
   run("S.reset(); S.addImpactEffect(W);");
   for (U32 phrase = 0; phrase < zphMagicSpellDefs::PhraseCount; phrase++)
      EXPECT_EQ(data->getEffects(phrase).size(), phrase == zphMagicSpellDefs::ImpactPhrase ? 1u : 0u) << phrase;
   // The duration set in the declaration survives, so reset is not a return to defaults.
   EXPECT_EQ(eval("S.castingDur"), "0.5");
}

struct DeliveryCase
{
   const char* name;
   const char* fields;
   // What script reads once the datablock exists, which may differ from what fields assigned.
   const char* deliveryDur;
};

void PrintTo(const DeliveryCase& c, std::ostream* out)
{
   *out << c.name;
}

class SpellDeliveryTest : public MagicSpellDataTest, public testing::WithParamInterface<DeliveryCase>
{
};

TEST_P(SpellDeliveryTest, AMissileMakesADeliveryOfExactlyZeroLastUntilTheImpact)
{
   run(std::string("datablock zphMagicSpellData(S) { ") + GetParam().fields + " };");
   EXPECT_EQ(eval("S.deliveryDur"), GetParam().deliveryDur);
}

// Only the pair of a missile and a duration of exactly 0 turns into -1, and an omitted deliveryDur
// counts because its default is 0. Any other value is left alone: 0.25 stays, and -3 is not
// brought to -1.
const DeliveryCase sDeliveryCases[] = {
   {"MissileAndNoDelivery", "missile = MD;", "-1"},
   {"NoMissile", "deliveryDur = 0;", "0"},
   {"MissileAndADelivery", "missile = MD; deliveryDur = 0.25;", "0.25"},
   {"NegativeStays", "missile = MD; deliveryDur = -3;", "-3"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpellDeliveryTest, testing::ValuesIn(sDeliveryCases),
                         [](const testing::TestParamInfo<DeliveryCase>& info) { return std::string(info.param.name); });

TEST_F(MagicSpellDataTest, TheWireFormAddsFourHundredTwelveBitsAndThirteenForAMissile)
{
   // The plain choreographer datablock measures what the base class writes. Subtracting it keeps
   // the check on the spell's own part, so a change to the base form does not disturb it.
   run("datablock zphChoreographerData(C) { category = \"t\"; }; datablock zphMagicSpellData(S) { category = \"t\"; };"
       " datablock zphMagicSpellData(SM) { missile = MD; };");
   S32 base = 0, plain = 0, withMissile = 0;
   packed(dynamic_cast<SimDataBlock*>(Sim::findObject("C")), &base);
   packed(spell("S"), &plain);
   packed(spell("SM"), &withMissile);
   // Nine 32-bit values, a flag, a float, the missile flag, a whole byte for the launch
   // signal, the target mask and five empty lists of 10 bits.
   EXPECT_EQ(plain - base, 9 * 32 + 1 + 32 + 1 + 8 + 32 + 5 * 10);
   // A set missile flag is followed by the 13 bits of its id; without a missile the flag stands
   // alone.
   EXPECT_EQ(withMissile - plain, 13);
}

TEST_F(MagicSpellDataTest, EveryFieldTravelsAndTheClientResolvesItsIds)
{
   // The values differ from one another, so two fields read in swapped order are noticed, and the
   // fractions are exact in binary, so the floats can be compared for equality. Both flags are the
   // opposite of their defaults.
   run("datablock zphMagicSpellData(S) { castingDur = 0.25; deliveryDur = 0.5; lingerDur = 0.75;"
       " numCastingLoops = 3; numDeliveryLoops = 5; numLingerLoops = 7; extraCastingTime = 1.5;"
       " extraDeliveryTime = 2.5; extraLingerTime = 3.5; allowMovementInterrupts = false;"
       " movementInterruptSpeed = 4.5; missile = MD; launchOnServerSignal = true; primaryTargetTypes = 16388;"
       " addCastingEffect = W; addLaunchEffect = W2; addDeliveryEffect = W; addImpactEffect = W2;"
       " addImpactEffect = W; addLingerEffect = W2; };");
   zphMagicSpellData* sent = spell("S");
   ASSERT_NE(sent, nullptr);
   zphMagicSpellData received;
   unpack(received, packed(sent));
   EXPECT_EQ(received.castingDur, 0.25f);
   EXPECT_EQ(received.deliveryDur, 0.5f);
   EXPECT_EQ(received.lingerDur, 0.75f);
   EXPECT_EQ(received.numCastingLoops, 3);
   EXPECT_EQ(received.numDeliveryLoops, 5);
   EXPECT_EQ(received.numLingerLoops, 7);
   EXPECT_EQ(received.extraCastingTime, 1.5f);
   EXPECT_EQ(received.extraDeliveryTime, 2.5f);
   EXPECT_EQ(received.extraLingerTime, 3.5f);
   EXPECT_FALSE(received.allowMovementInterrupts);
   EXPECT_EQ(received.movementInterruptSpeed, 4.5f);
   EXPECT_TRUE(received.launchOnServerSignal);
   EXPECT_EQ(received.primaryTargetTypes, 16388);
   // Until preload the missile is an id (the real one) and no pointer.
   EXPECT_EQ(received.missile, nullptr);
   EXPECT_EQ(received.getMissileId(), sent->missile->getId());
   // The list already has its full length before the preload, but its entries are null until the
   // ids are resolved.
   EXPECT_TRUE(received.getEffects(zphMagicSpellDefs::ImpactPhrase)[0] == nullptr);

   char error[256] = "";
   ASSERT_TRUE(received.preload(false, error)) << error;
   // Sender and receiver live in one process here, so the id resolves to the very object the
   // sender points to and the pointers themselves can be compared.
   EXPECT_EQ(received.missile, sent->missile);
   for (U32 phrase = 0; phrase < zphMagicSpellDefs::PhraseCount; phrase++)
   {
      const Vector<zphEffectBaseData*>& mine = received.getEffects(phrase);
      const Vector<zphEffectBaseData*>& theirs = sent->getEffects(phrase);
      EXPECT_TRUE(std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end())) << phrase;
   }
   // Once resolved, the datablock holds pointers and no longer counts its ids as waiting.
   EXPECT_FALSE(received.hasIdsPending());
}

TEST_F(MagicSpellDataTest, IdsThatFindNothingAreReportedAndRepackedAsTheyCame)
{
   run("datablock zphMagicMissileData(Gone) { category = \"t\"; }; datablock zphEffectWrapperData(GoneW) { effect = SpellMsg; };"
       " datablock zphMagicSpellData(S) { missile = Gone; addImpactEffect = W; addLingerEffect = GoneW; };");
   zphMagicSpellData* sent = spell("S");
   ASSERT_NE(sent, nullptr);
   // Packed while both datablocks still exist, so the bytes carry ids that will find nothing
   // later.
   const std::vector<U8> bytes = packed(sent);
   // The ids are noted now because the error lines are built from them after the objects have been
   // deleted.
   const SimObjectId goneMissile = sent->missile->getId();
   const SimObjectId goneEffect = Sim::findObject("GoneW")->getId();
   // The sender drops its missile pointer and empties its lists before the deletions, so it is not
   // left pointing at deleted objects.
   sent->missile = nullptr;
   sent->reloadReset();
   Sim::findObject("Gone")->deleteObject();
   Sim::findObject("GoneW")->deleteObject();

   zphMagicSpellData received;
   unpack(received, bytes);
   // A datablock re-packed before its preload (a demo being recorded) writes what it received.
   EXPECT_TRUE(received.isPacked());
   // The received ids go out unchanged although two of them no longer name anything, which works
   // only because packing at this stage does not go through the pointers.
   EXPECT_EQ(packed(&received), bytes);

   char error[256] = "";
   // An id that finds nothing does not fail the preload. It is printed with the kind of reference
   // it came from, and the client carries on with a null.
   EXPECT_TRUE(received.preload(false, error));
   char missileLine[128], lingerLine[128];
   std::snprintf(missileLine, sizeof(missileLine), "zphMagicSpellData::preload() -- bad datablockId: 0x%x (missile)",
                 goneMissile);
   std::snprintf(lingerLine, sizeof(lingerLine), "zphMagicSpellData::preload() -- bad datablockId: 0x%x (linger)",
                 goneEffect);
   EXPECT_TRUE(printed(missileLine));
   EXPECT_TRUE(printed(lingerLine));
   EXPECT_EQ(received.missile, nullptr);
   // The unresolved effect keeps its place as a null entry, so code walking a list has to allow
   // for nulls. The impact effect beside it still resolves: one bad id does not stop the others.
   ASSERT_EQ(received.getEffects(zphMagicSpellDefs::LingerPhrase).size(), 1u);
   EXPECT_EQ(received.getEffects(zphMagicSpellDefs::LingerPhrase)[0], nullptr);
   EXPECT_EQ(received.getEffects(zphMagicSpellDefs::ImpactPhrase)[0], dynamic_cast<zphEffectBaseData*>(Sim::findObject("W")));
}

TEST_F(MagicSpellDataTest, TheSubstitutionCopyHasListsOfItsOwn)
{
   run("datablock zphMagicSpellData(S) { lingerDur = 2; addImpactEffect = W; };");
   zphMagicSpellData* source = spell("S");
   ASSERT_NE(source, nullptr);
   zphMagicSpellData copy(*source, true);
   // The copy first gains an entry and then loses them all. Had the lists been shared, the source
   // would end with none instead of its single effect.
   copy.addEffect(zphMagicSpellDefs::ImpactPhrase, nullptr);
   copy.reloadReset();
   // reloadReset clears the lists only; the copied duration is still there.
   EXPECT_EQ(copy.lingerDur, 2.0f);
   EXPECT_TRUE(copy.isTempClone());
   EXPECT_EQ(source->getEffects(zphMagicSpellDefs::ImpactPhrase).size(), 1u);
}

TEST_F(MagicSpellDataTest, AReceivedListCountBeyondThePacketFailsThePreload)
{
   run("datablock zphMagicSpellData(S) { category = \"t\"; };");
   // Packs by hand instead of through packed, because the same stream is needed again to go back
   // and overwrite the count.
   std::vector<U8> bytes(4096);
   BitStream out(bytes.data(), S32(bytes.size()));
   spell("S")->packData(&out);
   const S32 end = out.getBitPosition();
   // The last list's count (10 bits) made 1023, with nothing after it.
   out.setBitPosition(end - 10);
   // 1023 is the largest number 10 bits can hold. The buffer is then cut right behind the count,
   // so not even one of the promised ids can be read.
   out.writeInt(1023, 10);
   bytes.resize(out.getPosition());
   zphMagicSpellData received;
   BitStream in(bytes.data(), S32(bytes.size()));
   received.unpackData(&in);
   char error[256] = "";
   // The failed read is remembered by the datablock and surfaces here, since unpackData has no
   // result of its own to return.
   EXPECT_FALSE(received.preload(false, error));
   EXPECT_STREQ(error, "Invalid packet zphMagicSpellData::unpackData()");
}
} // namespace
