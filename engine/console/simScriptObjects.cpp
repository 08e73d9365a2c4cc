// The simulation side of the interpreter's object system: finding objects, reaching their
// fields, and creating, registering and placing the objects that scripts declare ("new" and
// "datablock"). Installed while the simulation runs.
#include "console/scriptObjectSystem.h"
#include "console/console.h"
#include "console/simDatablock.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "platform/platform.h"

namespace
{
SimObject* findByInternedName(StringTableEntry name)
{
   // A plain name goes straight to the name dictionary; ids, paths and names too long for
   // one the long way.
   if (Platform::isdigit(U8(name[0])) || Platform::strchr(name, '/') || Platform::strlen(name) > 255 ||
       !Sim::getNameDictionary())
      return Sim::findObject(name);
   return Sim::getNameDictionary()->find(name);
}

/// Copies the parent's fields (and, between datablocks, its substitutions) into the object;
/// a missing parent is reported and changes nothing.
void inheritFromParent(const char* at, SimObject* object, StringTableEntry parentName, const char* className)
{
   if (!parentName || !*parentName)
      return;
   SimObject* parent = Sim::findObject(parentName);
   if (!parent)
   {
      Con::errorf("%s: Unable to find parent object %s for %s.", at, parentName, className);
      return;
   }
   object->assignFieldsFrom(parent);
   SimDataBlock* datablock = dynamic_cast<SimDataBlock*>(object);
   SimDataBlock* parentBlock = dynamic_cast<SimDataBlock*>(parent);
   if (datablock && parentBlock)
      datablock->copySubstitutionsFrom(parentBlock);
}

/// An existing datablock of that name, to be declared again in place; null when none.
SimDataBlock* findDeclaredDataBlock(const char* name)
{
   SimGroup* group = Sim::getDataBlockGroup();
   StringTableEntry interned = name && *name ? StringTable->lookup(name) : nullptr;
   return group && interned ? dynamic_cast<SimDataBlock*>(group->nameDictionary().find(interned)) : nullptr;
}

SimObject* createDeclared(const char* at, U32 argc, const char** argv, StringTableEntry parent, bool datablock)
{
   if (argc < 3)
      return nullptr;
   const char* className = argv[1];
   const char* objectName = argv[2];

   if (datablock)
   {
      if (SimDataBlock* existing = findDeclaredDataBlock(objectName))
      {
         if (Platform::stricmp(existing->getClassName(), className) != 0)
         {
            Con::errorf("Cannot re-declare data block %s with a different class.", objectName);
            return nullptr;
         }
         existing->reloadReset();
         inheritFromParent(at, existing, parent, className);
         return existing;
      }
   }

   ConsoleObject* created = ConsoleObject::create(className);
   if (!created)
   {
      Con::errorf("%s: Unable to instantiate non-conobject class %s.", at, className);
      return nullptr;
   }
   if (datablock)
   {
      SimDataBlock* block = dynamic_cast<SimDataBlock*>(created);
      if (!block)
      {
         Con::errorf("%s: Unable to instantiate non-datablock class %s.", at, className);
         delete created;
         return nullptr;
      }
      block->assignId();
   }
   SimObject* object = dynamic_cast<SimObject*>(created);
   if (!object)
   {
      Con::errorf("%s: Unable to instantiate non-SimObject class %s.", at, className);
      delete created;
      return nullptr;
   }

   if (SimDataBlock* block = dynamic_cast<SimDataBlock*>(object))
      block->beginDeclaration();
   inheritFromParent(at, object, parent, className);
   if (*objectName)
      object->assignName(objectName);
   if (!object->processArguments(S32(argc) - 3, argv + 3))
   {
      delete object;
      return nullptr;
   }
   if (!datablock)
   {
      object->setModStaticFields(true);
      object->setModDynamicFields(true);
   }
   return object;
}

/// Adds a registered declaration to its group: a top-level one to the instant group (or the
/// root group) unless its own onAdd placed it; a sub-object to the enclosing group, or to the
/// root group and the enclosing set.
void placeObject(SimObject* object, bool root, U32 enclosingId)
{
   if (root)
   {
      if (object->getGroup())
         return;
      SimGroup* group = dynamic_cast<SimGroup*>(Sim::findObject(Con::getVariable("instantGroup")));
      (group ? group : Sim::getRootGroup())->addObject(object);
      return;
   }
   SimObject* enclosing = Sim::findObject(SimObjectId(enclosingId));
   if (SimGroup* group = dynamic_cast<SimGroup*>(enclosing))
   {
      group->addObject(object);
      return;
   }
   Sim::getRootGroup()->addObject(object);
   if (SimSet* set = dynamic_cast<SimSet*>(enclosing))
      set->addObject(object);
}

U32 registerDeclared(const char* at, SimObject* object, bool root, U32 enclosingId)
{
   // The object's own callbacks may delete it; its memory stays until this returns.
   SimObjectUse use(object);
   if (!object->isProperlyAdded() && !object->registerObject())
   {
      Con::warnf("%s: Register object failed for object %s of class %s.", at,
                 object->getName() ? object->getName() : "", object->getClassName());
      object->deleteObject();
      return 0;
   }
   if (SimDataBlock* block = dynamic_cast<SimDataBlock*>(object))
   {
      char errorBuffer[256] = "";
      if (!block->preload(true, errorBuffer))
      {
         Con::errorf("%s: preload failed for %s: %s.", at, object->getName() ? object->getName() : "", errorBuffer);
         object->deleteObject();
         return 0;
      }
      block->endDeclaration();
   }
   if (!object->isRegistered())
      return 0;
   placeObject(object, root, enclosingId);
   return object->isRegistered() ? object->getId() : 0;
}
/// The object system the interpreter uses while the simulation runs.
class SimScriptObjects final : public ScriptObjectSystem
{
public:
   SimScriptObjects()
   {
      mFindSequence = &gSimDictionaryChanges;
      mSimObjects = true;
   }
   SimObject* findObject(const char* name) override { return Sim::findObject(name); }
   SimObject* findObjectById(U32 id) override { return Sim::findObject(SimObjectId(id)); }
   SimObject* findNamedObject(StringTableEntry name) override { return findByInternedName(name); }
   Namespace* getNamespace(SimObject* object) override { return object->getNamespace(); }
   U32 getId(SimObject* object) override { return object->getId(); }
   const char* getName(SimObject* object) override { return object->getName() ? object->getName() : ""; }
   const char* getDataField(SimObject* object, StringTableEntry field, const char* array) override
   {
      return object->getDataField(field, array);
   }
   void setDataField(SimObject* object, StringTableEntry field, const char* array, const char* value) override
   {
      object->setDataField(field, array, value);
   }
   SimFieldDictionary::Entry* findFieldEntry(SimObject* object, StringTableEntry field) override
   {
      return object->findDynamicFieldEntry(field);
   }
   SimFieldDictionary* getDynamicFields(SimObject* object, uintptr_t* layout) override
   {
      *layout = object->getFieldLayout();
      return object->getFieldDictionary();
   }
   SimObject* createObject(const char* at, U32 argc, const char** argv, StringTableEntry parent,
                           bool datablock) override
   {
      return createDeclared(at, argc, argv, parent, datablock);
   }
   U32 registerObject(const char* at, SimObject* object, bool root, U32 enclosingId) override
   {
      return registerDeclared(at, object, root, enclosingId);
   }
};

SimScriptObjects gSimScriptObjects;
} // namespace

namespace Sim
{
void installScriptObjects(bool install)
{
   ScriptObjectSystem::install(install ? &gSimScriptObjects : nullptr);
}
} // namespace Sim
