// SimObject: the base of every object that script can name, find, inspect, save and delete.
// An object joins the simulation by registerObject, which gives it an id (8195 upward, or a
// datablock id from 3), enters it into the id and name dictionaries and calls onAdd; it leaves
// by unregisterObject, which undoes all of that, takes it out of its group, tells its watchers
// and cancels its pending events. deleteObject unregisters at once and destroys the object;
// while a call on the object is running (SimObjectUse) the memory stays until the outermost
// call returns, so code that called script checks isRegistered before going on.
//
// Fields come in two kinds: static fields declared by the class description (offsets into the
// object, typed by console types) and dynamic fields kept per object as text in a
// SimFieldDictionary. getDataField and setDataField reach both, static ones first.
#pragma once

#include "console/consoleObject.h"
#include "console/simDictionary.h"
#include "console/simFieldDictionary.h"
#include "core/stringTable.h"
#include "platform/types.h"

class LightManager;
class Namespace;
class SimDataBlock;
class SimEvent;
class SimGroup;
class Stream;

class SimObject : public ConsoleObject
{
   typedef ConsoleObject Parent;
   friend class SimIdDictionary;
   friend class SimNameDictionary;
   friend class SimGroup;
   friend class SimSet;
   friend class SimEventQueue;

public:
   enum Flags
   {
      FlagDeleted = 0x01,             // deleteObject ran
      FlagRemoved = 0x02,             // unregisterObject ran
      FlagRemoving = 0x04,            // unregisterObject is running
      FlagAdded = 0x08,               // between onAdd and onRemove
      FlagSelected = 0x10,            // chosen in an editor
      FlagExpanded = 0x20,            // shown expanded in a tree view; outlives the tree's items
      FlagStaticFieldAccess = 0x40,   // getDataField and setDataField reach declared fields
      FlagDynamicFieldAccess = 0x80,  // getDataField and setDataField reach dynamic fields
   };

   enum WriteFlags
   {
      SelectedOnly = 0x1, // write only objects with FlagSelected
   };

   /// One delete-notification record; kept on free lists over a block allocator. Lists are
   /// doubly linked and each watcher/watching record knows its partner in the other object's
   /// list, so a pair leaves both lists at once however many records a set keeps.
   struct Notify
   {
      enum Type
      {
         NotifyWatching = 0,  // kept by the watcher; ptr is the watched object
         NotifyWatcher = 1,   // kept by the watched object; ptr is the object to tell
         NotifyReference = 2, // kept by the referenced object; ptr is the address to clear
         NotifyFree = 3,      // on the free list
      };
      U32 type;
      void* ptr;
      Notify* next;
      Notify* prev;
      Notify* partner; // the other half of a watcher/watching pair
   };

   SimObject();
   /// A temporary copy sharing the source's dynamic fields (never freed by the copy).
   SimObject(const SimObject& source, bool clone);
   ~SimObject() override;
   SimObject& operator=(const SimObject&) = delete;

   DECLARE_CONOBJECT(SimObject);
   static void registerFields();

   // Registration and deletion.
   bool registerObject();
   bool registerObject(U32 id);
   bool registerObject(const char* name);
   bool registerObject(const char* name, U32 id);
   void unregisterObject();
   void deleteObject();

   bool isProperlyAdded() const { return (mFlags & FlagAdded) != 0; }
   bool isDeleted() const { return (mFlags & FlagDeleted) != 0; }
   bool isRemoved() const { return (mFlags & FlagRemoved) != 0; }
   /// Added and not deleted: the test for code that went on after calling script.
   bool isRegistered() const { return (mFlags & (FlagAdded | FlagDeleted)) == FlagAdded; }
   bool isSelected() const { return (mFlags & FlagSelected) != 0; }
   void setSelected(bool selected);
   U32 getFlags() const { return mFlags; }
   bool isExpanded() const { return (mFlags & FlagExpanded) != 0; }
   void setExpanded(bool expanded) { mFlags = expanded ? mFlags | FlagExpanded : mFlags & ~U32(FlagExpanded); }
   void setModStaticFields(bool on);
   void setModDynamicFields(bool on);

   // Identity.
   SimObjectId getId() const { return mId; }
   /// The id as signed decimal text in one shared buffer (the root group reads "-1").
   const char* getIdString() const;
   void setId(SimObjectId id);
   StringTableEntry getName() const { return mName; }
   void assignName(const char* name);
   StringTableEntry getInternalName() const { return mInternalName; }
   void setInternalName(const char* name);
   SimGroup* getGroup() const { return mGroup; }
   Namespace* getNamespace() const { return mNameSpace; }
   U32 getType() const { return mTypeMask; }
   bool isChildOfGroup(SimGroup* group) const;
   bool isMethod(const char* name) const;

