#include "console/codeBlock.h"
#include "console/compiler.h"
#include "console/console.h"
#include "console/consoleParser.h"
#include "console/floatLeaf.h"
#include "console/opcodes.h"
#include "console/telnetDebugger.h"
#include "console/variableDictionary.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "platform/platformMemory.h"
#include <cstdarg>
#include <cstdio>

CodeBlock* CodeBlock::smCodeBlockList = nullptr;
CodeBlock* CodeBlock::smCurrentCodeBlock = nullptr;

namespace
{
char* copyStrings(const Vector<char>& bytes, U32* size)
{
   *size = bytes.size();
   if (bytes.empty())
      return nullptr;
   char* copy = static_cast<char*>(Memory::malloc(size_t(bytes.size()) + CodeBlock::StringTablePadding));
   Platform::memcpy(copy, bytes.address(), bytes.size());
   Platform::memset(copy + bytes.size(), 0, CodeBlock::StringTablePadding);
   return copy;
}

F64* copyFloats(const Vector<F64>& values, U32* count)
{
   *count = values.size();
   if (values.empty())
      return nullptr;
   F64* copy = static_cast<F64*>(Memory::malloc(sizeof(F64) * values.size()));
   Platform::memcpy(copy, values.address(), sizeof(F64) * values.size());
   return copy;
}
} // namespace

CodeBlock::CodeBlock() : modPath(StringTable->insert("")) {}

CodeBlock::~CodeBlock()
{
   if (TelDebugger)
      TelDebugger->onCodeBlockUnloaded(this);
   if (name)
      removeFromCodeList();
   clearAllBreaks();
   freeGlobalTables();
   VariableDictionary::forgetArgumentNames();
   Memory::free(functionStrings);
   Memory::free(functionFloats);
   Memory::free(code);
   Memory::free(decoded);
   Memory::free(breakList);
   for (VariableDictionary* frame : leafFrames)
      delete frame;
   for (FloatLeaf* leaf : floatLeaves)
      delete leaf;
   if (smCurrentCodeBlock == this)
      smCurrentCodeBlock = nullptr;
}

void CodeBlock::freeGlobalTables()
{
   Memory::free(globalStrings);
   Memory::free(globalFloats);
   globalStrings = nullptr;
   globalStringLengths.clear();
   globalFloats = nullptr;
   globalStringsSize = 0;
   globalFloatCount = 0;
   refreshTables();
}

void CodeBlock::refreshTables()
{
   functionTables = {functionStrings, functionStringsSize, functionStringLengths.address(), functionFloats};
   globalTables = {globalStrings, globalStringsSize, globalStringLengths.address(), globalFloats};
}

StringTableEntry CodeBlock::getCurrentFileName()
{
   return smCurrentCodeBlock ? smCurrentCodeBlock->name : nullptr;
}

CodeBlock* CodeBlock::find(StringTableEntry fileName)
{
   for (CodeBlock* walk = smCodeBlockList; walk; walk = walk->nextFile)
      if (walk->name == fileName)
         return walk;
   return nullptr;
}

void CodeBlock::setName(StringTableEntry fileName)
{
   name = fileName;
   modPath = StringTable->insert("");
   if (!fileName)
      return;
   const char* slash = Platform::strchr(fileName, '/');
   if (slash)
   {
      const U32 len = U32(slash - fileName);
      char root[Platform::MaxPathLength];
      if (len < sizeof(root))
      {
         Platform::memcpy(root, fileName, len);
         root[len] = 0;
         modPath = StringTable->insert(root);
      }
   }
}

void CodeBlock::addToCodeList()
{
   // A block of the same name is replaced in the list, not destroyed: runs and functions may
   // still hold it.
   for (CodeBlock** walk = &smCodeBlockList; *walk; walk = &(*walk)->nextFile)
   {
      if ((*walk)->name == name)
      {
         CodeBlock* old = *walk;
         *walk = old->nextFile;
         old->nextFile = nullptr;
         break;
      }
   }
   nextFile = smCodeBlockList;
   smCodeBlockList = this;
}

void CodeBlock::removeFromCodeList()
{
   for (CodeBlock** walk = &smCodeBlockList; *walk; walk = &(*walk)->nextFile)
   {
      if (*walk == this)
      {
         *walk = nextFile;
         nextFile = nullptr;
         return;
      }
   }
}

void CodeBlock::allocCode(U32 words, U32 lineEntries)
{
   Memory::free(code);
   Memory::free(decoded);
   decoded = nullptr;
   fusions.clear();
   codeSize = words;
   lineBreakPairCount = lineEntries;
   code = static_cast<U32*>(Memory::malloc(sizeof(U32) * (size_t(words) + size_t(lineEntries) * 2 + 1)));
   lineBreakPairs = code + words;
}

