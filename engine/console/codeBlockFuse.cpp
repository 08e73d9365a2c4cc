// CodeBlock's decoded copy of its code words, which the interpreter runs: the words as they
// are, with the first opcode of each sequence of fusedOpcodes.h replaced by its fused
// instruction, and the operands of variable selections marked with the local's slot or as a
// global's (CodeBlock::VariableRef). The sequences are found once, when the code is checked.
// The copy is made again whenever the code words change under a run (a breakpoint put or taken
// away), and a sequence with a breakpoint over any of its opcodes stays unfused there, so the
// break is met.
#include "console/codeBlock.h"
#include "console/floatText.h"
#include "console/fusedOpcodes.h"
#include "console/stringStack.h"
#include "platform/platform.h"
#include "platform/platformMemory.h"
#include <algorithm>

namespace
{
enum
{
   MaxSequence = 12,
};

struct Sequence
{
   U32 fused;
   U32 count;
   U32 ops[MaxSequence];
};

template <class... Ops>
constexpr Sequence sequence(U32 fused, Ops... ops)
{
   static_assert(sizeof...(ops) <= MaxSequence, "a fused sequence has at most MaxSequence opcodes");
   return {fused, U32(sizeof...(ops)), {U32(ops)...}};
}

using namespace Opcode;
#define SCRIPT_FUSED_SEQUENCE(name, ...) sequence(FusedOpcode::name, __VA_ARGS__),
const Sequence kSequences[] = {SCRIPT_FUSED_OPCODES(SCRIPT_FUSED_SEQUENCE)};
#undef SCRIPT_FUSED_SEQUENCE

/// The words of the sequence's opcodes and operands from ip when the code holds it there,
/// else 0. No sequence holds DECLARE_FUNCTION, so every length is in the opcode list. The fused
/// instructions read their variables through the run's slots by the slot numbers of the decoded
/// words, which only locals of the lower slots have: a sequence that selects a global or
/// another local is left as it is, and runs its opcodes.
U32 matchLength(const U32* code, U32 codeSize, const Vector<CodeBlock::VariableRef>& refs, U32 ip,
                const Sequence& sequence)
{
   U32 at = ip;
   for (U32 i = 0; i < sequence.count; i++)
   {
      if (at >= codeSize)
         return 0;
      const U32 op = code[at] == Opcode::CALL ? U32(Opcode::CALL_UNRESOLVED) : code[at];
      if (op != sequence.ops[i])
         return 0;
      // The fused calls make function calls only: a method or parent call runs as its opcode.
      if (op == Opcode::CALL_UNRESOLVED && (at + 3 >= codeSize || code[at + 3] != CodeBlock::CallFunction))
         return 0;
      if ((op == Opcode::SELECT_VARIABLE || op == Opcode::SELECT_OR_CREATE_VARIABLE) &&
          (at + 1 >= codeSize || code[at + 1] >= refs.size() ||
           refs[code[at + 1]].local >= CodeBlock::VariableRef::MaxWordSlot))
         return 0;
      at += 1 + U32(getOperandCount(sequence.ops[i]));
   }
   return at <= codeSize ? at - ip : 0;
}

/// True, with the float, for a constant's text of len bytes that is the "%g" text of a float
/// that prints as no integer, as CodeBlock::floatConstants holds them.
bool isFloatText(const char* text, U32 len, F64* value)
{
   if (len >= FloatText::Room)
      return false;
   *value = FloatText::parse(text);
   char printed[FloatText::Room];
   FloatText::format(*value, printed);
   return !StringStack::printsAsInteger(*value) && Platform::strcmp(printed, text) == 0;
}

const Sequence& sequenceOf(U32 fused)
{
   return kSequences[fused - FusedOpcode::First];
}

/// The words of a FusedOpcode::CALL_WITH_NUMBERS from ip when the code holds one there, else 0.
/// Each argument goes to onArgument with its kind, where it starts and its words.
template <class OnArgument>
U32 matchCallWithNumbers(const U32* code, U32 codeSize, const Vector<CodeBlock::VariableRef>& refs, U32 ip,
                         OnArgument onArgument)
{
   static const Sequence call = sequence(0, Opcode::CALL_UNRESOLVED);
   static const Sequence identifier = sequence(0, Opcode::LOAD_IDENTIFIER, Opcode::ARGUMENT_PUSH);
   // In the order of NumberArgument::Kind.
   const Sequence* const arguments[] = {
      &sequenceOf(FusedOpcode::LOCAL_ARGUMENT), &sequenceOf(FusedOpcode::CONSTANT_ARGUMENT),
      &sequenceOf(FusedOpcode::LOCAL_PLUS_CONSTANT_ARGUMENT), &sequenceOf(FusedOpcode::LOCAL_MINUS_CONSTANT_ARGUMENT)};
   // A product or quotient of a local and a constant, or of two locals, pushed as a float.
   static const Sequence timesConstant = sequence(0, LOAD_FLOAT_CONSTANT, SELECT_VARIABLE, LOAD_VARIABLE_FLOAT,
                                                  FLOAT_MULTIPLY, FLOAT_TO_STRING, ARGUMENT_PUSH);
   static const Sequence overConstant = sequence(0, LOAD_FLOAT_CONSTANT, SELECT_VARIABLE, LOAD_VARIABLE_FLOAT,
                                                 FLOAT_DIVIDE, FLOAT_TO_STRING, ARGUMENT_PUSH);
   static const Sequence timesLocal = sequence(0, SELECT_VARIABLE, LOAD_VARIABLE_FLOAT, SELECT_VARIABLE,
                                               LOAD_VARIABLE_FLOAT, FLOAT_MULTIPLY, FLOAT_TO_STRING, ARGUMENT_PUSH);
   static const Sequence overLocal = sequence(0, SELECT_VARIABLE, LOAD_VARIABLE_FLOAT, SELECT_VARIABLE,
                                              LOAD_VARIABLE_FLOAT, FLOAT_DIVIDE, FLOAT_TO_STRING, ARGUMENT_PUSH);
   static const struct
   {
      const Sequence* sequence;
      CodeBlock::NumberArgument::Kind kind;
   } products[] = {{&timesConstant, CodeBlock::NumberArgument::LocalTimesConstant},
                   {&overConstant, CodeBlock::NumberArgument::LocalOverConstant},
                   {&timesLocal, CodeBlock::NumberArgument::LocalTimesLocal},
                   {&overLocal, CodeBlock::NumberArgument::LocalOverLocal}};
   if (code[ip] != Opcode::ARGUMENT_FRAME)
      return 0;
   U32 at = ip + 1;
   for (U32 count = 0; count <= StringStack::MaxArgs; count++)
   {
      if (const U32 length = matchLength(code, codeSize, refs, at, call))
         return at + length - ip;
      // A method call, whose first argument names the object.
      if (count > 0 && at + 3 < codeSize && (code[at] == Opcode::CALL_UNRESOLVED || code[at] == Opcode::CALL) &&
          code[at + 3] == CodeBlock::CallMethod)
         return at + 4 - ip;
      U32 length = 0;
      U32 kind = 0;
      for (; kind < sizeof(arguments) / sizeof(arguments[0]); kind++)
         if ((length = matchLength(code, codeSize, refs, at, *arguments[kind])) != 0)
            break;
      for (const auto& product : products)
         if (!length && (length = matchLength(code, codeSize, refs, at, *product.sequence)) != 0)
            kind = product.kind;
      // An identifier pushed, a method call's object named so (its site decides).
      if (!length && (length = matchLength(code, codeSize, refs, at, identifier)) != 0)
         kind = CodeBlock::NumberArgument::Identifier;
      if (!length)
         return 0;
      onArgument(CodeBlock::NumberArgument::Kind(kind), at, length);
      at += length;
   }
   return 0;
}

U32 matchCallWithNumbers(const U32* code, U32 codeSize, const Vector<CodeBlock::VariableRef>& refs, U32 ip)
{
   return matchCallWithNumbers(code, codeSize, refs, ip, [](CodeBlock::NumberArgument::Kind, U32, U32) {});
}

/// The words of a fused set member field read (FusedOpcode::SET_MEMBER_FIELD_FLOAT or
/// SET_MEMBER_FIELD_STRING, fused) from ip when the code holds one there, else 0: a number
/// call that is a method call of two locals, then SELECT_OBJECT, SELECT_FIELD and the field's
/// load, at the places CodeBlock::SetMemberWord names.
U32 matchSetMemberField(const U32* code, U32 codeSize, const Vector<CodeBlock::VariableRef>& refs, U32 ip, U32 fused)
{
   U32 arguments = 0, locals = 0;
   const U32 length = matchCallWithNumbers(code, codeSize, refs, ip, [&](CodeBlock::NumberArgument::Kind kind, U32, U32) {
      arguments++;
      locals += kind == CodeBlock::NumberArgument::Local ? 1 : 0;
   });
   const U32 first = ip + 1;
   const U32 load = fused == FusedOpcode::SET_MEMBER_FIELD_FLOAT ? U32(LOAD_FIELD_FLOAT) : U32(LOAD_FIELD_STRING);
   if (arguments != 2 || locals != 2 || length != 1 + CodeBlock::SetMemberCall + 3 ||
       first + CodeBlock::SetMemberEnd > codeSize || code[first + CodeBlock::SetMemberCall + 2] != CodeBlock::CallMethod ||
       code[first + CodeBlock::SetMemberField - 2] != SELECT_OBJECT ||
       code[first + CodeBlock::SetMemberField - 1] != SELECT_FIELD || code[first + CodeBlock::SetMemberField + 1] != load)
      return 0;
   return 1 + CodeBlock::SetMemberEnd;
}

/// The words of a fused set count read (FusedOpcode::SET_COUNT_FLOAT) from ip when the code
/// holds one there, else 0: a number call that is a method call of one local, then
/// STRING_TO_FLOAT, at the places CodeBlock::SetMemberWord names.
U32 matchSetCount(const U32* code, U32 codeSize, const Vector<CodeBlock::VariableRef>& refs, U32 ip)
{
   U32 arguments = 0, locals = 0;
   const U32 length = matchCallWithNumbers(code, codeSize, refs, ip, [&](CodeBlock::NumberArgument::Kind kind, U32, U32) {
      arguments++;
      locals += kind == CodeBlock::NumberArgument::Local ? 1 : 0;
   });
   const U32 first = ip + 1;
   if (arguments != 1 || locals != 1 || length != 1 + CodeBlock::SetCountCall + 3 ||
       first + CodeBlock::SetCountEnd > codeSize || code[first + CodeBlock::SetCountCall + 2] != CodeBlock::CallMethod ||
       code[first + CodeBlock::SetCountEnd - 1] != STRING_TO_FLOAT)
      return 0;
   return 1 + CodeBlock::SetCountEnd;
}

/// True for the fused instructions made over a number call, whose first argument's word holds
/// the call's site.
bool overNumberCall(U32 word)
{
   return word == FusedOpcode::CALL_WITH_NUMBERS || word == FusedOpcode::CALL_WITH_NUMBERS_EXTENDED ||
          word == FusedOpcode::SET_MEMBER_FIELD_FLOAT || word == FusedOpcode::SET_MEMBER_FIELD_STRING ||
          word == FusedOpcode::SET_COUNT_FLOAT;
}

/// The words of a FusedOpcode::CALL_WITH_NESTED_CALL from ip when the code holds one there,
/// else 0: a function call whose one argument is the result of a function call that
/// matchCallWithNumbers matches, from the outer call's frame opcode to its call's last word.
U32 matchNestedCall(const U32* code, U32 codeSize, const Vector<CodeBlock::VariableRef>& refs, U32 ip)
{
   static const Sequence call = sequence(0, Opcode::CALL_UNRESOLVED);
   if (code[ip] != Opcode::ARGUMENT_FRAME || ip + 1 >= codeSize)
      return 0;
   const U32 inner = matchCallWithNumbers(code, codeSize, refs, ip + 1);
   // The word after the inner call's last (its call type), which pushes its result.
   const U32 push = ip + 1 + inner;
   if (!inner || push >= codeSize || code[push - 1] != CodeBlock::CallFunction || code[push] != Opcode::ARGUMENT_PUSH)
      return 0;
   const U32 outer = matchLength(code, codeSize, refs, push + 1, call);
   return outer ? push + 1 + outer - ip : 0;
}

/// The words of a FusedOpcode::ELEMENT_OF_PARTS from ip when the code holds one there, else 0
/// (its base is not checked here). Each part goes to onPart with its kind and where it
/// starts; create tells which selection ends it.
template <class OnPart>
U32 matchElementOfParts(const U32* code, U32 codeSize, const Vector<CodeBlock::VariableRef>& refs, U32 ip,
                        OnPart onPart, bool* create)
{
   using Part = CodeBlock::ElementPart;
   static const Sequence start = sequence(0, LOAD_IDENTIFIER, STRING_PUSH);
   static const Sequence between = sequence(0, STRING_PUSH_WITH_UNDERSCORE);
   static const Sequence join = sequence(0, STRING_JOIN);
   static const Sequence select = sequence(0, SELECT_ARRAY_VARIABLE);
   static const Sequence selectOrCreate = sequence(0, SELECT_OR_CREATE_ARRAY_VARIABLE);
   // In the order of ElementPart::Kind.
   static const Sequence parts[] = {
      sequence(0, SELECT_VARIABLE, LOAD_VARIABLE_STRING),
      sequence(0, LOAD_FLOAT_CONSTANT, SELECT_VARIABLE, LOAD_VARIABLE_FLOAT, FLOAT_ADD, FLOAT_TO_STRING),
      sequence(0, LOAD_FLOAT_CONSTANT, SELECT_VARIABLE, LOAD_VARIABLE_FLOAT, FLOAT_SUBTRACT, FLOAT_TO_STRING),
      sequence(0, LOAD_FLOAT_CONSTANT, SELECT_VARIABLE, LOAD_VARIABLE_FLOAT, FLOAT_MULTIPLY, FLOAT_TO_STRING),
      sequence(0, LOAD_FLOAT_CONSTANT, SELECT_VARIABLE, LOAD_VARIABLE_FLOAT, FLOAT_DIVIDE, FLOAT_TO_STRING),
      sequence(0, LOAD_INT_CONSTANT, SELECT_VARIABLE, LOAD_VARIABLE_INT, INT_MODULO, INT_TO_STRING),
      sequence(0, LOAD_STRING_CONSTANT),
   };
   U32 at = ip + matchLength(code, codeSize, refs, ip, start);
   if (at == ip)
      return 0;
   for (U32 count = 1;; count++)
   {
      U32 length = 0;
      U32 kind = 0;
      for (; kind < sizeof(parts) / sizeof(parts[0]); kind++)
         if ((length = matchLength(code, codeSize, refs, at, parts[kind])) != 0)
            break;
      if (!length)
         return 0;
      onPart(Part::Kind(kind), at);
      at += length;
      if (count == 2)
      {
         if (!matchLength(code, codeSize, refs, at, join))
            return 0;
         at++;
         break;
      }
      if (!matchLength(code, codeSize, refs, at, between))
         break;
      at++;
   }
   if (!matchLength(code, codeSize, refs, at, join))
      return 0;
   at++;
   *create = matchLength(code, codeSize, refs, at, selectOrCreate) != 0;
   if (!*create && !matchLength(code, codeSize, refs, at, select))
      return 0;
   return at + 1 - ip;
}

U32 matchElementOfParts(const U32* code, U32 codeSize, const Vector<CodeBlock::VariableRef>& refs, U32 ip)
{
   bool create;
   return matchElementOfParts(code, codeSize, refs, ip, [](CodeBlock::ElementPart::Kind, U32) {}, &create);
}

/// The words the fused instruction covers from ip when the code holds its sequence there.
U32 matchFusion(const U32* code, U32 codeSize, const Vector<CodeBlock::VariableRef>& refs, U32 ip, U32 fused)
{
   if (fused == FusedOpcode::SET_MEMBER_FIELD_FLOAT || fused == FusedOpcode::SET_MEMBER_FIELD_STRING)
      return matchSetMemberField(code, codeSize, refs, ip, fused);
   if (fused == FusedOpcode::SET_COUNT_FLOAT)
      return matchSetCount(code, codeSize, refs, ip);
   if (fused == FusedOpcode::CALL_WITH_NUMBERS || fused == FusedOpcode::CALL_WITH_NUMBERS_EXTENDED)
      return matchCallWithNumbers(code, codeSize, refs, ip);
   if (fused == FusedOpcode::CALL_WITH_NESTED_CALL)
      return matchNestedCall(code, codeSize, refs, ip);
   if (fused == FusedOpcode::ELEMENT_OF_PARTS)
      return matchElementOfParts(code, codeSize, refs, ip);
   return matchLength(code, codeSize, refs, ip, sequenceOf(fused));
}
} // namespace

