// CodeBlock: one compiled unit of script, the code words of one file or one evaluated text
// with its string and float tables, line table and break list. Blocks come from compiling a
// source into a compiled file (".dso", version 36), from reading such a file back, or from
// compiling a text straight into memory and running it at once; the loaded ones stay in one
// global list by file name, newest first.
//
// Code words never hold addresses: a word that names something (variable, field, function,
// namespace, package, argument or parent) is a 1-based index into the block's identifier
// table, and a resolved function call names a slot of the block's call-site table. In a
// compiled file those words are 0 and the identifier records say which name goes where.
// A file is checked whole before anything of it runs: every size, table offset, float index,
// identifier position, jump target and function bound must lie inside what the file holds, and
// every path must agree on the integer and float stack depths and never take from an empty
// stack, so a corrupt or hostile file is refused with a console error instead of being run.
// The deepest point found is the room a run checks for once, at its start.
//
// The code block's work is spread by concern: codeBlock.cpp (list, references, compiling and
// running a text), codeBlockLines.cpp (line table and breakpoints), codeBlockCheck.cpp (the
// check above), codeBlockFuse.cpp (the decoded copy of the code that the interpreter runs, with
// common sequences fused), codeBlockFile.cpp (compiled files), and the interpreter's
// compiledRun.cpp (run entry and exit), compiledEval.cpp (dispatch), compiledCallTarget.cpp,
// compiledCall.cpp and compiledObject.cpp (calls and object declarations).
//
// Once checked, the operand of a variable selection by name names one of the block's variable
// references instead: a local gets a slot number in its function (the arguments take the first
// ones, in order) under which the running frame caches its entry; a global caches its entry in
// the reference until a global variable is removed.
//
// The fused field accesses keep what they found beside the code: per variable reference the
// object its value named (ObjectSite) and, for a float, the text it printed as (NumberText);
// per identifier the entry of the field of that name (FieldSite). Each holds only while what
// could change the answer (the value, the object system's find sequence, the field
// dictionaries' layout sequence) is as recorded, and a miss looks the answer up again.
//
// A block dies with its last reference: each run in progress and each script function that
// it declared holds one.
#pragma once

#include "console/namespace.h"
#include "console/simFieldDictionary.h"
#include "console/variableDictionary.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "platform/platform.h"
#include "platform/types.h"

struct FloatLeaf;
class ScriptObjectSystem;
class SimObject;
class SimSet;
class Stream;
struct CompiledCode;
namespace Interpreter
{
struct LoopCall;
struct Run;
/// The string and float tables a run reads: a block's functions' or its top-level code's.
struct Tables
{
   char* strings;
   U32 stringsSize;
   U8* stringLengths;
   const F64* floats;
};
} // namespace Interpreter

class CodeBlock
{
public:
   enum
   {
      Version = 36,              ///< of the compiled file format
      FileLineBufferSize = 256,
      /// Line words hold (line << 8) | the opcode at the entry's ip once the break list exists.
      LineShift = 8,
      /// Zero bytes allocated past the end of each string table, so that a short constant can
      /// be copied as one block.
      StringTablePadding = 16,
   };

   /// A function or method call site and the entry it resolved to, valid while the namespaces'
   /// lookup sequence has not moved. A function site keeps the namespace name it calls into;
   /// a method site the namespace of the object it last called, which the entry was found in.
   /// A function site resolved to a script function with a body keeps that entry in script
   /// as well, so the common call tests one pointer: every change of an entry's kind or code
   /// moves the sequence.
   /// CallSite::objectId of an object kept by the name a fused method call names it by: no
   /// id, which is a non-negative S32.
   static constexpr U32 NamedSiteObject = ~0u;
   struct CallSite
   {
      StringTableEntry nameSpace;
      Namespace::Entry* entry;
      S32 sequence;
      Namespace* objectNamespace;
      Namespace::Entry* script;
      /// A method site's last object found by an id (or by the site's name, objectId then
      /// NamedSiteObject), valid while the object system that found it is installed and its
      /// find sequence stands still (null while there is none).
      ScriptObjectSystem* objectSystem;
      U32 objectId;
      U64 objectSequence;
      SimObject* object;
      /// A site of call(name, ...): the script function the last name it called names (the
      /// name's text key and length beside it), valid under calledSequence as entry is.
      Namespace::Entry* called;
      S32 calledSequence;
      U32 calledLen;
      U64 calledKey[2];
      /// Where that name was a constant of the code, the constant's text (its place in the
      /// string table names it again without a look at its text); null otherwise.
      const char* calledText;
   };

