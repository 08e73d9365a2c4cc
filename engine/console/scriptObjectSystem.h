// What the interpreter asks of the object system: finding objects by name or id text, their
// namespaces, names and fields, and making and registering the objects that scripts declare.
// The simulation layer installs its implementation when it starts and takes it away when it
// shuts down; tests install fakes. Until one is installed, a system without objects answers:
// nothing is ever found, fields read as "" and every declaration fails as an unknown class.
#pragma once

#include "core/stringTable.h"
#include "platform/types.h"

class Namespace;
class SimObject;

class ScriptObjectSystem
{
public:
   virtual ~ScriptObjectSystem() = default;

   virtual SimObject* findObject(const char* name) = 0;
   /// findObject of an interned name, without interning its text again.
   virtual SimObject* findNamedObject(StringTableEntry name) { return findObject(name); }
   virtual Namespace* getNamespace(SimObject* object) = 0;
   virtual U32 getId(SimObject* object) = 0;
   /// The object's name, "" when unnamed.
   virtual const char* getName(SimObject* object) = 0;
   /// A field's text; array is "" for a plain field.
   virtual const char* getDataField(SimObject* object, StringTableEntry field, const char* array) = 0;
   virtual void setDataField(SimObject* object, StringTableEntry field, const char* array, const char* value) = 0;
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

private:
   static ScriptObjectSystem* smCurrent;
};
