#include "interpreterTestFixture.h"
#include "console/opcodes.h"
#include "console/scriptObjectSystem.h"
#include "console/telnetDebugger.h"
#include "core/memStream.h"
#include <atomic>
#include <map>
#include <string>

namespace
{
using Bytes = std::vector<U8>;

Bytes compileToBytes(const char* text, const char* dsoName = "unit.dso")
{
   CodeBlock* block = new CodeBlock;
   const bool ok = block->compile(dsoName, StringTable->insert("unit.cs"), text);
   delete block;
   if (!ok)
      return {};
   std::ifstream in(dsoName, std::ios::binary);
   return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Reads a compiled file image (version included) into a new block; null when refused.
CodeBlock* readBytes(const Bytes& bytes, const char* name = "unit.cs")
{
   Bytes copy = bytes;
   MemStream stream(U32(copy.size()), copy.data(), true, false);
   U32 version = 0;
   if (!stream.read(&version) || version != CodeBlock::Version)
      return nullptr;
   CodeBlock* block = new CodeBlock;
   if (!block->read(StringTable->insert(name), stream))
   {
      delete block;
      return nullptr;
   }
   return block;
}

/// Writes value little-endian at the offset; an offset past the end throws, failing the test.
void putU32(Bytes& bytes, size_t at, U32 value)
{
   for (int i = 0; i < 4; i++)
      bytes.at(at + i) = U8(value >> (8 * i));
}

U32 getU32(const Bytes& bytes, size_t at)
{
   U32 value = 0;
   for (int i = 0; i < 4; i++)
      value |= U32(bytes.at(at + i)) << (8 * i);
   return value;
}

/// Where the line entries of a compiled file image begin; words receives the code words, and
/// codeSizeAt (when given) where the code's word count stands.
size_t findLineEntries(const Bytes& bytes, std::vector<U32>& words, size_t* codeSizeAt = nullptr)
{
   size_t at = 4;                             // version
   at += 4 + getU32(bytes, at);               // global strings
   at += 4 + getU32(bytes, at);               // function strings
   at += 4 + 8 * size_t(getU32(bytes, at));   // global floats
   at += 4 + 8 * size_t(getU32(bytes, at));   // function floats
   if (codeSizeAt)
      *codeSizeAt = at;
   const U32 codeWords = getU32(bytes, at);
   at += 8;                                   // code size and line count
   for (U32 i = 0; i < codeWords; i++)
   {
      U32 word = bytes.at(at++);
      if (word == 255)
      {
         word = getU32(bytes, at);
         at += 4;
      }
      words.push_back(word);
   }
   return at;
}

/// The word index of every instruction start of a block's code words, in order.
std::vector<size_t> instructionStarts(const std::vector<U32>& words)
{
   std::vector<size_t> starts;
   for (size_t at = 0; at < words.size();)
   {
      starts.push_back(at);
      const U32 op = words[at];
      at += 1 + (op == Opcode::DECLARE_FUNCTION ? Opcode::DeclareFunctionFixedOperands + words.at(at + 6)
                                                : U32(Opcode::getOperandCount(op)));
   }
   return starts;
}

/// The compiled file image of a small script, whose code words take one byte each: words
/// receives them, and word k is byte codeStart + k of the image.
Bytes compileSmallCode(const char* text, std::vector<U32>& words, size_t& codeStart)
{
   const Bytes bytes = compileToBytes(text);
   EXPECT_FALSE(bytes.empty());
   size_t codeSizeAt = 0;
   if (!bytes.empty())
      findLineEntries(bytes, words, &codeSizeAt);
   codeStart = codeSizeAt + 8;
   for (const U32 word : words)
      EXPECT_LT(word, 255u);
   return bytes;
}

/// Stands in for the debugger and keeps the line of every break instruction that ran.
class BreakRecorder : public TelnetDebugger
{
public:
   void onBreakInstruction(CodeBlock*, U32 lineNumber) override { lines.push_back(lineNumber); }
   std::vector<U32> lines;
};

/// An object system with one object, "obj", whose fields it keeps itself; its answers never
/// change, so the interpreter keeps the object it finds.
class OneObjectSystem final : public ScriptObjectSystem
{
public:
   OneObjectSystem() { mFindSequence = &mSequence; }
   SimObject* findObject(const char* name) override
   {
      return Platform::stricmp(name, "obj") == 0 ? reinterpret_cast<SimObject*>(&mStorage) : nullptr;
   }
   Namespace* getNamespace(SimObject*) override { return nullptr; }
   U32 getId(SimObject*) override { return 1; }
   const char* getName(SimObject*) override { return "obj"; }
   const char* getDataField(SimObject*, StringTableEntry field, const char*) override { return fields[field].c_str(); }
   void setDataField(SimObject*, StringTableEntry field, const char*, const char* value) override
   {
      fields[field] = value;
   }
   SimObject* createObject(const char*, U32, const char**, StringTableEntry, bool) override { return nullptr; }
   U32 registerObject(const char*, SimObject*, bool, U32) override { return 0; }

   std::map<StringTableEntry, std::string> fields;

private:
   std::atomic<U64> mSequence{0};
   U64 mStorage = 0; ///< what the object pointer points at; never read
};

/// A OneObjectSystem installed for as long as it lives.
struct InstalledOneObject
{
   InstalledOneObject() { ScriptObjectSystem::install(&system); }
   ~InstalledOneObject() { ScriptObjectSystem::install(nullptr); }
   InstalledOneObject(const InstalledOneObject&) = delete;
   InstalledOneObject& operator=(const InstalledOneObject&) = delete;
   OneObjectSystem system;
};

/// Runs check once for each opcode of a sequence on line 2 of source, which lie at their
/// offsets from the line's start: each time in a block read back from the compiled file with
/// a line entry of line 2 moved over that opcode, its top-level code run, and the recorder
/// standing in for the debugger with no break recorded yet.
template <class Check>
void forEachBreakPlace(const char* source, const std::vector<U32>& sequence, const std::vector<U32>& offsets,
                       Check check)
{
   const Bytes good = compileToBytes(source);
   ASSERT_FALSE(good.empty());
   std::vector<U32> words;
   size_t entry = findLineEntries(good, words);
   while (getU32(good, entry) != 2)
      entry += 8;
   const U32 start = getU32(good, entry + 4);
   for (size_t i = 0; i < sequence.size(); i++)
      ASSERT_EQ(words.at(start + offsets.at(i)), sequence[i]) << Opcode::getName(sequence[i]);
   // A line with several entries (a loop's) has the one that comes last before the sequence
   // moved, which keeps the entries in order.
   while (getU32(good, entry + 8) == 2 && getU32(good, entry + 12) <= start + offsets.at(0))
      entry += 8;

   BreakRecorder recorder;
   TelnetDebugger* const saved = TelDebugger;
   TelDebugger = &recorder;
   for (size_t i = 0; i < sequence.size(); i++)
   {
      SCOPED_TRACE(Opcode::getName(sequence[i]));
      Bytes bytes = good;
      putU32(bytes, entry + 4, start + offsets[i]);
      CodeBlock* block = readBytes(bytes);
      if (!block)
      {
         ADD_FAILURE() << "the block was refused";
         continue;
      }
      block->exec(0, block->name, nullptr, 0, nullptr, false, nullptr, -1);
      recorder.lines.clear();
      check(block, recorder.lines);
   }
   TelDebugger = saved;
}

/// Three runs of line 2's code, each echoing its output: before any breakpoint (no break is
/// met), with one on line 2 (met once per call, two calls), and after it is cleared (none
/// more).
struct BreakRuns
{
   const char* before;
   const char* beforeOutput;
   const char* twoCalls;
   const char* twoCallsOutput;
   const char* after;
   const char* afterOutput;
};

const char* kFunctionScript = "function f(%x) { return %x @ \"s\"; }";
// Where the code words of kFunctionScript's file begin: version, "f\0%x\0" with its size,
// "s\0" with its size, two float counts, code size and line count.
const size_t kCodeStart = 4 + 4 + 5 + 4 + 2 + 4 + 4 + 4 + 4;
} // namespace

class CodeBlockTest : public InterpreterTest
{
protected:
   static void expectLineTwoBreaksOncePerCall(CodeBlock* block, const std::vector<U32>& lines, const BreakRuns& runs)
   {
      EXPECT_EQ(runDirect(runs.before), runs.beforeOutput);
      EXPECT_TRUE(lines.empty());
      ASSERT_TRUE(block->setBreakpoint(2));
      EXPECT_EQ(runDirect(runs.twoCalls), runs.twoCallsOutput);
      EXPECT_EQ(lines, std::vector<U32>({2, 2}));
      block->clearBreakpoint(2);
      EXPECT_EQ(runDirect(runs.after), runs.afterOutput);
      EXPECT_EQ(lines, std::vector<U32>({2, 2}));
   }
};

TEST_F(CodeBlockTest, GoldenBytesOfASmallFile)
{
   const Bytes expected = {
      0x24, 0, 0, 0,                                  // version 36
      3, 0, 0, 0, '$', 'a', 0,                        // global strings
      0, 0, 0, 0,                                     // function strings
      1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf8, 0x3f,       // global floats: 1.5
      0, 0, 0, 0,                                     // function floats
      7, 0, 0, 0,                                     // code size
      1, 0, 0, 0,                                     // line entries
      Opcode::LOAD_FLOAT_CONSTANT, 0, Opcode::SELECT_OR_CREATE_VARIABLE, 0, Opcode::STORE_VARIABLE_FLOAT,
      Opcode::FLOAT_TO_NONE, Opcode::RETURN,
      1, 0, 0, 0, 0, 0, 0, 0,                         // line 1 at ip 0
      1, 0, 0, 0,                                     // identifiers
      0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0,             // "$a" at offset 0, named at ip 3
   };
   EXPECT_EQ(compileToBytes("$a = 1.5;"), expected);
}

TEST_F(CodeBlockTest, WordsFrom255OnAreEscaped)
{
   const Bytes bytes = compileToBytes("$a = 254; $b = 255;");
   const Bytes small = {Opcode::LOAD_INT_CONSTANT, 254};
   const Bytes large = {Opcode::LOAD_INT_CONSTANT, 255, 255, 0, 0, 0};
   EXPECT_NE(std::search(bytes.begin(), bytes.end(), small.begin(), small.end()), bytes.end());
   EXPECT_NE(std::search(bytes.begin(), bytes.end(), large.begin(), large.end()), bytes.end());
}

TEST_F(CodeBlockTest, AReadFileRunsAndReplacesTheOlderBlockOfItsName)
{
   const Bytes bytes = compileToBytes(kFunctionScript);
   CodeBlock* first = readBytes(bytes);
   ASSERT_NE(first, nullptr);
   first->exec(0, first->name, nullptr, 0, nullptr, false, nullptr, -1); // declares f: the block lives on
   CodeBlock* second = readBytes(bytes);
   ASSERT_NE(second, nullptr);
   EXPECT_EQ(CodeBlock::find(StringTable->insert("unit.cs")), second);
   U32 listed = 0;
   for (CodeBlock* walk = CodeBlock::getCodeBlockList(); walk; walk = walk->nextFile)
      listed += walk->name == second->name;
   EXPECT_EQ(listed, 1u);
   EXPECT_EQ(runDirect("echo(f(\"x\"));"), "xs\n");
   second->exec(0, second->name, nullptr, 0, nullptr, false, nullptr, -1);
}

TEST_F(CodeBlockTest, EveryTruncationIsRefused)
{
   const Bytes bytes = compileToBytes(kFunctionScript);
   ASSERT_FALSE(bytes.empty());
   for (size_t len = 4; len < bytes.size(); len++)
   {
      const Bytes cut(bytes.begin(), bytes.begin() + long(len));
      EXPECT_EQ(readBytes(cut), nullptr) << "length " << len;
   }
}

TEST_F(CodeBlockTest, CorruptFilesAreRefusedWhole)
{
   const Bytes good = compileToBytes(kFunctionScript);
   ASSERT_EQ(good[kCodeStart], Opcode::DECLARE_FUNCTION);
   ASSERT_EQ(good[kCodeStart + 12], Opcode::LOAD_STRING_CONSTANT);
   struct Corruption
   {
      const char* what;
      size_t at;
      U8 value;
   };
   const Corruption cases[] = {
      {"function end past the code", kCodeStart + 5, 0x70},
      {"function end inside an instruction", kCodeStart + 5, 9},
      {"string offset past the function strings", kCodeStart + 13, 5},
      {"breakpoint opcode", kCodeStart + 8, Opcode::BREAKPOINT},
      {"opcode past the list", kCodeStart + 8, 200},
      {"call type", kCodeStart + 10, Opcode::CALL},
      {"argument count", kCodeStart + 6, 40},
   };
   for (const Corruption& c : cases)
   {
      Bytes bad = good;
      bad[c.at] = c.value;
      EXPECT_EQ(readBytes(bad), nullptr) << c.what;
   }

   Bytes badPosition = good;
   putU32(badPosition, good.size() - 4, 1000); // the last identifier position
   EXPECT_EQ(readBytes(badPosition), nullptr);

   Bytes hugeTable = good;
   putU32(hugeTable, 4, 0xFFFFFFF0u);
   EXPECT_EQ(readBytes(hugeTable), nullptr);
   EXPECT_TRUE(logContains("CodeBlock::"));
}

TEST_F(CodeBlockTest, AHandMadeFileThatUnbalancesAStackIsRefused)
{
   // "$y = 77;" with its integer constant turned into a string push of the same length: the
   // store then finds no integer to take.
   const Bytes good = compileToBytes("$y = 77; echo(\"after\");");
   Bytes bad = good;
   size_t at = kCodeStart;
   while (at + 1 < bad.size() && !(bad[at] == Opcode::LOAD_INT_CONSTANT && bad[at + 1] == 77))
      at++;
   ASSERT_LT(at + 1, bad.size());
   bad[at] = Opcode::STRING_PUSH_WITH_CHAR;
   sOut.clear();
   EXPECT_EQ(readBytes(bad), nullptr);
   EXPECT_EQ(sOut, "");
   EXPECT_STRNE(Con::getVariable("$y"), "77");
   EXPECT_TRUE(logContains("unit.cs: corrupt code (an instruction that takes from an empty stack"));
   EXPECT_EQ(runDirect("echo(\"next\");"), "next\n");
}

TEST_F(CodeBlockTest, AFileOfMoreCodeThanABlockHoldsIsRefused)
{
   // 2^25 code words: the file's own code, then returns no path reaches. A block's variable
   // references are numbered in fewer bits than so much code could need.
   const Bytes good = compileToBytes("$z = 5;");
   ASSERT_FALSE(good.empty());
   std::vector<U32> words;
   size_t codeSizeAt = 0;
   const size_t codeEnd = findLineEntries(good, words, &codeSizeAt);
   const U32 huge = 1u << 25;
   Bytes bad(good.begin(), good.begin() + long(codeEnd));
   putU32(bad, codeSizeAt, huge);
   bad.insert(bad.end(), huge - words.size(), U8(Opcode::RETURN));
   bad.insert(bad.end(), good.begin() + long(codeEnd), good.end());
   sOut.clear();
   EXPECT_EQ(readBytes(bad), nullptr);
   EXPECT_STRNE(Con::getVariable("$z"), "5");
   EXPECT_TRUE(logContains("CodeBlock::prepareCode - unit.cs: more code than a block holds (33554432 words); not run."));
   EXPECT_EQ(runDirect("echo(\"next\");"), "next\n");
}

TEST_F(CodeBlockTest, AHandMadeFileThatReturnsWithValuesOnTheStacksLeavesThemEmpty)
{
   // "$y = 77;" with the drop of the stored integer turned into a string drop: the run returns
   // with the integer still on its stack, again and again, more often than the stack has room.
   const Bytes good = compileToBytes("$y = 77;");
   Bytes bad = good;
   size_t at = kCodeStart;
   while (at < bad.size() && bad[at] != Opcode::INT_TO_NONE)
      at++;
   ASSERT_LT(at, bad.size());
   bad[at] = Opcode::STRING_TO_NONE;
   for (int run = 0; run < 1100; run++)
   {
      CodeBlock* block = readBytes(bad);
      ASSERT_NE(block, nullptr);
      block->exec(0, block->name, nullptr, 0, nullptr, false, nullptr, -1);
   }
   EXPECT_EQ(Interpreter::gRegisters.intTop, 0u);
   EXPECT_STREQ(Con::getVariable("$y"), "77");
   EXPECT_FALSE(logContains("stack overflow"));
}

TEST_F(CodeBlockTest, ACallOfConstantArgumentsLeavesTheVariableSelectedBeforeIt)
{
   // "%v = three(1, 2, 3);" with the store's selection of %v turned into a load of the same
   // identifier as text: the store then takes the variable selected last, %w, whether the
   // call runs as its opcodes (the first run) or fused (the later ones).
   const Bytes good = compileToBytes("function three(%a, %b, %c) { return %c; }"
                                     "function probe(%w) { %w = %w + 1; %v = three(1, 2, 3); return %w; }"
                                     "echo(probe(5), \"|\", probe(5), \"|\", probe(5));");
   Bytes bad = good;
   size_t at = kCodeStart;
   while (at + 3 < bad.size() && !(bad[at] == Opcode::SELECT_OR_CREATE_VARIABLE &&
                                   bad[at + 2] == Opcode::STORE_VARIABLE_STRING && bad[at + 3] == Opcode::STRING_TO_NONE))
      at++;
   ASSERT_LT(at + 3, bad.size());
   bad[at] = Opcode::LOAD_IDENTIFIER;
   CodeBlock* block = readBytes(bad);
   ASSERT_NE(block, nullptr);
   sOut.clear();
   block->exec(0, block->name, nullptr, 0, nullptr, false, nullptr, -1);
   EXPECT_EQ(sOut, "%v|%v|%v\n");
}

TEST_F(CodeBlockTest, AJumpToTheFirstArgumentOfANumberCallRunsItsOpcodes)
{
   // The two constant loads of "if (%n) %q = 1.5 * 2.5;" made into "open the call's argument
   // frame; jump to its first argument": the call then runs fused when %n is 0 and as its
   // opcodes from the middle of its sequence otherwise. (The constants name no identifier,
   // whose word the file's fixups would write over.)
   std::vector<U32> words;
   size_t codeStart = 0;
   const Bytes good = compileSmallCode("function three(%a, %b, %c) { return %a + %b + %c; }"
                                       "function g(%n) { if (%n) %q = 1.5 * 2.5; %r = three(%n, 1, 2); return %r; }",
                                       words, codeStart);
   size_t call = 0, jump = 0;
   for (const size_t at : instructionStarts(words))
      if (words[at] == Opcode::ARGUMENT_FRAME && words.at(at + 1) == Opcode::SELECT_VARIABLE)
         call = at;
   for (const size_t at : instructionStarts(words))
      if (words[at] >= Opcode::JUMP_IF_FLOAT_ZERO && words[at] <= Opcode::JUMP && words.at(at + 1) == call)
         jump = at;
   ASSERT_NE(call, 0u);
   ASSERT_NE(jump, 0u);
   ASSERT_EQ(words.at(jump + 2), U32(Opcode::LOAD_FLOAT_CONSTANT));
   ASSERT_EQ(words.at(jump + 4), U32(Opcode::LOAD_FLOAT_CONSTANT));
   Bytes bytes = good;
   bytes.at(codeStart + jump + 2) = U8(Opcode::ARGUMENT_FRAME);
   bytes.at(codeStart + jump + 3) = U8(Opcode::JUMP);
   bytes.at(codeStart + jump + 4) = U8(call + 1);
   bytes.at(codeStart + jump + 5) = U8(Opcode::RETURN); // never reached
   CodeBlock* block = readBytes(bytes);
   ASSERT_NE(block, nullptr);
   block->exec(0, block->name, nullptr, 0, nullptr, false, nullptr, -1);
   EXPECT_EQ(runDirect("echo(g(0), \" \", g(5), \" \", g(0), \" \", g(7));"), "3 8 3 10\n");
}

TEST_F(CodeBlockTest, ANumberCallReadsAConstantThatATaggedStringRewroteAsItsText)
{
   // The constant argument 7 made to name the bytes of the tagged string '7', which its first
   // load rewrites with its tag: the call passes the tagged text, fused or not.
   std::vector<U32> words;
   size_t codeStart = 0;
   const Bytes good = compileSmallCode("function three(%a, %b, %c) { return %b; }"
                                       "function g() { %t = '7'; return three(1, 7, 2) $= %t; }",
                                       words, codeStart);
   size_t tagged = 0, constant = 0;
   U32 constants = 0;
   for (const size_t at : instructionStarts(words))
   {
      if (words[at] == Opcode::LOAD_TAGGED_STRING)
         tagged = at;
      // The call's constants 1, 7 and 2 in order.
      if (words[at] == Opcode::LOAD_STRING_CONSTANT && tagged && ++constants == 2)
         constant = at;
   }
   ASSERT_NE(tagged, 0u);
   ASSERT_NE(constant, 0u);
   Bytes bytes = good;
   bytes.at(codeStart + constant + 1) = U8(words[tagged + 1]);
   CodeBlock* block = readBytes(bytes);
   ASSERT_NE(block, nullptr);
   block->exec(0, block->name, nullptr, 0, nullptr, false, nullptr, -1);
   EXPECT_EQ(runDirect("echo(g(), g(), g());"), "111\n");
}

TEST_F(CodeBlockTest, AStoreOfTheTextAnObjectDeclarationLeftKeepsNothingOfTheTextBefore)
{
   // "%x = \"\";" after a declaration with the load of its "" turned into two opcodes that do
   // nothing: the store takes the text the declaration's argument frame left current, where
   // the long run of digits current before the declaration still lies. The compiler never
   // makes such code; the file checks as sound.
   std::vector<U32> words;
   size_t codeStart = 0;
   const Bytes good = compileSmallCode("function g() { %a = \"123456789012345678901234567890\"; new NoSuchClassHere();"
                                       " %x = \"\"; return %x + 1 @ \"[\" @ %x @ \"]\" @ strlen(%x); }",
                                       words, codeStart);
   size_t load = 0;
   for (const size_t at : instructionStarts(words))
      if (words[at] == Opcode::LOAD_STRING_CONSTANT && words.at(at + 2) == Opcode::SELECT_OR_CREATE_VARIABLE)
         load = at;
   ASSERT_NE(load, 0u);
   Bytes bytes = good;
   bytes.at(codeStart + load) = U8(Opcode::STRING_TO_NONE);
   bytes.at(codeStart + load + 1) = U8(Opcode::STRING_TO_NONE);
   CodeBlock* block = readBytes(bytes);
   ASSERT_NE(block, nullptr);
   block->exec(0, block->name, nullptr, 0, nullptr, false, nullptr, -1);
   EXPECT_EQ(runDirect("echo(g(), \" \", g());"), "1[]0 1[]0\n");
}

TEST_F(CodeBlockTest, AnIdentifierOffsetOutsideTheStringsNamesTheEmptyIdentifier)
{
   Bytes bytes = compileToBytes("$a = \"v\";");
   // The only identifier record's offset is 12 bytes before the end.
   putU32(bytes, bytes.size() - 12, 5000);
   CodeBlock* block = readBytes(bytes);
   ASSERT_NE(block, nullptr);
   EXPECT_EQ(block->identifiers.size(), 1u);
   EXPECT_STREQ(block->identifiers[0], "");
   block->exec(0, block->name, nullptr, 0, nullptr, false, nullptr, -1);
}

TEST_F(CodeBlockTest, AFailedCompileWritesNothingAndKeepsTheOldFile)
{
   const Bytes good = compileToBytes("$a = 1;", "keep.dso");
   ASSERT_FALSE(good.empty());
   CodeBlock* block = new CodeBlock;
   EXPECT_FALSE(block->compile("keep.dso", StringTable->insert("keep.cs"), "$a = ;"));
   delete block;
   std::ifstream in("keep.dso", std::ios::binary);
   EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), good);
   EXPECT_FALSE(std::filesystem::exists("keep.dso.tmp"));
}