   // Fields.
   const char* getDataField(StringTableEntry slotName, const char* array);
   void setDataField(StringTableEntry slotName, const char* array, const char* value);
   /// Sets element index of a declared field from text through its type. A value that would put
   /// a non-finite number into a field made of floats (positions, rotations, scales, forces,
   /// times, rates, colours) is refused with a console error naming the object and the field,
   /// and the field keeps its value; false then. The one exception: a datablock being declared
   /// keeps such a value in a field its own validation repairs (keepNonFiniteForValidation).
   bool setFieldElement(const AbstractClassRep::Field& field, S32 index, const char* value);
   /// The set check of a field that the object reads only when it is added (the resource it
   /// loads): once the object is added a new value is refused with a console error naming the
   /// object and the field, since the object would go on with what it loaded while the ghosts
   /// made from then on load the new value.
   static bool setOnlyBeforeAdd(ConsoleObject* object, const char* field, const char* text);
   /// The entry of a set dynamic field that getDataField and setDataField reach under that
   /// name without an index; null for a declared field, an unset one or no dynamic access.
   SimFieldDictionary::Entry* findDynamicFieldEntry(StringTableEntry slotName) const;
   SimFieldDictionary* getFieldDictionary() const { return mFieldDictionary; }
   /// What decides where findDynamicFieldEntry looks for a name: the class (whose declared
   /// fields come first) and the field access, as one key; 0 without dynamic field access.
   /// The class part is kept once the object is registered (its class rep then is that of its
   /// own class), so that the interpreter's field sites read it without a virtual call.
   uintptr_t getFieldLayout() const
   {
      if (!(mFlags & FlagDynamicFieldAccess))
         return 0;
      return (mClassLayout ? mClassLayout : keepClassLayout()) + ((mFlags & FlagStaticFieldAccess) ? 2 : 0);
   }
   void assignFieldsFrom(SimObject* source);
   void assignDynamicFieldsFrom(SimObject* source, const char* prefix, bool keepExisting);
   bool getCanSaveDynamicFields() const { return mCanSaveFieldDictionary; }
   void setCanSaveDynamicFields(bool on) { mCanSaveFieldDictionary = on; }
   bool isLocked();
   void setLocked(bool locked);
   bool isHidden();
   void setHidden(bool hidden);

   // Delete notification.
   void deleteNotify(SimObject* object);
   void clearNotify(SimObject* object);
   void registerReference(SimObject** address);
   void unregisterReference(SimObject** address);

   // Use counting: deleteObject frees the memory only when no call on the object runs.
   void acquireUse() { mUseCount++; }
   /// Ends one use; frees the object when it was deleted meanwhile and this was the last.
   void releaseUse()
   {
      if (--mUseCount == 0 && (mFlags & FlagDeleted))
         delete this;
   }

   // Virtual operations.
   virtual bool save(const char* fileName, bool selectedOnly = false, bool leaveOutDeleteLine = true);
   virtual void dumpClassHierarchy();
   virtual bool processArguments(S32 argc, const char** argv);
   virtual bool onAdd();
   virtual void onRemove();
   virtual void onGroupAdd() {}
   virtual void onGroupRemove() {}
   virtual void onFieldModified(const char*) {}
   virtual void beforeInspectorApply() {}
   virtual void afterInspectorApply() {}
   virtual void onDeleteNotify(SimObject*) {}
   virtual void onEditorEnable() {}
   virtual void onEditorDisable() {}
   virtual SimObject* findObject(const char* name);
   virtual bool writeField(StringTableEntry fieldName, const char* value);
   virtual void write(Stream& stream, U32 tabStop, U32 flags = 0);
   virtual void writeFields(Stream& stream, U32 tabStop);
   /// Adds the object's lights to the frame's light manager; lightingScene is set while the
   /// scene's static lighting is built. Called on the members of "LightSet".
   virtual void registerLights(LightManager*, bool) {}
   virtual bool allowSubstitutions() const { return false; }
   virtual void reloadReset() {}
   /// Calls visit(dataBlock, context) for every datablock this object holds a pointer to, so
   /// that no datablock is deleted under its users: by default the values of its
   /// datablock-pointer fields. A class that keeps datablocks elsewhere (mounted images, wheels,
   /// sound slots, objects it still has to register) adds those.
   typedef void (*DataBlockVisit)(SimDataBlock* dataBlock, void* context);
   virtual void visitDataBlocks(DataBlockVisit visit, void* context);

