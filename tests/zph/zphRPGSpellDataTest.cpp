// The spell's player-facing data: its description text exactly as the spell controls show it,
// the variants of each part (range, cast time, target, source), the placeholder form, the
// reagent count from the leading names, and the wire form: a client's copy gives the same text,
// and a crafted count above the eight reagent slots fails the datablock.
#include "kitTest.h"

#include "core/bitStream.h"
#include "zph/zphRPGMagicSpellData.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
// Fixture whose helpers take a spell from script to text, or to wire bytes and back: packed() and
// received() stand for the two ends of the connection.
class RPGSpellDataTest : public KitTest
{
protected:
   // The caller's fields end up in one block, where a later assignment replaces an earlier one, so
   // kFire plus "range = 0;" has range 0. The result is null when no object of that name and class
   // exists.
   static zphRPGMagicSpellData* declare(const char* name, const std::string& fields)
   {
      run(std::string("datablock zphRPGMagicSpellData(") + name + ") { category = \"kit\"; " + fields + " };");
      return dynamic_cast<zphRPGMagicSpellData*>(Sim::findObject(name));
   }

   /// The description with its line breaks shown as "|".
   static std::string described(const zphRPGMagicSpellData* data)
   {
      char buffer[1024];
      std::string text = data->formatDescription(buffer, sizeof(buffer));
      for (char& c : text)
         if (c == '\n')
            c = '|';
      return text;
   }

   static std::vector<U8> packed(SimDataBlock* data, U32* bits)
   {
      std::vector<U8> bytes(4096);
      BitStream out(bytes.data(), S32(bytes.size()));
      data->packData(&out);
      *bits = U32(out.getBitPosition());
      // One byte past the stream's position is kept, so bits in a partly filled last byte are not
      // cut off.
      bytes.resize(out.getPosition() + 1);
      return bytes;
   }

   /// A client's copy read from the bytes; the preload's error in *error ("" when it loads).
   static std::unique_ptr<zphRPGMagicSpellData> received(std::vector<U8> bytes, std::string* error)
   {
      // This object is never registered, so the unique_ptr alone owns it. A packet rejected in
      // unpackData comes to light only through the preload, called with false for the client side.
      std::unique_ptr<zphRPGMagicSpellData> data(new zphRPGMagicSpellData);
      BitStream in(bytes.data(), S32(bytes.size()));
      data->unpackData(&in);
      char buffer[256] = "";
      *error = data->preload(false, buffer) ? "" : buffer;
      return data;
   }
};

const char* const kFire = "spellName = \"Emberlash\"; desc = \"Scorches Quarry\"; target = \"enemy\"; targetOptional = 1; "
                          "range = 20; manaCost = 5; castingDur = 2;";
const char* const kFireText =
   "<just:left><font:Arial:20><color:FFD200>Emberlash<just:right><font:Arial:20><color:ACACAC>enemy (opt)|"
   "<font:Arial:4>|<just:left><font:Arial:16><color:FFFFFF>5 Mana<just:right><font:Arial:16><color:FFFFFF>"
   "20 meter range|<just:left><font:Arial:16><color:FFFFFF>2.0 sec cast|<font:Arial:4>|<font:Arial:4>|"
   "<just:left><font:Arial:16><color:ACACAC>Scorches Quarry|<font:Arial:4>|<just:right><font:Arial:14><color:ACACAC>"
   "source: <color:FFD200>unknown";

TEST_F(RPGSpellDataTest, DescriptionReadsExactly)
{
   zphRPGMagicSpellData* data = declare("FireQuarry", kFire);
   ASSERT_NE(data, nullptr);
   EXPECT_EQ(described(data), kFireText);
   // The name field reads back what spellName was given, not the datablock's own name FireQuarry.
   EXPECT_EQ(eval("FireQuarry.name"), "Emberlash");
}