TEST_F(CodeBlockTest, DirectCompilationRunsTheStatementsBeforeASyntaxError)
{
   Con::evaluate("echo(\"first\");\necho(\"second\";", false, nullptr);
   EXPECT_EQ(sOut, "first\n");
}

TEST_F(CodeBlockTest, LineQueriesBreakListAndFunctionArguments)
{
   runDirect("function lines(%a, %b) {\n   %c = 1; %d = 2;\n   return %c;\n}\n");
   CodeBlock* block = CodeBlock::find(scriptName());
   ASSERT_NE(block, nullptr);
   ASSERT_GT(block->lineBreakPairCount, 0u);
   // Two statements on line 2 give a skip of -1 between them.
   bool negativeSkip = false;
   for (U32 i = 0; i < block->breakListSize; i += 2)
      negativeSkip |= S32(block->breakList[i]) == -1;
   EXPECT_TRUE(negativeSkip);
   EXPECT_EQ(block->findFirstBreakLine(2), 2u);
   EXPECT_EQ(block->findFirstBreakLine(99), 0u);

   char args[64];
   block->getFunctionArgs(args, sizeof(args), 1);
   EXPECT_STREQ(args, "var a, var b");

   U32 line, instruction;
   block->findBreakLine(block->codeSize + 10, line, instruction);
   EXPECT_EQ(line, 0u);
   EXPECT_EQ(instruction, U32(Opcode::INVALID));

   // A breakpoint runs the instruction it covers.
   EXPECT_TRUE(block->setBreakpoint(2));
   EXPECT_EQ(runDirect("echo(lines());"), "1\n");
   block->clearBreakpoint(2);
   EXPECT_FALSE(block->setBreakpoint(77));
}

