// Objects that scripts make for their own use. ScriptObject and ScriptGroup chain their script
// namespace through an optional superClass, class and the object's name, so one method
// definition serves a family of objects; both call the script callbacks "onAdd" and
// "onRemove". ScriptClass declares a script class and files itself into a class library group
// under "ScriptClassGroup".
//
// The chain is built in onAdd: the class's own namespace, then superClass, class and name each
// linked below the one before. A link that fails (the namespace already has another parent)
// leaves the chain where it was. ScriptObject undoes its links on removal; ScriptGroup keeps
// them.
#pragma once

#include "console/simObject.h"
#include "console/simSet.h"

class ScriptObject : public SimObject
{
   typedef SimObject Parent;

public:
   ScriptObject();
   DECLARE_CONOBJECT(ScriptObject);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;

   StringTableEntry mClassName;
   StringTableEntry mSuperClassName;
};

class ScriptGroup : public SimGroup
{
   typedef SimGroup Parent;

public:
   ScriptGroup();
   DECLARE_CONOBJECT(ScriptGroup);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;

   StringTableEntry mClassName;
   StringTableEntry mSuperClassName;
};

class ScriptClass : public SimObject
{
   typedef SimObject Parent;

public:
   ScriptClass();
   DECLARE_CONOBJECT(ScriptClass);
   static void registerFields();

   bool onAdd() override;

   StringTableEntry mLibraryName;
   StringTableEntry mClassName; ///< declared for scripts; nothing reads it
};
