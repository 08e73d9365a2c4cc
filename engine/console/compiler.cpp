/*
 * Turns script text into code words through one shared state object that the tree nodes' own
 * passes reach by free functions, so compilations cannot overlap. runParser empties the tables and
 * the arena and drives a grammar, which hands its finished declarations to addStatement. generate
 * then walks that list twice: the first walk fills the string and float tables and counts words
 * and line entries, the second writes into buffers sized from those counts. Both walks must
 * therefore agree exactly, and generate has to run while the arena still holds the tree.
 */
#include "console/compiler.h"
#include "console/consoleParser.h"
#include "console/console.h"
#include "console/opcodes.h"
#include "core/dataChunker.h"
#include "core/stream.h"
#include "platform/platform.h"

namespace
{
/// Lower-case hash: a case-insensitive search and a case-sensitive one fall in the same bucket.
U32 foldedHash(const char* text)
{
   U32 h = 0;
   for (const U8* p = reinterpret_cast<const U8*>(text); *p; p++)
   {
      U8 c = *p;
      if (c >= 'A' && c <= 'Z')
         c += 'a' - 'A';
      // Wraps modulo 2^32. "Ab" and "aB" both give 97 * 31 + 98 = 3105.
      h = h * 31 + c;
   }
   return h;
}

// Working data of the compilation in progress. The one instance lives on between compilations, so
// runParser resets the parse fields and generate the line fields before each use.
struct CompilerState
{
   CompilerStringTable globalStrings;
   CompilerStringTable functionStrings;
   CompilerFloatTable globalFloats;
   CompilerFloatTable functionFloats;
   // These two point into the object itself, so a copied state would still refer to the tables of
   // the first.
   CompilerStringTable* currentStrings = &globalStrings;
   CompilerFloatTable* currentFloats = &globalFloats;
   CompilerIdentTable idents;

   NodeList statements = {nullptr, nullptr};
   bool syntaxError = false;
   bool treeTooDeep = false;
   bool expressionStart = false; // the scanner's next token selects the one-expression rule
   ConsoleParser* currentParser = nullptr;

   U32 breakLineCount = 0;        // line entries counted or stored so far
   // Null outside the emit pass, which makes addBreakLine count without storing.
   Vector<U32>* lineBreakPairs = nullptr; // the emit pass's destination
};

CompilerState& state()
{
   // Built on first use, so a call during static initialisation finds it ready; arena() works the
   // same way.
   static CompilerState sState;
   return sState;
}

DataChunker& arena()
{
   static DataChunker sArena(DataChunker::ChunkSize);
   return sArena;
}
} // namespace

//------------------------------------------------------------------------------------------

void CompilerStringTable::rehash(U32 bucketCount)
{
   // bucketCount must be a power of 2, because the mask below picks the bucket. Entries go in by
   // ascending index, each at the head, which restores the newest-first chains that add relies on.
   mBuckets.setSize(bucketCount);
   for (S32& b : mBuckets)
      b = -1;
   for (U32 i = 0; i < mEntries.size(); i++)
   {
      S32& head = mBuckets[mEntries[i].hash & (bucketCount - 1)];
      mEntries[i].nextInBucket = head;
      head = S32(i);
   }
}

U32 CompilerStringTable::add(const char* text, bool caseSens, bool tag)
{
   // Grown before the search, so there are at least twice as many buckets as entries even after an
   // append. With 128 entries, 256 is less than 2 * 129, and the table goes to 512.
   if (mBuckets.size() < 2 * (mEntries.size() + 1))
      rehash(mBuckets.empty() ? 256 : mBuckets.size() * 2);
   const U32 hash = foldedHash(text);
   // Newer entries sit at the front of a chain; the oldest match keeps the lowest offset.
   S32 found = -1;
   for (S32 i = mBuckets[hash & (mBuckets.size() - 1)]; i >= 0; i = mEntries[U32(i)].nextInBucket)
   {
      const Entry& e = mEntries[U32(i)];
      // A tagged entry's bytes are replaced at run time, so a plain string with the same text
      // needs an entry of its own.
      if (e.hash != hash || e.tag != tag)
         continue;
      const bool same = caseSens ? Platform::strcmp(e.string, text) == 0 : Platform::stricmp(e.string, text) == 0;
      // No break here: the chain runs from newest to oldest, so the last assignment leaves the
      // lowest index.
      if (same)
         found = i;
   }
   if (found >= 0)
      return mEntries[U32(found)].start;

   // The caller's text may be short-lived, like the stack buffers of addIntString and
   // addFloatString, so the entry keeps its own copy.
   const U32 length = U32(Platform::strlen(text));
   Entry e;
   e.string = static_cast<char*>(Compiler::consoleAlloc(length + 1));
   Platform::memcpy(e.string, text, length + 1);
   e.start = mTotalLen;
   e.len = length + 1;
   // A tagged "hi" needs 3 bytes but reserves 7, so the next entry starts 7 bytes further on.
   if (tag && e.len < 7)
      e.len = 7; // room for the byte 1 and a decimal tag id that replace the text at run time
   e.hash = hash;
   e.tag = tag;
   S32& head = mBuckets[hash & (mBuckets.size() - 1)];
   e.nextInBucket = head;
   // Read before the push_back, so the size is the index the new entry is about to get.
   head = S32(mEntries.size());
   mEntries.push_back(e);
   mTotalLen += e.len;
   return e.start;
}

