// Script variables. A VariableDictionary is a hash table of variables keyed by interned name:
// one holds the globals ('$' names), one per running script call holds its locals ('%' names).
// An entry keeps an integer, a float and a string form of its value, or points at a native
// variable of a console type bound to it, whose text conversion it then goes through.
// ScriptEvalState is the one global evaluation state: this-object, trace flag, the globals and
// the stack of local frames. Names are interned, so every comparison and hash is by pointer.
// Calls are frequent, so popped frames and removed entries are kept for reuse rather than given
// back to the allocator: a reused frame is empty with 15 buckets, like a new one.
// A frame also keeps, for the code running in it, the entries it has found by slot number
// (the code block numbers the local variables of each function), so a variable is looked up
// by name once per call. Entries never move, and a removed one leaves every slot cache.
// A text value is kept as text; its integer and float forms are worked out when first asked
// for, and short texts live inside the entry.
// A call's arguments and the locals its code makes are bound by slot alone: their entries wait
// outside the hash chains until the dictionary is first searched or walked by name, which most
// calls never do. A frame popped before that keeps them, emptied, for the next call. When the
// call made no other local, its arguments stay bound (named and cached under their slots): the
// next call of a function of the same arguments at that depth, the common case in a loop or a
// recursion, only gives them their values.
#pragma once

#include "console/floatText.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "platform/platform.h"
#include "platform/types.h"
#include <utility>

class CodeBlock;
class Namespace;
class SimObject;
class ScriptEvalState;

class VariableDictionary
{
public:
   struct Entry
   {
      enum Kind
      {
         TypeInternalInt = -3,
         TypeInternalFloat = -2,
         TypeInternalString = -1, // 0 and above: console type id of a bound native variable
      };

      explicit Entry(StringTableEntry name);
      ~Entry();
      /// Storage of deleted entries is kept on a free list for the next new entry.
      static void* operator new(size_t size);
      static void operator delete(void* storage);
      Entry(const Entry&) = delete;
      Entry& operator=(const Entry&) = delete;

      bool isBound() const { return type >= 0; }

      /// Integer form; bound entries convert the text of their value. Always inlined, as
      /// getFloatValue: a float inside the S32 range (cut toward zero) and a text whose numbers
      /// are worked out give theirs without a call.
      __attribute__((always_inline)) U32 getIntValue()
      {
         if (type == TypeInternalInt)
            return ival;
         if (type == TypeInternalFloat && fval > -2147483648.0f && fval < 2147483648.0f)
            return U32(S32(fval));
         return type == TypeInternalString && !numbersStale ? ival : getIntValueSlow();
      }
      /// Float form; bound entries convert the text of their value. Always inlined: the
      /// interpreter's loop is too large for the compiler to inline it there by itself.
      __attribute__((always_inline)) F32 getFloatValue()
      {
         if (type == TypeInternalFloat)
            return fval;
         if (type == TypeInternalInt)
            return F32(ival); // read as unsigned: the integer -1 gives 4294967295
         return type == TypeInternalString && !numbersStale ? fval : getFloatValueSlow();
      }
      /// Text form; integers and floats are formatted into a return buffer.
      const char* getStringValue();
      /// The float an entry holding the text reads as, with the integer it reads as where
      /// integer is given (what parseNumbers makes of the text).
      static F32 floatOfText(const char* text, S32* integer = nullptr);

