#include "consoleTestFixture.h"
#include "console/consoleTypes.h"
#include "console/variableDictionary.h"
#include <string>

#include <cmath>
#include <vector>

namespace
{
StringTableEntry name(const char* text)
{
   return StringTable->insert(text);
}

struct VariableTest : ConsoleTest
{
   VariableDictionary dict{&gEvalState};
};
} // namespace

TEST_F(VariableTest, NamesAreCaseInsensitiveAndGetTheirDollar)
{
   Con::setVariable("Test::MixedCase", "value");
   EXPECT_STREQ(Con::getVariable("$test::mixedcase"), "value");
   EXPECT_STREQ(Con::getVariable("TEST::MIXEDCASE"), "value");
   EXPECT_EQ(gEvalState.globalVars.lookup(name("$TEST::mixedCASE")),
             gEvalState.globalVars.lookup(name("$Test::MixedCase")));
   EXPECT_STREQ(Con::getVariable("$Test::NeverSet"), "");
}

TEST_F(VariableTest, TypedSettersAndGettersConvertThroughText)
{
   Con::setIntVariable("Test::int", -42);
   EXPECT_STREQ(Con::getVariable("Test::int"), "-42");
   Con::setFloatVariable("Test::float", 0.5f);
   EXPECT_STREQ(Con::getVariable("Test::float"), "0.5");
   EXPECT_FLOAT_EQ(Con::getFloatVariable("Test::float"), 0.5f);
   Con::setBoolVariable("Test::bool", true);
   EXPECT_STREQ(Con::getVariable("Test::bool"), "1");

   struct Case
   {
      const char* value;
      bool asBool;
      S32 asInt;
   };
   const Case cases[] = {{"TRUE", true, 0}, {"0", false, 0}, {"2.5", true, 2}, {"abc", false, 0}, {"-7", true, -7}};
   for (const Case& c : cases)
   {
      Con::setVariable("Test::conv", c.value);
      EXPECT_EQ(Con::getBoolVariable("Test::conv", !c.asBool), c.asBool) << c.value;
      EXPECT_EQ(Con::getIntVariable("Test::conv", 99), c.asInt) << c.value;
   }
   // An empty value gives the default.
   Con::setVariable("Test::conv", "");
   EXPECT_TRUE(Con::getBoolVariable("Test::conv", true));
   EXPECT_EQ(Con::getIntVariable("Test::conv", 99), 99);
   EXPECT_FLOAT_EQ(Con::getFloatVariable("Test::conv", 1.5f), 1.5f);
}

TEST_F(VariableTest, StringValueSetsNumbersUpTo255Characters)
{
   VariableDictionary::Entry* entry = dict.add(name("$num"));
   entry->setStringValue("12.75");
   EXPECT_EQ(entry->type, VariableDictionary::Entry::TypeInternalString);
   EXPECT_EQ(entry->getIntValue(), 12u);
   EXPECT_FLOAT_EQ(entry->getFloatValue(), 12.75f);

   std::string text = "7" + std::string(254, ' ');
   entry->setStringValue(text.c_str());
   EXPECT_EQ(entry->getIntValue(), 7u);
   EXPECT_FLOAT_EQ(entry->getFloatValue(), 7.0f);
   text += " ";
   entry->setStringValue(text.c_str());
   EXPECT_EQ(entry->getIntValue(), 0u);
   EXPECT_FLOAT_EQ(entry->getFloatValue(), 0.0f);
   EXPECT_EQ(std::string(entry->getStringValue()), text);
}

TEST_F(VariableTest, BufferGrowsIn16ByteStepsAndIsReused)
{
   VariableDictionary::Entry* entry = dict.add(name("$buf"));
   entry->setStringValue("abc");
   EXPECT_EQ(entry->bufferLen, 16u);
   entry->setStringValue(std::string(40, 'x').c_str());
   EXPECT_EQ(entry->bufferLen, 48u);
   char* buffer = entry->sval;
   entry->setStringValue("short");
   EXPECT_EQ(entry->sval, buffer); // reused
   EXPECT_EQ(entry->bufferLen, 16u);
   EXPECT_STREQ(entry->getStringValue(), "short");
   // A value taken from the entry itself survives being set again.
   entry->setStringValue(entry->getStringValue());
   EXPECT_STREQ(entry->getStringValue(), "short");
}

