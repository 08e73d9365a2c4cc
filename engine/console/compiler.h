// The script compiler: drives a grammar over a text to build the syntax tree, then turns the
// tree into code words in two passes (size, then emit) and collects what the code refers to
// into tables: strings, floats, line entries and identifiers. The result is a plain
// CompiledCode record that a code block takes over or writes to a compiled file.
//
// Code words never hold addresses. An identifier (variable, field, function, namespace,
// package, argument or parent name) is written as its 1-based index into the identifier
// table of the result, 0 meaning none; every identifier's text is also in the global string
// table, so a compiled file can name it by string offset and its reader can rebuild the same
// indices.
#pragma once

#include "platform/types.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "console/ast.h"

struct ConsoleParser;
class Stream;

/// Strings of one table: every entry sits at a fixed byte offset of the built block.
class CompilerStringTable
{
public:
   /// Offset of text; an entry with the same tag flag and text (compared with or without case)
   /// is reused, otherwise one is appended.
   U32 add(const char* text, bool caseSens = true, bool tag = false);
   /// "%d" and "%g" of the number, added case-sensitively and untagged.
   U32 addIntString(S32 value);
   U32 addFloatString(F64 value);
   void reset();
   /// The byte block: every entry NUL-terminated at its offset (tagged entries padded to 7).
   void build(Vector<char>& out) const;
   /// Compiled-file form: U32 total size, then every entry's reserved bytes in order.
   void write(Stream& stream) const;
   U32 getTotalLen() const { return mTotalLen; }

private:
   struct Entry
   {
      char* string; // arena copy
      U32 start;
      U32 len;      // reserved bytes: strlen + 1, at least 7 for a tagged string
      U32 hash;     // of the text folded to lower case
      bool tag;
      S32 nextInBucket; // entry index, -1 at the end
   };
   Vector<Entry> mEntries;
   Vector<S32> mBuckets; // first entry index per bucket, -1 for none; a power of 2, at least
                         // half as many as entries
   U32 mTotalLen = 0;

   void rehash(U32 bucketCount);
};

class CompilerFloatTable
{
public:
   /// Index of an equal value (exact comparison), else of a newly appended one.
   U32 add(F64 value);
   void reset() { mValues.clear(); }
   void build(Vector<F64>& out) const { out = mValues; }
   /// Compiled-file form: U32 count, then the values.
   void write(Stream& stream) const;
   U32 getCount() const { return mValues.size(); }

private:
   Vector<F64> mValues;
};

/// One identifier of a compiled unit: its interned name, its offset in the global string
/// table and the code positions that name it.
struct CompiledIdent
{
   StringTableEntry name;
   U32 offset;
   Vector<U32> positions; // in emit order
};

class CompilerIdentTable
{
public:
   /// Records that the word at ip names name; the identifier's 1-based index.
   U32 add(StringTableEntry name, U32 ip);
   void reset();
   /// Compiled-file form: U32 identifier count, then per identifier (newest first) its U32
   /// global string offset, U32 position count and the positions (the first one recorded,
   /// then the others newest first). The code words at those positions are written as 0.
   void write(Stream& stream) const;
   const Vector<CompiledIdent>& getIdents() const { return mIdents; }

private:
   Vector<CompiledIdent> mIdents;
   Vector<S32> mSlots; // open addressing by name pointer: identifier index or -1; a power of 2
   U32 findSlot(StringTableEntry name) const;
};

/// Everything a compilation produces, named as the code block keeps it.
struct CompiledCode
{
   Vector<char> globalStrings;   // strings of the top-level code
   Vector<char> functionStrings; // strings of function bodies
   Vector<F64> globalFloats;
   Vector<F64> functionFloats;
   Vector<U32> code;             // the code words; the last is RETURN
   Vector<U32> lineBreakPairs;   // (line, ip) per line entry, in emit order
   Vector<CompiledIdent> identifiers; // code word k > 0 at a listed position names identifiers[k - 1]

   U32 getCodeSize() const { return code.size(); }
   U32 getLineBreakPairCount() const { return lineBreakPairs.size() / 2; }
   /// The name an identifier word stands for; null for 0 or an index past the table.
   StringTableEntry getIdent(U32 word) const;
   void clear();
};

namespace Compiler
{
// Conversion opcode from one produced type to a requested one; INVALID for no conversion.
U32 conversionOp(TypeReq src, TypeReq dst);

// Tables of the compilation in progress.
CompilerStringTable& getGlobalStringTable();
CompilerStringTable& getFunctionStringTable();
CompilerStringTable& getCurrentStringTable();
CompilerFloatTable& getGlobalFloatTable();
CompilerFloatTable& getFunctionFloatTable();
CompilerFloatTable& getCurrentFloatTable();
CompilerIdentTable& getIdentTable();
/// Makes the function tables current (inside a function's size pass) or the global ones.
void setCurrentTablesToFunction(bool function);
/// Empties every table; the global ones become current.
void resetTables();

/// Size pass: the identifier's text goes into the global strings (case-sensitively).
void precompileIdent(StringTableEntry name);
/// Emit pass: the word for an identifier at ip (its table index; 0 for null).
U32 compileIdent(StringTableEntry name, U32 ip);

/// Line entries: counted in the size pass, stored in the emit pass.
void addBreakCount();
void addBreakLine(S32 line, U32 ip);

U32 precompileBlock(StmtNode* block, U32 loopCount);
U32 compileBlock(StmtNode* block, U32* codeStream, U32 ip, U32 continuePoint, U32 breakPoint);

/// Arena of the syntax tree and literal copies; freed whole between compilations.
void* consoleAlloc(U32 size);
void freeArena();

/// Deepest expression tree the passes are asked to walk, as deep as the parser's own stack
/// allows nesting; left-associative chains (a + b + c ...) are refused beyond it too.
const U32 MaxTreeDepth = 10000;
/// Records the depth of a new node; a tree deeper than MaxTreeDepth is remembered until the
/// grammar asks.
void noteTreeDepth(U32 depth);
/// True once a node deeper than MaxTreeDepth was built in this parse.
bool isTreeTooDeep();

// Parse results.
void setSyntaxError();
bool hasSyntaxError();
/// Appends a completed top-level declaration (or a chain of them) to the statement list.
void addStatement(StmtNode* stmt);
StmtNode* getStatementList();
/// The grammar that builds the tree now; nodes take their file and line from it.
ConsoleParser* getCurrentParser();

/// Parses text with the grammar chosen by fileName (the default grammar for null; the
/// built-in grammars are registered first when nobody has). The arena and the statement list
/// start empty. True when no syntax error was reported; the declarations completed before an
/// error stay in the statement list either way.
bool parse(const char* fileName, const char* text);
/// Parses text with the default grammar as one expression and nothing else: the statement
/// list then holds one return statement of that expression. Anything more (a second
/// statement, a ';', a declaration) is a syntax error. The result is parse's.
bool parseExpression(const char* text);
/// True once, for the default grammar's scanner at the first token of parseExpression's text.
bool takeExpressionStart();
/// Size and emit passes over the statement list into out, the last word RETURN. False, with
/// the size-mismatch error, when the passes disagree.
bool generate(CompiledCode& out);
/// parse, then generate; after a syntax error only when afterError is set (the completed
/// declarations of a text run at once). The arena is freed afterwards. The result is parse's.
bool compileText(const char* fileName, const char* text, CompiledCode& out, bool afterError = true);
} // namespace Compiler