U32 CompilerStringTable::addIntString(S32 value)
{
   char buffer[256];
   Platform::sprintf(buffer, sizeof(buffer), "%d", value);
   return add(buffer);
}

U32 CompilerStringTable::addFloatString(F64 value)
{
   char buffer[256];
   // %g keeps six significant digits, so numbers that print alike share one entry.
   Platform::sprintf(buffer, sizeof(buffer), "%g", value);
   return add(buffer);
}

void CompilerStringTable::reset()
{
   mEntries.clear();
   mBuckets.clear();
   mTotalLen = 0;
}

void CompilerStringTable::build(Vector<char>& out) const
{
   out.setSize(mTotalLen);
   for (const Entry& e : mEntries)
   {
      // Entries lie end to end, so clearing each one's reserved bytes covers the whole block,
      // padding included.
      Platform::memset(&out[e.start], 0, e.len);
      Platform::strcpy(&out[e.start], e.string);
   }
}

void CompilerStringTable::write(Stream& stream) const
{
   stream.write(mTotalLen);
   for (const Entry& e : mEntries)
   {
      // Gives the same bytes as build: a tagged "hi" is written as its 2 characters and 5 zeros.
      const U32 length = U32(Platform::strlen(e.string));
      stream.write(length, e.string);
      for (U32 i = length; i < e.len; i++)
         stream.write(U8(0));
   }
}

void CompilerFloatTable::write(Stream& stream) const
{
   stream.write(mValues.size());
   for (F64 value : mValues)
      stream.write(value);
}

U32 CompilerFloatTable::add(F64 value)
{
   for (U32 i = 0; i < mValues.size(); i++)
      if (mValues[i] == value)
         return i;
   mValues.push_back(value);
   return mValues.size() - 1;
}

U32 CompilerIdentTable::findSlot(StringTableEntry name) const
{
   // Names are hashed and compared by address, so they must come interned. The probe ends only at
   // the name or an empty slot, so the table must be non-empty and never full; add sees to both
   // before calling.
   const U32 mask = mSlots.size() - 1;
   U32 slot = U32((reinterpret_cast<uintptr_t>(name) >> 3) * 2654435761u) & mask;
   while (mSlots[slot] >= 0 && mIdents[U32(mSlots[slot])].name != name)
      slot = (slot + 1) & mask;
   return slot;
}

U32 CompilerIdentTable::add(StringTableEntry name, U32 ip)
{
   // 64 slots serve 32 identifiers; with 32 present, 64 is less than 66 and the table doubles.
   if (mSlots.size() < (mIdents.size() + 1) * 2)
   {
      // Keep the table at most half full.
      const U32 size = mSlots.empty() ? 64 : mSlots.size() * 2;
      mSlots.setSize(size);
      for (S32& slot : mSlots)
         slot = -1;
      // Only the slots are refilled. mIdents keeps its order, so indices already written into code
      // words stay valid.
      for (U32 i = 0; i < mIdents.size(); i++)
         mSlots[findSlot(mIdents[i].name)] = S32(i);
   }
   const U32 slot = findSlot(name);
   if (mSlots[slot] >= 0)
   {
      mIdents[U32(mSlots[slot])].positions.push_back(ip);
      return U32(mSlots[slot]) + 1;
   }
   mIdents.increment();
   CompiledIdent& ident = mIdents.last();
   ident.name = name;
   // The size pass entered this text through precompileIdent, so the search finds it and the table
   // does not grow. A name that pass missed would make the table longer than the block already
   // built, which generate reports as a mismatch.
   ident.offset = Compiler::getGlobalStringTable().add(name, false);
   ident.positions.push_back(ip);
   mSlots[slot] = S32(mIdents.size() - 1);
   // The size after the append is the new index plus 1: the first name gets word 1 while its slot
   // holds 0.
   return mIdents.size();
}

