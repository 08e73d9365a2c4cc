// What the interpreter asks of the object system: finding objects by name or id text, their
// namespaces, names and fields, and making and registering the objects that scripts declare.
// The simulation layer installs its implementation when it starts and takes it away when it
// shuts down; tests install fakes. Until one is installed, a system without objects answers:
// nothing is ever found, fields read as "" and every declaration fails as an unknown class.
//
// Scripts reach the same object by the same id text, and the same field of it, again and
// again. The system keeps the recent answers in small direct-mapped tables: object by text
// and object by id, valid while the system's find sequence stands still (it moves whenever an
// object enters or leaves its dictionaries, so a deleted object is never handed out; a walk
// over a thousand objects finds each by its id without the dictionary's lock), and the entry
// of a plain dynamic field by object and name, valid while the field dictionaries' layout
// sequence stands still (it moves whenever an entry or an object goes, or field access
// changes). A system that keeps no find sequence, or finds no field entries, is asked every
// time. The interpreter's fused field accesses keep answers of their own under the same two
// sequences (getFindSequence, SimFieldDictionary::getLayoutSequence).
#pragma once

#include "console/simFieldDictionary.h"
#include "console/textKey.h"
#include "core/stringTable.h"
#include "platform/types.h"
#include <atomic>

class Namespace;
class SimObject;

class ScriptObjectSystem
{
public:
   virtual ~ScriptObjectSystem() = default;

   virtual SimObject* findObject(const char* name) = 0;
   /// findObject of the decimal text of an id (the answer of every text of digits alone).
   virtual SimObject* findObjectById(U32 id);
   /// findObject of an interned name, without interning its text again.
   virtual SimObject* findNamedObject(StringTableEntry name) { return findObject(name); }
   virtual Namespace* getNamespace(SimObject* object) = 0;
   virtual U32 getId(SimObject* object) = 0;
   /// The object's name, "" when unnamed.
   virtual const char* getName(SimObject* object) = 0;
   /// A field's text; array is "" for a plain field.
   virtual const char* getDataField(SimObject* object, StringTableEntry field, const char* array) = 0;
   virtual void setDataField(SimObject* object, StringTableEntry field, const char* array, const char* value) = 0;
   /// The entry of the object's set dynamic field that getDataField and setDataField reach
   /// under that name without an index, to be read and written in place; null for any other
   /// field, which goes through them.
   virtual SimFieldDictionary::Entry* findFieldEntry(SimObject*, StringTableEntry) { return nullptr; }
   /// The object's dynamic fields (null when it has none) and, in layout, a key of what
   /// decides where findFieldEntry looks (the object's class and field access): a field that
   /// findFieldEntry finds in the dynamic fields of one object of a layout, it looks for in
   /// the dynamic fields of every object of that layout, while the layout sequence stands
   /// still. A layout of 0 promises nothing, as a system that keeps no layouts answers.
   virtual SimFieldDictionary* getDynamicFields(SimObject*, uintptr_t* layout)
   {
      *layout = 0;
      return nullptr;
   }

   /// True for a system whose objects are SimObjects that give its answers of getNamespace and
   /// getDynamicFields themselves (getNamespace, getFieldDictionary and getFieldLayout): the
   /// interpreter reads them on the object, without the virtual call.
   bool simObjects() const { return mSimObjects; }

   /// findObject of a text of len characters, from the table of recent answers when it holds
   /// the text.
   SimObject* findObjectCached(const char* text, U32 len) { return findCached(text, len, false); }
   /// findNamedObject of a name of len characters, from the same table.
   SimObject* findNamedObjectCached(StringTableEntry name, U32 len) { return findCached(name, len, true); }
   /// findObjectById, from the table of recent answers by id when it holds the id.
   SimObject* findObjectByIdCached(U32 id)
   {
      if (!mFindSequence)
         return findObjectById(id);
      const IdSlot& slot = mIds[id & (IdSlots - 1)];
      if (slot.object && slot.id == id && slot.sequence == mFindSequence->load(std::memory_order_acquire))
         return slot.object;
      return findByIdAndRemember(id);
   }
   /// findObjectByIdCached's answer when the table of recent answers holds the id under the
   /// find sequence given (never NoFindSequence), else null; no search is made.
   SimObject* recentObjectById(U32 id, U64 sequence) const
   {
      const IdSlot& slot = mIds[id & (IdSlots - 1)];
      return slot.object && slot.id == id && slot.sequence == sequence ? slot.object : nullptr;
   }
   /// findFieldEntry, from the table of recent answers when it holds the object and field.
   SimFieldDictionary::Entry* findFieldEntryCached(SimObject* object, StringTableEntry field)
   {
      FieldSlot& slot = mFields[fieldSlotOf(object, field)];
      if (slot.object == object && slot.field == field && slot.sequence == SimFieldDictionary::getLayoutSequence())
         return slot.entry;
      return findFieldEntryAndRemember(slot, object, field);
   }
   /// The find sequence under which an answer of findObject for a text without '/' holds;
   /// NoFindSequence for a system that keeps none, which no answer is kept under.
   U64 getFindSequence() const
   {
      return mFindSequence ? mFindSequence->load(std::memory_order_acquire) : NoFindSequence;
   }
   static constexpr U64 NoFindSequence = ~U64(0);
   /// Makes the object of a declaration from its argument frame (argv[1] class, argv[2] name,
   /// then the creation arguments), copying the named parent's fields; a datablock flag asks
   /// for a datablock (an existing one of that name is reloaded). Null, after printing why,
   /// when the declaration fails. at is the code position text for messages.
   virtual SimObject* createObject(const char* at, U32 argc, const char** argv, StringTableEntry parent,
                                   bool datablock) = 0;
   /// Registers and places a declared object: a root one in its group or the instant group,
   /// a sub-object into the object whose id is enclosingId. The object's id, or 0 (after
   /// deleting it and printing why) when registration failed.
   virtual U32 registerObject(const char* at, SimObject* object, bool root, U32 enclosingId) = 0;

