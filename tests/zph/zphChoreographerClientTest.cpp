// A client of a choreographer over a local connection: the datablock's client script file runs
// once at the client's preload, the init function is called with each new ghost, which holds the
// parameter fields (the dynamic fields that begin with the prefix) and no others. What a hostile
// server could put in those two fields is refused with its error and nothing of it runs: a
// script file must be an existing ".cs" file under the client's own mod folders, the init
// function a plain identifier naming a script function.
#include "kitTest.h"
#include "core/resManager.h"

namespace
{
class ChoreographerClientTest : public KitTest
{
protected:
   void SetUp() override
   {
      KitTest::SetUp();
      // The scratch directory is the client's mod folder; a directory beside it is not.
      mOther = mScratch + "_other";
      std::filesystem::create_directories(at("fx"));
      std::filesystem::create_directories(mOther);
      writeTextFile(at("fx/cl.cs"), "echo(\"cl ran\");\n");
      writeTextFile(at("fx/broken.cs"), "function ( {\n");
      writeTextFile(at("fx/notes.txt"), "echo(\"injected\");\n");
      writeTextFile(mOther + "/x.cs", "echo(\"injected\");\n");
      const char* mods[] = {mScratch.c_str()};
      ResourceManager->setModPaths(1, mods);
      run("function zqInit(%id) { echo(\"init \" @ %id._tag @ \"/\" @ %id.tag2); }");
   }

   void TearDown() override
   {
      std::filesystem::remove_all(mOther);
      KitTest::TearDown();
   }

   /// The server's choreographers become every client's; the datablocks go first.
   void connectAndGhost()
   {
      connectLocalGame(mClient, mServer);
      ASSERT_NE(mServer.getObject(), nullptr);
      mServer->transmitDataBlocks(0);
      exchange(4);
      mServer->activateGhosting();
      exchange(8);
   }

   std::string mOther;

   /// A scope-always server choreographer of the datablock with "_tag" and "tag2" set.
   static zphChoreographer* performance(const char* dataBlock)
   {
      const std::string id = eval(std::string("new zphChoreographer() { dataBlock = ") + dataBlock +
                                  "; _tag = \"x\"; tag2 = \"y\"; }");
      zphChoreographer* choreographer = dynamic_cast<zphChoreographer*>(Sim::findObject(id.c_str()));
      EXPECT_NE(choreographer, nullptr);
      choreographer->setScopeAlways();
      return choreographer;
   }
};
} // namespace

TEST_F(ChoreographerClientTest, TheClientRunsTheFileOnceAndGreetsEachGhostWithItsParameters)
{
   run("datablock zphChoreographerData(Cl) { clientInitFunction = \"zqInit\"; clientScriptFile = \"" + at("fx/cl.cs") +
       "\"; };");
   zphChoreographer* server = performance("Cl");
   sOut.clear();
   connectAndGhost();
   EXPECT_EQ(sOut, "cl ran\ninit x/\n");
   zphChoreographer* ghost = Zephrane::findClientChoreographer(server->getChoreographerId());
   ASSERT_NE(ghost, nullptr);
   EXPECT_TRUE(ghost->isGhost());
   EXPECT_STREQ(ghost->getDataField(StringTable->insert("_tag"), nullptr), "x");
   EXPECT_STREQ(ghost->getDataField(StringTable->insert("tag2"), nullptr), "");
   EXPECT_EQ(errorCount(), 0u) << texts(ConsoleLogEntry::Error)[0];
}

TEST_F(ChoreographerClientTest, WithoutAPrefixNoParameterArrives)
{
   run("$Pref::Server::ZPH::parameterFieldPrefix = \"\";"
       "datablock zphChoreographerData(Cl) { clientInitFunction = \"zqInit\"; };");
   performance("Cl");
   sOut.clear();
   connectAndGhost();
   EXPECT_EQ(sOut, "init /\n");
}

TEST_F(ChoreographerClientTest, WhatAServerMustNotMakeAClientRunIsRefused)
{
   const std::string files[] = {
      "x\\\");echo(\\\"injected\\\");//", "../../x.cs",      at("fx/missing.cs"),
      at("fx/notes.txt"),                    mOther + "/x.cs",  mScratch + "/../" + mOther + "/x.cs",
      mScratch + "//fx/cl.cs",
   };
   const std::string refusedFiles[] = {
      "x\");echo(\"injected\");//", files[1], files[2], files[3], files[4], files[5], files[6],
   };
   std::string script;
   for (U32 i = 0; i < sizeof(files) / sizeof(files[0]); i++)
      script += "datablock zphChoreographerData(File" + std::to_string(i) + ") { clientScriptFile = \"" + files[i] +
                "\"; };";
   const char* functions[] = {"zqInit; quit", "Foo::bar", "echo", "notDefined", "1zqInit"};
   for (U32 i = 0; i < sizeof(functions) / sizeof(functions[0]); i++)
      script += "datablock zphChoreographerData(Init" + std::to_string(i) + ") { clientInitFunction = \"" +
                functions[i] + "\"; };";
   script += "datablock zphChoreographerData(Broken) { clientScriptFile = \"" + at("fx/broken.cs") + "\"; };";
   run(script);
   sOut.clear();
   for (U32 i = 0; i < sizeof(functions) / sizeof(functions[0]); i++)
      performance(("Init" + std::to_string(i)).c_str());
   connectAndGhost();

   for (const std::string& file : refusedFiles)
      EXPECT_TRUE(printed(std::string("zphChoreographerData: refused clientScriptFile \"") + file + "\"",
                          ConsoleLogEntry::Error))
         << file;
   for (const char* function : functions)
      EXPECT_TRUE(printed(std::string("zphChoreographer::onAdd() -- refused clientInitFunction \"") + function + "\"",
                          ConsoleLogEntry::Error))
         << function;
   EXPECT_TRUE(printed("zphChoreographerData: failed to exec clientScriptFile \"" + at("fx/broken.cs") +
                       "\" -- syntax error"));
   EXPECT_EQ(sOut, "") << "nothing a server sent ran";
   // The client runs on with every ghost.
   EXPECT_EQ(Zephrane::getClientChoreographers().size(), 5u);
   EXPECT_FALSE(mClient.isNull());
}