   /// A variable named by a selection opcode. A global's entry is cached here and holds while
   /// the globals' removal count is the one recorded with it.
   struct VariableRef
   {
      enum : U32
      {
         Global = 0xFFFFFFFFu, ///< the slot number of a global
         /// A selection's operand in the decoded copy holds the reference's index in its low
         /// IndexBits bits. Where the checked paths read the word as that operand alone, its
         /// top bits tell the interpreter what it selects: one more than the slot number of a
         /// local below MaxWordSlot, which it reads the slot by, or all set for a global
         /// (GlobalWord). They are 0 otherwise.
         IndexBits = 24,
         IndexMask = (1u << IndexBits) - 1,
         GlobalWord = ~IndexMask,
         MaxWordSlot = (GlobalWord >> IndexBits) - 1,
      };
      /// The decoded word of a selection of the reference at index whose slot number is local.
      static U32 markedWord(U32 index, U32 local)
      {
         if (local == Global)
            return index | GlobalWord;
         return local < MaxWordSlot ? index | ((local + 1) << IndexBits) : index;
      }
      /// The reference index a decoded selection word holds. Always inlined, as the next: the
      /// interpreter's loop is too large for the compiler to inline them there by itself.
      __attribute__((always_inline)) static U32 wordIndex(U32 word) { return word & IndexMask; }
      /// What a run's slots (VariableDictionary::getSlots) hold at the slot a decoded selection
      /// word names; a word that names none reads the null place before the first slot. A
      /// global's word is told apart first (GlobalWord).
      __attribute__((always_inline)) static VariableDictionary::Entry* slotOf(VariableDictionary::Entry* const* slots,
                                                                              U32 word)
      {
         return (slots - 1)[word >> IndexBits];
      }
      StringTableEntry name;
      U32 local;                         ///< slot number of a local in its function's frames
      VariableDictionary::Entry* global; ///< a global's cached entry, or null
      U32 removals;                      ///< the globals' removal count when it was cached
   };

   /// The object that a variable's value named when a fused field access last selected it:
   /// kept with the value's kind and bits (a short text's sixteen in-line bytes, a number's
   /// own), and valid while the object system that found it is installed and its find
   /// sequence stands still, so a deleted object is never handed out.
   struct ObjectSite
   {
      ScriptObjectSystem* system; ///< null while the site is empty
      S32 type;                   ///< the value's kind (VariableDictionary::Entry::Kind)
      U64 key[2];
      U64 sequence;
      SimObject* object;
   };

   /// The entry of a plain dynamic field that a fused field access last reached under one
   /// name: the object's, valid while the field dictionaries' layout sequence is the one
   /// recorded (null: the field goes through getDataField and setDataField).
   struct FieldSite
   {
      SimObject* object; ///< null while the site is empty
      U64 sequence;
      SimFieldDictionary::Entry* entry;
      /// The field layout (ScriptObjectSystem::getDynamicFields) of an object whose entry the
      /// site found, or 0: another object of that layout has the field in its own dynamic
      /// fields, if at all, under the same sequence.
      uintptr_t layout;
      /// The bucket of the site's field name in every dictionary (SimFieldDictionary::bucketOf),
      /// set with the layout.
      U32 bucket;
   };

   /// The text of the float that a local held when last loaded as text, kept while that
   /// float is not negative and prints as an integer: a loop counter stepped by one changes
   /// only its last digit nine times in ten.
   struct NumberText
   {
      F32 value;
      U32 len;       ///< 0 while nothing is kept
      char text[16]; ///< the text and its NUL, copied as one short-text block
   };