TEST_F(CodeBlockTest, NamelessBlocksAreNamedInputInPositions)
{
   CodeBlock block;
   EXPECT_STREQ(block.getFileLine(0), "<input> (0)");
}

TEST_F(CodeBlockTest, ABlockLivesWhileItsFunctionsDo)
{
   // A file that declares nothing is gone once it has run.
   Con::evaluate("$ranOnce = 1;", false, "plain.cs");
   EXPECT_EQ(CodeBlock::find(StringTable->insert("plain.cs")), nullptr);

   Con::evaluate("function heldFn() { return \"first\"; }", false, "first.cs");
   EXPECT_NE(CodeBlock::find(StringTable->insert("first.cs")), nullptr);
   // Redefining its only function from another file lets it go.
   Con::evaluate("function heldFn() { return \"second\"; }", false, "second.cs");
   EXPECT_EQ(CodeBlock::find(StringTable->insert("first.cs")), nullptr);
   EXPECT_EQ(runDirect("echo(heldFn());"), "second\n");
}

TEST_F(CodeBlockTest, ABreakOverAnyOpcodeOfAFusedSequenceIsMet)
{
   // Line 2 is one sequence the interpreter runs as one instruction: a local stepped by a
   // constant. A hand-made line entry puts the line's break over each of its later opcodes.
   forEachBreakPlace("function f(%i) {\n   %i++;\n   return %i;\n}\n",
                     {Opcode::LOAD_FLOAT_CONSTANT, Opcode::SELECT_OR_CREATE_VARIABLE, Opcode::LOAD_VARIABLE_FLOAT,
                      Opcode::FLOAT_ADD, Opcode::STORE_VARIABLE_FLOAT, Opcode::FLOAT_TO_NONE},
                     {0, 2, 4, 5, 6, 7}, [](CodeBlock* block, const std::vector<U32>& lines) {
                        EXPECT_EQ(runDirect("echo(f(5));"), "6\n");
                        EXPECT_TRUE(lines.empty());
                        ASSERT_TRUE(block->setBreakpoint(2));
                        EXPECT_EQ(runDirect("echo(f(5), f(-2));"), "6-1\n");
                        EXPECT_EQ(lines, std::vector<U32>({2, 2}));
                        block->clearBreakpoint(2);
                        block->setAllBreaks();
                        EXPECT_EQ(runDirect("echo(f(0));"), "1\n");
                        block->clearAllBreaks();
                        EXPECT_EQ(runDirect("echo(f(7));"), "8\n");
                        EXPECT_EQ(lines, std::vector<U32>({2, 2, 2, 3}));
                     });
}