      void setIntValue(U32 value)
      {
         if (!setIntValueQuickly(value))
            setIntValueSlow(value);
      }
      /// setIntValue where it needs no call (an unbound entry without a heap buffer); false,
      /// with nothing set, otherwise.
      bool setIntValueQuickly(U32 value)
      {
         if (type >= 0 || bufferLen != 0)
            return false;
         ival = value;
         type = TypeInternalInt;
         return true;
      }
      /// setFloatValue where it needs no call (as setIntValueQuickly).
      bool setFloatValueQuickly(F32 value)
      {
         if (type >= 0 || bufferLen != 0)
            return false;
         fval = value;
         type = TypeInternalFloat;
         return true;
      }
      void setFloatValue(F32 value)
      {
         if (type < 0 && bufferLen == 0)
         {
            fval = value;
            type = TypeInternalFloat;
         }
         else
            setFloatValueSlow(value);
      }
      void setStringValue(const char* value);
      /// The same for a text of len bytes (a bound entry's text is measured where it goes). A
      /// short text into an entry without a heap buffer is copied in line. The text kept ends
      /// at len whatever byte stands there in value, so that a reader by its NUL never reads
      /// past the entry's storage.
      void setStringValue(const char* value, U32 len)
      {
         if (type < 0 && len < InlineSize && (bufferLen == 0 || sval == inlineText))
         {
            Platform::memmove(inlineText, value, len);
            inlineText[len] = 0;
            useInlineText(len);
            return;
         }
         setStringValueSlow(value, len);
      }
      /// setStringValue of a text shorter than InlineSize whose storage holds InlineSize bytes
      /// from value: copied as one block, and ended at len. An entry whose text is in line is
      /// never bound (binding drops the text), so that is asked first: a call's argument finds
      /// it so as a rule.
      void setShortText(const char* value, U32 len)
      {
         if (sval == inlineText || (type < 0 && bufferLen == 0))
         {
            Platform::memmove(inlineText, value, InlineSize);
            inlineText[len] = 0;
            useInlineText(len);
            return;
         }
         setStringValueSlow(value, len);
      }
      /// Takes the in-line text of from, unbound, as this unbound entry's own text kept in
      /// line (or none): what setShortText of a copy of that text gives it, and then, where
      /// from's numbers are worked out, setTextNumber or setTextNumbers of them.
      void copyShortTextOf(const Entry& from)
      {
         Platform::memmove(inlineText, from.inlineText, InlineSize);
         useInlineText(from.textLen);
         if (from.numbersStale)
            return;
         ival = from.ival;
         fval = from.textIsNumber ? F32(S32(from.ival)) : from.fval;
         numbersStale = false;
         textIsNumber = from.textIsNumber;
      }
      /// True when copyShortTextOf may copy from into this entry.
      bool takesShortTextOf(const Entry& from) const
      {
         return from.type == TypeInternalString && from.sval == from.inlineText && from.textLen != 0 &&
                (sval == inlineText || (type < 0 && bufferLen == 0));
      }
      /// Records that the text just set is the decimal form of number, whose integer and
      /// float forms are then number's own.
      void setTextNumber(S32 number)
      {
         if (type == TypeInternalString)
         {
            ival = U32(number);
            fval = F32(number);
            numbersStale = false;
            textIsNumber = true;
         }
      }
      /// Records that the text just set reads as integer and real, as another variable whose
      /// text it is found.
      void setTextNumbers(U32 integer, F32 real)
      {
         if (type == TypeInternalString)
         {
            ival = integer;
            fval = real;
            numbersStale = false;
         }
      }
      /// Sets the "%g" text of value, with the numbers it reads as (FloatText::read) known at
      /// once. Unless asText is set, a text without an exponent is kept as the F32 of its
      /// number, which prints the same text and reads as the same integer; the text is then
      /// made only when something reads it. A global's value is kept as text (asText), which
      /// its export writes as a text. A plain text's F32 is worked out in line where
      /// FloatText::plainFloat can.
      void setFloatText(F64 value, bool asText)
      {
         F32 real;
         if (!asText && type < 0 && bufferLen == 0 && FloatText::plainFloat(value, &real))
         {
            fval = real;
            type = TypeInternalFloat;
            return;
         }
         setFloatTextRead(value, asText);
      }
      /// setFloatText of a local's value (asText unset) where that needs no call; false, with
      /// nothing set, for a bound entry, one with a heap buffer and a value that
      /// FloatText::plainFloat leaves to FloatText::read.
      bool setFloatTextQuickly(F64 value)
      {
         F32 real;
         if (type >= 0 || bufferLen != 0 || !FloatText::plainFloat(value, &real))
            return false;
         fval = real;
         type = TypeInternalFloat;
         return true;
      }
      /// Drops the own buffer; the text becomes the shared empty text.
      void freeBuffer();
      /// True while the text lives in a heap buffer of the entry's own (not in line, not the
      /// shared empty text), told without a call.
      bool holdsHeapText() const { return bufferLen != 0 && sval != inlineText; }