   /// An argument of a FusedOpcode::CALL_WITH_NUMBERS as its fusion found it: a local's
   /// number, a constant integer, or a local's float with a constant added or taken away. The
   /// first argument of a call by name, call(name, ...), is the name: a local's text or a
   /// constant text (Name, its string-table offset in number).
   struct NumberArgument
   {
      enum Kind : U8
      {
         Local,
         Constant,
         LocalPlusConstant,
         LocalMinusConstant,
         Name,
         /// A method call's object named by an identifier (its 1-based index in number).
         Identifier,
         /// A constant whose text is the "%g" text of a float that prints as no integer: the
         /// float, in constant.
         FloatConstant,
         /// A local's float times, or over, a constant (in constant).
         LocalTimesConstant,
         LocalOverConstant,
         /// A local's float times, or over, another local's (that one's slot in rightSlotWord).
         LocalTimesLocal,
         LocalOverLocal,
         /// A FloatConstant whose text has no exponent: number holds the bits of the F32 a
         /// local keeps of it (FloatText::plainFloat), worked out once.
         PlainFloatConstant,
      };
      Kind kind;
      /// The top bits of the local's decoded selection word: one more than its slot number,
      /// or 0 where the word is not marked (VariableRef::slotOf then reads null).
      U8 slotWord;
      /// slotWord of the right-hand local of LocalTimesLocal and LocalOverLocal (in the
      /// struct's padding, so that it stays 16 bytes).
      U8 rightSlotWord;
      S32 number;   ///< a constant's integer
      F64 constant; ///< the float constant added or taken away
   };
   /// A FusedOpcode::CALL_WITH_NUMBERS with arguments. The decoded word after its frame
   /// opcode (its first argument's opcode) holds the site's index while the fusion holds;
   /// firstWord keeps the word it stands for, which runs when the call is not made.
   struct NumberCallSite
   {
      U32 ip;        ///< of the frame opcode
      U32 first;     ///< of its arguments in numberArguments
      U32 count;
      U32 callAt;    ///< the call opcode's offset from the first argument
      U32 firstWord;
      bool byName;   ///< a call of call(name, ...): the first argument names the function
      /// A method call, or one with a float constant: made by callWithNumbersExtended.
      bool extended;
   };
   /// An index part of a FusedOpcode::ELEMENT_OF_PARTS as its fusion found it: a local's
   /// value, a local's float with a constant added, taken away, times or over it, a local's
   /// integer modulo a constant, or a constant's text.
   struct ElementPart
   {
      enum Kind : U8
      {
         Local,
         LocalPlusConstant,
         LocalMinusConstant,
         LocalTimesConstant,
         LocalOverConstant,
         LocalModuloConstant,
         Constant,
      };
      Kind kind;
      U8 slotWord;  ///< as a NumberArgument's
      U32 offset;   ///< a Constant's string-table offset, a LocalModuloConstant's divisor
      F64 constant; ///< a float kind's constant
   };
   /// A FusedOpcode::ELEMENT_OF_PARTS: an element of a global array whose index is one part,
   /// or two joined with "_", each an ElementPart. The decoded word of its STRING_PUSH holds
   /// the site's index while the fusion holds.
   struct ElementSite
   {
      U32 ip;    ///< of its LOAD_IDENTIFIER
      U32 words; ///< it covers from there
      U32 count; ///< of its parts
      bool create;
      ElementPart parts[2];
   };
   /// Where the words of a fused set member field read (FusedOpcode::SET_MEMBER_FIELD_FLOAT
   /// and SET_MEMBER_FIELD_STRING) lie from its first argument's word: the object's and the
   /// index's selection operands, the call's first operand, the field's identifier, and the
   /// next instruction.
   enum SetMemberWord : U32
   {
      SetMemberObject = 1,
      SetMemberIndex = 5,
      SetMemberCall = 9,
      SetMemberField = 14,
      SetMemberEnd = 16,
      /// Of a fused set count read (FusedOpcode::SET_COUNT_FLOAT): the object's selection
      /// operand, the call's first operand and the next instruction.
      SetCountObject = 1,
      SetCountCall = 5,
      SetCountEnd = 9,
   };