void CodeBlock::takeCode(const CompiledCode& compiled)
{
   Memory::free(globalStrings);
   Memory::free(functionStrings);
   Memory::free(globalFloats);
   Memory::free(functionFloats);
   globalStrings = copyStrings(compiled.globalStrings, &globalStringsSize);
   functionStrings = copyStrings(compiled.functionStrings, &functionStringsSize);
   globalFloats = copyFloats(compiled.globalFloats, &globalFloatCount);
   functionFloats = copyFloats(compiled.functionFloats, &functionFloatCount);

   allocCode(compiled.getCodeSize(), compiled.getLineBreakPairCount());
   if (codeSize)
      Platform::memcpy(code, compiled.code.address(), sizeof(U32) * codeSize);
   if (lineBreakPairCount)
      Platform::memcpy(lineBreakPairs, compiled.lineBreakPairs.address(), sizeof(U32) * lineBreakPairCount * 2);

   identifiers.clear();
   identifierLengths.clear();
   for (const CompiledIdent& ident : compiled.identifiers)
      addIdentifier(ident.name);
}
const char* CodeBlock::compileExec(StringTableEntry fileName, const char* text, bool noCalls, S32 setFrame)
{
   ConsoleParser::registerScriptGrammars();
   CompiledCode compiled;
   Compiler::compileText(fileName, text, compiled);
   return execCompiled(fileName, compiled, noCalls, setFrame);
}

const char* CodeBlock::execCompiled(StringTableEntry fileName, const CompiledCode& compiled, bool noCalls,
                                    S32 setFrame)
{
   // Only the RETURN: the parse produced no statement.
   if (compiled.getCodeSize() <= 1)
   {
      delete this;
      return "";
   }
   takeCode(compiled);
   if (!prepareCode(fileName))
   {
      delete this;
      return "";
   }
   setName(fileName);
   if (name)
      addToCodeList();
   if (lineBreakPairCount && name)
      calcBreakList();
   return exec(0, fileName, nullptr, 0, nullptr, noCalls, nullptr, setFrame);
}

//------------------------------------------------------------------------------------------
// Script functions in namespaces hold a reference to their code block.

void Namespace::addFunction(StringTableEntry name, CodeBlock* cb, U32 functionOffset)
{
   Entry* entry = createLocalEntry(name);
   trashCache();
   entry->mUsage = nullptr;
   entry->mCode = cb;
   entry->mFunctionOffset = functionOffset;
   entry->mArgumentNames = functionOffset ? cb->getArgumentNames(functionOffset) : nullptr;
   entry->mPlainArguments = entry->mArgumentNames && cb->hasPlainArguments(functionOffset);
   entry->mLeaf = entry->mPlainArguments && cb->isLeafFunction(functionOffset);
   entry->mLeafFrame = nullptr;
   entry->mFloatLeaf = entry->mLeaf ? cb->floatLeafOf(functionOffset) : nullptr;
   entry->mType = Entry::ScriptFunctionType;
   cb->incRefCount();
}

void Namespace::clearEntries()
{
   for (Entry* walk = mEntryList; walk; walk = walk->mNext)
   {
      if (walk->mCode)
         walk->mCode->decRefCount();
      walk->mCode = nullptr;
      walk->mFunctionOffset = 0;
      walk->mLeaf = false;
      walk->mLeafFrame = nullptr;
      walk->mFloatLeaf = nullptr;
   }
   // A call site that kept one of these entries as a script function resolves again.
   trashCache();
}

namespace Con
{
const char* evaluate(const char* text, bool echo, const char* fileName)
{
   if (echo)
      Con::printf("%s%s", getVariable("$Con::Prompt"), text);
   const StringTableEntry name = fileName ? StringTable->insert(fileName) : nullptr;
   CodeBlock* block = new CodeBlock;
   return block->compileExec(name, text, false, fileName ? -1 : 0);
}

const char* evaluatef(const char* format, ...)
{
   char buffer[MaxPrintLength];
   va_list args;
   va_start(args, format);
   std::vsnprintf(buffer, sizeof(buffer), format, args);
   va_end(args);
   CodeBlock* block = new CodeBlock;
   return block->compileExec(nullptr, buffer, false, 0);
}
} // namespace Con

const StringTableEntry* CodeBlock::getArgumentNames(U32 ip) const
{
   // Declarations are in code order: a binary search by offset.
   U32 low = 0, high = declarations.size();
   while (low < high)
   {
      const U32 middle = low + (high - low) / 2;
      if (declarations[middle].ip < ip)
         low = middle + 1;
      else
         high = middle;
   }
   if (low == declarations.size() || declarations[low].ip != ip)
      return nullptr;
   return argumentNames.address() + declarations[low].namesAt;
}