      enum
      {
         InlineSize = 16, ///< texts up to 15 characters are kept in the entry
      };

      // The value is ival for an integer, fval for a float and sval for a text, whose ival and
      // fval are its numbers once worked out; the other forms of an integer or a float are
      // derived when asked for. What a read of the value touches comes first, the in-line text
      // right after it: a read as a number takes the first 16 bytes, a read as text the first
      // 48; the name and chain link, read by searches by name, and the bound variable follow.
      S32 type = TypeInternalString;
      U32 ival = 0;
      F32 fval = 0.0f;
      U32 textLen = 0;         // length of a text value (kind TypeInternalString)
      char* sval;              // inlineText, an own heap buffer, or the shared empty text
      bool numbersStale = false; // a text's ival and fval are not worked out yet
      bool textIsNumber = false; // a text is the decimal form of ival, as S32
      U32 bufferLen = 0;       // size recorded for the own buffer; 0 when sval is the empty text
      char inlineText[InlineSize];
      StringTableEntry name; // with its leading '$' or '%'
      Entry* nextEntry = nullptr;
      void* dataPtr = nullptr; // the bound native variable

   private:
      /// Makes the len bytes already copied into inlineText (and their NUL) the string value.
      void useInlineText(U32 len)
      {
         sval = inlineText;
         bufferLen = InlineSize;
         textLen = len;
         numbersStale = true;
         textIsNumber = false;
         type = TypeInternalString;
      }
      /// setFloatText by FloatText::read, which decides every value.
      void setFloatTextRead(F64 value, bool asText);
      bool ownsHeapBuffer() const;
      void parseNumbers();
      U32 getIntValueSlow();
      F32 getFloatValueSlow();
      void setIntValueSlow(U32 value);
      void setFloatValueSlow(F32 value);
      void setStringValueSlow(const char* value, U32 len);
   };

   enum
   {
      MaxPendingLocals = 32, ///< locals bound by slot before the rest go through the chains
   };
   /// Freed entries and frames are kept for reuse, except under the C library's allocator (the
   /// sanitizer build), where each must go back so that a use after free is caught.
#ifdef VELMAR_SYSTEM_ALLOCATOR
   static constexpr bool KeepsFreed = false;
#else
   static constexpr bool KeepsFreed = true;
#endif

   struct HashTable
   {
      Entry** data;              // chain heads
      S32 size;                  // bucket count in use
      S32 count;                 // variables in the chains
      VariableDictionary* owner; // the dictionary that made the table and alone frees it
      U32 usedBuckets;           // bit i: bucket i may hold entries (tables of at most 32 buckets)
      U32 pendingCount;          // locals bound by slot and not yet in the chains
      U32 keptCount;             // pending entries from the first that are all there, at least
      Entry* pending[MaxPendingLocals]; // then emptied entries kept for reuse, or null
   };

   enum
   {
      InitialBuckets = 15,
      /// Texts up to this length also set the integer and float forms; longer ones set 0.
      MaxNumericTextLength = 255,
   };

   explicit VariableDictionary(ScriptEvalState* state);
   /// A frame that shares the table of another dictionary.
   VariableDictionary(ScriptEvalState* state, VariableDictionary* shareTableOf);
   ~VariableDictionary();
   VariableDictionary(const VariableDictionary&) = delete;
   VariableDictionary& operator=(const VariableDictionary&) = delete;