   StringTableEntry name = nullptr; ///< file name; null for nameless text
   char* globalStrings = nullptr;   ///< freed after the top-level code has run
   char* functionStrings = nullptr;
   U32 globalStringsSize = 0;
   U32 functionStringsSize = 0;
   /// Per byte of a string table: the length of the text that starts there, 255 for 255 or
   /// more, so that loading a constant needs no search for its end. Made when the code is
   /// checked; the global one goes with globalStrings.
   Vector<U8> globalStringLengths;
   Vector<U8> functionStringLengths;
   F64* globalFloats = nullptr;     ///< freed with globalStrings
   F64* functionFloats = nullptr;
   U32 globalFloatCount = 0;
   U32 functionFloatCount = 0;
   /// The tables above as runs read them, made again whenever they change (refreshTables).
   Interpreter::Tables functionTables = {};
   Interpreter::Tables globalTables = {};
   U32 codeSize = 0;
   U32* code = nullptr;             ///< codeSize words, then the line table
   /// The words the interpreter runs: code's words with fused instructions over the starts of
   /// common sequences (see fusedOpcodes.h) and variable selections' operands marked with what
   /// they select (VariableRef), then one INVALID; made when the code is checked.
   U32* decoded = nullptr;
   S32 refCount = 0;
   U32 lineBreakPairCount = 0;
   U32* lineBreakPairs = nullptr;   ///< (line word, ip) per entry, inside the code allocation
   U32 breakListSize = 0;
   U32* breakList = nullptr;        ///< (skip, run) pairs of breakable lines
   CodeBlock* nextFile = nullptr;
   StringTableEntry modPath;        ///< the name's text before its first '/'; "" when none
   Vector<StringTableEntry> identifiers; ///< code word k > 0 at a naming position is identifiers[k - 1]
   Vector<U32> identifierLengths;        ///< characters of each identifier, for pushing it as text
   Vector<CallSite> callSites;           ///< operand of a function or method CALL: slot + 1
   Vector<VariableRef> variableRefs;     ///< operand of a checked variable selection: index
   /// The selection operands whose decoded words tell what they select (VariableRef).
   Vector<U32> markedOperands;
   /// The argument names of every function the code declares, one run per declaration in code
   /// order; made when the code is checked and never changed after, so that a function's entry
   /// may point into it.
   Vector<StringTableEntry> argumentNames;
   /// Per declaration in code order: where its operands start (its function offset) and where
   /// its names start in argumentNames.
   struct Declaration
   {
      U32 ip;
      U32 namesAt;
   };
   Vector<Declaration> declarations;
   Vector<ObjectSite> objectSites;       ///< per variable reference, made with the decoded copy
   Vector<FieldSite> fieldSites;         ///< per identifier, made with the decoded copy
   Vector<NumberText> numberTexts;       ///< per variable reference, made with the decoded copy
   Vector<NumberCallSite> numberCalls;    ///< per fused number call with arguments
   Vector<NumberArgument> numberArguments; ///< their arguments, each call's in a run
   Vector<ElementSite> elementSites;      ///< per fused element of parts
   /// A constant pushed as a call argument (FusedOpcode::CONSTANT_ARGUMENT) whose text is the
   /// "%g" text of a float: its string table offset, doubled, plus 1 in a function's table,
   /// and the double, so that the float goes to the callee as a number argument does.
   struct FloatConstant
   {
      U32 key;
      F64 value;
   };
   Vector<FloatConstant> floatConstants; ///< sorted by key
   /// The float of a constant argument at offset of the tables a run reads, when it has one.
   bool findFloatConstant(const Interpreter::Tables* tables, U32 offset, F64* value) const;
   U32 maxIntDepth = 0;                  ///< integer stack room any run of the code needs
   U32 maxFloatDepth = 0;                ///< float stack room any run of the code needs
   /// One more than the highest slot number of a local in the code (at least 1): a run's frame
   /// holds that many slots, read without a bound check.
   U32 localSlotCount = 1;
   /// The slots a run without a frame reads: localSlotCount nulls after the null place that
   /// a selection word naming no slot reads (VariableRef::slotOf).
   Vector<VariableDictionary::Entry*> noFrameSlots;

   CodeBlock();
   ~CodeBlock();
   CodeBlock(const CodeBlock&) = delete;
   CodeBlock& operator=(const CodeBlock&) = delete;

   /// Compiles text into the compiled file codeFileName (written to a temporary file and
   /// renamed into place). False, with no file written, on a syntax error or when the file
   /// cannot be written. The block keeps the code but is neither listed nor run.
   bool compile(const char* codeFileName, StringTableEntry fileName, const char* text);
   /// Reads the body of a compiled file (after its version) and enters the block in the
   /// global list. False, with a console error and nothing listed, when the file is corrupt.
   bool read(StringTableEntry fileName, Stream& stream);
   /// Compiles text into this block and runs it; the run's result, or "" when nothing could
   /// be compiled (the block is then deleted).
   const char* compileExec(StringTableEntry fileName, const char* text, bool noCalls, S32 setFrame = -1);
   /// Takes compiled code into this block and runs it, as compileExec does after compiling.
   const char* execCompiled(StringTableEntry fileName, const CompiledCode& compiled, bool noCalls,
                            S32 setFrame = -1);
   /// Runs code from ip: top-level code (argv null, ip 0) or a script function (argv[0] the
   /// called name, ip right behind its DECLARE_FUNCTION). The text current on the string
   /// stack when the run ends, valid until the string stack changes.
   const char* exec(U32 ip, const char* functionName, Namespace* thisNamespace, U32 argc, const char** argv,
                    bool noCalls, StringTableEntry packageName, S32 setFrame = -1);
   /// exec of entry's script function of this block, called as argv[0] with argv's arguments:
   /// plain arguments are bound as a script call binds them.
   const char* execFunction(const Namespace::Entry* entry, U32 argc, const char** argv);
   /// execFunction of a call with the one argument number, bound without its text.
   const char* execFunctionWithNumber(const Namespace::Entry* entry, S32 number);

   /// Writes a compiled result as a compiled file body behind the version.
   static bool writeCode(Stream& stream, const CompiledCode& compiled);