TEST_F(CodeBlockTest, ABreakOverAnyOpcodeOfAFusedCallWithItsResultIsMet)
{
   // Line 2 calls a script function and stores its result in a local, and line 2 of the
   // second block converts a call's result to a number: each call and the opcodes that take
   // its result run as one instruction.
   runDirect("function h(%x) { return %x * 3; }");
   forEachBreakPlace("function k(%i) {\n   %r = h(%i);\n   return %r @ \"|\" @ strlen(%r);\n}\n",
                     {Opcode::CALL_UNRESOLVED, Opcode::SELECT_OR_CREATE_VARIABLE, Opcode::STORE_VARIABLE_STRING,
                      Opcode::STRING_TO_NONE},
                     {5, 9, 11, 12}, [](CodeBlock* block, const std::vector<U32>& lines) {
                        expectLineTwoBreaksOncePerCall(block, lines,
                                                       {"echo(k(5), k(-2));", "15|2-6|2\n", "echo(k(7), k(0.5));",
                                                        "21|21.5|3\n", "echo(k(8));", "24|2\n"});
                     });
   forEachBreakPlace("function m(%i) {\n   %r = h(%i) + 1;\n   return %r;\n}\n",
                     {Opcode::CALL_UNRESOLVED, Opcode::STRING_TO_FLOAT}, {7, 11},
                     [](CodeBlock* block, const std::vector<U32>& lines) {
                        expectLineTwoBreaksOncePerCall(block, lines,
                                                       {"echo(m(5), \"|\", m(-2));", "16|-5\n",
                                                        "echo(m(7), \"|\", m(0.5));", "22|2.5\n", "echo(m(8));",
                                                        "25\n"});
                     });
}