// A text handed over by its length ends there in the entry whatever byte follows it in the
// source (the string stack's current text, a field's value): its text and its numbers are those
// of the len characters, and a reader by the NUL stays inside the entry. Each setter that takes
// a length, in line, as one block and on the heap, from a source of digits without a NUL.
TEST_F(VariableTest, TextGivenByItsLengthEndsThere)
{
   const std::string digits(64, '7');
   struct Case
   {
      const char* what;
      U32 len;
      bool block;
   };
   const Case cases[] = {{"in line", 3, false}, {"one block", 15, true}, {"heap", 20, false}, {"empty block", 0, true}};
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      VariableDictionary::Entry* entry = dict.add(name("$byLength"));
      entry->setStringValue("");
      if (c.block)
         entry->setShortText(digits.c_str(), c.len);
      else
         entry->setStringValue(digits.c_str(), c.len);
      const std::string kept(digits, 0, c.len);
      EXPECT_EQ(std::string(entry->getStringValue()), kept);
      EXPECT_FLOAT_EQ(entry->getFloatValue(), c.len ? std::stof(kept) : 0.0f);
      dict.remove(entry);
   }
}

TEST_F(VariableTest, IntegerAndFloatValues)
{
   VariableDictionary::Entry* entry = dict.add(name("$n"));
   entry->setStringValue("text");
   entry->setIntValue(U32(-1));
   EXPECT_EQ(entry->type, VariableDictionary::Entry::TypeInternalInt);
   EXPECT_STREQ(entry->getStringValue(), "-1");
   EXPECT_FLOAT_EQ(entry->getFloatValue(), 4294967295.0f); // read as unsigned
   EXPECT_EQ(entry->bufferLen, 0u);

   entry->setFloatValue(-3.75f);
   EXPECT_EQ(entry->type, VariableDictionary::Entry::TypeInternalFloat);
   EXPECT_STREQ(entry->getStringValue(), "-3.75");
   EXPECT_EQ(S32(entry->getIntValue()), -3); // cut toward zero

   struct Case
   {
      F32 value;
      S32 expected;
   };
   const Case cases[] = {{std::nanf(""), 0}, {1e20f, S32_MAX}, {-1e20f, S32_MIN}, {2.9f, 2}};
   for (const Case& c : cases)
   {
      entry->setFloatValue(c.value);
      EXPECT_EQ(S32(entry->getIntValue()), c.expected) << c.value;
   }
}

TEST_F(VariableTest, ThirtyFirstVariableGrowsTableTo59Buckets)
{
   std::vector<StringTableEntry> names;
   for (int i = 0; i < 31; i++)
   {
      names.push_back(name(("$grow" + std::to_string(i)).c_str()));
      dict.setVariable(names.back(), std::to_string(i).c_str());
      EXPECT_EQ(dict.getBucketCount(), i < 30 ? 15 : 59) << i;
   }
   EXPECT_EQ(dict.getCount(), 31);
   for (int i = 0; i < 31; i++)
      EXPECT_EQ(dict.getVariable(names[i]), std::to_string(i)) << i;

   dict.remove(dict.lookup(names[3]));
   EXPECT_EQ(dict.lookup(names[3]), nullptr);
   EXPECT_EQ(dict.getCount(), 30);
   dict.reset();
   EXPECT_EQ(dict.getCount(), 0);
   EXPECT_EQ(dict.getBucketCount(), 15);
   EXPECT_EQ(dict.lookup(names[0]), nullptr);
   dict.setVariable(names[0], "again");
   EXPECT_STREQ(dict.getVariable(names[0]), "again");
}

