// The interpreter's dispatch loop: one run of a code block from ip until RETURN, an invalid
// opcode or a script error, on the shared stacks and registers. Variables are selected through
// the code block's variable references and the running frame's slot cache, and the fields of
// objects that locals name through the block's object and field sites; calls, function
// declarations and object declarations leave the loop for their own procedures.
#include "console/compiledEval.h"
#include "console/codeBlock.h"
#include "console/compiledCall.h"
#include "console/compiledEvalAccess.h"
#include "console/fusedOpcodes.h"
#include "console/opcodes.h"
#include "console/telnetDebugger.h"
#include "sim/netStringTable.h"

using namespace EvalAccess;

namespace
{
/// A tagged string literal's text: entered in the network string table the first time it runs,
/// after which the literal holds the tag's number.
const char* tagString(char* strings, U32 stringsSize, U8* stringLengths, U32 offset)
{
   char* text = strings + offset;
   if (text[0] != 1)
   {
      if (!gNetStringTable)
         NetStringTable::create();
      const U32 id = gNetStringTable->addString(text);
      // The compiler reserves at least 7 bytes for a tagged string; never write past the table.
      const U32 room = stringsSize - offset - 1 < 7 ? stringsSize - offset - 1 : 7;
      std::snprintf(text + 1, room, "%d", S32(id));
      text[0] = 1;
      CodeBlock::remeasureStrings(strings, stringLengths, offset, offset + room);
   }
   return text;
}

/// The entry of the global array element of base by the local's value (an integer, a short
/// text) when the integer cache or the element table holds it, as an element's selection by a
/// local finds it; null otherwise. Out of line: the interpreter's loop keeps its registers for
/// the opcodes that run most.
__attribute__((noinline)) VariableDictionary::Entry* heldElementOf(StringTableEntry base,
                                                                  const VariableDictionary::Entry* local)
{
   S32 index = 0;
   const bool integer = integerIndexOf(local, &index);
   if (integer)
      if (VariableDictionary::Entry* const element = gIntegerElements.find(base, index))
         return element;
   ElementKey key;
   key.base = base;
   U32 len;
   if (!ElementKey::partKeyOf(local, key.first, &len))
      return nullptr;
   key.second[0] = key.second[1] = 0;
   key.lengths = len | ElementKey::NoPart << 8;
   VariableDictionary::Entry* const element = gElements.find(key);
   if (element && integer)
      gIntegerElements.remember(base, index, element);
   return element;
}
} // namespace

CodeBlock::NumberCall CodeBlock::callWithNumbers(U32 ip, const Run& run)
{
   S32 numbers[StringStack::MaxArgs];
   VariableDictionary::Entry* var = nullptr;
   const char* name = nullptr;
   U32 nameLen = 0;
   bool constantName = false;
   // A call without arguments has its call opcode at ip; any other the site its fusion decoded,
   // whose locals are read as the dispatch loop reads them (CACHED_LOCAL).
   U32 call = ip;
   U32 count = 0;
   if (code[ip] != Opcode::CALL_UNRESOLVED && code[ip] != Opcode::CALL)
   {
      const NumberCallSite& site = numberCalls[decoded[ip]];
      call += site.callAt;
      count = site.count;
      VariableDictionary::Entry* const* const slots =
         (run.frame ? run.frame->getSlots() : noFrameSlots.address() + 1) - 1;
      const NumberArgument* argument = numberArguments.address() + site.first;
      if (site.byName)
      {
         // The name comes first; the numbers after it are the called function's arguments.
         if (argument->kind == NumberArgument::Name)
         {
            name = run.tables->strings + argument->number;
            nameLen = run.tables->stringLengths[argument->number];
            constantName = true;
         }
         else if ((var = slots[argument->slotWord]) && var->type == VariableDictionary::Entry::TypeInternalString)
         {
            name = var->sval;
            nameLen = var->textLen;
         }
         if (!name || nameLen >= 255)
            return {0, nullptr};
         argument++;
         count--;
      }
      for (S32* number = numbers; number != numbers + count; number++, argument++)
      {
         if (argument->kind == NumberArgument::Constant)
         {
            *number = argument->number;
            continue;
         }
         if (!(var = slots[argument->slotWord]))
            return {0, nullptr};
         if (argument->kind == NumberArgument::Local)
         {
            if (!integerTextOf(var, number))
               return {0, nullptr};
            continue;
         }
         const F64 value = F64(var->getFloatValue());
         if (!integerOf(argument->kind == NumberArgument::LocalPlusConstant ? value + argument->constant
                                                                            : value - argument->constant,
                        number))
            return {0, nullptr};
      }
   }
   if (name)
   {
      Namespace::Entry* const target = findScriptCalledByName(call + 1, run, name, nameLen, constantName);
      if (!target)
         return {0, nullptr};
      target->mCode->callWithNumberArguments(target, numbers, count);
      return {call + 1, var};
   }
   if (!callScriptFunctionWithNumbers(call + 1, run, numbers, count))
      return {0, nullptr};
   return {call + 1, var};
}

