// Script objects, groups and classes through the interpreter: namespace chains through class
// and superClass, the onAdd and onRemove callbacks, links undone or kept on deletion, and class
// libraries under ScriptClassGroup.
#include "simTestFixture.h"
#include "console/scriptObjects.h"

using ScriptObjectTest = SimTest;

TEST_F(ScriptObjectTest, MethodsComeThroughClassAndSuperClass)
{
   run("function Actor::speak(%this) { echo(\"actor \" @ %this.getName()); }"
       "new ScriptObject(Player1) { class = Hero; superClass = Actor; };");
   EXPECT_EQ(run("Player1.speak();"), "actor Player1\n");

   run("function Hero::speak(%this) { echo(\"hero\"); Parent::speak(%this); }");
   EXPECT_EQ(run("Player1.speak();"), "hero\nactor Player1\n");

   // The object's own name is the bottom of the chain.
   run("function Player1::speak(%this) { echo(\"me\"); }");
   EXPECT_EQ(run("Player1.speak();"), "me\n");
   EXPECT_EQ(eval("Player1.class"), "Hero");
   EXPECT_EQ(eval("Player1.superClass"), "Actor");
   run("Player1.delete();");
}

TEST_F(ScriptObjectTest, CallbacksAndLinksOnDeletion)
{
   run("function Tool::onAdd(%this) { echo(\"add \" @ %this.getName()); }"
       "function Tool::onRemove(%this) { echo(\"remove \" @ %this.getName() @ \" \" @ %this.isMethod(\"hello\")); }"
       "function Tool::hello(%this) {}");
   EXPECT_EQ(run("new ScriptObject(Hammer) { class = Tool; };"), "add Hammer\n");
   // onRemove runs while the links still stand.
   EXPECT_EQ(run("Hammer.delete();"), "remove Hammer 1\n");
   // The name's link to Tool is undone, so a new object of that name may take another class.
   EXPECT_EQ(run("new ScriptObject(Hammer) { class = Weapon; };"), "");
   EXPECT_EQ(eval("Hammer.isMethod(\"hello\")"), "0");
   run("Hammer.delete();");

   // A group calls both callbacks and keeps its links.
   run("function Crate::onAdd(%this) { echo(\"group add\"); }"
       "function Crate::onRemove(%this) { echo(\"group remove\"); }");
   EXPECT_EQ(run("new ScriptGroup(Box) { class = Crate; };"), "group add\n");
   EXPECT_EQ(run("Box.delete();"), "group remove\n");
   EXPECT_EQ(Con::lookupNamespace("Box")->mParent, Con::lookupNamespace("Crate"));
}

TEST_F(ScriptObjectTest, AFailedLinkLeavesTheChainWhereItWas)
{
   run("function Red::colour(%this) { echo(\"red\"); }"
       "function Blue::colour(%this) { echo(\"blue\"); }"
       "new ScriptObject(Ball) { class = Red; };");
   // Ball's namespace already has Red above it: this object cannot relink it to Blue.
   run("new ScriptObject(Ball2) { class = Blue; };");
   EXPECT_EQ(run("Ball.colour(); Ball2.colour();"), "red\nblue\n");
   run("Ball.delete(); Ball2.delete();");
}

TEST_F(ScriptObjectTest, ScriptClassesFileThemselvesIntoLibraries)
{
   run("new ScriptClass(Loose);"
       "new ScriptClass(First) { libraryName = Tools; };"
       "new ScriptClass(Second) { libraryName = Tools; className = Spanner; };");
   SimGroup* classes = Sim::getScriptClassGroup();
   SimObject* loose = Sim::findObject("Loose");
   ASSERT_TRUE(loose);
   EXPECT_EQ(loose->getGroup(), classes);

   SimObject* first = Sim::findObject("First");
   SimObject* second = Sim::findObject("Second");
   ASSERT_TRUE(first && second);
   SimGroup* library = first->getGroup();
   ASSERT_TRUE(library);
   EXPECT_EQ(library, second->getGroup());
   EXPECT_EQ(library->getGroup(), classes);
   EXPECT_STRCASEEQ(library->getInternalName(), "Tools"); // interned: another test may have spelled it first
   EXPECT_EQ(library->size(), 2u);
   EXPECT_EQ(eval("Second.className"), "Spanner");
}

TEST_F(ScriptObjectTest, FieldListsAreTheirOwn)
{
   std::vector<std::string> names;
   // Names are interned without case: another class may have spelled one first.
   for (const AbstractClassRep::Field& field : ScriptObject::dynClassRep.getFieldList())
      names.push_back(lowerCase(field.name));
   EXPECT_EQ(names, (std::vector<std::string>{"classes_begingroup", "class", "superclass", "classes_endgroup"}));
}