   /// "%s (%d)": the name ("<input>" without one) and the line of ip; valid until the next call.
   const char* getFileLine(U32 ip) const;
   void findBreakLine(U32 ip, U32& line, U32& instruction) const;
   /// The first line entry at or after line; 0 when none.
   U32 findFirstBreakLine(U32 line) const;
   bool setBreakpoint(U32 line);
   void clearBreakpoint(U32 line);
   void setAllBreaks();
   void clearAllBreaks();
   /// "var a, var b" for the function whose arguments follow its DECLARE_FUNCTION at ip.
   void getFunctionArgs(char* buffer, U32 size, U32 ip) const;
   /// True when every argument of the function declared at ip is a local ('%') named once,
   /// and there are few enough to be bound by slot alone.
   bool hasPlainArguments(U32 ip) const;
   /// The argument names of the function declared at ip, as the block's table holds them, or
   /// null when no function is declared there.
   const StringTableEntry* getArgumentNames(U32 ip) const;
   /// True when the function declared at ip, whose arguments are plain (hasPlainArguments),
   /// is a leaf: its body reads and writes no variable but its arguments, calls nothing,
   /// touches no object or field and jumps only within itself. Nothing but the debugger and
   /// tracing can see such a function's frame while it runs, and no two runs of it overlap.
   bool isLeafFunction(U32 ip) const;
   /// The steps of the leaf function declared at ip (isLeafFunction) where its body only works
   /// out floats of its arguments and constants (FloatLeaf); null for any other body. Made once
   /// per function and kept by this block.
   const FloatLeaf* floatLeafOf(U32 ip);

   /// Appends an identifier and its length to the tables code words name them by.
   void addIdentifier(StringTableEntry name)
   {
      identifiers.push_back(name);
      identifierLengths.push_back(U32(Platform::strlen(name)));
   }
   StringTableEntry getIdent(U32 word) const { return word && word <= identifiers.size() ? identifiers[word - 1] : nullptr; }
   /// getIdent of a naming word of checked code, which is 0 or names an identifier.
   StringTableEntry getCheckedIdent(U32 word) const { return word ? identifiers.address()[word - 1] : nullptr; }
   /// getIdent of a naming word of checked code where an identifier is required (a declared
   /// or called function's name, a plain argument's), which is never 0.
   StringTableEntry getRequiredIdent(U32 word) const { return identifiers.address()[word - 1]; }

   void incRefCount() { refCount++; }
   /// Drops a reference; the block is deleted when it held the last one.
   void decRefCount()
   {
      if (--refCount <= 0)
         delete this;
   }

   static CodeBlock* getCodeBlockList() { return smCodeBlockList; }
   static CodeBlock* find(StringTableEntry name);
   /// The name of the block that is running, or null.
   static StringTableEntry getCurrentFileName();
   static CodeBlock* getCurrentBlock() { return smCurrentCodeBlock; }
   static void setCurrentBlock(CodeBlock* block) { smCurrentCodeBlock = block; }

private:
   /// Takes over a compilation's tables and code (identifiers as indices).
   void takeCode(const CompiledCode& compiled);
   /// Checks the code against the tables and turns function call sites into slots.
   bool prepareCode(const char* source);
   /// Follows every path of the checked code with its stack depths; false, with the problem
   /// and its position, when they do not agree or run past a stack.
   bool checkStackDepths(const char*& problem, U32& at, Vector<U8>& wordUse);
   /// Turns the operands of variable selections by name into variable references.
   void numberVariables();
   /// How the checked paths use a code word.
   enum WordUse : U8
   {
      WordUnreached = 0,
      WordStart = 1,      ///< an instruction starts there
      WordOperand = 2,    ///< an instruction reads it as an operand
      WordJumpTarget = 4, ///< a jump (or a declaration's or creation's end) goes there
      WordInFunction = 8, ///< an instruction of a function body, which reads the function tables
   };
   /// A fused instruction and the start of its sequence.
   struct Fusion
   {
      U32 ip;
      U32 fused;
   };
   Vector<Fusion> fusions;
   /// The decoded word a fused number call at ip (its first argument's word) stands for.
   U32 numberCallWord(U32 ip) const;
   /// Finds the sequences to fuse among the words the check saw used as instruction starts
   /// only (wordUse holds WordUse bits per word) and makes the decoded copy.
   void findFusions(const Vector<U8>& wordUse);
   /// Makes the decoded copy again from the code words, after they changed.
   void refreshDecoded();
   /// The fused set member field read or count read that goes over the number call site at
   /// ip (its frame opcode), when the call and the words after it are one; else 0.
   U32 setMethodFusion(U32 ip, const NumberCallSite& site) const;
   /// Fills the length table of a string table.
   static void measureStrings(const char* strings, U32 size, Vector<U8>& lengths);
public:
   /// Measures again the texts of a string table from its byte from to its byte to, after
   /// they were rewritten in place (a tagged string's id).
   static void remeasureStrings(const char* strings, U8* lengths, U32 from, U32 to);
   /// Call types, the third operand of the call opcodes.
   enum CallType : U32
   {
      CallFunction = 0,
      CallMethod = 1, ///< argv[1] names the object
      CallParent = 2,
   };
private:
   void allocCode(U32 words, U32 lineEntries);
   void setName(StringTableEntry fileName);
   void addToCodeList();
   void removeFromCodeList();
   void calcBreakList();
   void freeGlobalTables();
   /// Makes functionTables and globalTables again from the tables.
   void refreshTables();