TEST_F(VariableTest, UndefinedVariableWarnsOnlyWhenAsked)
{
   Con::printf("marker");
   Con::getVariable("$Test::undefinedQuiet");
   Con::setBoolVariable("Con::warnUndefinedVariables", true);
   bool found = true;
   EXPECT_STREQ(gEvalState.globalVars.getVariable(name("$Test::undefinedLoud"), &found), "");
   EXPECT_FALSE(found);
   Con::setBoolVariable("Con::warnUndefinedVariables", false);
   EXPECT_EQ(logBufferTexts(), (std::vector<std::string>{"marker", " *** Accessed undefined variable '$Test::undefinedLoud'"}));
}

TEST_F(VariableTest, BoundVariablesReadAndWriteTheNativeData)
{
   S32 nativeInt = 5;
   F32 nativeFloat = 1.5f;
   bool nativeBool = false;
   StringTableEntry nativeString = nullptr;
   EXPECT_TRUE(Con::addVariable("Test::boundInt", TypeS32, &nativeInt));
   Con::addVariable("$Test::boundFloat", TypeF32, &nativeFloat);
   Con::addVariable("Test::boundBool", TypeBool, &nativeBool);
   Con::addVariable("Test::boundString", TypeString, &nativeString);

   EXPECT_STREQ(Con::getVariable("Test::boundInt"), "5");
   nativeInt = -9;
   EXPECT_STREQ(Con::getVariable("Test::BOUNDINT"), "-9");
   Con::setVariable("Test::boundInt", "77");
   EXPECT_EQ(nativeInt, 77);

   Con::setVariable("Test::boundFloat", "2.25");
   EXPECT_FLOAT_EQ(nativeFloat, 2.25f);
   Con::setVariable("Test::boundBool", "TrUe");
   EXPECT_TRUE(nativeBool);
   EXPECT_STREQ(Con::getVariable("Test::boundBool"), "1");
   EXPECT_STREQ(Con::getVariable("Test::boundString"), "");
   Con::setVariable("Test::boundString", "Hello");
   EXPECT_EQ(nativeString, StringTable->insert("hello"));

   // The interpreter's numeric forms go through the type's text too.
   VariableDictionary::Entry* entry = gEvalState.globalVars.lookup(name("$Test::boundInt"));
   ASSERT_NE(entry, nullptr);
   EXPECT_EQ(entry->type, TypeS32);
   entry->setFloatValue(3.5f); // "3.5" parsed as an S32
   EXPECT_EQ(nativeInt, 3);
   entry->setIntValue(U32(-2));
   EXPECT_EQ(nativeInt, -2);
   EXPECT_EQ(S32(entry->getIntValue()), -2);
   entry = gEvalState.globalVars.lookup(name("$Test::boundFloat"));
   entry->setIntValue(4);
   EXPECT_FLOAT_EQ(entry->getFloatValue(), 4.0f);

   // Unbound again: the globals must not outlive this test's native variables.
   gEvalState.globalVars.remove(gEvalState.globalVars.lookup(name("$Test::boundInt")));
   gEvalState.globalVars.remove(gEvalState.globalVars.lookup(name("$Test::boundFloat")));
   gEvalState.globalVars.remove(gEvalState.globalVars.lookup(name("$Test::boundBool")));
   gEvalState.globalVars.remove(gEvalState.globalVars.lookup(name("$Test::boundString")));
}