   Entry* lookup(StringTableEntry name);
   /// The entry of a call's argument, cached under its slot: a new one while the dictionary
   /// holds no variable yet (it joins the chains when the dictionary is next searched by name),
   /// else add's. The caller sets its value at once: a kept entry comes with its old one.
   Entry* bindArgument(U32 slot, StringTableEntry name)
   {
      HashTable& table = *hashTable;
      const U32 count = table.pendingCount;
      Entry* const kept = count < MaxPendingLocals ? table.pending[count] : nullptr;
      if (!kept || table.count != 0 || slot >= mSlotCapacity)
         return findLocal(slot, name, true);
      // A name given twice binds one variable, as add would.
      for (U32 i = 0; i < count; i++)
         if (table.pending[i]->name == name)
            return findLocal(slot, name, true);
      table.pendingCount = count + 1;
      kept->name = name;
      mSlots[slot] = kept;
      if (slot >= mSlotsUsed)
         mSlotsUsed = slot + 1;
      return kept;
   }
   /// bindArgument of argument index of a call into a frame just pushed (pushFrame) whose
   /// arguments before it were all bound this way: the kept entry at that index, or null
   /// when there is none, the slot cache lacks the room or an earlier argument has the name
   /// (bindArgument then binds this one and the rest).
   Entry* bindKeptArgument(U32 index, StringTableEntry name)
   {
      HashTable& table = *hashTable;
      Entry* const kept = table.pending[index];
      if (!kept || index >= mSlotCapacity)
         return nullptr;
      for (U32 i = 0; i < index; i++)
         if (table.pending[i]->name == name)
            return nullptr;
      kept->name = name;
      mSlots[index] = kept;
      table.pendingCount = index + 1;
      mSlotsUsed = index + 1;
      return kept;
   }
   /// True when a frame just pushed (pushFrame), whose slot cache holds at least count slots
   /// (reserveSlots), keeps an entry at each of the first count places: bindKept binds a plain
   /// call's arguments (distinct local names) into them without the checks of
   /// bindKeptArgument.
   bool holdsKeptArguments(U32 count) const
   {
      // A frame just pushed holds no variable yet. The entries it kept may have gaps (those
      // a search by name gave to the chains are gone): keptCount counts none past one.
      return count <= hashTable->keptCount;
   }
   /// bindKeptArgument of the arguments from first to count of such a call, named by names,
   /// with setValue(entry, index) giving each its value; the index of the first whose value
   /// setValue did not set (returning false), named and cached all the same, else count. With
   /// named, the arguments are bound already (keepsArguments) and only get their values. The
   /// kept entries and the slot cache are read once: the values' stores could otherwise be
   /// taken to change where they are.
   template <class SetValue>
   __attribute__((always_inline)) U32 bindKept(U32 first, U32 count, const StringTableEntry* names, bool named,
                                               SetValue setValue)
   {
      Entry* const* const kept = hashTable->pending;
      Entry** const slots = mSlots;
      if (!named)
      {
         hashTable->pendingCount = count;
         mSlotsUsed = count;
         mBoundArguments = count;
         mBoundNames = names;
         mBoundNamesAge = smArgumentNamesForgotten;
      }
      for (U32 i = first; i < count; i++)
      {
         Entry* const entry = kept[i];
         if (!named)
         {
            entry->name = names[i];
            slots[i] = entry;
         }
         if (!setValue(entry, i))
            return i;
      }
      return count;
   }
   /// True when a frame just pushed for a call (ScriptEvalState::pushCallFrame) still holds
   /// count arguments bound under these names (a code block's, which stay as they are while
   /// the block lives), left so by the last call at its depth: bindKept then only gives them
   /// their values. Otherwise the frame is emptied of such arguments, ready for any binding.
   __attribute__((always_inline)) bool keepsArguments(U32 count, const StringTableEntry* names)
   {
      if (__builtin_expect(mBoundNames == names && mBoundArguments == count &&
                              mBoundNamesAge == smArgumentNamesForgotten,
                           true))
         return true;
      unbindKeptArguments();
      return false;
   }
   /// Told where a code block's argument names are freed or made anew: no frame takes the
   /// arguments it keeps bound as bound under names at their address any more.
   static void forgetArgumentNames() { smArgumentNamesForgotten++; }
   /// Empties a frame just pushed that still holds the arguments the last call at its depth
   /// left bound: any frame but a plain call's, which asks keepsArguments instead.
   void unbindKeptArguments()
   {
      if (mBoundArguments)
         unbindArguments();
   }
   /// The local of the running code's slot, found or (with create) made by name the same way
   /// and cached under the slot; null when missing.
   Entry* findLocal(U32 slot, StringTableEntry name, bool create);
   /// The entry of the name, made when missing.
   Entry* add(StringTableEntry name);
   void remove(Entry* entry);
   /// Frees every entry; the bucket count goes back to 15 (the bucket array keeps its size).
   /// A frame whose variables never joined the chains keeps its entries for the next call, and
   /// a call's frame that holds its arguments alone keeps them bound (keepsArguments). Always
   /// inlined, as the frame's pop that makes it.
   __attribute__((always_inline)) void reset()
   {
      HashTable& table = *hashTable;
      if (__builtin_expect(!KeepsFreed || table.count != 0 || table.size != InitialBuckets, false))
      {
         resetChains();
         return;
      }
      // A pending entry can hold a heap text only if one was made since the frame was pushed:
      // kept entries hold none.
      const bool heapTexts = smHeapTextsMade != mHeapTextsAtPush;
      // A call that made no local but its arguments leaves them bound for the next call at
      // this depth (keepsArguments), their heap texts freed.
      if (__builtin_expect(mBoundArguments != 0 && table.pendingCount == mBoundArguments &&
                              mSlotsUsed == mBoundArguments,
                           true))
      {
         if (__builtin_expect(heapTexts, false))
            freePendingBuffers(0, mBoundArguments);
         return;
      }
      mBoundArguments = 0;
      // Locals bound by slot leave no removal count behind: only the globals' count is read,
      // and no global is ever bound by slot.
      clearSlots();
      releasePending(heapTexts);
      table.usedBuckets = 0;
   }