bool CodeBlock::hasPlainArguments(U32 ip) const
{
   const U32 declared = code[ip + 5];
   if (declared > VariableDictionary::MaxPendingLocals)
      return false;
   for (U32 i = 0; i < declared; i++)
   {
      const StringTableEntry name = getCheckedIdent(code[ip + 6 + i]);
      if (!name || name[0] != '%')
         return false;
      for (U32 j = 0; j < i; j++)
         if (getCheckedIdent(code[ip + 6 + j]) == name)
            return false;
   }
   return true;
}

bool CodeBlock::isLeafFunction(U32 ip) const
{
   const U32 declared = code[ip + 5];
   const U32 start = ip + 6 + declared;
   const U32 end = code[ip + 4];
   if (end > codeSize || start > end)
      return false;
   for (U32 at = start; at < end;)
   {
      const U32 op = code[at];
      if (Opcode::isJump(op))
      {
         if (at + 1 >= end || code[at + 1] < start || code[at + 1] > end)
            return false;
         at += 2;
         continue;
      }
      switch (op)
      {
      case Opcode::SELECT_VARIABLE:
      case Opcode::SELECT_OR_CREATE_VARIABLE:
      {
         // The checked code names the variable by its reference: an argument's slot is its
         // place among the arguments.
         if (at + 1 >= end || code[at + 1] >= variableRefs.size())
            return false;
         const U32 local = variableRefs[code[at + 1]].local;
         if (local == VariableRef::Global || local >= declared)
            return false;
         break;
      }
      case Opcode::RETURN:
      case Opcode::FLOAT_EQUAL:
      case Opcode::FLOAT_GREATER:
      case Opcode::FLOAT_GREATER_EQUAL:
      case Opcode::FLOAT_LESS:
      case Opcode::FLOAT_LESS_EQUAL:
      case Opcode::FLOAT_NOT_EQUAL:
      case Opcode::INT_XOR:
      case Opcode::INT_MODULO:
      case Opcode::INT_AND_BITS:
      case Opcode::INT_OR_BITS:
      case Opcode::INT_NOT:
      case Opcode::FLOAT_NOT:
      case Opcode::INT_COMPLEMENT:
      case Opcode::INT_SHIFT_RIGHT:
      case Opcode::INT_SHIFT_LEFT:
      case Opcode::INT_LOGICAL_AND:
      case Opcode::INT_LOGICAL_OR:
      case Opcode::FLOAT_ADD:
      case Opcode::FLOAT_SUBTRACT:
      case Opcode::FLOAT_MULTIPLY:
      case Opcode::FLOAT_DIVIDE:
      case Opcode::FLOAT_NEGATE:
      case Opcode::LOAD_VARIABLE_INT:
      case Opcode::LOAD_VARIABLE_FLOAT:
      case Opcode::LOAD_VARIABLE_STRING:
      case Opcode::STORE_VARIABLE_INT:
      case Opcode::STORE_VARIABLE_FLOAT:
      case Opcode::STORE_VARIABLE_STRING:
      case Opcode::STRING_TO_INT:
      case Opcode::STRING_TO_FLOAT:
      case Opcode::STRING_TO_NONE:
      case Opcode::FLOAT_TO_INT:
      case Opcode::FLOAT_TO_STRING:
      case Opcode::FLOAT_TO_NONE:
      case Opcode::INT_TO_FLOAT:
      case Opcode::INT_TO_STRING:
      case Opcode::INT_TO_NONE:
      case Opcode::LOAD_INT_CONSTANT:
      case Opcode::LOAD_FLOAT_CONSTANT:
      case Opcode::LOAD_STRING_CONSTANT:
      case Opcode::LOAD_IDENTIFIER:
      case Opcode::STRING_PUSH:
      case Opcode::STRING_PUSH_WITH_CHAR:
      case Opcode::STRING_PUSH_WITH_UNDERSCORE:
      case Opcode::STRING_PUSH_WITH_NUL:
      case Opcode::STRING_JOIN:
      case Opcode::STRING_DROP:
      case Opcode::STRING_COMPARE:
         break;
      default:
         // Calls, objects, fields, array variables, tagged strings, declarations, breakpoints.
         return false;
      }
      at += 1 + U32(Opcode::getOperandCount(op));
   }
   return true;
}

VariableDictionary* CodeBlock::leafFrameOf(const Namespace::Entry* entry)
{
   VariableDictionary* const frame = new VariableDictionary(&gEvalState);
   frame->reserveSlots(localSlotCount);
   leafFrames.push_back(frame);
   entry->mLeafFrame = frame;
   return frame;
}