void CodeBlock::findFusions(const Vector<U8>& wordUse)
{
   // Where the checked paths use a word as an instruction start (or an operand) and as nothing
   // else.
   const auto startOnly = [](U8 use) { return (use & (WordStart | WordOperand)) == WordStart; };
   const auto operandOnly = [](U8 use) { return (use & (WordStart | WordOperand)) == WordOperand; };
   // A selection's operand word tells what it selects where no checked path reads the word, or
   // the opcode before it, as anything else.
   const auto marked = [&](U32 ip) {
      return ip + 1 < codeSize && startOnly(wordUse[ip]) && operandOnly(wordUse[ip + 1]) &&
             (code[ip] == Opcode::SELECT_VARIABLE || code[ip] == Opcode::SELECT_OR_CREATE_VARIABLE);
   };
   markedOperands.clear();
   for (U32 ip = 0; ip + 1 < codeSize; ip++)
   {
      if (marked(ip))
         markedOperands.push_back(ip + 1);
   }
   // Tagged strings are rewritten in place when first loaded (their id behind the tag byte):
   // a constant among the bytes one may rewrite is read as its text, never decoded here.
   struct Tagged
   {
      U32 offset;
      bool inFunction;
   };
   Vector<Tagged> tagged;
   for (U32 ip = 0; ip + 1 < codeSize; ip++)
   {
      if ((wordUse[ip] & WordStart) && code[ip] == Opcode::LOAD_TAGGED_STRING)
         tagged.push_back({code[ip + 1], (wordUse[ip] & WordInFunction) != 0});
   }
   // A number call's arguments are decoded once: its constants' integers, its locals' slots.
   // A call with a constant that is not an integer, or whose first argument a jump reaches
   // (the word that would hold its site's index), runs as its opcodes.
   numberCalls.clear();
   numberArguments.clear();
   const auto addNumberCall = [&](U32 ip) {
      const bool inFunction = (wordUse[ip] & WordInFunction) != 0;
      const char* const strings = inFunction ? functionStrings : globalStrings;
      const U8* const lengths = inFunction ? functionStringLengths.address() : globalStringLengths.address();
      const F64* const floats = inFunction ? functionFloats : globalFloats;
      NumberCallSite site = {ip, numberArguments.size(), 0, 0, 0, false, false};
      // The top bits of a marked local's selection word, 0 for one not marked.
      const auto slotWordAt = [&](U32 select) {
         return marked(select) ? U8(VariableRef::markedWord(code[select + 1], variableRefs[code[select + 1]].local) >>
                                    VariableRef::IndexBits)
                               : U8(0);
      };
      bool decodable = true;
      const U32 length = matchCallWithNumbers(code, codeSize, variableRefs, ip, [&](NumberArgument::Kind kind, U32 at,
                                                                                   U32 words) {
         NumberArgument argument = {kind, 0, 0, 0, 0.0};
         if (kind == NumberArgument::Identifier)
         {
            // Only as a method call's object, which comes first.
            argument.number = S32(code[at + 1]);
            decodable = decodable && site.count == 0 && argument.number != 0;
         }
         else if (kind == NumberArgument::Constant)
         {
            const U32 offset = code[at + 1];
            for (const Tagged& tag : tagged)
               if (tag.inFunction == inFunction && offset >= tag.offset && offset - tag.offset < 8)
                  decodable = false;
            // A first argument that is no integer may be the name of a call by name, which the
            // call's own words tell once it is found; any other that is a float's "%g" text goes
            // as that float, as a float constant's push takes it.
            F64 real;
            bool rewritten = false;
            for (const Tagged& tag : tagged)
               if (tag.inFunction == inFunction && offset + lengths[offset] >= tag.offset && offset < tag.offset + 8)
                  rewritten = true;
            if (!StringStack::readIntegerConstant(strings + offset, lengths[offset], &argument.number) &&
                !rewritten && isFloatText(strings + offset, lengths[offset], &real))
            {
               argument.kind = NumberArgument::FloatConstant;
               argument.constant = real;
               F32 kept;
               if (FloatText::plainFloat(real, &kept))
               {
                  argument.kind = NumberArgument::PlainFloatConstant;
                  Platform::memcpy(&argument.number, &kept, sizeof(kept));
               }
            }
            else if (!StringStack::readIntegerConstant(strings + offset, lengths[offset], &argument.number))
            {
               argument.kind = NumberArgument::Name;
               argument.number = S32(offset);
               decodable = decodable && site.count == 0;
            }
         }
         else if (kind == NumberArgument::LocalTimesLocal || kind == NumberArgument::LocalOverLocal)
         {
            // The right-hand local is pushed first, the left one after it.
            argument.slotWord = slotWordAt(at + 3);
            argument.rightSlotWord = slotWordAt(at);
         }
         else
         {
            const U32 select = kind == NumberArgument::Local ? at : at + 2;
            argument.slotWord = slotWordAt(select);
            if (kind != NumberArgument::Local)
               argument.constant = floats[code[at + 1]];
         }
         numberArguments.push_back(argument);
         site.count++;
         site.callAt = at + words - (ip + 1);
      });
      if (!length)
      {
         numberArguments.setSize(site.first);
         return false;
      }
      // A call without arguments needs no site: its call opcode follows the frame's.
      if (!site.count)
         return true;
      // The first argument of call(name, ...), a plain function call of that name, is the
      // name: a constant of any text, or a local, which names the function by its text.
      const U32 callIp = ip + 1 + site.callAt;
      const StringTableEntry called = getIdent(code[callIp + 1]);
      site.byName = code[callIp + 3] == CallFunction && called && Platform::stricmp(called, "call") == 0 &&
                    (numberArguments[site.first].kind == NumberArgument::Name ||
                     numberArguments[site.first].kind == NumberArgument::Local);
      // A method call's object may be named by a constant text or an identifier.
      const NumberArgument::Kind firstKind = numberArguments[site.first].kind;
      if ((firstKind == NumberArgument::Name || firstKind == NumberArgument::Identifier) && !site.byName &&
          code[callIp + 3] != CallMethod)
         decodable = false;
      if (!decodable || (wordUse[ip + 1] & WordJumpTarget))
      {
         numberArguments.setSize(site.first);
         return false;
      }
      site.extended = code[callIp + 3] == CallMethod;
      for (U32 i = site.first; i < numberArguments.size(); i++)
         if (numberArguments[i].kind >= NumberArgument::FloatConstant)
            site.extended = true;
      numberCalls.push_back(site);
      return true;
   };
   // An element of parts is decoded once: its parts' kinds, locals' slots and constants. One
   // whose base is no global's name, or whose site word a jump reaches, runs as its opcodes.
   elementSites.clear();
   const auto addElementSite = [&](U32 ip) {
      const bool inFunction = (wordUse[ip] & WordInFunction) != 0;
      const F64* const floats = inFunction ? functionFloats : globalFloats;
      ElementSite site = {ip, 0, 0, false, {}};
      const U32 length = matchElementOfParts(code, codeSize, variableRefs, ip, [&](ElementPart::Kind kind, U32 at) {
         ElementPart& part = site.parts[site.count++];
         part = {kind, 0, 0, 0.0};
         if (kind == ElementPart::Constant || kind == ElementPart::LocalModuloConstant)
            part.offset = code[at + 1];
         if (kind == ElementPart::Constant)
            return;
         const U32 select = kind == ElementPart::Local ? at : at + 2;
         part.slotWord = marked(select) ? U8(VariableRef::markedWord(code[select + 1], variableRefs[code[select + 1]].local) >>
                                             VariableRef::IndexBits)
                                        : U8(0);
         if (kind != ElementPart::Local && kind != ElementPart::LocalModuloConstant)
            part.constant = floats[code[at + 1]];
      }, &site.create);
      const StringTableEntry base = length ? getIdent(code[ip + 1]) : nullptr;
      if (!base || base[0] != '$' || (wordUse[ip + 2] & WordJumpTarget))
         return false;
      site.words = length;
      elementSites.push_back(site);
      return true;
   };
   fusions.clear();
   // A function call whose one argument is another call's result, when that call fuses as a
   // number call (the next instruction start): the frame opcode of the outer call, or none.
   U32 nestedCall = codeSize;
   // Only an instruction start that no instruction reads as an operand is replaced: checked
   // code may overlap instructions on purpose, and the replaced word must mean nothing else.
   for (U32 ip = 0; ip < codeSize; ip++)
   {
      if (!startOnly(wordUse[ip]))
         continue;
      const Sequence* longest = nullptr;
      for (const Sequence& candidate : kSequences)
      {
         if ((!longest || candidate.count > longest->count) &&
             matchLength(code, codeSize, variableRefs, ip, candidate))
            longest = &candidate;
      }
      // A call of one local argument has a fused instruction of its own; any other call of
      // number arguments is CALL_WITH_NUMBERS, or CALL_WITH_NUMBERS_EXTENDED.
      if (longest)
         fusions.push_back({ip, longest->fused});
      else if (addNumberCall(ip))
      {
         const bool extended = !numberCalls.empty() && numberCalls.last().ip == ip && numberCalls.last().extended;
         fusions.push_back({ip, extended ? FusedOpcode::CALL_WITH_NUMBERS_EXTENDED : FusedOpcode::CALL_WITH_NUMBERS});
         // A set member's field read or a set's count read goes over the number call, which
         // stays for its misses.
         if (const U32 read = extended ? setMethodFusion(ip, numberCalls.last()) : 0)
            fusions.push_back({ip, read});
      }
      else if (matchNestedCall(code, codeSize, variableRefs, ip))
         nestedCall = ip;
      else if (addElementSite(ip))
         fusions.push_back({ip, FusedOpcode::ELEMENT_OF_PARTS});
      if (nestedCall + 1 == ip && !fusions.empty() && fusions.last().ip == ip &&
          (fusions.last().fused == FusedOpcode::CALL_WITH_NUMBERS ||
           fusions.last().fused == FusedOpcode::CALL_WITH_NUMBERS_EXTENDED))
         fusions.push_back({nestedCall, FusedOpcode::CALL_WITH_NESTED_CALL});
   }
   // Constant arguments that are floats' texts, among the bytes no tagged string rewrites.
   floatConstants.clear();
   for (const Fusion& fusion : fusions)
   {
      if (fusion.fused != FusedOpcode::CONSTANT_ARGUMENT)
         continue;
      const bool inFunction = (wordUse[fusion.ip] & WordInFunction) != 0;
      const char* const strings = inFunction ? functionStrings : globalStrings;
      const U8* const lengths = inFunction ? functionStringLengths.address() : globalStringLengths.address();
      const U32 offset = code[fusion.ip + 1];
      bool rewritten = false;
      for (const Tagged& tag : tagged)
         if (tag.inFunction == inFunction && offset + lengths[offset] >= tag.offset && offset < tag.offset + 8)
            rewritten = true;
      S32 integer;
      if (rewritten || lengths[offset] >= FloatText::Room ||
          StringStack::readIntegerConstant(strings + offset, lengths[offset], &integer))
         continue;
      const F64 value = FloatText::parse(strings + offset);
      char text[FloatText::Room];
      FloatText::format(value, text);
      if (StringStack::printsAsInteger(value) || Platform::strcmp(text, strings + offset) != 0)
         continue;
      floatConstants.push_back({offset * 2 + (inFunction ? 1 : 0), value});
   }
   std::sort(floatConstants.begin(), floatConstants.end(),
             [](const FloatConstant& a, const FloatConstant& b) { return a.key < b.key; });
   // The sites start empty: the first run of each fills it.
   objectSites.setSize(variableRefs.size());
   for (ObjectSite& site : objectSites)
      site = {};
   fieldSites.setSize(identifiers.size());
   for (FieldSite& site : fieldSites)
      site = {};
   numberTexts.setSize(variableRefs.size());
   for (NumberText& kept : numberTexts)
      kept = {};
   Memory::free(decoded);
   decoded = static_cast<U32*>(Memory::malloc(sizeof(U32) * (size_t(codeSize) + 1)));
   refreshDecoded();
}