TEST_F(VariableTest, LocalFramesAndSharedFrames)
{
   EXPECT_STREQ(Con::getLocalVariable("x"), ""); // no frame: nothing to read
   Con::setLocalVariable("x", "ignored");

   gEvalState.pushFrame(name("outer"), nullptr);
   Con::setLocalVariable("x", "outer x");
   EXPECT_STREQ(Con::getLocalVariable("%X"), "outer x");
   gEvalState.pushFrame(name("inner"), nullptr);
   EXPECT_STREQ(Con::getLocalVariable("x"), "");
   Con::setLocalVariable("x", "inner x");
   gEvalState.pushFrameRef(0); // shares the outer frame's table
   EXPECT_STREQ(Con::getLocalVariable("x"), "outer x");
   Con::setLocalVariable("y", "through the shared table");
   gEvalState.popFrame(); // does not free the table it shares
   EXPECT_STREQ(Con::getLocalVariable("x"), "inner x");
   gEvalState.popFrame();
   EXPECT_STREQ(Con::getLocalVariable("y"), "through the shared table");
   EXPECT_EQ(gEvalState.stack.last()->scopeName, name("outer"));
   gEvalState.popFrame();
   EXPECT_EQ(gEvalState.stack.size(), 0u);
   EXPECT_STREQ(Con::getVariable("$x"), ""); // locals never reach the globals
}

TEST_F(VariableTest, FramesPushedAgainAtADepthAreEmptyWhateverWasThereBefore)
{
   // Three depths used, then popped: each keeps its emptied frame for the next push there.
   gEvalState.pushFrame(name("a"), nullptr);
   Con::setLocalVariable("x", "a x");
   gEvalState.pushFrame(name("b"), nullptr);
   Con::setLocalVariable("x", "b x");
   gEvalState.pushFrame(name("c"), nullptr);
   Con::setLocalVariable("long", "a text longer than fits inside the entry itself");
   gEvalState.popFrame();
   gEvalState.popFrame();
   EXPECT_EQ(gEvalState.stack.size(), 1u);

   // A shared frame takes the place of the spare one at depth 1; the frame pushed there after
   // it has a table of its own again.
   gEvalState.pushFrameRef(0);
   EXPECT_STREQ(Con::getLocalVariable("x"), "a x");
   Con::setLocalVariable("y", "shared");
   gEvalState.popFrame();
   gEvalState.pushFrame(name("d"), nullptr);
   EXPECT_STREQ(Con::getLocalVariable("x"), "");
   EXPECT_STREQ(Con::getLocalVariable("y"), "");
   EXPECT_EQ(gEvalState.stack.last()->getCount(), 0);
   // The spare frame at depth 2 comes back empty too, its long text gone.
   gEvalState.pushFrame(name("e"), nullptr);
   EXPECT_STREQ(Con::getLocalVariable("long"), "");
   EXPECT_EQ(gEvalState.stack.last()->scopeName, name("e"));
   gEvalState.popFrame();
   gEvalState.popFrame();
   EXPECT_STREQ(Con::getLocalVariable("y"), "shared");
   EXPECT_EQ(gEvalState.stack.last()->scopeName, name("a"));
   gEvalState.popFrame();
   EXPECT_EQ(gEvalState.stack.size(), 0u);

   // Deeper than the stack's first storage: the frames above keep their own values.
   for (U32 i = 0; i < 40; i++)
   {
      gEvalState.pushFrame(name("deep"), nullptr);
      Con::setLocalVariable("depth", std::to_string(i).c_str());
   }
   for (U32 i = 40; i-- > 0;)
   {
      EXPECT_EQ(Con::getLocalVariable("depth"), std::to_string(i));
      gEvalState.popFrame();
   }
   EXPECT_EQ(gEvalState.stack.size(), 0u);
}

namespace
{
/// Pushes a call's frame and binds count arguments of these names with value as the interpreter
/// binds a plain call's; true when they were found bound already.
bool bindCall(const StringTableEntry* names, U32 count, const char* value)
{
   VariableDictionary* frame = gEvalState.pushCallFrame(name("called"), nullptr);
   frame->reserveSlots(4);
   const bool named = frame->keepsArguments(count, names);
   const auto setValue = [value](VariableDictionary::Entry* var, U32) {
      var->setStringValue(value);
      return true;
   };
   if (named || frame->holdsKeptArguments(count))
      frame->bindKept(0, count, names, named, setValue);
   else
      for (U32 i = 0; i < count; i++)
         setValue(frame->bindArgument(i, names[i]), i);
   return named;
}
} // namespace