   /// exec's run, with the arguments of a call (null for top-level code) read through Args.
   template <class Args>
   const char* run(U32 ip, const char* functionName, Namespace* thisNamespace, const Args* args, bool noCalls,
                   StringTableEntry packageName, S32 setFrame);
   /// Binds the arguments of a call through Args into the call's frame, just pushed, whose
   /// function, declared at ip, takes the first used of them.
   template <class Args> void bindArguments(VariableDictionary* frame, const Args* args, U32 used, U32 ip);
   /// A call of entry's leaf function (isLeafFunction), called as functionName, run in the
   /// function's own frame (leafFrameOf), with none of the keeping a run does for what only a
   /// call, an object declaration or a native could change. False, with nothing done, where the
   /// call goes the general way (run): tracing is on, a debugger is connected, a script error
   /// is pending, there are fewer arguments than declared or the stacks lack the room.
   template <class Args> bool runLeaf(const Namespace::Entry* entry, const Args* args, const char* functionName);
   /// The frame entry's leaf function runs in, made at its first run and kept by this block.
   __attribute__((noinline)) VariableDictionary* leafFrameOf(const Namespace::Entry* entry);
   /// The leaf functions' frames (leafFrameOf), freed with the block.
   Vector<VariableDictionary*> leafFrames;
   /// A call of entry's float leaf (floatLeafOf), with the arguments Args reads (numbers, floats
   /// or texts), run on its steps. False, with nothing done, where the call goes as a leaf's
   /// (runLeaf): where that would not go on, and where a stop is pending.
   template <class Args> bool runFloatLeaf(const Namespace::Entry* entry, const Args& args);
   /// The float leaves' steps (floatLeafOf), freed with the block.
   Vector<FloatLeaf*> floatLeaves;
   /// After a script call at ip: writes the text of a number result left unwritten unless the
   /// next instruction converts the result to a number, drops it or pushes it as an argument
   /// (done here: 1 is returned, the words it consumed past the call) or a variable's store
   /// takes it and drops it; else 0.
   inline U32 takeScriptResult(U32 ip);
   /// Whether the words after the call at ip store its result in a variable and drop it
   /// (`%x = f();` as a statement), so a number result may stay unwritten: the store takes the
   /// number, and the next statement sets its own text.
   inline bool storesAndDropsResult(U32 ip) const;
   /// Runs entry's script function, called by its own name (a call site's name is the same
   /// interned identifier), with the arguments of the string stack's top frame (those after
   /// the first skipped ones), bound where they lie; the result is the string stack's current text, a number's text perhaps
   /// unwritten (takeScriptResult). The entry gives the function's position in this block, its
   /// namespace, package and kind of arguments.
   void callWithStackArguments(const Namespace::Entry* entry, U32 skipped = 0);
   /// The same for a call whose one argument is number, with no argument frame open.
   void callWithNumberArgument(const Namespace::Entry* entry, S32 number);
   /// The same for a call whose count arguments are numbers, with no argument frame open.
   /// Arguments whose bit is set in floatMask are floats, floats[i], bound as a float pushed
   /// as an argument binds; the others numbers[i].
   void callWithNumberArguments(const Namespace::Entry* entry, const S32* numbers, U32 count);
   /// callWithNumberArguments where the arguments floatMask marks are the floats floats[i].
   /// The floats that knownMask marks among them have the bits of the F32 a local keeps of
   /// them in numbers[i], bound so into a local.
   void callWithNumberAndFloatArguments(const Namespace::Entry* entry, const S32* numbers, U32 count,
                                        const F64* floats, U32 floatMask, U32 knownMask = 0);
   /// The dispatch loop of one run, from ip until the run ends.
   void dispatch(U32 ip, const Interpreter::Run& run);
   /// callWithNumberArgument of a function of this block, not a leaf, made by a function's
   /// code of this block inside the caller's dispatch loop (its run, stack tops, the local
   /// last selected and where it goes on after the call): the frame is pushed and the
   /// argument bound as a run does, the call's record (Interpreter::gLoopCalls) holds the
   /// callee's run, which run is set to, and what the caller's state was, and the body's
   /// first instruction is returned. 0, with nothing done, where the call goes the general
   /// way: trace on, the debugger connected, no stack room for a run (whose refusal names
   /// the error).
   inline U32 enterCallInLoop(const Namespace::Entry* entry, S32 number, U32 intTop, U32 floatTop, U32 resumeIp,
                              VariableDictionary::Entry* callerVar, const Interpreter::Run*& run);
   /// The return of a call entered so (call), as a run's end after its loop: the frame popped,
   /// or after a script error the result left empty and the rest to the run that stops the
   /// script; the trace's line where trace was turned on inside. The caller puts its stack
   /// tops back from the record.
   static inline void leaveCallInLoop(const Interpreter::LoopCall& call);
   /// The binding of a run (bindArguments) of a call's one number argument into frame, where
   /// the quick binding of enterCallInLoop does not do.
   void bindNumberArgument(VariableDictionary* frame, const Namespace::Entry* entry, S32 number, U32 used, U32 ip);
   /// The trace's line of a return of a call entered in the loop, its result written.
   static void traceLeaveInLoop(const Interpreter::LoopCall& call);