void CodeBlock::refreshDecoded()
{
   if (!decoded)
      return;
   Platform::memcpy(decoded, code, sizeof(U32) * codeSize);
   decoded[codeSize] = Opcode::INVALID;
   for (const U32 at : markedOperands)
      decoded[at] = VariableRef::markedWord(code[at], variableRefs[code[at]].local);
   for (const Fusion& fusion : fusions)
   {
      if (matchFusion(code, codeSize, variableRefs, fusion.ip, fusion.fused))
         decoded[fusion.ip] = fusion.fused;
   }
   // An element site's index goes over its STRING_PUSH.
   for (U32 i = 0; i < elementSites.size(); i++)
      if (decoded[elementSites[i].ip] == FusedOpcode::ELEMENT_OF_PARTS)
         decoded[elementSites[i].ip + 2] = i;
   // A number call's site index goes over its first argument's word once that word is final.
   for (U32 i = 0; i < numberCalls.size(); i++)
   {
      NumberCallSite& site = numberCalls[i];
      if (!overNumberCall(decoded[site.ip]))
         continue;
      site.firstWord = decoded[site.ip + 1];
      decoded[site.ip + 1] = i;
   }
}

U32 CodeBlock::setMethodFusion(U32 ip, const NumberCallSite& site) const
{
   // getObject or getCount called by that name (in any case), with its locals marked in
   // their words.
   const NumberArgument* const arguments = numberArguments.address() + site.first;
   const auto named = [&](U32 callAt, const char* name) {
      const StringTableEntry method = ip + 1 + callAt < codeSize ? getIdent(code[ip + 1 + callAt]) : nullptr;
      return method && Platform::stricmp(method, name) == 0;
   };
   if (site.count == 2 && arguments[0].slotWord && arguments[1].slotWord && named(SetMemberCall, "getObject"))
   {
      for (const U32 fused : {U32(FusedOpcode::SET_MEMBER_FIELD_FLOAT), U32(FusedOpcode::SET_MEMBER_FIELD_STRING)})
         if (matchSetMemberField(code, codeSize, variableRefs, ip, fused))
            return fused;
   }
   if (site.count == 1 && arguments[0].slotWord && named(SetCountCall, "getCount") &&
       matchSetCount(code, codeSize, variableRefs, ip))
      return FusedOpcode::SET_COUNT_FLOAT;
   return 0;
}

bool CodeBlock::findFloatConstant(const Interpreter::Tables* tables, U32 offset, F64* value) const
{
   const U32 key = offset * 2 + (tables == &functionTables ? 1 : 0);
   U32 low = 0, high = floatConstants.size();
   while (low < high)
   {
      const U32 middle = (low + high) / 2;
      if (floatConstants[middle].key < key)
         low = middle + 1;
      else
         high = middle;
   }
   if (low == floatConstants.size() || floatConstants[low].key != key)
      return false;
   *value = floatConstants[low].value;
   return true;
}

U32 CodeBlock::numberCallWord(U32 ip) const
{
   // A call without arguments has no site: the word after the frame opcode is its call's.
   if (code[ip] == Opcode::CALL_UNRESOLVED || code[ip] == Opcode::CALL)
      return decoded[ip];
   return numberCalls[decoded[ip]].firstWord;
}