void CodeBlock::dispatch(U32 ip, const Run& outerRun)
{
   // The running code's run: this one's, or that of a call made inside the loop
   // (enterCallInLoop), whose return takes the caller's back: the run of such a call is its
   // record's (LoopCall::isCallee), a run of any other kind the local of the one that began it.
   const Run* runNow = &outerRun;
#define run (*runNow)
   U32* const words = decoded;
   // The string tables are read through run where used: fewer values held over the whole loop
   // make its entry and every call out cheaper.
   const F64* const floats = run.tables->floats;
   // Naming operands of these opcodes were checked when the code was loaded: 1-based indices
   // into the identifier table, and for variable selections by name indices of references.
   // The identifier table is read through the block where used, like the string tables.
#define names (identifiers.address())
#define nameLengths (identifierLengths.address())
   // So are the variable references: held over the loop, they would only be kept in memory.
#define refs (variableRefs.address())
   S64* const istack = gReg.intStack;
   F64* const fstack = gReg.floatStack;
   // The stack tops live in locals while the run goes on. gReg holds them whenever code
   // outside this loop may read or move them: around every call out (script and console
   // calls, object hooks, the debugger), on errors and when the run ends.
   U32 itop = gReg.intTop;
   U32 ftop = gReg.floatTop;
   StringStack& ss = gStringStack;
   VariableDictionary::Entry* var = nullptr;
   // The slot cache of this run's frame. The frame stays on top while the run goes on (nested
   // runs push and pop their own frames). It holds a slot for every local of the code (run
   // reserves them), read without a bound check; the array is loaded again after a call out
   // that may add a slot all the same. A run without a frame reads the block's null slots.
   VariableDictionary::Entry* const* slots = nullptr;
#define LOAD_SLOTS() (slots = run.frame ? run.frame->getSlots() : noFrameSlots.address() + 1)
   LOAD_SLOTS();

#include "console/compiledEvalSteps.h"

   // Each opcode's code ends by jumping straight to the next one's. Checked code holds only
   // opcodes of the list at instruction starts, the decoded copy adds only fused instructions,
   // and what rewrites them later (tagged strings, call resolution, breakpoints and their
   // removal) writes only opcodes of the list, so the word indexes the table as it is.
#define SCRIPT_OPCODE_LABEL(name, operands) &&op_##name,
#define SCRIPT_FUSED_LABEL(name, ...) &&fused_##name,
   static void* const dispatchTable[FusedOpcode::End] = {
      SCRIPT_OPCODES(SCRIPT_OPCODE_LABEL) SCRIPT_FUSED_OPCODES(SCRIPT_FUSED_LABEL) &&fused_CALL_WITH_NUMBERS,
      &&fused_CALL_WITH_NUMBERS_EXTENDED, &&fused_SET_MEMBER_FIELD_FLOAT, &&fused_SET_MEMBER_FIELD_STRING,
      &&fused_SET_COUNT_FLOAT, &&fused_CALL_WITH_NESTED_CALL, &&fused_ELEMENT_OF_PARTS};
#undef SCRIPT_FUSED_LABEL
#undef SCRIPT_OPCODE_LABEL
   U32 op;
#define NEXT()                                                       \
   {                                                                 \
      op = words[ip++];                                              \
      goto* dispatchTable[op];                                       \
   }

   // A script error raised by code this run called (or a string stack bound) stops the run at
   // its next jump, call or object creation, which look at the error flags first; until then
   // it goes on safely, its stacks as they were.
#define CHECKPOINT()      \
   if (ss.mStops.any()) \
      goto done;

   NEXT();
   op_DECLARE_FUNCTION:
      CHECKPOINT();
      CALL_OUT(declareFunction(ip, run.noCalls));
      ip = words[ip + 4];
      NEXT();
   op_NEW_OBJECT:
      CHECKPOINT();
      CALL_OUT(ip = newObject(ip, run.noCalls));
      CHECKPOINT();
      NEXT();
   op_REGISTER_OBJECT:
      CALL_OUT(ip = registerObject(ip));
      CHECKPOINT();
      NEXT();
   op_FINISH_OBJECT:
      if (!words[ip])
         itop--;
      CALL_OUT(finishObject());
      ip++;
      NEXT();

   op_JUMP_IF_FLOAT_ZERO:
      ip = fstack[ftop--] == 0.0 ? words[ip] : ip + 1;
      CHECKPOINT();
      NEXT();
   op_JUMP_IF_INT_ZERO:
      ip = istack[itop--] == 0 ? words[ip] : ip + 1;
      CHECKPOINT();
      NEXT();
   op_JUMP_IF_FLOAT_NONZERO:
      ip = fstack[ftop--] != 0.0 ? words[ip] : ip + 1;
      CHECKPOINT();
      NEXT();
   op_JUMP_IF_INT_NONZERO:
      ip = istack[itop--] != 0 ? words[ip] : ip + 1;
      CHECKPOINT();
      NEXT();
   op_JUMP_IF_INT_ZERO_KEEP:
      if (istack[itop] == 0)
         ip = words[ip];
      else
      {
         itop--;
         ip++;
      }
      CHECKPOINT();
      NEXT();
   op_JUMP_IF_INT_NONZERO_KEEP:
      if (istack[itop] != 0)
         ip = words[ip];
      else
      {
         itop--;
         ip++;
      }
      CHECKPOINT();
      NEXT();
   op_JUMP:
      ip = words[ip];
      CHECKPOINT();
      NEXT();

   op_FLOAT_EQUAL: FLOAT_COMPARE(==)
   op_FLOAT_GREATER: FLOAT_COMPARE(>)
   op_FLOAT_GREATER_EQUAL: FLOAT_COMPARE(>=)
   op_FLOAT_LESS: FLOAT_COMPARE(<)
   op_FLOAT_LESS_EQUAL: FLOAT_COMPARE(<=)
   op_FLOAT_NOT_EQUAL: FLOAT_COMPARE(!=)

   op_INT_XOR: INT_BINARY(left ^ right)
   // 0 for a 0 divisor; -1 always leaves 0 (and so cannot overflow).
   op_INT_MODULO: INT_BINARY(right == 0 || right == -1 ? 0 : left % right)
   op_INT_AND_BITS: INT_BINARY(left & right)
   op_INT_OR_BITS: INT_BINARY(left | right)
   op_INT_SHIFT_RIGHT: INT_BINARY((right & 0xFF) >= 64 ? (left < 0 ? -1 : 0) : left >> (right & 0xFF))
   op_INT_SHIFT_LEFT: INT_BINARY((right & 0xFF) >= 64 ? 0 : S64(U64(left) << (right & 0xFF)))
   op_INT_LOGICAL_AND: INT_BINARY(left && right)
   op_INT_LOGICAL_OR: INT_BINARY(left || right)
   op_INT_NOT:
      istack[itop] = istack[itop] == 0;
      NEXT();
   op_FLOAT_NOT:
      istack[++itop] = fstack[ftop--] == 0.0;
      NEXT();
   op_INT_COMPLEMENT:
      istack[itop] = ~istack[itop];
      NEXT();

   op_FLOAT_ADD: FLOAT_BINARY(+)
   op_FLOAT_SUBTRACT: FLOAT_BINARY(-)
   op_FLOAT_MULTIPLY: FLOAT_BINARY(*)
   op_FLOAT_DIVIDE: FLOAT_BINARY(/)
   op_FLOAT_NEGATE:
      fstack[ftop] = -fstack[ftop];
      NEXT();

   // A local's slot holds its entry once it was found by name in this run's frame; a global
   // reference holds its own. The run's frame holds a slot for every local of the code (run
   // reserves them). The decoded word names the local's slot or marks a global; a word without
   // either reads the null place before the first slot, then, for a local, the slot its
   // reference names.
   op_SELECT_VARIABLE:
   {
      const U32 word = words[ip++];
      if (word < CodeBlock::VariableRef::GlobalWord && (var = CodeBlock::VariableRef::slotOf(slots, word)))
         NEXT();
      CodeBlock::VariableRef& ref = refs[CodeBlock::VariableRef::wordIndex(word)];
      var = cachedGlobal(ref);
      if (!var && ref.local != CodeBlock::VariableRef::Global)
         var = slots[ref.local];
      if (!var)
      {
         CALL_OUT(var = resolveVariable(ref, run.frame, false));
         LOAD_SLOTS();
         if (!var)
            reportUndefined(ref.name);
      }
      NEXT();
   }
   op_SELECT_OR_CREATE_VARIABLE:
   {
      const U32 word = words[ip++];
      if (word < CodeBlock::VariableRef::GlobalWord && (var = CodeBlock::VariableRef::slotOf(slots, word)))
         NEXT();
      CodeBlock::VariableRef& ref = refs[CodeBlock::VariableRef::wordIndex(word)];
      var = cachedGlobal(ref);
      if (!var && ref.local != CodeBlock::VariableRef::Global)
         var = slots[ref.local];
      if (!var)
      {
         CALL_OUT(var = resolveVariable(ref, run.frame, true));
         LOAD_SLOTS();
      }
      NEXT();
   }
   // An array variable's name is the base joined with its index, interned through the cache.
   op_SELECT_ARRAY_VARIABLE:
   {
      StringTableEntry varName;
      CALL_OUT(var = selectArrayVariable(ss.getStringValue(), ss.mLen, false, varName));
      if (!var)
         reportUndefined(varName);
      NEXT();
   }
   op_SELECT_OR_CREATE_ARRAY_VARIABLE:
   {
      StringTableEntry varName;
      CALL_OUT(var = selectArrayVariable(ss.getStringValue(), ss.mLen, true, varName));
      NEXT();
   }
   op_LOAD_VARIABLE_INT:
      istack[++itop] = var ? S64(S32(var->getIntValue())) : 0;
      NEXT();
   op_LOAD_VARIABLE_FLOAT:
      fstack[++ftop] = var ? F64(var->getFloatValue()) : 0.0;
      NEXT();
   op_LOAD_VARIABLE_STRING:
      if (var)
         loadTextOf(var);
      else
         ss.setStringValue("");
      NEXT();
   op_STORE_VARIABLE_INT:
      if (var)
         var->setIntValue(U32(istack[itop]));
      NEXT();
   op_STORE_VARIABLE_FLOAT:
      if (var)
         var->setFloatValue(toF32(fstack[ftop]));
      NEXT();
   op_STORE_VARIABLE_STRING:
      if (var)
         STORE_TEXT_IN(var);
      NEXT();

   // A text known as a non-negative integer (a call's result) names the object of that id.
   op_SELECT_OBJECT:
   {
      S32 id;
      if (ss.getNumber(&id) && id >= 0)
         CALL_OUT(gReg.curObject = ScriptObjectSystem::get().findObjectByIdCached(U32(id)));
      else
         CALL_OUT(gReg.curObject = ScriptObjectSystem::get().findObjectCached(ss.getStringValue(), ss.mLen));
      NEXT();
   }
   op_SELECT_NEW_OBJECT:
      gReg.curObject = gReg.newObject;
      NEXT();
   op_SELECT_FIELD:
      SELECT_NAMED_FIELD(ip++);
      NEXT();
   op_SELECT_FIELD_INDEX:
   {
      // Longer array indexes are cut to the buffer.
      const char* index = ss.getStringValue();
      U32 i = 0;
      for (; index[i] && i < FieldArraySize - 1; i++)
         gReg.curFieldArray[i] = index[i];
      gReg.curFieldArray[i] = 0;
      NEXT();
   }
   op_LOAD_FIELD_INT:
   {
      const char* text;
      if (const SimFieldDictionary::Entry* entry = selectedFieldEntry())
         text = entry->text();
      else
         CALL_OUT(text = getField());
      istack[++itop] = text ? S64(U32(StringStack::textToInt(text))) : 0;
      NEXT();
   }
   op_LOAD_FIELD_FLOAT:
      LOAD_FIELD_FLOAT_FROM(selectedFieldEntry());
   op_LOAD_FIELD_STRING:
      LOAD_FIELD_STRING_FROM(selectedFieldEntry());
   op_STORE_FIELD_INT:
   {
      SimFieldDictionary::Entry* entry;
      CALL_OUT(entry = selectedFieldEntry());
      if (!storeFieldInteger(entry, S32(istack[itop])))
      {
         ss.setIntValue(S32(istack[itop]));
         CALL_OUT(storeFieldText(entry));
      }
      NEXT();
   }
   op_STORE_FIELD_FLOAT:
   {
      SimFieldDictionary::Entry* entry;
      CALL_OUT(entry = selectedFieldEntry());
      if (!storeFieldFloat(entry, fstack[ftop]))
      {
         ss.setFloatValue(fstack[ftop]);
         CALL_OUT(storeFieldText(entry));
      }
      NEXT();
   }
   op_STORE_FIELD_STRING:
      CALL_OUT(storeField());
      NEXT();

   // A text set as a number (a call's result, mostly) is not parsed back.
   op_STRING_TO_INT:
   {
      S32 number;
      if (!ss.getNumber(&number))
      {
         ss.writeUnwrittenText();
         number = StringStack::textToInt(ss.getStringValue());
      }
      istack[++itop] = S64(U32(number));
      NEXT();
   }
   op_STRING_TO_FLOAT:
   {
      F64 number;
      fstack[++ftop] = ss.readNumber(&number) ? number : StringStack::textToFloat(ss.getStringValue());
      NEXT();
   }
   op_STRING_TO_NONE:
      NEXT();
   op_FLOAT_TO_INT:
      istack[++itop] = floatToInt(fstack[ftop--]);
      NEXT();
   op_FLOAT_TO_STRING:
      ss.setFloatValue(fstack[ftop--]);
      NEXT();
   op_FLOAT_TO_NONE:
      ftop--;
      NEXT();
   op_INT_TO_FLOAT:
      fstack[++ftop] = F64(istack[itop--]);
      NEXT();
   op_INT_TO_STRING:
      ss.setIntValue(S32(istack[itop--]));
      NEXT();
   op_INT_TO_NONE:
      itop--;
      NEXT();

   op_LOAD_INT_CONSTANT:
      istack[++itop] = S64(words[ip++]);
      NEXT();
   op_LOAD_FLOAT_CONSTANT:
      fstack[++ftop] = floats[words[ip++]];
      NEXT();
   op_LOAD_TAGGED_STRING:
      // Done once per code position: the opcode becomes a plain string load.
      words[ip - 1] = Opcode::LOAD_STRING_CONSTANT;
      ss.setStringValue(
         tagString(run.tables->strings, run.tables->stringsSize, run.tables->stringLengths, words[ip++]));
      NEXT();
   op_LOAD_STRING_CONSTANT:
      loadStringConstant(*run.tables, words[ip++]);
      NEXT();
   op_LOAD_IDENTIFIER:
   {
      const U32 identifierIndex = words[ip++] - 1;
      const StringTableEntry identifier = names[identifierIndex];
      ss.setStringValue(identifier, nameLengths[identifierIndex]);
      // An object named in the code is found by its interned name (the code always goes on
      // past this opcode, so the next word exists).
      if (words[ip] == Opcode::SELECT_OBJECT)
      {
         CALL_OUT(gReg.curObject =
                     ScriptObjectSystem::get().findNamedObjectCached(identifier, nameLengths[identifierIndex]));
         ip++;
      }
      NEXT();
   }

   op_CALL_UNRESOLVED:
   op_CALL:
      CHECKPOINT();
      CALL_OUT(ip = callFunction(ip, run));
      CHECKPOINT();
      NEXT();

   op_STRING_PUSH:
      ss.push();
      NEXT();
   op_STRING_PUSH_WITH_CHAR:
      ss.advanceChar(char(words[ip++]));
      NEXT();
   op_STRING_PUSH_WITH_UNDERSCORE:
      ss.advanceChar('_');
      NEXT();
   op_STRING_PUSH_WITH_NUL:
      ss.advanceChar(0);
      NEXT();
   op_STRING_JOIN:
      ss.rewind();
      NEXT();
   op_STRING_DROP:
      ss.rewindTerminate();
      NEXT();
   op_STRING_COMPARE:
   {
      const U32 equal = ss.compare();
      istack[++itop] = equal;
      NEXT();
   }
   op_ARGUMENT_PUSH:
      ss.advance();
      NEXT();
   op_ARGUMENT_FRAME:
      ss.pushFrame();
      NEXT();

   // Fused instructions (fusedOpcodes.h). Each one's ip is at its first opcode's operands;
   // it ends where its sequence does, with the same stacks and selected variable. One on a
   // local (its selection's operand at ip + at) runs its first opcode instead while this run's
   // slot cache does not hold the local yet.
#define FUSED_ON_LOCAL(at, firstOpcode, length, work) \
   if (!(var = CACHED_LOCAL(ip + (at))))             \
      goto firstOpcode;                              \
   work;                                             \
   ip += (length);                                   \
   NEXT();
   fused_LOCAL_FLOAT: FUSED_ON_LOCAL(0, op_SELECT_VARIABLE, 2, fstack[++ftop] = F64(var->getFloatValue()))
   fused_LOCAL_INT: FUSED_ON_LOCAL(0, op_SELECT_VARIABLE, 2, istack[++itop] = S64(S32(var->getIntValue())))
   fused_LOCAL_STRING: FUSED_ON_LOCAL(0, op_SELECT_VARIABLE, 2, LOAD_LOCAL_TEXT(ip))
   fused_LOCAL_ARGUMENT: FUSED_ON_LOCAL(0, op_SELECT_VARIABLE, 3, PUSH_ARGUMENT_OF(var))
   fused_OBJECT_FROM_LOCAL:
      FUSED_ON_LOCAL(0, op_SELECT_VARIABLE, 3, loadTextOf(var); SELECT_OBJECT_OF_LOCAL(ip, (void)0))
   fused_STORE_LOCAL_INT: FUSED_ON_LOCAL(0, op_SELECT_OR_CREATE_VARIABLE, 3, var->setIntValue(U32(istack[itop--])))
   fused_STORE_LOCAL_FLOAT:
      FUSED_ON_LOCAL(0, op_SELECT_OR_CREATE_VARIABLE, 3, var->setFloatValue(toF32(fstack[ftop--])))
   fused_STORE_LOCAL_STRING: FUSED_ON_LOCAL(0, op_SELECT_OR_CREATE_VARIABLE, 3, STORE_TEXT_IN(var))
   fused_CONSTANT_AND_LOCAL_FLOAT:
      FUSED_ON_LOCAL(2, op_LOAD_FLOAT_CONSTANT, 4,
                     fstack[++ftop] = floats[words[ip]]; fstack[++ftop] = F64(var->getFloatValue()))
   // A local's float with a constant: the constant was pushed first, so it is the right side.
   fused_LOCAL_PLUS_CONSTANT:
      FUSED_ON_LOCAL(2, op_LOAD_FLOAT_CONSTANT, 5, fstack[++ftop] = F64(var->getFloatValue()) + floats[words[ip]])
   fused_LOCAL_MINUS_CONSTANT:
      FUSED_ON_LOCAL(2, op_LOAD_FLOAT_CONSTANT, 5, fstack[++ftop] = F64(var->getFloatValue()) - floats[words[ip]])
   fused_LOCAL_TIMES_CONSTANT:
      FUSED_ON_LOCAL(2, op_LOAD_FLOAT_CONSTANT, 5, fstack[++ftop] = F64(var->getFloatValue()) * floats[words[ip]])
   fused_LOCAL_OVER_CONSTANT:
      FUSED_ON_LOCAL(2, op_LOAD_FLOAT_CONSTANT, 5, fstack[++ftop] = F64(var->getFloatValue()) / floats[words[ip]])
   // A local's float with a constant, passed as a call argument.
   fused_LOCAL_PLUS_CONSTANT_ARGUMENT:
      FUSED_ON_LOCAL(2, op_LOAD_FLOAT_CONSTANT, 7, PUSH_FLOAT_ARGUMENT(F64(var->getFloatValue()) + floats[words[ip]]))
   fused_LOCAL_MINUS_CONSTANT_ARGUMENT:
      FUSED_ON_LOCAL(2, op_LOAD_FLOAT_CONSTANT, 7, PUSH_FLOAT_ARGUMENT(F64(var->getFloatValue()) - floats[words[ip]]))
   fused_STEP_LOCAL_FLOAT:
      FUSED_ON_LOCAL(2, op_LOAD_FLOAT_CONSTANT, 7,
                     var->setFloatValue(toF32(F64(var->getFloatValue()) + floats[words[ip]])))
#undef FUSED_ON_LOCAL
   // A loop's test of a local against a constant, and its jump.
   fused_UNLESS_LOCAL_BELOW_CONSTANT_JUMP:
      if (!(var = CACHED_LOCAL(ip + 2)))
         goto op_LOAD_FLOAT_CONSTANT;
      ip = F64(var->getFloatValue()) < floats[words[ip]] ? ip + 7 : words[ip + 6];
      CHECKPOINT();
      NEXT();
   fused_IF_LOCAL_BELOW_CONSTANT_JUMP:
      if (!(var = CACHED_LOCAL(ip + 2)))
         goto op_LOAD_FLOAT_CONSTANT;
      ip = F64(var->getFloatValue()) < floats[words[ip]] ? words[ip + 6] : ip + 7;
      CHECKPOINT();
      NEXT();
   // A loop's step of its counter by a constant and its test at the bottom, which jumps back
   // while the counter is below a constant. A test of the counter just stepped compares the
   // value stored (a local's float form is the float it was given); a test of another local
   // runs as the instruction above.
   fused_STEP_LOCAL_AND_LOOP_BELOW_CONSTANT:
   {
      if (!(var = CACHED_LOCAL(ip + 2)))
         goto op_LOAD_FLOAT_CONSTANT;
      const F32 stepped = toF32(F64(var->getFloatValue()) + floats[words[ip]]);
      var->setFloatValue(stepped);
      ip += 8;
      if (words[ip + 2] != words[ip - 6])
         goto fused_IF_LOCAL_BELOW_CONSTANT_JUMP;
      ip = F64(stepped) < floats[words[ip]] ? words[ip + 6] : ip + 7;
      CHECKPOINT();
      NEXT();
   }
   // A named field selected with its load or store, reached through its field site.
   fused_LOAD_FIELD_STRING_NAMED:
   {
      CodeBlock::FieldSite& site = FIELD_SITE(ip);
      SELECT_NAMED_FIELD(ip);
      ip += 2;
      LOAD_FIELD_STRING_FROM(siteFieldEntry(site));
   }
   fused_LOAD_FIELD_FLOAT_NAMED:
   {
      CodeBlock::FieldSite& site = FIELD_SITE(ip);
      SELECT_NAMED_FIELD(ip);
      ip += 2;
      LOAD_FIELD_FLOAT_FROM(siteFieldEntry(site));
   }
   fused_STORE_FIELD_NAMED:
   {
      CodeBlock::FieldSite& site = FIELD_SITE(ip);
      SELECT_NAMED_FIELD(ip);
      ss.rewindTerminate();
      CALL_OUT(storeFieldText(siteFieldEntry(site)));
      ip += 4;
      NEXT();
   }
   // A named field of the object a local names. The object's text is written only when the
   // object site misses: a text load overwrites it and a store drops it, as their sequences
   // do, and no compiled code reads the string stack's current text after a float load (a
   // float goes to the float stack), so that leaves the text before it current. FIELD_OF_LOCAL
   // selects the object and the field, then does work with the field's site.
#define FIELD_OF_LOCAL(work)                                                                         \
   if (!(var = CACHED_LOCAL(ip)))                                                                    \
      goto op_SELECT_VARIABLE;                                                                       \
   {                                                                                                 \
      SELECT_OBJECT_OF_LOCAL(ip, loadTextOf(var));                                                   \
      CodeBlock::FieldSite& site = FIELD_SITE(ip + 4);                                               \
      SELECT_NAMED_FIELD(ip + 4);                                                                    \
      work;                                                                                          \
   }
   fused_FIELD_OF_LOCAL_STRING:
      FIELD_OF_LOCAL(ip += 6; LOAD_FIELD_STRING_FROM(siteFieldEntry(site)))
   fused_FIELD_OF_LOCAL_FLOAT:
      FIELD_OF_LOCAL(ip += 6; LOAD_FIELD_FLOAT_FROM(siteFieldEntry(site)))
   // A field's value stored in a local as a statement: a value whose text is the decimal form
   // of a non-negative integer goes in as that integer, as its text would go in, and is left
   // current on the string stack unwritten, as COPY_LOCAL leaves it; any other value goes as
   // its text, the store running as its opcodes.
   fused_FIELD_OF_LOCAL_INTO_LOCAL:
      FIELD_OF_LOCAL({
         SimFieldDictionary::Entry* const fieldEntry = siteFieldEntry(site);
         VariableDictionary::Entry* const to = CACHED_LOCAL(ip + 7);
         S32 number;
         if (fieldEntry && to && fieldIntegerText(*fieldEntry, &number) && number >= 0 &&
             to->setIntValueQuickly(U32(number)))
         {
            ss.setUnwrittenNumber(number);
            var = to;
            ip += 10;
            NEXT();
         }
         ip += 6;
         LOAD_FIELD_STRING_FROM(fieldEntry)
      })
   fused_STORE_FIELD_OF_LOCAL:
      FIELD_OF_LOCAL(ss.rewindTerminate(); CALL_OUT(storeFieldText(siteFieldEntry(site)));
                     ip += 8; NEXT())
#undef FIELD_OF_LOCAL
   // A value stored in the named field, whose identifier operand is at word, of the object
   // that the local holder names, as the sequence's last opcodes select and store it; the
   // sequence is length words long. storeNumber stores a number without its text where the
   // field's entry is known; else loadText makes the value's text current, which is stored.
#define STORE_NUMBER_IN_FIELD(holder, object, word, length, storeNumber, loadText)                \
   {                                                                                              \
      var = (holder);                                                                             \
      gReg.curObject = (object);                                                                  \
      CodeBlock::FieldSite& site = FIELD_SITE(word);                                              \
      SELECT_NAMED_FIELD(word);                                                                   \
      SimFieldDictionary::Entry* entry;                                                           \
      CALL_OUT(entry = siteFieldEntry(site));                                                     \
      if (!(storeNumber))                                                                         \
      {                                                                                           \
         loadText;                                                                                \
         CALL_OUT(storeFieldText(entry));                                                         \
      }                                                                                           \
      ip += (length);                                                                             \
      NEXT();                                                                                     \
   }
   // A local's text stored in a named field of the object another local names, without the
   // push and drop of the object's text between them. Whatever would miss (either local, the
   // object site, the room of a push) runs the sequence as it is instead.
   fused_STORE_LOCAL_IN_FIELD_OF_LOCAL:
   {
      VariableDictionary::Entry* const value = CACHED_LOCAL(ip);
      VariableDictionary::Entry* const holder = CACHED_LOCAL(ip + 4);
      SimObject* object;
      if (!value || !holder || ss.mStartStackSize == StringStack::StackSize ||
          !(object = siteObjectOrById(objectSites[REF_INDEX(ip + 4)], holder)))
         goto op_SELECT_VARIABLE;
      // A number goes in without its text (storeFieldLocalNumber); any other value's text
      // is pushed and joined again, and so known as no number.
      STORE_NUMBER_IN_FIELD(holder, object, ip + 8, 12, storeFieldLocalNumber(entry, value),
                            loadLocalText(numberTexts[REF_INDEX(ip)], value);
                            ss.setLength(ss.mLen));
   }
   // A float's text stored in a named field of the object a local names, without the push
   // and drop of the object's text after it: the text is left current, as the sequence
   // leaves it. Whatever would miss (the local, the object site, the room of a push) runs the
   // sequence as it is instead.
   fused_STORE_FLOAT_IN_FIELD_OF_LOCAL:
   {
      VariableDictionary::Entry* const holder = CACHED_LOCAL(ip + 2);
      SimObject* object;
      if (!holder || !(object = siteObjectOrById(objectSites[REF_INDEX(ip + 2)], holder)) ||
          __builtin_expect(ss.mStartStackSize == StringStack::StackSize, false))
         goto op_FLOAT_TO_STRING;
      const F64 value = fstack[ftop--];
      STORE_NUMBER_IN_FIELD(holder, object, ip + 6, 10, storeFieldFloat(entry, value), ss.setFloatValue(value));
   }
#undef STORE_NUMBER_IN_FIELD
   // A call whose result is converted to a number at once, or stored in a local and dropped:
   // a script function's result is taken here, as the opcodes after the call would take it;
   // any other call runs as the opcodes. CALL_SCRIPT_FUNCTION makes the call and, for a
   // script function, leaves ip at its conversion's or store's first operand.
#define CALL_SCRIPT_FUNCTION()                                    \
   {                                                              \
      CHECKPOINT();                                               \
      bool called;                                                \
      CALL_OUT(called = callScriptFunction(ip, run));             \
      if (__builtin_expect(!called, false))                       \
         goto generalCall;                                        \
      CHECKPOINT();                                               \
      ip += 4;                                                    \
   }
   fused_CALL_TO_FLOAT:
      CALL_SCRIPT_FUNCTION();
      goto op_STRING_TO_FLOAT;
   fused_CALL_STORED_IN_LOCAL:
   {
      CALL_SCRIPT_FUNCTION();
   storeCallResult:
      if (!(var = CACHED_LOCAL(ip)))
         goto op_SELECT_OR_CREATE_VARIABLE;
      // A result left unwritten that is not negative goes in as an integer, as
      // storeUnwrittenResult stores it into a local.
      S32 number;
      if (ss.getUnwrittenNumber(&number) && number >= 0)
         var->setIntValue(U32(number));
      else
         STORE_TEXT_IN(var);
      ip += 3;
      NEXT();
   }
#undef CALL_SCRIPT_FUNCTION
   // A call whose one argument is a local's number, or a local's float with a constant, to a
   // script function: the number goes to the function without the string stack, so neither
   // the argument frame nor the number's place is made. Whatever would miss (the local, a
   // number that does not print as an integer, a call that is not a plain one to a script
   // function) runs the sequence as it is. Its ip is at the instruction after the frame's;
   // the call's opcode is at ip + callAt.
#define CALL_WITH_NUMBER(localAt, callAt, numberOf)                                          \
   {                                                                                         \
      if (!(var = CACHED_LOCAL(ip + (localAt))))                                             \
         goto op_ARGUMENT_FRAME;                                                             \
      S32 number;                                                                            \
      if (!(numberOf))                                                                       \
         goto op_ARGUMENT_FRAME;                                                             \
      CHECKPOINT();                                                                          \
      Namespace::Entry* const callee = findScriptCall(ip + (callAt) + 1, run);               \
      if (__builtin_expect(!callee, false))                                                  \
         goto op_ARGUMENT_FRAME;                                                             \
      ip += (callAt) + 1;                                                                    \
      if (!callee->mLeaf && !callee->mFloatLeaf && callee->mCode == this &&                   \
          run.tables == &functionTables)                                                     \
      {                                                                                      \
         SAVE_TOPS();                                                                        \
         const U32 body = enterCallInLoop(callee, number, itop, ftop, ip, var, runNow);       \
         LOAD_TOPS();                                                                        \
         if (__builtin_expect(body != 0, true))                                              \
         {                                                                                   \
            slots = run.frame->getSlots();                                                   \
            ip = body;                                                                       \
            NEXT();                                                                          \
         }                                                                                   \
      }                                                                                      \
      CALL_OUT(callee->mCode->callWithNumberArgument(callee, number));                       \
      CHECKPOINT();                                                                          \
      goto callResult;                                                                       \
   }
   fused_CALL_WITH_LOCAL: CALL_WITH_NUMBER(1, 4, integerTextOf(var, &number))
   fused_CALL_WITH_LOCAL_PLUS_CONSTANT:
      CALL_WITH_NUMBER(3, 8, integerOf(F64(var->getFloatValue()) + floats[words[ip + 1]], &number))
   fused_CALL_WITH_LOCAL_MINUS_CONSTANT:
      CALL_WITH_NUMBER(3, 8, integerOf(F64(var->getFloatValue()) - floats[words[ip + 1]], &number))
#undef CALL_WITH_NUMBER
   // A number call not made runs as its opcodes, from its frame opcode on; the word after
   // that holds the site, and the site the word it stands for.
#define RUN_NUMBER_CALL_AS_OPCODES()                                                             \
   {                                                                                             \
      ss.pushFrame();                                                                            \
      op = numberCallWord(ip++);                                                                 \
      goto* dispatchTable[op];                                                                   \
   }
   // A call made leaves the local its arguments selected last selected, as their opcodes would.
#define KEEP_SELECTED_LOCAL(made)                                                                \
   if (made.selected)                                                                            \
      var = made.selected;                                                                       \
   CHECKPOINT();
   // A call whose arguments are each a local's number, a constant integer or a local's float
   // with a constant (FusedOpcode::CALL_WITH_NUMBERS), the same way, made out of line.
   fused_CALL_WITH_NUMBERS:
   {
      CHECKPOINT();
      NumberCall made;
      CALL_OUT(made = callWithNumbers(ip, run));
      if (__builtin_expect(!made.next, false))
         RUN_NUMBER_CALL_AS_OPCODES()
      KEEP_SELECTED_LOCAL(made)
      ip = made.next;
      goto callResult;
   }
   // A method call, or a call with a float among its arguments, the same way
   // (FusedOpcode::CALL_WITH_NUMBERS_EXTENDED); a method call's result is taken there.
   fused_CALL_WITH_NUMBERS_EXTENDED:
   {
      CHECKPOINT();
      NumberCall made;
      CALL_OUT(made = callWithNumbersExtended(ip, run));
      if (__builtin_expect(!made.next, false))
         RUN_NUMBER_CALL_AS_OPCODES()
      KEEP_SELECTED_LOCAL(made)
      if (made.next & NumberCall::TakenBit)
      {
         ip = made.next & ~NumberCall::TakenBit;
         NEXT();
      }
      ip = made.next;
      goto callResult;
   }
   // A set member's field read as a value, %set.getObject(%i).field: the member selected
   // straight from the set (selectSetMember), its field read through the field's site as the
   // field's own fused load reads it. Whatever selectSetMember does not answer runs as the
   // number call under it.
#define SET_MEMBER_FIELD(load)                                                                   \
   {                                                                                             \
      CHECKPOINT();                                                                              \
      VariableDictionary::Entry* const holder = CACHED_LOCAL(ip + CodeBlock::SetMemberObject);   \
      VariableDictionary::Entry* const index = CACHED_LOCAL(ip + CodeBlock::SetMemberIndex);     \
      SimObject* member = nullptr;                                                               \
      if (holder && index)                                                                       \
         CALL_OUT(member = selectSetMember(ip, run, holder, index));                             \
      if (__builtin_expect(!member, false))                                                      \
         goto fused_CALL_WITH_NUMBERS_EXTENDED;                                                  \
      /* The index was the last local the call's arguments selected. */                          \
      var = index;                                                                               \
      gReg.curObject = member;                                                                   \
      CodeBlock::FieldSite& site = FIELD_SITE(ip + CodeBlock::SetMemberField);                   \
      SELECT_NAMED_FIELD(ip + CodeBlock::SetMemberField);                                        \
      ip += CodeBlock::SetMemberEnd;                                                             \
      load(siteFieldEntry(site));                                                                \
   }
   fused_SET_MEMBER_FIELD_FLOAT: SET_MEMBER_FIELD(LOAD_FIELD_FLOAT_FROM)
   fused_SET_MEMBER_FIELD_STRING: SET_MEMBER_FIELD(LOAD_FIELD_STRING_FROM)
#undef SET_MEMBER_FIELD
   // A set's count read as a number, %set.getCount() (FusedOpcode::SET_COUNT_FLOAT): taken
   // straight from the set (selectSetCount) onto the float stack, as the conversion after the
   // call takes it; anything else runs as the number call under it.
   fused_SET_COUNT_FLOAT:
   {
      CHECKPOINT();
      VariableDictionary::Entry* const holder = CACHED_LOCAL(ip + CodeBlock::SetCountObject);
      S32 count = -1;
      if (holder)
         CALL_OUT(count = selectSetCount(ip, run, holder));
      if (__builtin_expect(count < 0, false))
         goto fused_CALL_WITH_NUMBERS_EXTENDED;
      // The object was the last local the call's argument selected.
      var = holder;
      fstack[++ftop] = F64(count);
      ip += CodeBlock::SetCountEnd;
      NEXT();
   }
   // A call whose one argument is such a call's result (FusedOpcode::CALL_WITH_NESTED_CALL):
   // the outer frame is open unless both calls were made; a call not made runs as its opcodes
   // from the inner call's fused frame opcode, an inner call made alone has its result taken
   // as its opcodes take it, and the outer call's result is taken as any call's.
   fused_CALL_WITH_NESTED_CALL:
   {
      CHECKPOINT();
      NumberCall made;
      CALL_OUT(made = callWithNestedCall(ip, run));
      if (__builtin_expect(!made.next, false))
      {
         op = words[ip++];
         goto* dispatchTable[op];
      }
      KEEP_SELECTED_LOCAL(made)
      ip = made.next;
      goto callResult;
   }
#undef KEEP_SELECTED_LOCAL
#undef RUN_NUMBER_CALL_AS_OPCODES
   // The result of such a call, ip at the call's first operand: taken by the conversion or
   // store fused after the call, else as callFunction takes it.
   callResult:
      if (words[ip - 1] == FusedOpcode::CALL_TO_FLOAT)
      {
         ip += 4;
         goto op_STRING_TO_FLOAT;
      }
      if (words[ip - 1] == FusedOpcode::CALL_STORED_IN_LOCAL)
      {
         ip += 4;
         goto storeCallResult;
      }
      ip += 3 + takeScriptResult(ip);
      NEXT();
   generalCall:
      CALL_OUT(ip = callFunctionGeneral(ip, run));
      CHECKPOINT();
      NEXT();
   fused_FLOAT_ARGUMENT:
      PUSH_FLOAT_ARGUMENT(fstack[ftop--]);
      ip += 1;
      NEXT();
   // A constant argument written as a non-negative integer the way a number prints (one to
   // eight digits, no leading zero) goes without its text, and so does one that is a float's
   // "%g" text (CodeBlock::floatConstants); any other runs as the two opcodes.
   // The constant is read where it stands each time (a tagged string's load rewrites its
   // text); the table's padding makes eight bytes readable from any constant.
   fused_CONSTANT_ARGUMENT:
   {
      S32 number;
      if (!constantInteger(run, words[ip], &number))
      {
         // A float's text goes as that float, without its text.
         F64 real;
         if (floatConstants.empty() || !findFloatConstant(run.tables, words[ip], &real))
            goto op_LOAD_STRING_CONSTANT;
         ss.advanceFloat(real);
         ip += 2;
         NEXT();
      }
      ss.advanceNumber(number);
      ip += 2;
      NEXT();
   }

   // A global array's element by a local's value: by an integer from the integer cache first,
   // else from the element table by the base and the value (an integer, a short text), without
   // the joined name. The name is built as the
   // opcodes build it when the table lacks it; the string stack's current text is then empty
   // either way (the code only uses the variable). Any other value runs as the opcodes.
#define SELECT_ELEMENT_OF_LOCAL(create)                                                              \
   {                                                                                                 \
      VariableDictionary::Entry* const local = CACHED_LOCAL(ip + 3);                                 \
      ElementKey key;                                                                                \
      key.base = names[words[ip] - 1];                                                               \
      S32 index = 0;                                                                                 \
      const bool integer = local && integerIndexOf(local, &index);                                   \
      if (!integer || !(var = gIntegerElements.find(key.base, index)))                               \
      {                                                                                              \
         U32 len;                                                                                    \
         if (__builtin_expect(!local || key.base[0] != '$' || !ElementKey::partKeyOf(local, key.first, &len), false)) \
            goto op_LOAD_IDENTIFIER;                                                                 \
         key.second[0] = key.second[1] = 0;                                                          \
         key.lengths = len | ElementKey::NoPart << 8;                                                \
         if (__builtin_expect(!(var = gElements.find(key)), false))                                  \
            CALL_OUT(var = selectElement(key, nameLengths[words[ip] - 1], local, create));           \
         if (integer && var)                                                                         \
            gIntegerElements.remember(key.base, index, var);                                         \
      }                                                                                              \
      ss.setEmpty();                                                                                 \
      ip += 7;                                                                                       \
      NEXT();                                                                                        \
   }
   fused_ELEMENT_OF_LOCAL: SELECT_ELEMENT_OF_LOCAL(false)
   fused_ELEMENT_OF_LOCAL_CREATE: SELECT_ELEMENT_OF_LOCAL(true)
#undef SELECT_ELEMENT_OF_LOCAL
   // A statement that stores a variable's text in a global array's element by a local's
   // value, `$a[%i] = $b[%j];` (the source element just selected) or `$a[%i] = %v;`: when the
   // element exists and the integer cache or the element table holds it, the source's text is
   // loaded and stored in it at once, without the index's push, the element's selection as an
   // instruction of its own and the drop. The string stack is left as the opcodes leave it: the
   // source's text current, known as the number it was loaded as (an empty text as none). An
   // element's short text goes to another element at once
   // (copyShortText, the quickCopy). Any other case, and a string stack whose start stack is
   // full, runs as the opcodes.
#define STORE_IN_ELEMENT_OF_LOCAL(from, baseWord, fallback, loadText, length, quickCopy)            \
   {                                                                                                 \
      VariableDictionary::Entry* const source = (from);                                              \
      VariableDictionary::Entry* const local = CACHED_LOCAL(ip + (baseWord) + 3);                    \
      const StringTableEntry base = names[words[ip + (baseWord)] - 1];                               \
      VariableDictionary::Entry* element;                                                            \
      if (__builtin_expect(!source || !local || base[0] != '$' ||                                    \
                              ss.mStartStackSize == StringStack::StackSize ||                        \
                              !(element = heldElementOf(base, local)),                               \
                           false))                                                                   \
         goto fallback;                                                                              \
      if (quickCopy)                                                                                 \
      {                                                                                              \
         var = element;                                                                              \
         ip += (length);                                                                             \
         NEXT();                                                                                     \
      }                                                                                              \
      var = source;                                                                                  \
      loadText;                                                                                      \
      if (ss.mLen == 0)                                                                              \
         ss.setEmpty();                                                                              \
      var = element;                                                                                 \
      STORE_TEXT_IN(element);                                                                        \
      ip += (length);                                                                                \
      NEXT();                                                                                        \
   }
   fused_STORE_IN_ELEMENT_OF_LOCAL:
      STORE_IN_ELEMENT_OF_LOCAL(var, 2, op_LOAD_VARIABLE_STRING, loadTextOf(var), 12, copyShortText(source, element))
   fused_STORE_LOCAL_IN_ELEMENT_OF_LOCAL:
      STORE_IN_ELEMENT_OF_LOCAL(CACHED_LOCAL(ip), 4, fused_LOCAL_STRING, LOAD_LOCAL_TEXT(ip), 14, false)
#undef STORE_IN_ELEMENT_OF_LOCAL
   // A global array's element by one index part or two (CodeBlock::ElementSite), found the
   // same way by the parts' values. A part whose value has no key (a float index that prints
   // as no integer, a long text) runs the opcodes from the first part on, the base pushed.
   fused_ELEMENT_OF_PARTS:
   {
      const CodeBlock::ElementSite& site = elementSites[words[ip + 1]];
      ElementKey key;
      key.base = names[words[ip] - 1];
      U32 firstLen, secondLen = ElementKey::NoPart;
      key.second[0] = key.second[1] = 0;
      if (__builtin_expect(!elementPartKey(site.parts[0], slots, *run.tables, key.first, &firstLen) ||
                              (site.count == 2 &&
                               !elementPartKey(site.parts[1], slots, *run.tables, key.second, &secondLen)),
                           false))
      {
         ss.setStringValue(key.base, nameLengths[words[ip] - 1]);
         ss.push();
         ip += 2;
         NEXT();
      }
      // Integer parts (a local's number, with a constant, a remainder), one or two, go through
      // the integer cache first, as an element by a local holding an integer does.
      const S32 second = secondLen == ElementKey::IntegerPart ? S32(key.second[0]) : IntegerElementCache::NoSecond;
      const bool integer = firstLen == ElementKey::IntegerPart &&
                           (secondLen == ElementKey::NoPart || (secondLen == ElementKey::IntegerPart &&
                                                                second != IntegerElementCache::NoSecond));
      if (!integer || !(var = gIntegerElements.find(key.base, S32(key.first[0]), second)))
      {
         key.lengths = firstLen | secondLen << 8;
         if (__builtin_expect(!(var = gElements.find(key)), false))
            CALL_OUT(var = selectElementOfParts(key, nameLengths[words[ip] - 1], site, slots, *run.tables));
         if (integer && var)
            gIntegerElements.remember(key.base, S32(key.first[0]), var, second);
      }
      ss.setEmpty();
      ip = site.ip + site.words;
      NEXT();
   }
   // A global array's element by an index worked out as a number (a float that prints as an
   // integer, or an integer): from the base text cache by the pushed base's bytes and the
   // number, without the index's text or the joined name; else the index's text is made and
   // joined as the opcodes make it. The string stack's current text is then empty or the
   // joined name (the code only uses the variable).
#define SELECT_NUMBER_ELEMENT(create, isNumber, popNumber, setText)                                   \
   {                                                                                                 \
      S32 index = 0;                                                                                 \
      U64 key[2] = {0, 0};                                                                           \
      U32 len = 0;                                                                                   \
      const bool keyed = (isNumber) && pushedBaseKey(key, &len);                                     \
      if (keyed && (var = gBaseElements.find(key, len, index)))                                      \
      {                                                                                              \
         popNumber;                                                                                  \
         ss.rewindToEmpty();                                                                         \
         ip += 2;                                                                                    \
         NEXT();                                                                                     \
      }                                                                                              \
      setText;                                                                                       \
      CALL_OUT(var = selectNumberElement(create, keyed, key, len, index));                           \
      ip += 2;                                                                                       \
      NEXT();                                                                                        \
   }
   fused_NUMBER_ELEMENT:
      SELECT_NUMBER_ELEMENT(false, integerOf(fstack[ftop], &index), ftop--, ss.setFloatValue(fstack[ftop--]))
   fused_NUMBER_ELEMENT_CREATE:
      SELECT_NUMBER_ELEMENT(true, integerOf(fstack[ftop], &index), ftop--, ss.setFloatValue(fstack[ftop--]))
   fused_INTEGER_ELEMENT:
      SELECT_NUMBER_ELEMENT(false, (index = S32(istack[itop]), true), itop--, ss.setIntValue(S32(istack[itop--])))
   fused_INTEGER_ELEMENT_CREATE:
      SELECT_NUMBER_ELEMENT(true, (index = S32(istack[itop]), true), itop--, ss.setIntValue(S32(istack[itop--])))
#undef SELECT_NUMBER_ELEMENT
   // A local's value stored in another local (or itself) as a statement: a number that is
   // not negative and prints as an integer goes in as that integer, as its text would go in
   // (STORE_TEXT_IN), and is left current on the string stack unwritten, as the text the store
   // leaves; any other value runs as the opcodes.
   fused_COPY_LOCAL:
   {
      VariableDictionary::Entry* const from = CACHED_LOCAL(ip);
      VariableDictionary::Entry* const to = CACHED_LOCAL(ip + 3);
      S32 number;
      if (!from || !to || !integerTextOf(from, &number) || number < 0 || !to->setIntValueQuickly(U32(number)))
         goto fused_LOCAL_STRING;
      ss.setUnwrittenNumber(number);
      var = to;
      ip += 6;
      NEXT();
   }
   // A numeric result is left unwritten (StringStack::setUnwrittenNumber, setUnwrittenFloat):
   // a script caller that converts it to a number at once never needs its text.
   fused_RETURN_FLOAT:
      setUnwrittenFloatResult(fstack[ftop--]);
      ip += 1;
      goto done;
   fused_RETURN_LOCAL:
      if (!(var = CACHED_LOCAL(ip)))
         goto op_SELECT_VARIABLE;
   {
      S32 number;
      if (integerTextOf(var, &number))
         ss.setUnwrittenNumber(number);
      else if (var->type == VariableDictionary::Entry::TypeInternalFloat)
         ss.setUnwrittenFloat(F64(var->fval));
      else
         loadTextOf(var);
   }
      ip += 3;
      goto done;

   op_BREAKPOINT:
   {
      if (VariableDictionary* frame = topFrame())
      {
         frame->code = this;
         frame->ip = ip - 1;
      }
      U32 line, instruction;
      findBreakLine(ip - 1, line, instruction);
      if (instruction == Opcode::BREAKPOINT || instruction >= Opcode::Count)
         goto done;
      if (TelDebugger)
         CALL_OUT(TelDebugger->onBreakInstruction(this, line));
      op = instruction;
      goto* dispatchTable[op];
   }

   op_RETURN:
   op_INVALID:
      goto done;
done:
   // The tops are not saved here: the run puts them back as it found them (a script call
   // stopped by an error leaves that to the run that stops the script, whose caller's loop
   // stops at once).
   if (__builtin_expect(ss.mStops.any(), false))
   {
      if (ss.mStops.overflow)
      {
         ss.mStops.overflow = false;
         raiseScriptError(this, ip - 1, "string stack overflow");
      }
      if (ss.mStops.interrupted)
      {
         ss.mStops.interrupted = 0;
         raiseScriptError(this, ip - 1, "interrupted");
      }
      // Every stop is a script error by now: each call made inside the loop returns as its
      // caller's checkpoint after the call would stop it, the innermost first.
      while (LoopCall::isCallee(runNow))
      {
         const LoopCall& call = LoopCall::of(runNow);
         leaveCallInLoop(call);
         runNow = call.caller;
      }
   }
   else if (LoopCall::isCallee(runNow))
   {
      // A call made inside the loop returns to its caller's code, which takes its result as
      // after any call.
      const LoopCall& call = LoopCall::of(runNow);
      leaveCallInLoop(call);
      runNow = call.caller;
      var = call.callerVar;
      ip = call.resumeIp;
      itop = call.intTop;
      ftop = call.floatTop;
      LOAD_SLOTS();
      goto callResult;
   }
#undef run
#undef names
#undef nameLengths
#undef refs
#undef CHECKPOINT
#undef LOAD_SLOTS
#undef SAVE_TOPS
#undef LOAD_TOPS
#undef CALL_OUT
#undef NEXT
#undef INT_BINARY
#undef FLOAT_COMPARE
#undef FLOAT_BINARY
#undef PUSH_ARGUMENT_OF
#undef STORE_TEXT_IN
#undef PUSH_FLOAT_ARGUMENT
#undef CACHED_LOCAL
#undef REF_INDEX
#undef LOAD_FIELD_FLOAT_FROM
#undef LOAD_FIELD_STRING_FROM
#undef FIELD_SITE
#undef LOAD_LOCAL_TEXT
#undef SELECT_OBJECT_OF_LOCAL
#undef SELECT_NAMED_FIELD
}
