// Object declarations, fields and method calls against a small fake object system installed
// in the interpreter.
#include "interpreterTestFixture.h"
#include "console/scriptObjectSystem.h"
#include <algorithm>
#include <map>
#include <memory>

namespace
{
/// Field names are interned without case, so the spelling a field arrives with is whichever
/// one was interned first, possibly by another test.
struct NoCaseLess
{
   // Names that differ just in case count as one key, so fields["first"] also finds an entry
   // stored as "First".
   bool operator()(const std::string& a, const std::string& b) const
   {
      return Platform::stricmp(a.c_str(), b.c_str()) < 0;
   }
};

// The SimObject pointers handed to the interpreter are really addresses of these records. The two
// types are unrelated, so such a pointer must go through fake() before its members are read.
struct FakeObject
{
   std::string className;
   std::string name;
   // Stays 0 from createObject until registerObject, and findObject skips an object in that state.
   U32 id = 0;
   U32 parentId = 0;
   std::map<std::string, std::string, NoCaseLess> fields;
};

// Owns the objects. Holding them by pointer keeps their addresses fixed when the vector grows,
// which matters because the interpreter is given those addresses.
std::vector<std::unique_ptr<FakeObject>> gObjects;

FakeObject* fake(SimObject* object)
{
   return reinterpret_cast<FakeObject*>(object);
}

// Matches the name without case, or the id as decimal text. With equal names the object created
// first wins; null means no registered object matches.
SimObject* findObject(const char* name)
{
   for (auto& object : gObjects)
      if (object->id && (Platform::stricmp(object->name.c_str(), name) == 0 || std::to_string(object->id) == name))
         return reinterpret_cast<SimObject*>(object.get());
   return nullptr;
}

U32 gNextId;

class FakeObjects final : public ScriptObjectSystem
{
public:
   // The leading :: picks the free function above; without it the method would call itself without
   // end.
   SimObject* findObject(const char* name) override { return ::findObject(name); }
   Namespace* getNamespace(SimObject* object) override
   {
      return Con::lookupNamespace(fake(object)->className.c_str());
   }
   U32 getId(SimObject* object) override { return fake(object)->id; }
   const char* getName(SimObject* object) override { return fake(object)->name.c_str(); }
   const char* getDataField(SimObject* object, StringTableEntry field, const char* array) override
   {
      // Name and array index are joined into one key, so field "x" with index "1" is the same
      // entry as field "x1". The returned text belongs to the map and lasts until that field is
      // written or the objects are cleared.
      auto found = fake(object)->fields.find(std::string(field) + array);
      return found == fake(object)->fields.end() ? "" : found->second.c_str();
   }
   void setDataField(SimObject* object, StringTableEntry field, const char* array, const char* value) override
   {
      fake(object)->fields[std::string(field) + array] = value;
   }
   SimObject* createObject(const char* at, U32, const char** argv, StringTableEntry, bool) override
   {
      // argv[1] is the class and argv[2] the object name. Null makes the declaration yield 0.
      if (Platform::stricmp(argv[1], "Thing") != 0)
      {
         Con::errorf("%s: Unable to instantiate non-conobject class %s.", at, argv[1]);
         return nullptr;
      }
      gObjects.push_back(std::make_unique<FakeObject>());
      gObjects.back()->className = argv[1];
      gObjects.back()->name = argv[2];
      return reinterpret_cast<SimObject*>(gObjects.back().get());
   }
   U32 registerObject(const char*, SimObject* object, bool root, U32 enclosingId) override
   {
      fake(object)->id = gNextId++;
      fake(object)->parentId = root ? 0 : enclosingId;
      return fake(object)->id;
   }
};

FakeObjects gFakeObjects;

class ObjectTest : public InterpreterTest
{
protected:
   void SetUp() override
   {
      InterpreterTest::SetUp();
      gObjects.clear();
      // The first object registered in a test gets this id; the check for alpha(8195) below relies
      // on it.
      gNextId = 8195;
      ScriptObjectSystem::install(&gFakeObjects);
   }
   void TearDown() override
   {
      // The system is removed before the objects are freed, so the interpreter has no way left to
      // reach them.
      ScriptObjectSystem::install(nullptr);
      gObjects.clear();
      InterpreterTest::TearDown();
   }

   static FakeObject* named(const std::string& name)
   {
      return fake(findObject(name.c_str()));
   }
};
} // namespace

TEST_F(ObjectTest, NestedDeclarationsKeepTheOuterObject)
{
   runDirect("%o = new Thing(Outer) { first = 1; inner = new Thing(Nested) { x = \"in\"; }; after = 2;"
             "new Thing(Sub) { y = 3; }; }; echo(%o.first, %o.after, Nested.x, Sub.y);");
   ASSERT_NE(named("Outer"), nullptr);
   EXPECT_EQ(named("Outer")->fields["first"], "1");
   EXPECT_EQ(named("Outer")->fields["after"], "2"); // not written into Nested
   EXPECT_EQ(named("Outer")->fields["inner"], std::to_string(named("Nested")->id));
   EXPECT_EQ(named("Nested")->fields.count("after"), 0u);
   EXPECT_EQ(named("Sub")->parentId, named("Outer")->id);
   // echo joins its arguments without a separator: 1, 2, in and 3.
   EXPECT_EQ(sOut, "12in3\n");
}

TEST_F(ObjectTest, AFailedDeclarationYieldsZeroAndTheScriptGoesOn)
{
   runDirect("%o = new Unknown(X) { a = 1; }; echo(\"[\" @ %o @ \"]\");"
             "%p = new Thing(Keeper) { b = new Unknown(Y); c = 5; }; echo(Keeper.b, \",\", Keeper.c);");
   // The failed inner declaration stores 0 in b, and c = 5 after it must still reach Keeper.
   EXPECT_EQ(sOut, "[0]\n0,5\n");
}

TEST_F(ObjectTest, MethodCallsSeeTheirObjectAndRestoreTheCaller)
{
   runDirect("new Thing(Alpha) { tag = \"a\"; }; new Thing(Beta) { tag = \"b\"; };"
             "function Thing::describe(%this, %other) { %r = %other.tagOf(); return %this.tag @ %r @ %this.tag; }"
             "function Thing::tagOf(%this) { return %this.tag; }"
             "echo(Alpha.describe(Beta)); Alpha.nosuch(); echo(\"[\" @ Beta.nosuch() @ \"]\");");
   // describe reads %this.tag after tagOf has run on Beta, so a %this left pointing at Beta would
   // print bbb instead of aba.
   EXPECT_EQ(sOut, "aba\n[]\n");
   EXPECT_TRUE(logContains("Unknown command nosuch."));
   // The object and namespace names print as they were interned first.
   const std::vector<std::string> lines = logBufferTexts();
   EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
      return lowerCase(line).rfind("  object alpha(8195) thing", 0) == 0;
   }));
}

TEST_F(ObjectTest, CallsSuppressedCreateNothing)
{
   // The same kind of declaration first runs normally, which shows that Silent is missing below
   // because of the suppressed run.
   Con::evaluate("new Thing(Quiet) { a = 1; };", false, nullptr);
   ASSERT_NE(named("Quiet"), nullptr);
   CodeBlock* block = new CodeBlock;
   block->compileExec(nullptr, "new Thing(Silent) { a = 1; }; $afterSilent = 1;", true);
   EXPECT_EQ(named("Silent"), nullptr);
   EXPECT_STREQ(Con::getVariable("$afterSilent"), "1");
}
