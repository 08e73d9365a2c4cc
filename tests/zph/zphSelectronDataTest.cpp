// The selectron datablock: its fields with their second names, the add-effect fields that fill
// the three lists, and the network form as a client receives it: the ids resolved at preload
// (a missing one reported with its list's name), the datablock listed with the kit once and only
// on a client, a per-selectron copy that never touches the list, and a crafted list count that
// fails the datablock.
#include "kitTest.h"

#include "zph/zphEffectWrapper.h"
#include "zph/zphSelectron.h"
#include <cstdio>
#include <vector>

namespace
{
// Fixture that plays both ends of the network form in one process: packed() writes a declared
// selectron, unpack() fills a bare zphSelectronData, and the test then calls preload() itself,
// because the received effect ids become pointers only there.
class SelectronDataTest : public KitTest
{
protected:
   void SetUp() override
   {
      KitTest::SetUp();
      // Both wrappers share one message effect but are separate objects, so list entries can be
      // told apart by pointer.
      run("datablock zphConsoleMessageData(PickMsg) { message = \"MarkPick\"; };"
          "datablock zphEffectWrapperData(PickW) { effect = PickMsg; };"
          "datablock zphEffectWrapperData(DropW) { effect = PickMsg; };");
   }

   static zphSelectronData* selectron(const char* name)
   {
      return dynamic_cast<zphSelectronData*>(Sim::findObject(name));
   }

   static std::vector<U8> packed(SimDataBlock* data)
   {
      std::vector<U8> bytes(4096);
      BitStream out(bytes.data(), S32(bytes.size()));
      data->packData(&out);
      EXPECT_TRUE(out.isValid());
      bytes.resize(out.getPosition() + 1);
      return bytes;
   }

   static void unpack(zphSelectronData& received, std::vector<U8> bytes)
   {
      BitStream in(bytes.data(), S32(bytes.size()));
      received.unpackData(&in);
   }

   static zphEffectBaseData* effect(const char* name)
   {
      return dynamic_cast<zphEffectBaseData*>(Sim::findObject(name));
   }