   /// The value text, or "" for a missing variable (with a warning while
   /// $Con::warnUndefinedVariables is set).
   const char* getVariable(StringTableEntry name, bool* found = nullptr);
   void setVariable(StringTableEntry name, const char* value);
   /// Binds a native variable of a console type; a name without '$' gets one.
   void addVariable(const char* name, S32 type, void* dataPtr);

   /// Removes every variable whose name (with its sigil) matches the wildcard pattern without
   /// case, bound variables included.
   void deleteVariables(const char* pattern);

   /// The next completion among the variable names; null when there is none.
   const char* tabComplete(const char* prevText, S32 baseLen, bool fForward);

   /// The entry cached under a slot of the running code, or null.
   Entry* getSlot(U32 slot) const { return slot < mSlotCapacity ? mSlots[slot] : nullptr; }
   void setSlot(U32 slot, Entry* entry)
   {
      if (slot >= mSlotCapacity)
         growSlots(slot);
      mSlots[slot] = entry;
      if (slot >= mSlotsUsed)
         mSlotsUsed = slot + 1;
   }
   /// Makes the slot cache hold at least count slots (count at least 1), before a run that
   /// reads slots below count without a bound check (getSlots).
   void reserveSlots(U32 count)
   {
      if (__builtin_expect(count > mSlotCapacity, false))
         growSlots(count - 1);
   }
   /// The slot cache and its size, for a reader that keeps them while no slot is added. Once
   /// the cache is made, the place before its first slot is null: a reader may index it with
   /// slot -1 for "no slot".
   Entry* const* getSlots() const { return mSlots; }
   U32 getSlotCapacity() const { return mSlotCapacity; }
   /// Drops entry from the slot cache.
   void forgetSlot(Entry* entry);
   /// Advances whenever a variable of this dictionary is removed.
   U32 getRemovals() const { return mRemovals; }

   S32 getCount() const { return hashTable->count + S32(hashTable->pendingCount); }
   S32 getBucketCount() const { return hashTable->size; }
   /// Calls fn on every entry, bucket by bucket.
   template <class Fn> void forEach(Fn fn)
   {
      insertPending();
      for (S32 i = 0; i < hashTable->size; i++)
         for (Entry* walk = hashTable->data[i]; walk; walk = walk->nextEntry)
            fn(walk);
   }