TEST_F(CodeBlockTest, ABreakOverAnyOpcodeOfAFusedCallOfACallsResultIsMet)
{
   // Line 2 calls a script function with the result of a call of a local and a constant,
   // which the interpreter runs as one instruction (the inner call also as one of its own).
   runDirect("function h(%x) { return %x * 3; } function p(%a, %b) { return %a + %b; }");
   forEachBreakPlace("function q(%i) {\n   %r = h(p(%i, 2));\n   return %r @ \"|\" @ strlen(%r);\n}\n",
                     {Opcode::ARGUMENT_FRAME, Opcode::ARGUMENT_FRAME, Opcode::SELECT_VARIABLE,
                      Opcode::LOAD_VARIABLE_STRING, Opcode::ARGUMENT_PUSH, Opcode::LOAD_STRING_CONSTANT,
                      Opcode::ARGUMENT_PUSH, Opcode::CALL_UNRESOLVED, Opcode::ARGUMENT_PUSH, Opcode::CALL_UNRESOLVED},
                     {0, 1, 2, 4, 5, 6, 8, 9, 13, 14}, [](CodeBlock* block, const std::vector<U32>& lines) {
                        expectLineTwoBreaksOncePerCall(block, lines,
                                                       {"echo(q(5), q(-2), q(1));", "21|20|19|1\n",
                                                        "echo(q(7), q(-5));", "27|2-9|2\n", "echo(q(8), q(0));",
                                                        "30|26|1\n"});
                     });
}