   /// Where a method or parent call goes; found false when the call cannot go on (the object
   /// is missing; the message is printed).
   struct CallTarget
   {
      Namespace::Entry* entry;
      SimObject* object;
      bool found;
   };

   // Opcodes with their own procedure (calls, declarations, objects): ip is the position of
   // the first operand; the result is where the run goes on.
   void declareFunction(U32 ip, bool noCalls);
   U32 callFunction(U32 ip, const Interpreter::Run& run);
   /// callFunction's common call, a plain one to a resolved script function, made without
   /// taking its result (takeScriptResult): the code at ip + 3, which converts or stores it,
   /// does. False, with nothing done, for any other call. The call at ip is a function call
   /// (its caller tests the call type). In line (compiledCall.h).
   inline bool callScriptFunction(U32 ip, const Interpreter::Run& run);
   /// callScriptFunction of a call whose one argument is number, which the calling code kept
   /// off the string stack: no argument frame is open for the call.
   inline bool callScriptFunctionWithNumber(U32 ip, const Interpreter::Run& run, S32 number);
   /// The same for count arguments, all numbers.
   inline bool callScriptFunctionWithNumbers(U32 ip, const Interpreter::Run& run, const S32* numbers, U32 count);
   /// What callWithNumbers did: next is the call's first operand once the call is made, else 0
   /// with nothing done; selected is the local its arguments selected last, or null when none
   /// of them is a local.
   struct NumberCall
   {
      /// The call's first operand; with TakenBit, the instruction after the taking of its
      /// result (a method call's). Two words, so that it is returned in registers.
      U32 next;
      VariableDictionary::Entry* selected;
      static constexpr U32 TakenBit = 1u << 31;
   };
   /// The FusedOpcode::CALL_WITH_NUMBERS whose frame opcode ends at ip, made when each of its
   /// arguments reads as an integer and the call is a plain one to a resolved script function
   /// (an extended site's instruction is CALL_WITH_NUMBERS_EXTENDED, made by
   /// callWithNumbersExtended).
   __attribute__((noinline)) NumberCall callWithNumbers(U32 ip, const Interpreter::Run& run);
   /// callWithNumbers of a NumberCallSite::extended site: its arguments may be floats, and
   /// the call a method call that callMethodWithNumbers makes.
   __attribute__((noinline)) NumberCall callWithNumbersExtended(U32 ip, const Interpreter::Run& run);
   /// The FusedOpcode::CALL_WITH_NESTED_CALL whose outer frame opcode ends at ip (at the
   /// inner call's fused frame opcode): makes the inner call as its fused instruction does,
   /// without opening the outer call's argument frame. A number result (left unwritten) then
   /// goes to the outer call, a plain one to a resolved script function, as its one number
   /// argument: next is the outer call's first operand. Where the outer call cannot go so (a
   /// text result, any other call, one the inner call changed), the outer frame is opened under
   /// the result (StringStack::pushFrameUnderCurrent) and next is the inner call's, the result
   /// current, taken as its opcodes take it. 0 with the frame open and the inner call not made:
   /// it runs from its frame opcode's fused instruction. The inner call runs once either way.
   __attribute__((noinline)) NumberCall callWithNestedCall(U32 ip, const Interpreter::Run& run);
   /// The method call at ip (its first operand) of a CALL_WITH_NUMBERS, its arguments given as
   /// numbers, the first the object's id, or, with objectName set, the object named by that
   /// text: made when the object is found and its method is a script method with a body
   /// (called with the id as its first argument, when the object is named by its id) or a
   /// set's getCount or getObject given its count of arguments (answered with the numbers).
   /// The ip past the call and the taking of its result; 0, with nothing done, for any other
   /// call, which runs as its opcodes and says what is wrong. The floats are given as
   /// callWithNumberAndFloatArguments takes them.
   inline U32 callMethodWithNumbers(U32 ip, const Interpreter::Run& run, const S32* numbers, U32 count,
                                    const char* objectName, U32 objectNameLen, const F64* floats, U32 floatMask,
                                    U32 knownMask);
   /// callMethodWithNumbers of a native method, entry, of the object found.
   U32 answerSetMethodWithNumbers(U32 ip, const Interpreter::Run& run, const Namespace::Entry* entry, SimObject* object,
                                  const S32* numbers, U32 count);
   /// The member that the fused set member field read at ip (its first argument's word)
   /// selects, as the number call of getObject and the object selection after it would: the
   /// set that the local holder names by its id, under the site's kept object and method,
   /// when its getObject is still the set's own and the local index holds a number in range.
   /// The member's id is left the current text, unwritten, and the calling frame records the
   /// call. Null, with nothing done, for anything else, which the number call then makes.
   __attribute__((noinline)) SimObject* selectSetMember(U32 ip, const Interpreter::Run& run,
                                                        const VariableDictionary::Entry* holder,
                                                        const VariableDictionary::Entry* index);
   /// The count that the fused set count read at ip (its first argument's word) reads, as the
   /// number call of getCount and the conversion after it would: the size of the set that the
   /// local holder names by its id when its getCount is still the set's own. The current text
   /// is left empty and the calling frame records the call. -1, with nothing done, for
   /// anything else, which the number call then makes.
   __attribute__((noinline)) S32 selectSetCount(U32 ip, const Interpreter::Run& run,
                                                const VariableDictionary::Entry* holder);
   /// The set that the local holder names by its id for the method call whose first operand
   /// is at call (kept in the call's site as the number call keeps it), when the method its
   /// namespace gives the call's name is the set's own native one, method; else null.
   inline SimSet* findKeptSet(U32 call, const Interpreter::Run& run, const VariableDictionary::Entry* holder,
                              IntCallback method);
   /// The object of that id for a method call site, kept in the site under the find sequence:
   /// found by its id as findCallTarget finds it when the site holds another or the objects
   /// changed since; null when there is none.
   inline SimObject* siteObjectById(CallSite& site, U32 id);
   /// The method that the namespace space gives the method call site at ip (its first
   /// operand), kept in its site while it holds that namespace under the current lookup
   /// sequence.
   inline Namespace::Entry* siteMethod(const CallSite& site, U32 ip, Namespace* space);
   /// The entry of the resolved script function the function call at ip goes to, its
   /// position recorded in the calling frame; null, with nothing done, for any other call.
   inline Namespace::Entry* findScriptCall(U32 ip, const Interpreter::Run& run);
   /// The script function with a body that the call(name, ...) site at ip names by name (a
   /// text of len characters), its position recorded in the calling frame as findScriptCall
   /// records it; null, with nothing done, for any other call (one while tracing, which the
   /// console way prints as it is named).
   /// A name that is a constant of the code (constantName) is known again by its place.
   inline Namespace::Entry* findScriptCalledByName(U32 ip, const Interpreter::Run& run, const char* name, U32 len,
                                                   bool constantName);
   /// findScriptCalledByName of a name it does not know again at once.
   Namespace::Entry* findScriptCalledByNameGeneral(U32 ip, const Interpreter::Run& run, const char* name, U32 len,
                                                   bool constantName);
   /// The calling frame records where the call at ip calls from, for the debugger and error
   /// messages: the run's own frame, the innermost one while it runs.
   inline void recordCallFrom(U32 ip, const Interpreter::Run& run);
   /// callFunction of a method call whose site keeps, under the current lookup and find
   /// sequences, both the object the id of its first argument names and the method that
   /// object's namespace gives the name, when the method is a set's getCount or getObject:
   /// answered with the numbers the argument frame holds, without the general call's search
   /// for either. 0, with nothing done, for any other call.
   __attribute__((noinline)) U32 callKeptSetMethod(U32 ip, const Interpreter::Run& run);
   /// callFunction's every call but a plain one to a resolved script function: kept out of
   /// line, so that the common call saves and loads less around the nested run.
   __attribute__((noinline)) U32 callFunctionGeneral(U32 ip, const Interpreter::Run& run);
   /// The entry of the function call site at ip, resolving the opcode to CALL, or null after
   /// the "Unable to find function" warning (the opcode stays unresolved).
   Namespace::Entry* resolveFunctionSite(U32 ip);
   /// The target of a method or parent call, whose argument frame is still open.
   CallTarget findCallTarget(U32 ip, Namespace* thisNamespace);
   /// The entry of the method site at ip for an object of namespace ns, from the site while
   /// it holds that namespace under the current lookup sequence.
   Namespace::Entry* findMethodEntry(U32 ip, Namespace* ns);
   /// Calls a console function; the words consumed past the call's operands.
   U32 callNative(Namespace::Entry* entry, U32 ip, U32 argc, const char** argv, const char* functionName,
                  bool isMethod);
   U32 newObject(U32 ip, bool noCalls);
   U32 registerObject(U32 ip);
   static U32 failObject();
   static void finishObject();

   static CodeBlock* smCodeBlockList;
   static CodeBlock* smCurrentCodeBlock;
};