   HashTable* hashTable;
   ScriptEvalState* exprState;
   StringTableEntry scopeName = nullptr;    // function of this frame; null for globals and files
   Namespace* scopeNamespace = nullptr;
   CodeBlock* code = nullptr;               // reserved for the interpreter: running code block
   U32 ip = 0;                              // reserved for the interpreter: call or break position

private:
   /// Empties a frame whose arguments the last call at its depth left bound.
   void unbindArguments()
   {
      mBoundArguments = 0;
      clearSlots();
      hashTable->pendingCount = 0;
   }
   /// Puts the pending arguments into the chains, in the order they were bound.
   void insertPending()
   {
      if (hashTable->pendingCount)
         insertPendingSlow();
   }
   void insertPendingSlow();
   /// The entry of the name among the locals bound by slot, or null.
   Entry* findPending(StringTableEntry name) const;
   /// A new local bound by slot, from the kept entries when there is one.
   Entry* addPending(StringTableEntry name);
   /// Puts a new entry at the head of its chain.
   void link(Entry* entry);
   void growTable();
   void clearSlots()
   {
      // A frame uses a few slots as a rule: up to four are cleared by four stores in place of
      // a library call (a used cache holds at least MinSlotCapacity slots, and those past
      // mSlotsUsed are null already).
      if (mSlotsUsed > 4)
      {
         for (U32 i = 0; i < mSlotsUsed; i++)
            mSlots[i] = nullptr;
      }
      else if (mSlotsUsed)
      {
         mSlots[0] = nullptr;
         mSlots[1] = nullptr;
         mSlots[2] = nullptr;
         mSlots[3] = nullptr;
      }
      mSlotsUsed = 0;
   }
   /// Locals still pending were never in the chains: they are kept for the next frame, which
   /// empties them (their heap texts go now, when any may hold one), or freed where freed
   /// storage must go back.
   void releasePending(bool heapTexts)
   {
      HashTable& table = *hashTable;
      const U32 count = table.pendingCount;
      table.pendingCount = 0;
      if (!KeepsFreed)
      {
         deletePending(count);
         return;
      }
      if (!heapTexts)
         return;
      // Most locals hold numbers or short texts: the loop that finds none with a heap text
      // makes no call, and keeps no register for one.
      for (U32 i = 0; i < count; i++)
      {
         const Entry* const entry = table.pending[i];
         if (__builtin_expect(entry->holdsHeapText(), false))
         {
            freePendingBuffers(i, count);
            return;
         }
      }
   }
   /// releasePending's freeing of the heap texts of the pending entries from first to count.
   void freePendingBuffers(U32 first, U32 count);
   /// releasePending where freed storage goes back: the count pending entries are deleted.
   void deletePending(U32 count);
   /// reset of a dictionary with variables in the chains.
   void resetChains();
   /// Makes room for the slot in the slot cache.
   void growSlots(U32 slot);

   enum
   {
      MinSlotCapacity = 16, ///< slots of a slot cache when first made
   };
   Entry** mSlots = nullptr; // slot cache, after a null place; every slot from mSlotsUsed on is null
   U32 mSlotCapacity = 0;
   U32 mSlotsUsed = 0;
   U32 mRemovals = 0;
   U32 mHeapTextsAtPush = 0; // smHeapTextsMade when the frame was pushed
   /// Arguments that bindKept bound, as the first pending entries under the first slots, while
   /// nothing else was bound: kept so by reset (keepsArguments). 0 otherwise.
   U32 mBoundArguments = 0;
   const StringTableEntry* mBoundNames = nullptr; // their names
   U32 mBoundNamesAge = 0; // smArgumentNamesForgotten when they were bound
   /// Advances whenever a code block's argument names are freed or made anew (forgetArgumentNames):
   /// arguments bound before under names at the same address are bound anew.
   static U32 smArgumentNamesForgotten;
   /// Counts the heap texts entries are given, so that a frame popped with none made since it
   /// was pushed skips the look for them among its entries.
   static U32 smHeapTextsMade;
   friend class ScriptEvalState;
};

/// The stack of local frames, innermost last. Its storage past the top keeps, at each depth,
/// the frame last popped there with a table of its own, emptied, for the next frame pushed at
/// that depth (null where there is none): a call takes its frame with one load.
class FrameStack
{
public:
   FrameStack() = default;
   FrameStack(const FrameStack&) = delete;
   FrameStack& operator=(const FrameStack&) = delete;