TEST_F(CodeBlockTest, ABreakOverAnyOpcodeOfAFusedLoopStepIsMet)
{
   // Line 2 is a loop whose counter's step and test at the bottom run as one instruction. Its
   // breaks are met at the loop's start and at each step, four of them from 2.
   forEachBreakPlace("function f(%s) {\n   for (%i = %s; %i < 4; %i += 0.5) %c++;\n   return %c @ \" \" @ %i;\n}\n",
                     {Opcode::LOAD_FLOAT_CONSTANT, Opcode::SELECT_OR_CREATE_VARIABLE, Opcode::LOAD_VARIABLE_FLOAT,
                      Opcode::FLOAT_ADD, Opcode::STORE_VARIABLE_FLOAT, Opcode::FLOAT_TO_NONE,
                      Opcode::LOAD_FLOAT_CONSTANT, Opcode::SELECT_VARIABLE, Opcode::LOAD_VARIABLE_FLOAT,
                      Opcode::FLOAT_LESS, Opcode::JUMP_IF_INT_NONZERO},
                     {23, 25, 27, 28, 29, 30, 31, 33, 35, 36, 37}, [](CodeBlock* block, const std::vector<U32>& lines) {
                        EXPECT_EQ(runDirect("echo(f(0));"), "8 4\n");
                        EXPECT_TRUE(lines.empty());
                        block->setAllBreaks();
                        EXPECT_EQ(runDirect("echo(f(2));"), "4 4\n");
                        EXPECT_EQ(std::count(lines.begin(), lines.end(), 2u), 5);
                        block->clearAllBreaks();
                        const size_t met = lines.size();
                        EXPECT_EQ(runDirect("echo(f(3.25));"), "2 4.25\n");
                        EXPECT_EQ(lines.size(), met);
                     });
}

