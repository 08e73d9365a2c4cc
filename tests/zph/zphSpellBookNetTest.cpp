// The spell book between two copies of the program on loopback: a client's ghost of the book
// holds only the RPG half of its datablock, so every slot's spell reads 0 there while the slot
// that has lore reads the lore's id, which is the server's (datablocks keep their ids on the
// wire); on the server the same slot reads the spell.
#include "../game/programRun.h"
#include "../netPrograms.h"
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace
{
using namespace netPrograms;

const char* const ServerScript = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock zphMagicSpellData(QuarryBolt) { category = "Tests"; };
datablock zphRPGMagicSpellData(QuarryLore) { spellName = "Emberlash"; };
datablock zphSpellBookData(QuarryPages) { spellsPerPage = 8; pagesPerBook = 4;
   spells[21] = QuarryBolt; rpgSpells[21] = QuarryLore; };
new zphSpellBook(QuarryBook) { dataBlock = QuarryPages; };
echo("SERVER ids" SPC QuarryBolt.getId() SPC QuarryLore.getId() SPC QuarryBook.getSpellData("2 5") SPC
     QuarryBook.getSpellRPGData("2 5"));
function GameConnection::onConnect(%client) { %client.transmitDataBlocks(0); }
function GameConnection::onDataBlocksDone(%client, %sequence) { %client.activateGhosting(); }
function GameConnection::onDrop(%client, %reason) { schedule(300, 0, quit); }
schedule(90000, 0, quit);
)";

/// Once the book's ghost has arrived the client reads every slot of its four pages of eight.
std::string clientScript(int port)
{
   return "setNetPort(0);\n"
          "$c = new GameConnection(ServerConnection);\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) + "\");\n" + R"(
schedule(100, 0, "findBook", 0);
function findBook(%tries)
{
   for (%i = 0; %i < ServerConnection.getCount(); %i++)
      if (ServerConnection.getObject(%i).getClassName() $= "zphSpellBook")
         %book = ServerConnection.getObject(%i);
   if (!isObject(%book))
   {
      if (%tries < 600)
         schedule(100, 0, "findBook", %tries + 1);
      else
         quit();
      return;
   }
   %spells = 0;
   %lore = 0;
   for (%page = 0; %page < 4; %page++)
      for (%slot = 0; %slot < 8; %slot++)
      {
         if (%book.getSpellData(%page SPC %slot) != 0)
            %spells++;
         if (%book.getSpellRPGData(%page SPC %slot) != 0)
            %lore++;
      }
   echo("CLIENT slots with a spell" SPC %spells SPC "with lore" SPC %lore);
   echo("CLIENT slot 2 5" SPC %book.getSpellData("2 5") SPC %book.getSpellRPGData("2 5"));
   ServerConnection.delete();
   schedule(300, 0, quit);
}
)";
}
} // namespace

TEST(SpellBookNetTest, TheClientsGhostBookHasOnlyTheLore)
{
   Program server;
   server.run(ServerScript);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   std::string ids;
   ASSERT_TRUE(server.waitForLine("SERVER ids ", &ids)) << server.log();
   int bolt = 0, lore = 0, spell = 0, bookLore = 0;
   ASSERT_EQ(std::sscanf(ids.c_str(), "%d %d %d %d", &bolt, &lore, &spell, &bookLore), 4) << ids;
   EXPECT_EQ(spell, bolt);
   EXPECT_EQ(bookLore, lore);
   Program client;
   client.run(clientScript(port));
   ASSERT_EQ(client.wait(90), 0) << client.log() << server.log();
   const std::string clientLog = client.log();
   EXPECT_EQ(linesStartingWith(clientLog, "CLIENT "),
             (std::vector<std::string>{"slots with a spell 0 with lore 1", "slot 2 5 0 " + std::to_string(lore)}))
      << clientLog << server.log();
}