   /// The system in use: the installed one, or the one without objects.
   static ScriptObjectSystem& get() { return *smCurrent; }
   /// Installs a system (null puts back the one without objects); the caller keeps it alive.
   static void install(ScriptObjectSystem* system);

protected:
   /// Set by a system whose findObject answers for a text without '/' change only when this
   /// count moves; null keeps no answers.
   const std::atomic<U64>* mFindSequence = nullptr;
   /// Set by a system whose objects are SimObjects (simObjects).
   bool mSimObjects = false;

private:
   enum
   {
      FoundSlotBits = 6,
      FoundSlots = 1 << FoundSlotBits,
      FoundKeyMax = 16, ///< characters of the longest text kept
      FieldSlots = 256, ///< a power of two
      IdSlots = 1024,   ///< a power of two: ids are given one by one, so their low bits spread
   };
   /// A text of up to 16 characters as its key words (the second 0 for a text shorter than
   /// nine), and its slot.
   struct FoundKey
   {
      U64 words[2];
      U32 slot;
   };
   struct FoundSlot
   {
      U64 key[2] = {};
      U32 len = 0;
      SimObject* object = nullptr; ///< null for an empty slot
      U64 sequence = 0;
   };
   struct IdSlot
   {
      U32 id = 0;
      SimObject* object = nullptr; ///< null for an empty slot
      U64 sequence = 0;
   };
   struct FieldSlot
   {
      SimObject* object = nullptr;
      StringTableEntry field = nullptr;
      U64 sequence = ~U64(0);
      SimFieldDictionary::Entry* entry = nullptr; ///< null: ask getDataField and setDataField
   };

   static FoundKey foundKey(const char* text, U32 len)
   {
      FoundKey key = {{0, 0}, 0};
      const U32 count = TextKey::make(text, len, key.words);
      key.slot = U32(TextKey::hash(key.words, count, len) >> (64 - FoundSlotBits));
      return key;
   }
   static U32 fieldSlotOf(SimObject* object, StringTableEntry field)
   {
      const U64 hash = (U64(uintptr_t(object)) ^ (U64(uintptr_t(field)) >> 3)) * 0x9E3779B97F4A7C15ull;
      return U32(hash >> 56) & (FieldSlots - 1);
   }
   /// A named text is interned and asked of findNamedObject, which gives the answer findObject
   /// would.
   SimObject* findCached(const char* text, U32 len, bool named)
   {
      if (!mFindSequence || len > FoundKeyMax)
         return named ? findNamedObject(text) : findObject(text);
      const FoundKey key = foundKey(text, len);
      const FoundSlot& slot = mFound[key.slot];
      if (slot.object && slot.key[0] == key.words[0] && slot.key[1] == key.words[1] && slot.len == len &&
          slot.sequence == mFindSequence->load(std::memory_order_acquire))
         return slot.object;
      return findAndRemember(text, len, named, key);
   }
   SimObject* findAndRemember(const char* text, U32 len, bool named, const FoundKey& key);
   SimObject* findByIdAndRemember(U32 id);
   SimFieldDictionary::Entry* findFieldEntryAndRemember(FieldSlot& slot, SimObject* object, StringTableEntry field);

   FoundSlot mFound[FoundSlots];
   IdSlot mIds[IdSlots];
   FieldSlot mFields[FieldSlots];

   static ScriptObjectSystem* smCurrent;
};
