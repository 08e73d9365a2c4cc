#include "console/codeBlock.h"
#include "console/compiler.h"
#include "console/console.h"
#include "console/consoleParser.h"
#include "console/opcodes.h"
#include "console/telnetDebugger.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "platform/platformMemory.h"
#include <cstdio>

CodeBlock* CodeBlock::smCodeBlockList = nullptr;
CodeBlock* CodeBlock::smCurrentCodeBlock = nullptr;

namespace
{
/// Lines above this cannot be kept in a line word beside their opcode.
const U32 MaxLine = (1u << (32 - CodeBlock::LineShift)) - 1;
const U32 BreakInstruction = Opcode::BREAKPOINT;
const U32 NoInstruction = Opcode::INVALID;

char* copyBytes(const Vector<char>& bytes, U32* size)
{
   *size = bytes.size();
   if (bytes.empty())
      return nullptr;
   char* copy = static_cast<char*>(Memory::malloc(bytes.size()));
   Platform::memcpy(copy, bytes.address(), bytes.size());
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
   Memory::free(functionStrings);
   Memory::free(functionFloats);
   Memory::free(code);
   Memory::free(breakList);
   if (smCurrentCodeBlock == this)
      smCurrentCodeBlock = nullptr;
}

void CodeBlock::freeGlobalTables()
{
   Memory::free(globalStrings);
   Memory::free(globalFloats);
   globalStrings = nullptr;
   globalFloats = nullptr;
   globalStringsSize = 0;
   globalFloatCount = 0;
}

void CodeBlock::decRefCount()
{
   if (--refCount <= 0)
      delete this;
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
   codeSize = words;
   lineBreakPairCount = lineEntries;
   code = static_cast<U32*>(Memory::malloc(sizeof(U32) * (size_t(words) + size_t(lineEntries) * 2 + 1)));
   lineBreakPairs = code + words;
}

//------------------------------------------------------------------------------------------
// Line table and breakpoints

const char* CodeBlock::getFileLine(U32 ip) const
{
   static char sBuffer[FileLineBufferSize];
   U32 line, instruction;
   findBreakLine(ip, line, instruction);
   std::snprintf(sBuffer, sizeof(sBuffer), "%s (%d)", name ? name : "<input>", S32(line));
   return sBuffer;
}

void CodeBlock::findBreakLine(U32 ip, U32& line, U32& instruction) const
{
   line = 0;
   instruction = NoInstruction;
   if (lineBreakPairCount == 0 || ip < lineBreakPairs[1] || ip >= codeSize)
      return;
   // Entries are in ip order: the entry at ip, or else the last one before it.
   U32 low = 0, high = lineBreakPairCount - 1;
   while (low < high)
   {
      const U32 mid = (low + high + 1) / 2;
      if (lineBreakPairs[mid * 2 + 1] <= ip)
         low = mid;
      else
         high = mid - 1;
   }
   const U32 word = lineBreakPairs[low * 2];
   line = breakList ? word >> LineShift : word;
   instruction = breakList ? word & ((1u << LineShift) - 1) : code[lineBreakPairs[low * 2 + 1]];
}

U32 CodeBlock::findFirstBreakLine(U32 line) const
{
   for (U32 i = 0; i < lineBreakPairCount; i++)
   {
      const U32 entryLine = breakList ? lineBreakPairs[i * 2] >> LineShift : lineBreakPairs[i * 2];
      if (entryLine >= line)
         return entryLine;
   }
   return 0;
}

void CodeBlock::calcBreakList()
{
   Memory::free(breakList);
   Vector<U32> list;
   U32 previous = 0;
   U32 runLength = 0;
   for (U32 i = 0; i < lineBreakPairCount; i++)
   {
      const U32 line = lineBreakPairs[i * 2];
      if (runLength && line == previous + 1)
         runLength++;
      else
      {
         if (runLength)
            list.push_back(runLength);
         list.push_back(U32(S32(line) - S32(previous) - 1));
         runLength = 1;
      }
      previous = line;
   }
   if (runLength)
      list.push_back(runLength);

   breakListSize = list.size();
   breakList = static_cast<U32*>(Memory::malloc(sizeof(U32) * (breakListSize + 1)));
   if (breakListSize)
      Platform::memcpy(breakList, list.address(), sizeof(U32) * breakListSize);
   for (U32 i = 0; i < lineBreakPairCount; i++)
   {
      U32& word = lineBreakPairs[i * 2];
      word = (word << LineShift) | code[lineBreakPairs[i * 2 + 1]];
   }
   if (TelDebugger)
      TelDebugger->onCodeBlockLoaded(this);
}

bool CodeBlock::setBreakpoint(U32 line)
{
   if (!breakList)
      return false;
   for (U32 i = 0; i < lineBreakPairCount; i++)
   {
      if ((lineBreakPairs[i * 2] >> LineShift) == line)
      {
         code[lineBreakPairs[i * 2 + 1]] = BreakInstruction;
         return true;
      }
   }
   return false;
}

void CodeBlock::clearBreakpoint(U32 line)
{
   if (!breakList)
      return;
   for (U32 i = 0; i < lineBreakPairCount; i++)
   {
      const U32 word = lineBreakPairs[i * 2];
      if ((word >> LineShift) == line)
      {
         code[lineBreakPairs[i * 2 + 1]] = word & ((1u << LineShift) - 1);
         return;
      }
   }
}

void CodeBlock::setAllBreaks()
{
   if (!breakList)
      return;
   for (U32 i = 0; i < lineBreakPairCount; i++)
      code[lineBreakPairs[i * 2 + 1]] = BreakInstruction;
}

void CodeBlock::clearAllBreaks()
{
   if (!breakList)
      return;
   for (U32 i = 0; i < lineBreakPairCount; i++)
      code[lineBreakPairs[i * 2 + 1]] = lineBreakPairs[i * 2] & ((1u << LineShift) - 1);
}

void CodeBlock::getFunctionArgs(char* buffer, U32 size, U32 ip) const
{
   if (!size)
      return;
   buffer[0] = 0;
   if (ip + Opcode::DeclareFunctionFixedOperands > codeSize)
      return;
   const U32 count = code[ip + 5];
   U32 used = 0;
   for (U32 i = 0; i < count && ip + 6 + i < codeSize; i++)
   {
      const StringTableEntry arg = getIdent(code[ip + 6 + i]);
      const char* text = arg && arg[0] ? arg + 1 : nullptr;
      const S32 n = std::snprintf(buffer + used, size - used, "%s%s%s", i ? ", " : "", text ? "var " : "",
                                  text ? text : "JUNK");
      if (n < 0 || U32(n) >= size - used)
         return;
      used += U32(n);
   }
}

//------------------------------------------------------------------------------------------
// Taking code over and checking it

void CodeBlock::takeCode(const CompiledCode& compiled)
{
   Memory::free(globalStrings);
   Memory::free(functionStrings);
   Memory::free(globalFloats);
   Memory::free(functionFloats);
   globalStrings = copyBytes(compiled.globalStrings, &globalStringsSize);
   functionStrings = copyBytes(compiled.functionStrings, &functionStringsSize);
   globalFloats = copyFloats(compiled.globalFloats, &globalFloatCount);
   functionFloats = copyFloats(compiled.functionFloats, &functionFloatCount);

   allocCode(compiled.getCodeSize(), compiled.getLineBreakPairCount());
   if (codeSize)
      Platform::memcpy(code, compiled.code.address(), sizeof(U32) * codeSize);
   if (lineBreakPairCount)
      Platform::memcpy(lineBreakPairs, compiled.lineBreakPairs.address(), sizeof(U32) * lineBreakPairCount * 2);

   identifiers.clear();
   for (const CompiledIdent& ident : compiled.identifiers)
      identifiers.push_back(ident.name);
}

bool CodeBlock::prepareCode(const char* source)
{
   // One walk over the instructions in order: every instruction lies whole inside the code,
   // names existing identifiers and table entries, and jumps only to the start of an
   // instruction of its own function (or of the top-level code). Function bodies end with
   // RETURN and so does the code, so a run never falls off either.
   const char* const who = source ? source : "<input>";
   if (codeSize == 0)
   {
      Con::errorf("CodeBlock::prepareCode - %s: no code.", who);
      return false;
   }
   Vector<U32> region;   // per word: 0 operand, 1 top-level instruction, 2 + function start
   region.setSize(codeSize);
   for (U32 i = 0; i < codeSize; i++)
      region[i] = 0;
   struct Jump
   {
      U32 target;
      U32 region;
      U32 at;
   };
   Vector<Jump> jumps;
   callSites.clear();

   U32 functionStart = 0, functionEnd = 0; // 0: top-level
   U32 lastOp = Opcode::INVALID;
   const char* problem = nullptr;
   U32 ip = 0;
   while (ip < codeSize && !problem)
   {
      if (functionEnd && ip == functionEnd)
      {
         if (lastOp != Opcode::RETURN)
         {
            problem = "a function body does not end with RETURN";
            break;
         }
         functionStart = functionEnd = 0;
      }
      const U32 op = code[ip];
      const U32 here = functionEnd ? 2 + functionStart : 1;
      const U32 stringSize = functionEnd ? functionStringsSize : globalStringsSize;
      const U32 floatCount = functionEnd ? functionFloatCount : globalFloatCount;
      if (op >= Opcode::BREAKPOINT)
      {
         problem = "an invalid opcode";
         break;
      }
      U32 operands = U32(Opcode::getOperandCount(op));
      if (op == Opcode::DECLARE_FUNCTION)
      {
         if (ip + Opcode::DeclareFunctionFixedOperands >= codeSize || code[ip + 6] > codeSize)
         {
            problem = "a function declaration past the end";
            break;
         }
         operands = Opcode::DeclareFunctionFixedOperands + code[ip + 6];
      }
      if (size_t(ip) + 1 + operands > codeSize)
      {
         problem = "an instruction past the end";
         break;
      }
      region[ip] = here;
      const U32* w = code + ip + 1;
      auto needIdent = [&](U32 word, bool optional) {
         if ((word == 0 && !optional) || word > identifiers.size())
            problem = "an identifier outside the identifier table";
      };
      switch (op)
      {
      case Opcode::DECLARE_FUNCTION:
         if (functionEnd)
            problem = "a function declared inside a function";
         needIdent(w[0], false);
         needIdent(w[1], true);
         needIdent(w[2], true);
         for (U32 i = 0; i < w[5]; i++)
            needIdent(w[6 + i], true);
         if (w[4] <= ip + 1 + operands || w[4] >= codeSize)
            problem = "a function end outside the code";
         else
         {
            functionStart = ip + 1 + operands;
            functionEnd = w[4];
            jumps.push_back({w[4], 1, ip});
         }
         break;
      case Opcode::NEW_OBJECT:
         needIdent(w[0], true);
         jumps.push_back({w[2], here, ip});
         break;
      case Opcode::JUMP_IF_FLOAT_ZERO:
      case Opcode::JUMP_IF_INT_ZERO:
      case Opcode::JUMP_IF_FLOAT_NONZERO:
      case Opcode::JUMP_IF_INT_NONZERO:
      case Opcode::JUMP_IF_INT_ZERO_KEEP:
      case Opcode::JUMP_IF_INT_NONZERO_KEEP:
      case Opcode::JUMP:
         jumps.push_back({w[0], here, ip});
         break;
      case Opcode::SELECT_VARIABLE:
      case Opcode::SELECT_OR_CREATE_VARIABLE:
      case Opcode::SELECT_FIELD:
      case Opcode::LOAD_IDENTIFIER:
         needIdent(w[0], false);
         break;
      case Opcode::LOAD_FLOAT_CONSTANT:
         if (w[0] >= floatCount)
            problem = "a float outside the float table";
         break;
      case Opcode::LOAD_TAGGED_STRING:
         // The id is written behind the tag byte: at least one byte of room.
         if (size_t(w[0]) + 2 > stringSize)
            problem = "a string outside the string table";
         break;
      case Opcode::LOAD_STRING_CONSTANT:
         if (w[0] >= stringSize)
            problem = "a string outside the string table";
         break;
      case Opcode::CALL_UNRESOLVED:
      case Opcode::CALL:
         needIdent(w[0], false);
         needIdent(w[1], true);
         if (w[2] > 2)
            problem = "an unknown call type";
         else if (w[2] == 0 && !problem)
         {
            // A function call names a call site; the site keeps the namespace name.
            callSites.push_back({getIdent(w[1]), nullptr, -1});
            code[ip] = Opcode::CALL_UNRESOLVED;
            code[ip + 2] = callSites.size();
         }
         break;
      default: break;
      }
      lastOp = op;
      ip += 1 + operands;
   }
   if (!problem && functionEnd)
      problem = "a function body runs past the end";
   if (!problem && lastOp != Opcode::RETURN)
      problem = "the code does not end with RETURN";
   for (U32 i = 0; i < jumps.size() && !problem; i++)
   {
      const Jump& jump = jumps[i];
      if (jump.target >= codeSize || region[jump.target] != jump.region)
         problem = "a jump outside its function or into an operand";
   }
   for (U32 i = 0; i < lineBreakPairCount && !problem; i++)
   {
      const U32 at = lineBreakPairs[i * 2 + 1];
      if (lineBreakPairs[i * 2] > MaxLine || at >= codeSize || region[at] == 0)
         problem = "a line entry outside the code";
      else if (i && at < lineBreakPairs[i * 2 - 1])
         problem = "line entries out of order";
   }
   if (problem)
   {
      Con::errorf("CodeBlock::prepareCode - %s: corrupt code (%s at %d); not run.", who, problem, S32(ip));
      return false;
   }
   numberVariables();
   return true;
}

void CodeBlock::numberVariables()
{
   // Per identifier word: the reference made for it as a global, and the one made for it as a
   // local with the scope that made it (1 the top-level code, 2 + ip a function), so each
   // function numbers its own locals.
   const U32 none = 0xFFFFFFFFu;
   const U32 words = identifiers.size() + 1;
   Vector<U32> globalRef, localRef, localScope;
   globalRef.setSize(words);
   localRef.setSize(words);
   localScope.setSize(words);
   for (U32 i = 0; i < words; i++)
   {
      globalRef[i] = none;
      localRef[i] = none;
      localScope[i] = 0;
   }
   variableRefs.clear();
   auto addRef = [this](StringTableEntry refName, U32 local) {
      variableRefs.push_back({refName, local, nullptr, 0});
      return variableRefs.size() - 1;
   };

   U32 topSlots = 0, functionSlots = 0, functionScope = 0, functionEnd = 0;
   for (U32 ip = 0; ip < codeSize;)
   {
      if (functionEnd && ip == functionEnd)
         functionEnd = 0;
      const U32 op = code[ip];
      if (op == Opcode::DECLARE_FUNCTION)
      {
         // The arguments are bound to slots 0 on, in order (a repeated name keeps its first).
         const U32 count = code[ip + 6];
         functionEnd = code[ip + 5];
         functionScope = 2 + ip;
         functionSlots = count;
         for (U32 i = 0; i < count; i++)
         {
            const U32 word = code[ip + 7 + i];
            const StringTableEntry arg = getIdent(word);
            if (arg && arg[0] != '$' && localScope[word] != functionScope)
            {
               localScope[word] = functionScope;
               localRef[word] = addRef(arg, i);
            }
         }
         ip += 1 + Opcode::DeclareFunctionFixedOperands + count;
         continue;
      }
      if (op == Opcode::SELECT_VARIABLE || op == Opcode::SELECT_OR_CREATE_VARIABLE)
      {
         const U32 word = code[ip + 1];
         const StringTableEntry varName = identifiers[word - 1];
         if (varName[0] == '$')
         {
            if (globalRef[word] == none)
               globalRef[word] = addRef(varName, VariableRef::Global);
            code[ip + 1] = globalRef[word];
         }
         else
         {
            const U32 scope = functionEnd ? functionScope : 1;
            if (localScope[word] != scope)
            {
               localScope[word] = scope;
               localRef[word] = addRef(varName, functionEnd ? functionSlots++ : topSlots++);
            }
            code[ip + 1] = localRef[word];
         }
      }
      ip += 1 + U32(Opcode::getOperandCount(op));
   }
}

//------------------------------------------------------------------------------------------
// Compiled files

namespace
{
/// Bytes left to read; reads of counts are checked against it before anything is allocated.
U32 bytesLeft(Stream& stream)
{
   const U32 size = stream.getStreamSize();
   const U32 position = stream.getPosition();
   return position < size ? size - position : 0;
}

bool readU32(Stream& stream, U32* value)
{
   U8 bytes[4];
   if (!stream.read(4, bytes) || stream.getStatus() != StreamOk)
      return false;
   *value = U32(bytes[0]) | U32(bytes[1]) << 8 | U32(bytes[2]) << 16 | U32(bytes[3]) << 24;
   return true;
}

bool writeU32(Stream& stream, U32 value)
{
   const U8 bytes[4] = {U8(value), U8(value >> 8), U8(value >> 16), U8(value >> 24)};
   return stream.write(4, bytes);
}

bool writeF64(Stream& stream, F64 value)
{
   U64 bits;
   Platform::memcpy(&bits, &value, sizeof(bits));
   return writeU32(stream, U32(bits)) && writeU32(stream, U32(bits >> 32));
}

bool readF64(Stream& stream, F64* value)
{
   U32 low, high;
   if (!readU32(stream, &low) || !readU32(stream, &high))
      return false;
   const U64 bits = U64(low) | U64(high) << 32;
   Platform::memcpy(value, &bits, sizeof(bits));
   return true;
}

bool readStringTable(Stream& stream, char** table, U32* size)
{
   if (!readU32(stream, size) || *size > bytesLeft(stream))
      return false;
   if (*size == 0)
      return true;
   *table = static_cast<char*>(Memory::malloc(*size));
   // Every string ends with its NUL: the last byte of the table must be one.
   return stream.read(*size, *table) && stream.getStatus() == StreamOk && (*table)[*size - 1] == 0;
}

bool readFloatTable(Stream& stream, F64** table, U32* count)
{
   if (!readU32(stream, count) || *count > bytesLeft(stream) / 8)
      return false;
   if (*count == 0)
      return true;
   *table = static_cast<F64*>(Memory::malloc(sizeof(F64) * *count));
   for (U32 i = 0; i < *count; i++)
      if (!readF64(stream, &(*table)[i]))
         return false;
   return true;
}
} // namespace

bool CodeBlock::writeCode(Stream& stream, const CompiledCode& compiled)
{
   bool ok = writeU32(stream, compiled.globalStrings.size());
   ok = ok && (compiled.globalStrings.empty() || stream.write(compiled.globalStrings.size(), compiled.globalStrings.address()));
   ok = ok && writeU32(stream, compiled.functionStrings.size());
   ok = ok && (compiled.functionStrings.empty() ||
               stream.write(compiled.functionStrings.size(), compiled.functionStrings.address()));
   ok = ok && writeU32(stream, compiled.globalFloats.size());
   for (U32 i = 0; ok && i < compiled.globalFloats.size(); i++)
      ok = writeF64(stream, compiled.globalFloats[i]);
   ok = ok && writeU32(stream, compiled.functionFloats.size());
   for (U32 i = 0; ok && i < compiled.functionFloats.size(); i++)
      ok = writeF64(stream, compiled.functionFloats[i]);
   ok = ok && writeU32(stream, compiled.getCodeSize()) && writeU32(stream, compiled.getLineBreakPairCount());

   // Identifier words travel as 0; the identifier records put them back.
   Vector<U32> words = compiled.code;
   for (const CompiledIdent& ident : compiled.identifiers)
      for (U32 position : ident.positions)
         if (position < words.size())
            words[position] = 0;
   for (U32 i = 0; ok && i < words.size(); i++)
   {
      if (words[i] < 255)
         ok = stream.write(U8(words[i]));
      else
         ok = stream.write(U8(255)) && writeU32(stream, words[i]);
   }
   for (U32 i = 0; ok && i < compiled.lineBreakPairs.size(); i++)
      ok = writeU32(stream, compiled.lineBreakPairs[i]);

   ok = ok && writeU32(stream, compiled.identifiers.size());
   for (U32 i = 0; ok && i < compiled.identifiers.size(); i++)
   {
      const CompiledIdent& ident = compiled.identifiers[i];
      ok = writeU32(stream, ident.offset) && writeU32(stream, ident.positions.size());
      for (U32 j = 0; ok && j < ident.positions.size(); j++)
         ok = writeU32(stream, ident.positions[j]);
   }
   return ok;
}

bool CodeBlock::read(StringTableEntry fileName, Stream& stream)
{
   const char* const who = fileName ? fileName : "<input>";
   U32 words = 0, lines = 0;
   bool ok = readStringTable(stream, &globalStrings, &globalStringsSize) &&
             readStringTable(stream, &functionStrings, &functionStringsSize) &&
             readFloatTable(stream, &globalFloats, &globalFloatCount) &&
             readFloatTable(stream, &functionFloats, &functionFloatCount) && readU32(stream, &words) &&
             readU32(stream, &lines) && words <= bytesLeft(stream) && lines <= bytesLeft(stream) / 8;
   if (ok)
   {
      allocCode(words, lines);
      for (U32 i = 0; ok && i < words; i++)
      {
         U8 byte = 0;
         ok = stream.read(&byte) && stream.getStatus() == StreamOk;
         code[i] = byte;
         if (ok && byte == 255)
            ok = readU32(stream, &code[i]);
      }
      for (U32 i = 0; ok && i < lines * 2; i++)
         ok = readU32(stream, &lineBreakPairs[i]);
   }
   U32 identCount = 0;
   ok = ok && readU32(stream, &identCount) && identCount <= bytesLeft(stream) / 8;
   identifiers.clear();
   for (U32 i = 0; ok && i < identCount; i++)
   {
      U32 offset = 0, count = 0;
      ok = readU32(stream, &offset) && readU32(stream, &count) && count <= bytesLeft(stream) / 4;
      // An offset outside the global strings names the empty identifier.
      const char* text = offset < globalStringsSize ? globalStrings + offset : "";
      identifiers.push_back(StringTable->insert(text));
      for (U32 j = 0; ok && j < count; j++)
      {
         U32 position = 0;
         ok = readU32(stream, &position) && position < codeSize;
         if (ok)
            code[position] = identifiers.size();
      }
   }
   if (!ok)
   {
      Con::errorf("CodeBlock::read - %s: the compiled file is truncated or its sizes do not fit; not run.", who);
      return false;
   }
   if (!prepareCode(fileName))
      return false;

   setName(fileName);
   addToCodeList();
   if (lineBreakPairCount)
      calcBreakList();
   return true;
}

bool CodeBlock::compile(const char* codeFileName, StringTableEntry fileName, const char* text)
{
   ConsoleParser::registerScriptGrammars();
   CompiledCode compiled;
   if (!Compiler::compileText(fileName, text, compiled, false))
      return false;
   takeCode(compiled);

   if (!ResourceManagerImpl::isValidWriteFileName(codeFileName))
   {
      Con::errorf("CodeBlock::compile - %s: not a file name this program writes.", codeFileName);
      return false;
   }
   // Written beside the target and renamed into place, so that a failed write never leaves a
   // truncated compiled file behind.
   char tempName[Platform::MaxPathLength];
   const S32 n = std::snprintf(tempName, sizeof(tempName), "%s.tmp", codeFileName);
   if (n < 0 || U32(n) >= sizeof(tempName))
      return false;
   Platform::createPath(codeFileName);
   FileStream stream;
   if (!stream.open(tempName, FileStream::Write))
      return false;
   const bool written = writeU32(stream, Version) && writeCode(stream, compiled);
   stream.close();
   if (!written || stream.getStatus() == StreamIOError || !Platform::fileRename(tempName, codeFileName))
   {
      Platform::fileDelete(tempName);
      return false;
   }
   // Opening it once more through the resource manager enters it there, so exec finds it.
   if (ResourceManager)
   {
      FileStream entry;
      ResourceManager->openFileForWrite(entry, codeFileName, FileStream::ReadWrite);
   }
   return true;
}

const char* CodeBlock::compileExec(StringTableEntry fileName, const char* text, bool noCalls, S32 setFrame)
{
   ConsoleParser::registerScriptGrammars();
   CompiledCode compiled;
   Compiler::compileText(fileName, text, compiled);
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
   }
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