   U32 size() const { return mCount; }
   bool empty() const { return mCount == 0; }
   VariableDictionary* last() const { return mFrames[mCount - 1]; }
   VariableDictionary* operator[](U32 i) const { return mFrames[i]; }
   VariableDictionary* const* begin() const { return mFrames; }
   VariableDictionary* const* end() const { return mFrames + mCount; }

private:
   friend class ScriptEvalState;
   VariableDictionary** mFrames = nullptr;
   U32 mCount = 0;    // frames on the stack
   U32 mCapacity = 0; // slots of mFrames; those from mCount on hold spare frames or null
};

class ScriptEvalState
{
public:
   ScriptEvalState();
   /// Pops every frame before the globals go.
   ~ScriptEvalState();
   ScriptEvalState(const ScriptEvalState&) = delete;
   ScriptEvalState& operator=(const ScriptEvalState&) = delete;

   /// A new frame with a table of its own.
   VariableDictionary* pushFrame(StringTableEntry frameName, Namespace* ns)
   {
      VariableDictionary* const frame = pushCallFrame(frameName, ns);
      frame->unbindKeptArguments();
      return frame;
   }
   /// pushFrame of a call's frame, which may still hold the arguments the last call at its
   /// depth left bound: the caller asks keepsArguments, which empties it when they are not the
   /// call's own.
   __attribute__((always_inline)) VariableDictionary* pushCallFrame(StringTableEntry frameName, Namespace* ns)
   {
      VariableDictionary* frame;
      if (stack.mCount >= stack.mCapacity || !(frame = stack.mFrames[stack.mCount]))
         frame = newFrame();
      stack.mCount++;
      frame->scopeName = frameName;
      frame->scopeNamespace = ns;
      frame->code = nullptr;
      frame->ip = 0;
      frame->mHeapTextsAtPush = VariableDictionary::smHeapTextsMade;
      return frame;
   }
   /// Removes and deletes the innermost frame (one with a table of its own is emptied and
   /// kept for the next frame at its depth). Always inlined: every script call pops one.
   __attribute__((always_inline)) void popFrame()
   {
      if (stack.empty())
         return;
      VariableDictionary*& frame = stack.mFrames[--stack.mCount];
      if (__builtin_expect(!VariableDictionary::KeepsFreed || frame->hashTable->owner != frame, false))
      {
         delete frame;
         frame = nullptr;
         return;
      }
      frame->reset();
   }
   /// Pushes a frame its caller owns (a leaf function's), in place of the spare frame kept at
   /// this depth, which popOwnFrame puts back: false, with nothing pushed, where the stack has
   /// not yet made its place at this depth.
   bool pushOwnFrame(VariableDictionary* frame, StringTableEntry frameName, Namespace* ns, VariableDictionary** spare)
   {
      if (__builtin_expect(stack.mCount >= stack.mCapacity, false))
         return false;
      *spare = stack.mFrames[stack.mCount];
      stack.mFrames[stack.mCount++] = frame;
      frame->scopeName = frameName;
      frame->scopeNamespace = ns;
      frame->mHeapTextsAtPush = VariableDictionary::smHeapTextsMade;
      return true;
   }
   /// Pops the frame pushOwnFrame pushed, emptied as popFrame empties one, and puts the spare
   /// frame of its depth back.
   __attribute__((always_inline)) void popOwnFrame(VariableDictionary* spare)
   {
      VariableDictionary*& place = stack.mFrames[--stack.mCount];
      VariableDictionary* const frame = place;
      place = spare;
      frame->reset();
   }
   /// A new frame that shares the table of the frame at that index.
   void pushFrameRef(S32 stackIndex);

   SimObject* thisObject = nullptr;
   bool traceOn = false;
   VariableDictionary globalVars;
   FrameStack stack;

private:
   /// The place above the top made, holding a new frame with a table of its own.
   VariableDictionary* newFrame();
   /// The place above the top made and emptied of its spare frame.
   VariableDictionary*& freePlace();
};

extern ScriptEvalState gEvalState;

/// Bound to $Con::warnUndefinedVariables: reading an undefined global prints a warning.
extern bool gWarnUndefinedScriptVariables;