void CompilerIdentTable::write(Stream& stream) const
{
   stream.write(mIdents.size());
   for (U32 i = mIdents.size(); i-- > 0;)
   {
      const CompiledIdent& ident = mIdents[i];
      const Vector<U32>& positions = ident.positions;
      stream.write(ident.offset);
      stream.write(positions.size());
      // There is at least one position, since add records one when it creates the identifier.
      // Positions 5, 9, 12 are written as 5, 12, 9.
      stream.write(positions[0]);
      for (U32 p = positions.size(); p-- > 1;)
         stream.write(positions[p]);
   }
}

void CompilerIdentTable::reset()
{
   mIdents.clear();
   mSlots.clear();
}

StringTableEntry CompiledCode::getIdent(U32 word) const
{
   if (word == 0 || word > identifiers.size())
      return nullptr;
   return identifiers[word - 1].name;
}

void CompiledCode::clear()
{
   globalStrings.clear();
   functionStrings.clear();
   globalFloats.clear();
   functionFloats.clear();
   code.clear();
   lineBreakPairs.clear();
   identifiers.clear();
}

//------------------------------------------------------------------------------------------

namespace Compiler
{
// Equal types have no opcode and give INVALID, as does TypeReqNone as the source.
U32 conversionOp(TypeReq src, TypeReq dst)
{
   switch (src)
   {
   case TypeReqString:
      if (dst == TypeReqUInt)
         return Opcode::STRING_TO_INT;
      if (dst == TypeReqFloat)
         return Opcode::STRING_TO_FLOAT;
      if (dst == TypeReqNone)
         return Opcode::STRING_TO_NONE;
      break;
   case TypeReqFloat:
      if (dst == TypeReqUInt)
         return Opcode::FLOAT_TO_INT;
      if (dst == TypeReqString)
         return Opcode::FLOAT_TO_STRING;
      if (dst == TypeReqNone)
         return Opcode::FLOAT_TO_NONE;
      break;
   case TypeReqUInt:
      if (dst == TypeReqFloat)
         return Opcode::INT_TO_FLOAT;
      if (dst == TypeReqString)
         return Opcode::INT_TO_STRING;
      if (dst == TypeReqNone)
         return Opcode::INT_TO_NONE;
      break;
   default: break;
   }
   return Opcode::INVALID;
}

CompilerStringTable& getGlobalStringTable() { return state().globalStrings; }
CompilerStringTable& getFunctionStringTable() { return state().functionStrings; }
CompilerStringTable& getCurrentStringTable() { return *state().currentStrings; }
CompilerFloatTable& getGlobalFloatTable() { return state().globalFloats; }
CompilerFloatTable& getFunctionFloatTable() { return state().functionFloats; }
CompilerFloatTable& getCurrentFloatTable() { return *state().currentFloats; }
CompilerIdentTable& getIdentTable() { return state().idents; }

void setCurrentTablesToFunction(bool function)
{
   CompilerState& s = state();
   s.currentStrings = function ? &s.functionStrings : &s.globalStrings;
   s.currentFloats = function ? &s.functionFloats : &s.globalFloats;
}

void resetTables()
{
   CompilerState& s = state();
   setCurrentTablesToFunction(false);
   s.globalStrings.reset();
   s.functionStrings.reset();
   s.globalFloats.reset();
   s.functionFloats.reset();
   s.idents.reset();
}

void precompileIdent(StringTableEntry name)
{
   if (name)
      state().globalStrings.add(name, true);
}

U32 compileIdent(StringTableEntry name, U32 ip)
{
   return name ? state().idents.add(name, ip) : 0;
}

void addBreakCount()
{
   state().breakLineCount++;
}

void addBreakLine(S32 line, U32 ip)
{
   CompilerState& s = state();
   // The count rises even when nothing is stored, so generate can compare it with the size pass.
   // The third entry goes to elements 4 and 5.
   const U32 slot = s.breakLineCount++ * 2;
   if (s.lineBreakPairs && slot + 1 < s.lineBreakPairs->size())
   {
      (*s.lineBreakPairs)[slot] = U32(line);
      (*s.lineBreakPairs)[slot + 1] = ip;
   }
}

U32 precompileBlock(StmtNode* block, U32 loopCount)
{
   U32 sum = 0;
   for (StmtNode* walk = block; walk; walk = walk->next)
      sum += walk->precompileStmt(loopCount);
   return sum;
}

U32 compileBlock(StmtNode* block, U32* codeStream, U32 ip, U32 continuePoint, U32 breakPoint)
{
   // Each statement starts at the ip where the one before it ended. It must advance by just what
   // its precompileStmt returned, as the code buffer is sized from that sum.
   for (StmtNode* walk = block; walk; walk = walk->next)
      ip = walk->compileStmt(codeStream, ip, continuePoint, breakPoint);
   return ip;
}

void* consoleAlloc(U32 size)
{
   return arena().alloc(S32(size));
}

void freeArena()
{
   arena().freeBlocks();
}

void noteTreeDepth(U32 depth)
{
   if (depth > MaxTreeDepth)
      state().treeTooDeep = true;
}

bool isTreeTooDeep()
{
   return state().treeTooDeep;
}

void setSyntaxError()
{
   state().syntaxError = true;
}

bool hasSyntaxError()
{
   return state().syntaxError;
}

void addStatement(StmtNode* stmt)
{
   AstBuild::append(state().statements, stmt);
}

StmtNode* getStatementList()
{
   return state().statements.head;
}

ConsoleParser* getCurrentParser()
{
   return state().currentParser;
}

namespace
{
bool runParser(ConsoleParser* parser, const char* fileName, const char* text, bool oneExpression)
{
   CompilerState& s = state();
   // The string tables hold arena copies: they must not outlive the arena.
   resetTables();
   freeArena();
   s.syntaxError = false;
   s.treeTooDeep = false;
   // The old list points into the arena just freed, so it has to be dropped before the grammar
   // appends to it.
   s.statements = {nullptr, nullptr};
   s.expressionStart = oneExpression;

   // Set before parsing because new nodes take their file and line from the current parser.
   s.currentParser = parser;
   parser->setScanBuffer(text, fileName);
   parser->restart(nullptr);
   parser->parse();
   s.currentParser = nullptr;
   // Cleared here too, in case the scanner never asked for it.
   s.expressionStart = false;
   return !s.syntaxError;
}
} // namespace

bool parse(const char* fileName, const char* text)
{
   // The built-in grammars are there from the first compilation on, whoever compiles first.
   ConsoleParser::registerScriptGrammars();
   return runParser(ConsoleParser::getParserForFile(fileName), fileName, text, false);
}

bool parseExpression(const char* text)
{
   ConsoleParser::registerScriptGrammars();
   return runParser(ConsoleParser::getParserForFile(nullptr), nullptr, text, true);
}

bool takeExpressionStart()
{
   const bool start = state().expressionStart;
   state().expressionStart = false;
   return start;
}

bool generate(CompiledCode& out)
{
   CompilerState& s = state();
   out.clear();
   // Offsets must start from 0 with the global tables current, whatever was entered during the
   // parse.
   resetTables();

   s.breakLineCount = 0;
   s.lineBreakPairs = nullptr;
   // The extra word is the closing RETURN; an empty statement list yields that word alone.
   const U32 codeSize = precompileBlock(s.statements.head, 0) + 1;
   const U32 lineCount = s.breakLineCount;

   s.globalStrings.build(out.globalStrings);
   s.functionStrings.build(out.functionStrings);
   s.globalFloats.build(out.globalFloats);
   s.functionFloats.build(out.functionFloats);

   out.code.setSize(codeSize);
   out.lineBreakPairs.setSize(lineCount * 2);
   s.breakLineCount = 0;
   s.lineBreakPairs = &out.lineBreakPairs;
   const U32 lastIp = compileBlock(s.statements.head, out.code.address(), 0, 0, 0);
   // The pointer refers to the caller's record and must not outlive this call.
   s.lineBreakPairs = nullptr;

   // Every string, float and identifier text must have been entered by the size pass: the
   // tables were built before the emit pass.
   bool ok = true;
   if (lastIp != codeSize - 1 || s.breakLineCount != lineCount || s.globalStrings.getTotalLen() != out.globalStrings.size())
   {
      Con::errorf("Compiler::generate - precompile size mismatch, a precompile/compile function pair is "
                  "probably mismatched.");
      ok = false;
   }
   // After a mismatch lastIp may lie past the buffer, so the word is stored only when it fits.
   if (lastIp < codeSize)
      out.code[lastIp] = Opcode::RETURN;
   // Copied out, since compileText empties the table right after generate.
   out.identifiers = s.idents.getIdents();
   return ok;
}

bool compileText(const char* fileName, const char* text, CompiledCode& out, bool afterError)
{
   const bool parsed = parse(fileName, text);
   // Without afterError a failed parse leaves out as it was, not even cleared.
   if (parsed || afterError)
      generate(out);
   // Only now may the tables and then the arena go: generate reads the tree and the string copies
   // from it, while out holds its own data.
   resetTables();
   freeArena();
   return parsed;
}
} // namespace Compiler