   /// The keyword that begins this object's script form.
   virtual const char* getWriteKeyword() const { return "new"; }
   /// Prints the object's fields and methods to the console.
   void dump();
   /// The part of dump between the declared and the dynamic fields (datablocks list their
   /// substitution statements there).
   virtual void dumpSubstitutions() {}

protected:
   /// A "$$" value of a declared field: datablocks record the substitution (true, nothing
   /// else happens); other objects answer false and the value is stored as usual.
   virtual bool setSubstitution(const AbstractClassRep::Field& field, S32 index, const char* value);
   /// A non-finite value set into an element of a field that the class's own validation
   /// repairs: a datablock being declared keeps it and remembers the element's old bytes (the
   /// size of the field's type) and the text (true); every other object refuses it (false).
   virtual bool keepNonFiniteForValidation(const AbstractClassRep::Field& field, S32 index, const void* old,
                                           const char* text);

   /// Link marker of a name dictionary chain the object is not in.
   static SimObject* unlinkedMarker() { return reinterpret_cast<SimObject*>(~uintptr_t(0)); }

   /// Writes the text's bytes without its terminator.
   static void writeText(Stream& stream, const char* text);
   /// Writes tabStop levels of indentation (3 spaces each).
   static void writeTabs(Stream& stream, U32 tabStop);
   /// Writes one "name = \"value\";" line with the value escaped.
   static void writeFieldLine(Stream& stream, U32 tabStop, const char* name, S32 index, const char* value);
   /// Writes the object's name between a declaration's parentheses: as it is when it is a plain
   /// identifier, else as a quoted, escaped string (the grammar takes an expression there).
   static void writeObjectName(Stream& stream, const char* name);
   /// An ASCII letter or '_', then ASCII letters, digits and '_'.
   static bool isScriptIdentifier(const char* text);

   SimGroup* mGroup = nullptr;
   StringTableEntry mName = nullptr;
   SimObject* mNextNameObject;
   SimObject* mNextManagerNameObject;
   SimObject* mNextIdObject = nullptr;
   U32 mFlags;
   Notify* mNotifyList = nullptr;
   SimObjectId mId = 0;
   Namespace* mNameSpace = nullptr;
   U32 mTypeMask = 0;
   SimFieldDictionary* mFieldDictionary = nullptr;
   /// uintptr_t(getClassRep()) | 1 once kept (keepClassLayout), else 0.
   mutable uintptr_t mClassLayout = 0;
   bool mCanSaveFieldDictionary = true;
   StringTableEntry mInternalName = nullptr;
   bool mClone = false;
   U32 mUseCount = 0;
   SimEvent* mFirstEvent = nullptr; // pending events addressed to the object

private:
   /// The class part of getFieldLayout, kept while the object is registered.
   uintptr_t keepClassLayout() const;
   /// A record of that type and pointer at the head of the list.
   Notify* pushNotify(U32 type, void* ptr);
   static void freeNotify(Notify* note);
   void unlinkNotify(Notify* note);
   /// The first record of that type and pointer, or null.
   Notify* findNotify(void* ptr, U32 type) const;
   /// Drops the watching records and the partners' watcher records, telling no one.
   void dropWatching();
   /// Tells watchers, clears references; every record returns to the free list.
   void processDeleteNotifies();
   /// Stores a value into element index of a declared field through its type.
   void setStaticField(const AbstractClassRep::Field& field, S32 index, const char* value);
};

/// Keeps an object's memory while a call on it runs: deleteObject during the call unregisters
/// it at once and the last use frees it.
class SimObjectUse
{
public:
   explicit SimObjectUse(SimObject* object) : mObject(object)
   {
      if (mObject)
         mObject->acquireUse();
   }
   ~SimObjectUse()
   {
      if (mObject)
         mObject->releaseUse();
   }
   SimObjectUse(const SimObjectUse&) = delete;
   SimObjectUse& operator=(const SimObjectUse&) = delete;

private:
   SimObject* mObject;
};

/// A pointer to a SimObject that becomes null when the object is deleted.
template <class T> class SimObjectPtr
{
public:
   SimObjectPtr(T* object = nullptr) { set(object); }
   SimObjectPtr(const SimObjectPtr& other) { set(static_cast<T*>(other.mObject)); }
   ~SimObjectPtr() { set(nullptr); }
   SimObjectPtr& operator=(const SimObjectPtr& other)
   {
      set(static_cast<T*>(other.mObject));
      return *this;
   }
   SimObjectPtr& operator=(T* object)
   {
      set(object);
      return *this;
   }
   bool isNull() const { return mObject == nullptr; }
   operator T*() const { return static_cast<T*>(mObject); }
   T* operator->() const { return static_cast<T*>(mObject); }
   T* getObject() const { return static_cast<T*>(mObject); }

private:
   void set(T* object)
   {
      if (mObject == object)
         return;
      if (mObject)
         mObject->unregisterReference(&mObject);
      mObject = object;
      if (mObject)
         mObject->registerReference(&mObject);
   }
   SimObject* mObject = nullptr;
};