TEST_F(CodeBlockTest, ABreakOverAnyOpcodeOfAFusedFieldStoreIsMet)
{
   // Line 2 stores one local in a field of the object another local names, which the
   // interpreter runs as one instruction once it keeps the object.
   const InstalledOneObject objects;
   forEachBreakPlace("function g(%o, %v) {\n   %o.v = %v;\n   return %o.v;\n}\n",
                     {Opcode::SELECT_VARIABLE, Opcode::LOAD_VARIABLE_STRING, Opcode::STRING_PUSH,
                      Opcode::SELECT_VARIABLE, Opcode::LOAD_VARIABLE_STRING, Opcode::SELECT_OBJECT,
                      Opcode::SELECT_FIELD, Opcode::STRING_DROP, Opcode::STORE_FIELD_STRING, Opcode::STRING_TO_NONE},
                     {0, 2, 3, 4, 6, 7, 8, 10, 11, 12}, [](CodeBlock* block, const std::vector<U32>& lines) {
                        expectLineTwoBreaksOncePerCall(block, lines,
                                                       {"echo(g(obj, 5), g(obj, 6));", "56\n",
                                                        "echo(g(obj, 7), g(obj, 8));", "78\n", "echo(g(obj, 9));",
                                                        "9\n"});
                     });
}

TEST_F(CodeBlockTest, ABreakOverAnyOpcodeOfAFusedFloatFieldStoreIsMet)
{
   // Line 2 stores a float in a field of the object a local names, which the interpreter runs
   // as one instruction once it keeps the object.
   const InstalledOneObject objects;
   forEachBreakPlace("function g(%o, %v) {\n   %o.v = %v + 1;\n   return %o.v;\n}\n",
                     {Opcode::FLOAT_TO_STRING, Opcode::STRING_PUSH, Opcode::SELECT_VARIABLE,
                      Opcode::LOAD_VARIABLE_STRING, Opcode::SELECT_OBJECT, Opcode::SELECT_FIELD, Opcode::STRING_DROP,
                      Opcode::STORE_FIELD_STRING, Opcode::STRING_TO_NONE},
                     {6, 7, 8, 10, 11, 12, 14, 15, 16}, [](CodeBlock* block, const std::vector<U32>& lines) {
                        expectLineTwoBreaksOncePerCall(block, lines,
                                                       {"echo(g(obj, 5), g(obj, 6.5));", "67.5\n",
                                                        "echo(g(obj, 7), g(obj, 8));", "89\n", "echo(g(obj, 9));",
                                                        "10\n"});
                     });
}