TEST_F(VariableTest, ArgumentsStayBoundOnlyForTheNextCallOfTheSameNames)
{
   // Where freed storage goes back at once (the sanitizer build), nothing stays bound.
   const bool keeps = VariableDictionary::KeepsFreed;
   const StringTableEntry names[2] = {name("%first"), name("%second")};
   const StringTableEntry others[2] = {name("%other"), name("%second")};
   auto slotText = [](U32 slot) {
      const VariableDictionary::Entry* entry = gEvalState.stack.last()->getSlot(slot);
      return entry ? std::string(entry->name) + "=" + entry->sval : std::string("none");
   };

   // Bound by name and slot once (the frame at the depth may have kept entries or not), then
   // found bound.
   EXPECT_FALSE(bindCall(names, 2, "1"));
   gEvalState.popFrame();
   bindCall(names, 2, "2");
   gEvalState.popFrame();
   EXPECT_EQ(bindCall(names, 2, "3"), keeps);
   EXPECT_EQ(slotText(0) + " " + slotText(1), "%first=3 %second=3");
   EXPECT_EQ(gEvalState.stack.last()->getCount(), 2);
   gEvalState.popFrame();

   // Any other frame at the depth starts empty, and the call after it binds anew.
   gEvalState.pushFrame(name("top"), nullptr);
   EXPECT_EQ(gEvalState.stack.last()->getCount(), 0);
   EXPECT_EQ(slotText(0), "none");
   gEvalState.popFrame();
   EXPECT_FALSE(bindCall(names, 2, "4"));
   gEvalState.popFrame();

   // Other names, or fewer of them, bind anew; the second call of either finds them.
   EXPECT_EQ(bindCall(names, 2, "5"), keeps);
   gEvalState.popFrame();
   EXPECT_FALSE(bindCall(others, 2, "6"));
   EXPECT_EQ(slotText(0) + " " + slotText(1), "%other=6 %second=6");
   gEvalState.popFrame();
   EXPECT_EQ(bindCall(others, 2, "7"), keeps);
   gEvalState.popFrame();
   EXPECT_FALSE(bindCall(others, 1, "8"));
   EXPECT_EQ(slotText(0) + " " + slotText(1), "%other=8 none");
   gEvalState.popFrame();

   // Names that may have been freed and made again at their address are bound anew.
   EXPECT_EQ(bindCall(others, 1, "9"), keeps);
   gEvalState.popFrame();
   VariableDictionary::forgetArgumentNames();
   EXPECT_FALSE(bindCall(others, 1, "10"));
   gEvalState.popFrame();

   // A local made besides the arguments goes with the call, and so does their binding.
   EXPECT_EQ(bindCall(others, 1, "11"), keeps);
   gEvalState.stack.last()->findLocal(1, name("%extra"), true)->setStringValue("made");
   gEvalState.popFrame();
   EXPECT_FALSE(bindCall(others, 1, "12"));
   EXPECT_EQ(slotText(0) + " " + slotText(1), "%other=12 none");
   gEvalState.popFrame();
   // So does one that text evaluated in the call's frame made by slot through a frame of its own.
   EXPECT_EQ(bindCall(others, 1, "13"), keeps);
   gEvalState.pushFrameRef(S32(gEvalState.stack.size()) - 1);
   gEvalState.stack.last()->findLocal(0, name("%evaluated"), true)->setStringValue("made");
   gEvalState.popFrame();
   gEvalState.popFrame();
   EXPECT_FALSE(bindCall(others, 1, "14"));
   EXPECT_EQ(gEvalState.stack.last()->getCount(), 1);
   gEvalState.popFrame();

   // An argument's heap text goes when its call ends, though the argument stays bound (in
   // the frame kept for the depth, where there is one).
   EXPECT_EQ(bindCall(others, 1, "a text longer than fits inside the entry itself"), keeps);
   VariableDictionary* const frame = gEvalState.stack.last();
   gEvalState.popFrame();
   if (keeps)
   {
      EXPECT_FALSE(frame->getSlot(0)->holdsHeapText());
   }

   // A search by name puts the arguments in the chains: the next call binds anew.
   EXPECT_EQ(bindCall(others, 1, "15"), keeps);
   EXPECT_STREQ(Con::getLocalVariable("other"), "15");
   gEvalState.popFrame();
   EXPECT_FALSE(bindCall(others, 1, "16"));
   EXPECT_STREQ(Con::getLocalVariable("other"), "16");
   EXPECT_STREQ(Con::getLocalVariable("first"), "");
   gEvalState.popFrame();
   EXPECT_EQ(gEvalState.stack.size(), 0u);
}

