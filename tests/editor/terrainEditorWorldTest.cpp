// The terrain editor with a local client holding the block's ghost: painting a material finds
// its slot on the client's copy, shares the square with the other materials, and undo gives
// back every alpha; texture names are read from the client's copy.
#include "../game/localGame.h"
#include "editorTestFixture.h"

#include "editor/terrainEditor.h"
#include "game/moveManager.h"
#include "sim/netStringTable.h"
#include "terrain/terrData.h"

#include <gtest/gtest.h>

namespace
{
// Holds a server-side block with an editor attached to it. The client/server pair stays unset
// until a test calls connect(), so a test can also check the editor before any client copy exists.
class TerrainEditorWorldTest : public EditorTest
{
protected:
   void SetUp() override
   {
      EditorTest::SetUp();
      NetStringTable::create();
      // The string table and the move manager are set up before any connection is made, and
      // TearDown closes the connections before it destroys the table.
      MoveManager::init();
      run("new GuiCursor(EditorArrowCursor);");
      run("makeTestTerrain(\"" + at("hills.ter") + "\", grass, rock);");
      mBlock = find<TerrainBlock>(eval("new TerrainBlock(Terrain) { terrainFile = \"" + at("hills.ter") + "\"; }").c_str());
      ASSERT_NE(mBlock, nullptr);
      mEditor = find<TerrainEditor>(eval("new TerrainEditor(TE) { profile = GuiDefaultProfile; }").c_str());
      // This first attach runs before MissionGroup exists and logs the error that the painting
      // test looks for. The next line creates the group, adds the block and attaches again.
      run("TE.attachTerrain();");
      run("new SimGroup(MissionGroup); MissionGroup.add(Terrain); TE.attachTerrain();");
   }

   void TearDown() override
   {
      closeLocalGame(mClient, mServer);
      NetStringTable::destroy();
      EditorTest::TearDown();
   }

   TerrainBlock* connect()
   {
      connectLocalGame(mClient, mServer);
      mServer->activateGhosting();
      // Stops as soon as the editor finds the client's ghost, after 20 exchanges at most. If none
      // arrives the result is null, so callers assert on it before use.
      for (U32 i = 0; i < 20 && !mEditor->clientGhostBlock(); i++)
         exchangeGamePackets(mServer, mClient, 1);
      return mEditor->clientGhostBlock();
   }

   U8 alpha(TerrainBlock* block, U32 slot) const
   {
      return block->getTerrainFile()->mMaterialAlphaMap[slot][TerrainFile::squareIndex(40, 50)];
   }

   TerrainBlock* mBlock = nullptr;
   TerrainEditor* mEditor = nullptr;
   SimObjectPtr<GameConnection> mClient;
   SimObjectPtr<GameConnection> mServer;
};

TEST_F(TerrainEditorWorldTest, PaintingHalfWeightSharesTheSquareAndUndoGivesBothAlphasBack)
{
   EXPECT_TRUE(logContains("TerrainEditor::attach: no mission group found"));
   ASSERT_EQ(mEditor->getTerrainBlock(), mBlock);
   // Without a client copy painting records nothing.
   mBlock->getTerrainFile()->getMaterialAlphaMap(0);
   // The square starts as all rock: slot 1 holds 255 and slot 0 holds nothing.
   mBlock->getTerrainFile()->getMaterialAlphaMap(1)[TerrainFile::squareIndex(40, 50)] = 255;
   GridInfo point;
   mEditor->readGridInfo(Point2I(40, 50), point);
   point.weight = 0.5f;
   mEditor->getSelection().insert(point);
   // The upper-case name must still match the slot called "grass" once a client copy exists.
   run("TE.paintMaterial = GRASS; TE.processAction(paintMaterial);");
   EXPECT_EQ(mEditor->undoCount(), 0u);
   EXPECT_EQ(eval("TE.getTextureName(0)"), "");

   TerrainBlock* client = connect();
   ASSERT_NE(client, nullptr);
   EXPECT_EQ(eval("TE.getTextureName(0)"), "grass");
   EXPECT_EQ(eval("TE.getTextureName(1)"), "rock");
   // There are eight slots, so index 8 is one past the end, while index 2 is a valid slot without
   // a material. Both give an empty name.
   EXPECT_EQ(eval("TE.getTextureName(8)"), "");
   EXPECT_EQ(eval("TE.getTextureName(2)"), "");
   EXPECT_EQ(eval("TE.getNumTextures()"), "2");
   run("TE.processAction(paintMaterial);");
   // Half of 255 is 127.5, cut to 127, and rock keeps the remaining 128, so the square still sums
   // to 255. No packets are exchanged after the paint, yet the client's alphas must already agree.
   EXPECT_EQ(alpha(mBlock, 0), 127);
   EXPECT_EQ(alpha(mBlock, 1), 128);
   EXPECT_EQ(alpha(client, 0), 127);
   EXPECT_EQ(alpha(client, 1), 128);
   run("TE.undo();");
   EXPECT_EQ(alpha(client, 0), 0);
   EXPECT_EQ(alpha(client, 1), 255);
   run("TE.redo();");
   EXPECT_EQ(alpha(client, 0), 127);
   EXPECT_EQ(alpha(client, 1), 128);
}

TEST_F(TerrainEditorWorldTest, AClientCopyIsRefusedAndTheMaterialNamesReadBack)
{
   TerrainBlock* client = connect();
   ASSERT_NE(client, nullptr);
   run("TE.attachTerrain(" + std::to_string(client->getId()) + ");");
   EXPECT_TRUE(logContains("TerrainEditor::attach: cannot attach to client TerrainBlock"));
   // The refused attach also drops the block attached in SetUp, which is why the next step
   // attaches Terrain again.
   EXPECT_EQ(mEditor->getTerrainBlock(), nullptr);
   run("TE.attachTerrain(Terrain); TE.setTerrainMaterials(\"a\\n\\nb\");");
   // Each of the eight slots ends in a newline. The empty second line keeps its slot, so "b" stays
   // in slot 2, and the five unused slots add five bare newlines.
   EXPECT_EQ(eval("TE.getTerrainMaterials()"), "a\n\nb\n\n\n\n\n\n");
}
} // namespace
