// CodeBlock's line table and break list: positions turned into file lines for messages and
// the debugger, and the break instructions the debugger puts over the first instruction of a
// line and takes away again.
#include "console/codeBlock.h"
#include "console/opcodes.h"
#include "console/telnetDebugger.h"
#include "core/vector.h"
#include "platform/platform.h"
#include "platform/platformMemory.h"
#include <cstdio>

namespace
{
// Maps instruction positions to source lines through pairs of (line, ip) in lineBreakPairs, kept
// in ip order. calcBreakList packs each pair's first word into line and original instruction, and
// a non-null breakList marks that this was done. The breakpoint methods depend on that packing:
// they overwrite code and restore it from the pair, while the lookups read either form.
const U32 BreakInstruction = Opcode::BREAKPOINT;
const U32 NoInstruction = Opcode::INVALID;
} // namespace

// The text lives in one static buffer, so the next call overwrites it.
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
      // Rounding up makes low = mid advance; with low 0 and high 1, rounding down would loop
      // forever.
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
   // The extra word keeps the request above zero even for an empty list.
   breakList = static_cast<U32*>(Memory::malloc(sizeof(U32) * (breakListSize + 1)));
   if (breakListSize)
      Platform::memcpy(breakList, list.address(), sizeof(U32) * breakListSize);
   for (U32 i = 0; i < lineBreakPairCount; i++)
   {
      U32& word = lineBreakPairs[i * 2];
      word = (word << LineShift) | code[lineBreakPairs[i * 2 + 1]];
   }
   // Comes after the packing, because setBreakpoint refuses to work without it.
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
         // Setting it twice loses nothing, since the original instruction stays in the pair.
         code[lineBreakPairs[i * 2 + 1]] = BreakInstruction;
         refreshDecoded();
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
         refreshDecoded();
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
   refreshDecoded();
}

void CodeBlock::clearAllBreaks()
{
   if (!breakList)
      return;
   for (U32 i = 0; i < lineBreakPairCount; i++)
      code[lineBreakPairs[i * 2 + 1]] = lineBreakPairs[i * 2] & ((1u << LineShift) - 1);
   refreshDecoded();
}

// Arguments %a and %b become "var a, var b"; an empty name prints as JUNK.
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
      // A result that reaches the room left means truncated text; stopping here keeps size - used
      // from wrapping.
      if (n < 0 || U32(n) >= size - used)
         return;
      used += U32(n);
   }
}