TEST_F(VariableTest, TabCompletionOfVariableNames)
{
   dict.setVariable(name("$pref::A"), "1");
   dict.setVariable(name("$Pref::b"), "2");
   dict.setVariable(name("$other"), "3");
   EXPECT_STREQ(dict.tabComplete("$pr", 3, true), "$pref::A");
   EXPECT_STREQ(dict.tabComplete("$pref::A", 3, true), "$Pref::b");
   EXPECT_EQ(dict.tabComplete("$Pref::b", 3, true), nullptr); // no wrap-around
   EXPECT_STREQ(dict.tabComplete("$pr", 3, false), "$Pref::b");
   EXPECT_STREQ(dict.tabComplete("$Pref::b", 3, false), "$pref::A");
   EXPECT_EQ(dict.tabComplete("$pref::A", 3, false), nullptr);
}

TEST_F(VariableTest, DeleteVariablesByPatternIncludingBoundOnes)
{
   S32 bound = 3;
   dict.setVariable(name("$pref::Audio::volume"), "1");
   dict.setVariable(name("$Pref::Video::mode"), "2");
   dict.setVariable(name("$keep::this"), "3");
   dict.addVariable("pref::bound", TypeS32, &bound);
   dict.deleteVariables("$PREF::*");
   EXPECT_EQ(dict.getCount(), 1);
   EXPECT_NE(dict.lookup(name("$keep::this")), nullptr);
   dict.deleteVariables("$nothing*");
   EXPECT_EQ(dict.getCount(), 1);
}

TEST_F(VariableTest, BoundArgumentsJoinTheChainsWhenSearchedAndGoWithReset)
{
   VariableDictionary::Entry* a = dict.bindArgument(0, name("%a"));
   VariableDictionary::Entry* b = dict.bindArgument(1, name("%b"));
   EXPECT_EQ(dict.bindArgument(2, name("%A")), a); // one variable for a name given twice
   EXPECT_EQ(dict.getCount(), 2);
   EXPECT_EQ(dict.getSlot(1), b);
   a->setStringValue("1");
   // A walk and a search by name see them.
   std::vector<StringTableEntry> walked;
   dict.forEach([&walked](VariableDictionary::Entry* entry) { walked.push_back(entry->name); });
   ASSERT_EQ(walked.size(), 2u);
   EXPECT_EQ(dict.lookup(name("%b")), b);
   EXPECT_STREQ(dict.getVariable(name("%a")), "1");
   // Once variables are in the chains, a further argument goes through add.
   EXPECT_EQ(dict.bindArgument(3, name("%b")), b);
   EXPECT_EQ(dict.getCount(), 2);

   dict.reset();
   EXPECT_EQ(dict.getCount(), 0);
   EXPECT_EQ(dict.getSlot(0), nullptr);
   // Arguments popped before any search never reach the chains and go all the same.
   dict.bindArgument(0, name("%c"));
   dict.reset();
   EXPECT_EQ(dict.getCount(), 0);
   EXPECT_EQ(dict.lookup(name("%c")), nullptr);
}