TEST_F(RPGSpellDataTest, EachPartHasItsVariants)
{
   // Each fragment includes the markup beside the part, so an empty part can be matched too: with
   // range 0 or -4 the line break follows the colour tag directly. A "free" target shows no
   // "(opt)" although kFire sets targetOptional.
   const struct
   {
      const char* fields;
      const char* part;
   } cases[] = {
      {"range = 7.5;", "<color:FFFFFF>7.5 meter range|"},
      {"range = 0;", "5 Mana<just:right><font:Arial:16><color:FFFFFF>|"},
      {"range = -4;", "5 Mana<just:right><font:Arial:16><color:FFFFFF>|"},
      {"castingDur = 0;", "<color:FFFFFF>instant|"},
      {"target = \"free\";", "<color:ACACAC>free|"},
      {"target = \"nothing\"; targetOptional = 0;", "<color:ACACAC>|"},
   };
   for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
   {
      // A name per case gives a new datablock each time, so nothing set by an earlier case carries
      // over.
      const std::string name = "VariantQuarry" + std::to_string(i);
      zphRPGMagicSpellData* data = declare(name.c_str(), std::string(kFire) + " " + cases[i].fields);
      ASSERT_NE(data, nullptr) << cases[i].fields;
      const std::string text = described(data);
      EXPECT_NE(text.find(cases[i].part), std::string::npos) << cases[i].fields << "\n" << text;
   }
   zphRPGMagicSpellData* pack = declare("LongPackQuarry", std::string(kFire) +
                                                             " sourcePack = \"abcdefghijklmnopqrstuvwxyz0123456789\";");
   const std::string text = described(pack);
   // The pack name has 36 characters, of which the first 31 are shown. With the 14 of the colour
   // tag that makes the 45 compared here.
   EXPECT_EQ(text.substr(text.size() - 45), "<color:FFD200>abcdefghijklmnopqrstuvwxyz01234");
}

TEST_F(RPGSpellDataTest, PlaceholderShowsNameDescriptionAndSource)
{
   zphRPGMagicSpellData* data = declare("HolderQuarry", std::string(kFire) + " isPlaceholder = 1; sourcePack = \"Core\";");
   ASSERT_NE(data, nullptr);
   // Target, mana, range and cast time are left out, although kFire sets them.
   EXPECT_EQ(described(data), "<just:left><font:Arial:20><color:FFD200>Emberlash|<font:Arial:4>|<just:left>"
                              "<font:Arial:16><color:ACACAC>Scorches Quarry|<font:Arial:4>|<font:Arial:4>|"
                              "<just:right><font:Arial:14><color:ACACAC>source: <color:FFD200>Core");
}

TEST_F(RPGSpellDataTest, ClientCopyKeepsTheLeadingReagentsAndTheText)
{
   zphRPGMagicSpellData* data =
      declare("ReagentQuarry", std::string(kFire) + " reagentName[0] = \"Moss\"; reagentCost[0] = 3; "
                                                    "reagentName[2] = \"Ash\"; reagentCost[2] = 4;");
   ASSERT_NE(data, nullptr);
   // Counting stops at the first empty name: slot 1 is empty, so Ash in slot 2 is not counted.
   EXPECT_EQ(data->getReagentCount(), 1u);
   U32 bits = 0;
   std::string error;
   std::unique_ptr<zphRPGMagicSpellData> copy = received(packed(data, &bits), &error);
   EXPECT_EQ(error, "");
   EXPECT_EQ(described(copy.get()), kFireText);
   EXPECT_EQ(copy->getReagentCount(), 1u);
   EXPECT_STREQ(copy->reagentName[0], "Moss");
   EXPECT_EQ(copy->reagentCost[0], 3);
   // Slot 2 was not sent, so the copy still has its initial values, an empty name and a cost of 1,
   // instead of Ash and 4.
   EXPECT_STREQ(copy->reagentName[2], "");
   EXPECT_EQ(copy->reagentCost[2], 1);
}

TEST_F(RPGSpellDataTest, CraftedReagentCountAboveEightFails)
{
   zphRPGMagicSpellData* data = declare("CraftQuarry", kFire);
   ASSERT_NE(data, nullptr);
   // A plain GameBaseData measures how many bits the base class part takes; the spell's own fields
   // start right after it. A field added ahead of the count moves the offset used below.
   GameBaseData base;
   U32 baseBits = 0, bits = 0;
   packed(&base, &baseBits);
   std::vector<U8> bytes = packed(data, &bits);
   // The count byte follows target, range and mana cost (32 bits each).
   BitStream patch(bytes.data(), S32(bytes.size()));
   patch.setBitPosition(S32(baseBits + 96));
   // 9 is the lowest count that eight slots cannot hold. It overwrites the real count in place, 8
   // bits wide, so the bits after it keep their positions.
   patch.writeInt(9, 8);
   std::string error;
   received(bytes, &error);
   EXPECT_EQ(error, "Invalid packet zphRPGMagicSpellData::unpackData()");
   // The unpatched bytes load.
   received(packed(data, &bits), &error);
   EXPECT_EQ(error, "");
}
} // namespace