   // Copied to a std::vector so that EXPECT_EQ compares the order and any null entries as well.
   static std::vector<zphEffectBaseData*> list(const zphSelectronData& data, U32 phrase)
   {
      const Vector<zphEffectBaseData*>& effects = data.getEffects(phrase);
      return std::vector<zphEffectBaseData*>(effects.begin(), effects.end());
   }
};

TEST_F(SelectronDataTest, LoopFieldsHaveSecondNamesAndAddFieldsAppendAndReadBackEmpty)
{
   // A second assignment to addMainEffect appends instead of replacing. Each loop field is set
   // under one of its names and read below under the other.
   run("datablock zphSelectronData(Sel) { numMainLoops = 3; numSelectLoops = 4; deselectRepeats = 5; "
       "selectionTypeStyle = 7; addMainEffect = PickW; addMainEffect = DropW; addDeselectEffect = PickW; };");
   zphSelectronData* data = selectron("Sel");
   ASSERT_NE(data, nullptr);
   EXPECT_EQ(eval("Sel.mainRepeats SPC Sel.selectRepeats SPC Sel.numDeselectLoops"), "3 4 5");
   EXPECT_EQ(eval("Sel.selectionTypeStyle"), "7");
   EXPECT_EQ(eval("Sel.addMainEffect @ \"|\" @ Sel.addDeselectEffect"), "|");
   EXPECT_EQ(list(*data, zphSelectronData::MainPhrase),
             (std::vector<zphEffectBaseData*>{effect("PickW"), effect("DropW")}));
   EXPECT_TRUE(data->getEffects(zphSelectronData::SelectPhrase).empty());
   EXPECT_EQ(data->getEffects(zphSelectronData::DeselectPhrase).size(), 1u);
   run("Sel.reset();");
   EXPECT_TRUE(data->getEffects(zphSelectronData::MainPhrase).empty());
   EXPECT_TRUE(data->getEffects(zphSelectronData::DeselectPhrase).empty());
}

TEST_F(SelectronDataTest, AClientCopyHasEveryFieldAndListAndIsListedOnce)
{
   // The style of 200 would expose a signed byte on the way: it would come back as -56.
   run("datablock zphSelectronData(Sel) { mainDur = 1.5; selectDur = 2.5; deselectDur = -1; mainRepeats = 3; "
       "selectRepeats = 4; deselectRepeats = 5; selectionTypeStyle = 200; selectionTypeMask = 0x4000; "
       "execOnNewClients = true; addMainEffect = PickW; addSelectEffect = DropW; addDeselectEffect = PickW; "
       "addDeselectEffect = DropW; };");
   zphSelectronData* sent = selectron("Sel");
   ASSERT_NE(sent, nullptr);
   EXPECT_FALSE(sent->registered);
   zphSelectronData received;
   unpack(received, packed(sent));
   char error[256] = "";
   ASSERT_TRUE(received.preload(false, error)) << error;
   EXPECT_EQ(received.mainDur, 1.5f);
   EXPECT_EQ(received.selectDur, 2.5f);
   EXPECT_EQ(received.deselectDur, -1.0f);
   EXPECT_EQ(received.mainRepeats, 3);
   EXPECT_EQ(received.selectRepeats, 4);
   EXPECT_EQ(received.deselectRepeats, 5);
   EXPECT_EQ(received.selectionTypeStyle, 200);
   EXPECT_EQ(received.selectionTypeMask, 0x4000);
   EXPECT_TRUE(received.execOnNewClients);
   // Both copies live in one process, so the ids resolve to the very effects the sent lists hold
   // and pointers can be compared.
   for (U32 phrase = 0; phrase < zphSelectronData::PhraseCount; phrase++)
      EXPECT_EQ(list(received, phrase), list(*sent, phrase)) << phrase;

   EXPECT_TRUE(received.registered);
   EXPECT_EQ(Zephrane::findSelectronData(0x4000, 200), &received);
   {
      // A per-selectron copy is never listed, and its end leaves the list alone.
      zphSelectronData copy(received, true);
      // The flag is false although the source's is true, while the effect lists are carried over.
      EXPECT_FALSE(copy.registered);
      EXPECT_EQ(copy.getEffects(zphSelectronData::DeselectPhrase).size(), 2u);
   }
   EXPECT_EQ(Zephrane::findSelectronData(0x4000, 200), &received);
   // A second preload (a re-sent datablock) lists it no second time.
   ASSERT_TRUE(received.preload(false, error)) << error;
   // One removal has to leave nothing to find, which shows that the second preload added no entry.
   // The received datablock lives on the stack, so it must be off the list before it ends; the
   // flag is then set back by hand to agree with that.
   Zephrane::unregisterSelectronData(&received);
   EXPECT_EQ(Zephrane::findSelectronData(0x4000, 200), nullptr);
   received.registered = false;
}

TEST_F(SelectronDataTest, AServerPreloadListsNothing)
{
   run("datablock zphSelectronData(Sel) { mainDur = 1; };");
   zphSelectronData* data = selectron("Sel");
   ASSERT_NE(data, nullptr);
   char error[256] = "";
   ASSERT_TRUE(data->preload(true, error));
   EXPECT_FALSE(data->registered);
   // Sel sets neither mask nor style, so 0 and 0 is the pair it would be found under if it were
   // listed.
   EXPECT_EQ(Zephrane::findSelectronData(0, 0), nullptr);
}

TEST_F(SelectronDataTest, AnIdThatDoesNotResolveIsReportedWithItsListAndLeavesNull)
{
   run("datablock zphEffectWrapperData(Gone) { effect = PickMsg; };"
       "datablock zphSelectronData(Sel) { addMainEffect = PickW; addDeselectEffect = Gone; };");
   const SimObjectId goneId = effect("Gone")->getId();
   // The id and the bytes are taken while Gone still exists; deleting it before the preload leaves
   // an id in the packet that matches no object.
   const std::vector<U8> bytes = packed(selectron("Sel"));
   effect("Gone")->deleteObject();
   zphSelectronData received;
   unpack(received, bytes);
   char error[256] = "";
   ASSERT_TRUE(received.preload(false, error)) << error;
   char expected[96];
   std::snprintf(expected, sizeof(expected), "zphMagicSpellData::preload() -- bad datablockId: 0x%x (deselect)",
                 goneId);
   EXPECT_TRUE(printed(expected));
   EXPECT_EQ(list(received, zphSelectronData::MainPhrase), (std::vector<zphEffectBaseData*>{effect("PickW")}));
   // The preload still succeeds and the unresolved entry keeps its place as null, so code that
   // walks a list has to expect null entries.
   EXPECT_EQ(list(received, zphSelectronData::DeselectPhrase), (std::vector<zphEffectBaseData*>{nullptr}));
   Zephrane::unregisterSelectronData(&received);
   received.registered = false;
}

TEST_F(SelectronDataTest, AListCountBeyondThePacketFailsTheDatablock)
{
   run("datablock zphSelectronData(Sel) { mainDur = 1; };");
   std::vector<U8> bytes(256);
   BitStream out(bytes.data(), S32(bytes.size()));
   // The packet is written by hand: the base class part first, then zeros for the fields ahead of
   // the first list count. It has to follow the order and widths that zphSelectronData::unpackData
   // reads, so a change there needs the same change here.
   selectron("Sel")->zphChoreographerData::packData(&out);
   for (U32 i = 0; i < 6; i++)
      out.write(U32(0));
   out.write(U8(0));
   out.write(U32(0));
   // The count promises 1023 ids, but the packet is cut right behind it, so the ids cannot be
   // there.
   out.writeInt(1023, zphEffectDataList::CountBits);
   bytes.resize(out.getPosition() + 1);
   zphSelectronData received;
   unpack(received, bytes);
   char error[256] = "";
   EXPECT_FALSE(received.preload(false, error));
   EXPECT_STREQ(error, "Invalid packet zphSelectronData::unpackData()");
   // The failed preload listed nothing, so there is no entry to remove before the object ends.
   EXPECT_FALSE(received.registered);
}
} // namespace
