/*
 * Gives script-declared objects a namespace chain built from their field values, and files class
 * declarations into library groups. Each onAdd relies on the parent's onAdd and gives up when that
 * fails. For objects and groups, linkClassChain then sets the namespace before the script callback
 * runs, so the callback can be found along the chain. Removal runs the other way: the callback
 * comes first, while the links still stand.
 */
#include "console/scriptObjects.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/namespace.h"
#include "console/simManager.h"

IMPLEMENT_CONOBJECT(ScriptObject);
IMPLEMENT_CONOBJECT(ScriptGroup);
IMPLEMENT_CONOBJECT(ScriptClass);

namespace
{
bool isSet(StringTableEntry name)
{
   return name && *name;
}

/// Links superClass, class and the object's name below the class's own namespace, each below
/// the last one that linked, and gives the object the namespace at the end of the chain.
Namespace* linkClassChain(const char* ownClass, StringTableEntry superClass, StringTableEntry className,
                          StringTableEntry objectName)
{
   const char* end = ownClass;
   // With superClass A, class B and name C, A goes below ownClass, B below A and C below B, and
   // C's namespace is returned. If B fails to link, end stays at A and C goes below A instead.
   for (StringTableEntry next : {superClass, className, objectName})
      if (isSet(next) && Con::classLinkNamespaces(end, next))
         end = next;
   // Lookup tables built while a name hung below another parent must not outlive the change.
   Namespace::trashCache();
   // With no name set, end is still ownClass.
   return Con::lookupNamespace(end);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// ScriptObject

ScriptObject::ScriptObject() : mClassName(StringTable->insert("")), mSuperClassName(StringTable->insert(""))
{
}

void ScriptObject::registerFields()
{
   addGroup("Classes", "Script objects have the ability to inherit and have class information.");
   addField("class", TypeString, Offset(mClassName, ScriptObject), "Class of object.");
   addField("superClass", TypeString, Offset(mSuperClassName, ScriptObject), "Superclass of object.");
   endGroup("Classes");
}

bool ScriptObject::onAdd()
{
   if (!Parent::onAdd())
      return false;
   mNameSpace = linkClassChain("ScriptObject", mSuperClassName, mClassName, getName());
   Con::executef(this, 1, "onAdd");
   return true;
}

void ScriptObject::onRemove()
{
   Con::executef(this, 1, "onRemove");

   // Undo the links from the bottom: each name is unlinked from the next one above it that
   // is set, and the last from the class's own namespace.
   const StringTableEntry chain[3] = {getName(), mClassName, mSuperClassName};
   // The search starts at the lowest name that is set. With no object name, class B and superClass
   // A, first becomes 1: B is unlinked from A, then A from "ScriptObject".
   S32 first = 0;
   while (first < 3 && !isSet(chain[first]))
      first++;
   if (first < 3)
   {
      const char* current = chain[first];
      // A failed unlink keeps current, which matches a link that failed in onAdd: if B never
      // linked, C is tried against B and then against A. The fields are read afresh here, so they
      // must still hold the names that onAdd linked.
      for (S32 i = first + 1; i < 3; i++)
         if (isSet(chain[i]) && Con::unlinkNamespaces(chain[i], current))
            current = chain[i];
      Con::unlinkNamespaces("ScriptObject", current);
      Namespace::trashCache();
   }
   Parent::onRemove();
}

// ---------------------------------------------------------------------------------------------
// ScriptGroup

ScriptGroup::ScriptGroup() : mClassName(StringTable->insert("")), mSuperClassName(StringTable->insert(""))
{
}

void ScriptGroup::registerFields()
{
   addGroup("Classes");
   addField("class", TypeString, Offset(mClassName, ScriptGroup));
   addField("superClass", TypeString, Offset(mSuperClassName, ScriptGroup));
   endGroup("Classes");
}

bool ScriptGroup::onAdd()
{
   if (!Parent::onAdd())
      return false;
   mNameSpace = linkClassChain("ScriptGroup", mSuperClassName, mClassName, getName());
   Con::executef(this, 1, "onAdd");
   return true;
}

void ScriptGroup::onRemove()
{
   Con::executef(this, 1, "onRemove");
   Parent::onRemove();
}

// ---------------------------------------------------------------------------------------------
// ScriptClass

ScriptClass::ScriptClass() : mLibraryName(StringTable->insert("")), mClassName(StringTable->insert(""))
{
}

void ScriptClass::registerFields()
{
   Parent::registerFields();
   addGroup("ClassLibrary", "Script objects have the ability to inherit and have class information.");
   addField("libraryName", TypeString, Offset(mLibraryName, ScriptClass), "Class Library This Belongs to.");
   addField("className", TypeString, Offset(mClassName, ScriptClass), "Script Class Namespace this object defines.");
   endGroup("ClassLibrary");
}

bool ScriptClass::onAdd()
{
   // Looked up before Parent::onAdd, so a missing group fails the add before the parent's step has
   // run.
   SimGroup* classGroup = Sim::getScriptClassGroup();
   if (!classGroup)
   {
      Con::errorf("ScriptClass::onAdd - No ScriptClassGroup found!");
      return false;
   }
   if (!Parent::onAdd())
      return false;

   if (!isSet(mLibraryName))
   {
      classGroup->addObject(this);
      return true;
   }

   // Names are compared by pointer, so both must be interned in the string table. A member of that
   // name that is not a SimGroup is passed over and the search goes on.
   for (SimObject* member : *classGroup)
      if (member->getInternalName() == mLibraryName)
         if (SimGroup* library = dynamic_cast<SimGroup*>(member))
         {
            library->addObject(this);
            return true;
         }

   SimGroup* library = new SimGroup;
   if (!library->registerObject())
   {
      Con::errorf("ScriptClass::onAdd - Unable to create non-existent Script ClassLibrary %s!", mLibraryName);
      return false;
   }
   // The search above goes by the internal name and membership in classGroup; with both in place,
   // the next ScriptClass of this library joins the same group.
   library->setInternalName(mLibraryName);
   classGroup->addObject(library);
   library->addObject(this);
   return true;
}
