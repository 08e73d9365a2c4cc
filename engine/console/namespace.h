// Namespaces hold the functions of the script world: the global namespace, one per
// script-visible class and one per script-declared class name, each linked to a parent that
// lookups continue into. Each namespace caches one open-addressing table of every function
// visible from it (its own and its parents'); any change anywhere advances one global sequence
// and frees every table in one step, and tables are rebuilt lazily at the next lookup.
// Packages stack alternative definitions: activating one moves its definitions into the base
// namespace that callers hold and pushes the replaced ones one layer behind it, where lookups
// of the functions the package does not redefine, and calls of "Parent", still find them.
// Namespaces and entries are never freed.
#pragma once

#include "core/stringTable.h"
#include "core/vector.h"
#include "platform/types.h"

class AbstractClassRep;
class CodeBlock;
class ScriptEvalState;
class SimObject;
class VariableDictionary;
struct FloatLeaf;

// The five kinds of native console function. argv[0] is the function name; for methods argv[1]
// is the object's id; all values are texts.
typedef const char* (*StringCallback)(SimObject* obj, S32 argc, const char* argv[]);
typedef S32 (*IntCallback)(SimObject* obj, S32 argc, const char* argv[]);
typedef F32 (*FloatCallback)(SimObject* obj, S32 argc, const char* argv[]);
typedef void (*VoidCallback)(SimObject* obj, S32 argc, const char* argv[]);
typedef bool (*BoolCallback)(SimObject* obj, S32 argc, const char* argv[]);

class Namespace
{
public:
   enum
   {
      MaxActivePackages = 512,
   };

   struct Entry
   {
      enum Kind
      {
         InvalidFunctionType = -1, // while unset
         ScriptFunctionType,
         StringCallbackType,
         IntCallbackType,
         FloatCallbackType,
         VoidCallbackType,
         BoolCallbackType,
      };

      /// Runs the entry: a script function through the interpreter, a callback after the
      /// argument-count check, its result as text.
      const char* execute(S32 argc, const char** argv, ScriptEvalState* state);
      /// True for a script function with a body: a call runs its code.
      bool isScriptWithBody() const { return mType == ScriptFunctionType && mFunctionOffset && mCode; }

      Namespace* mNamespace;   // the namespace that holds the entry now
      Entry* mNext;
      StringTableEntry mFunctionName;
      S32 mType;
      S32 mMinArgs;            // counts include the function name; 0 = no minimum
      S32 mMaxArgs;            // 0 = no maximum
      const char* mUsage;      // null for script functions
      StringTableEntry mPackage;
      CodeBlock* mCode;        // script functions: the code block, holding one reference
      U32 mFunctionOffset;     // script functions: start of the function in the code; 0 = no code
      bool mPlainArguments;    // script functions: every argument a plain local of its own name
      const StringTableEntry* mArgumentNames; // script functions: the argument names, in mCode
      /// Script functions: a leaf function (CodeBlock::isLeafFunction), run in a frame of its
      /// own (mLeafFrame, which mCode owns; made at its first such run).
      bool mLeaf;
      mutable VariableDictionary* mLeafFrame;
      /// Script functions: a leaf whose body only works out floats, as steps (FloatLeaf, which
      /// mCode owns); null for any other function.
      const FloatLeaf* mFloatLeaf;
      union
      {
         StringCallback mStringCallbackFunc;
         IntCallback mIntCallbackFunc;
         FloatCallback mFloatCallbackFunc;
         VoidCallback mVoidCallbackFunc;
         BoolCallback mBoolCallbackFunc;
      } cb;
   };

   StringTableEntry mName;      // null for the global namespace
   StringTableEntry mPackage;   // null for a base namespace
   Namespace* mParent;
   Namespace* mNext;            // global list, newest first
   AbstractClassRep* mClassRep;
   S32 mRefCountToParent;       // class links that hold the parent link
   Entry* mEntryList;           // newest first
   Entry** mHashTable;          // lookup table of every function visible from here
   U32 mHashSize;               // always odd
   S32 mHashSequence;           // global sequence when the table was built; -1 before the first

   /// The entry of that name in this namespace's own list, cleared for reuse, or a new one at
   /// the head of the list.
   Entry* createLocalEntry(StringTableEntry name);
   /// Defines a script function at an offset of a code block, taking a reference to the block.
   void addFunction(StringTableEntry name, CodeBlock* cb, U32 functionOffset);
   void addCommand(StringTableEntry name, StringCallback cb, const char* usage, S32 minArgs, S32 maxArgs);
   void addCommand(StringTableEntry name, IntCallback cb, const char* usage, S32 minArgs, S32 maxArgs);
   void addCommand(StringTableEntry name, FloatCallback cb, const char* usage, S32 minArgs, S32 maxArgs);
   void addCommand(StringTableEntry name, VoidCallback cb, const char* usage, S32 minArgs, S32 maxArgs);
   void addCommand(StringTableEntry name, BoolCallback cb, const char* usage, S32 minArgs, S32 maxArgs);

   /// The first entry of that name here, then in the parent, and so on.
   Entry* lookupRecursive(StringTableEntry name);
   /// The visible entry of that name, through the lookup table; null when none.
   Entry* lookup(StringTableEntry name);
   /// Every visible entry, sorted by function name without case.
   void getEntryList(Vector<Entry*>* entries);
   /// The next completion among the visible function names; null when there is none.
   const char* tabComplete(const char* prevText, S32 baseLen, bool fForward);

   bool classLinkTo(Namespace* parent);
   bool unlinkClass(Namespace* parent);
   /// Drops the code block references of this namespace's entries.
   void clearEntries();

   /// The namespace of that exact (name, package) pair, made and put at the head of the global
   /// list when missing.
   static Namespace* find(StringTableEntry name, StringTableEntry package = nullptr);
   static Namespace* global();
   /// The visible entry named by the text of len characters (without regard to case), as a
   /// call by name finds it; null when none. The answers for short texts are kept in a small
   /// table of their own while the lookup sequence stands still.
   Entry* findFunction(const char* text, U32 len);
   /// findFunction of the global namespace.
   static Entry* findGlobalFunction(const char* text, U32 len) { return global()->findFunction(text, len); }
   /// Head of the list of every namespace, newest first (follow mNext).
   static Namespace* getNamespaceList();
   static void init();
   /// Drops every namespace entry's reference to its code block (console shut-down), so the
   /// code blocks that only their functions kept alive are freed.
   static void shutdown();
   /// Advances the global lookup sequence and frees every lookup table.
   static void trashCache();
   static S32 getCacheSequence() { return smCacheSequence; }

   static void activatePackage(StringTableEntry name);
   static void deactivatePackage(StringTableEntry name);
   static bool isPackage(StringTableEntry name);
   static U32 getActivePackagesCount();
   static StringTableEntry getActivePackage(U32 index);
   /// Deactivates every package, remembering them; relinkPackages activates them again in
   /// their old order. Function declarations are bracketed by the two.
   static void unlinkPackages();
   static void relinkPackages();

private:
   static S32 smCacheSequence; ///< the global lookup sequence
   Namespace();
   void buildHashTable();
   /// The namespace reached by stepping to the parent while it has this namespace's name: the
   /// bottom of this namespace's package layers.
   Namespace* bottomLayer();
   Entry* addCommandEntry(StringTableEntry name, const char* usage, S32 minArgs, S32 maxArgs, S32 kind);
   static void swapEntryLists(Namespace* a, Namespace* b);
};
