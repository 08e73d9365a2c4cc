// FileObject through script: line ends of every kind, the end of the file, write and append
// round trips, whole objects written as script, and names that are refused.
#include "simTestFixture.h"
#include "core/fileObject.h"

class FileObjectTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      run("new FileObject(F);");
   }

   /// Makes the scratch directory the mod path, so the resource manager sees its files.
   void scan() { ResourceManager->setModPathsFromText(mScratch.c_str()); }

   /// Every line readLine gives until isEOF, each followed by '|'.
   static std::string readAll()
   {
      return run("while (!F.isEOF()) echo(F.readLine() @ \"|\");");
   }
};

TEST_F(FileObjectTest, LineEndsOfEveryKind)
{
   writeTextFile(at("crlf.txt"), "one\r\ntwo\r\n\r\nlast");
   writeTextFile(at("lf.txt"), "one\ntwo\n\nlast");
   writeTextFile(at("cr.txt"), "one\rtwo\r\rlast");
   writeTextFile(at("mixed.txt"), "one\r\ntwo\r\nlast");
   scan();
   for (const char* name : {"crlf.txt", "lf.txt", "cr.txt"})
   {
      EXPECT_EQ(eval("F.openForRead(\"" + at(name) + "\")"), "1") << name;
      EXPECT_EQ(readAll(), "one|\ntwo|\n|\nlast|\n") << name;
   }
   EXPECT_EQ(eval("F.openForRead(\"" + at("mixed.txt") + "\")"), "1");
   EXPECT_EQ(readAll(), "one|\ntwo|\nlast|\n");
   EXPECT_EQ(eval("F.readLine()"), "");
}

TEST_F(FileObjectTest, EndOfFileAfterATrailingLineEnd)
{
   writeTextFile(at("end.txt"), "only\n");
   scan();
   EXPECT_EQ(eval("F.isEOF()"), "1"); // idle
   EXPECT_EQ(eval("F.openForRead(\"" + at("end.txt") + "\")"), "1");
   EXPECT_EQ(eval("F.isEOF()"), "0");
   EXPECT_EQ(eval("F.readLine()"), "only");
   EXPECT_EQ(eval("F.isEOF()"), "1");
   EXPECT_EQ(eval("F.readLine()"), "");
   run("F.close();");
   EXPECT_EQ(eval("F.readLine()"), "");
   EXPECT_EQ(eval("F.openForRead(\"" + at("missing.txt") + "\")"), "0");
}

TEST_F(FileObjectTest, WriteAndAppendRoundTrips)
{
   const std::string name = at("out/sub/w.txt");
   EXPECT_EQ(eval("F.openForWrite(\"" + name + "\")"), "1");
   run("F.writeLine(\"first\"); F.writeLine(\"\"); F.writeLine(\"third line\"); F.close();");
   EXPECT_EQ(readFile(name.c_str()), "first\r\n\r\nthird line\r\n");

   EXPECT_EQ(eval("F.openForAppend(\"" + name + "\")"), "1");
   run("F.writeLine(\"fourth\"); F.close();");
   EXPECT_EQ(readFile(name.c_str()), "first\r\n\r\nthird line\r\nfourth\r\n");

   // The written file is registered, so it reads back without a rescan.
   EXPECT_EQ(eval("F.openForRead(\"" + name + "\")"), "1");
   EXPECT_EQ(readAll(), "first|\n|\nthird line|\nfourth|\n");

   // Writing again empties it; a closed object writes nothing.
   EXPECT_EQ(eval("F.openForWrite(\"" + name + "\")"), "1");
   run("F.writeLine(\"new\"); F.close(); F.writeLine(\"lost\");");
   EXPECT_EQ(readFile(name.c_str()), "new\r\n");
}

TEST_F(FileObjectTest, WriteObjectNestsAGroup)
{
   run("new SimGroup(Outer) { new SimObject(Inner) { note = \"x\"; }; };");
   const std::string name = at("obj.cs");
   EXPECT_EQ(eval("F.openForWrite(\"" + name + "\")"), "1");
   run("F.writeObject(Outer, \"%g = \"); F.writeObject(Inner); F.writeObject(NoSuchThing); F.close();");
   EXPECT_TRUE(logContains("FileObject::writeObject - Invalid Object!"));
   const std::string text = lowerCase(readFile(name.c_str()));
   EXPECT_EQ(text.rfind("%g = new simgroup(outer) {", 0), 0u) << text;
   EXPECT_NE(text.find("   new simobject(inner) {"), std::string::npos) << text;
   EXPECT_NE(text.find("\r\nnew simobject(inner) {"), std::string::npos) << text;
   EXPECT_EQ(text.find("//---"), std::string::npos) << text; // no save markers
}

TEST_F(FileObjectTest, RefusedNames)
{
   const std::string outside = "../simExtraOutside_" + std::to_string(::getpid()) + "/x.txt";
   for (const std::string& name : {std::string("plain.txt"), outside, std::string("/tmp/abs.txt")})
   {
      EXPECT_EQ(eval("F.openForWrite(\"" + name + "\")"), "0") << name;
      EXPECT_EQ(eval("F.openForAppend(\"" + name + "\")"), "0") << name;
   }
   EXPECT_FALSE(std::filesystem::exists("plain.txt"));
   EXPECT_FALSE(std::filesystem::exists(outside));
   EXPECT_TRUE(logContains("refused"));
}

TEST_F(FileObjectTest, ScriptRelativeNamesReadTheWholeFile)
{
   // The size comes from the expanded name, so a "./" name reads all of its file.
   writeTextFile(at("reader.cs"), "F.openForRead(\"./data.txt\"); echo(F.readLine()); echo(F.readLine());");
   writeTextFile(at("data.txt"), "hello world\nsecond");
   scan();
   EXPECT_EQ(run("exec(\"" + at("reader.cs") + "\");"), "hello world\nsecond\n");
}
