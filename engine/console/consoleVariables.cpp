// The Con:: forms of the variable store: globals in gEvalState.globalVars, locals in the
// innermost call frame.
#include "console/scriptObjectSystem.h"
#include "console/console.h"
#include "console/floatText.h"
#include "console/namespace.h"
#include "console/variableDictionary.h"
#include "platform/platform.h"

namespace
{
/// Scratch for a name with its sigil prepended; longer names are cut to fit.
char gNameBuffer[Con::MaxPrintLength];

const char* prependSigil(char sigil, const char* name)
{
   if (name[0] == sigil)
      return name;
   gNameBuffer[0] = sigil;
   Platform::strncpy(gNameBuffer + 1, name, sizeof(gNameBuffer) - 2);
   gNameBuffer[sizeof(gNameBuffer) - 1] = 0;
   return gNameBuffer;
}

VariableDictionary* innermostFrame()
{
   return gEvalState.stack.size() ? gEvalState.stack.last() : nullptr;
}

/// Names that read a global rather than an object's field: a '$' name, a name without a dot,
/// or the name of a global function.
bool namesGlobal(const char* name)
{
   return name[0] == '$' || !Platform::strchr(name, '.') || Con::isFunction(name);
}

/// The value at the end of an object path "object.field[.field...]": each field but the last
/// names the object the next one is read from. "" when an object or a field is missing.
const char* readObjectPath(const char* path)
{
   ScriptObjectSystem& objects = ScriptObjectSystem::get();
   Platform::strncpy(gNameBuffer, path, sizeof(gNameBuffer) - 1);
   gNameBuffer[sizeof(gNameBuffer) - 1] = 0;
   char* part = gNameBuffer;
   char* dot = Platform::strchr(part, '.');
   if (!dot)
      return ""; // the dot lay past what the buffer holds
   *dot = 0;
   SimObject* object = objects.findObject(part);
   while (object)
   {
      part = dot + 1;
      dot = Platform::strchr(part, '.');
      if (dot)
         *dot = 0;
      const char* value = objects.getDataField(object, StringTable->insert(part), "");
      if (!value || !*value)
         return "";
      if (!dot)
         return value;
      object = objects.findObject(value);
   }
   return "";
}
} // namespace

namespace Con
{
const char* prependDollar(const char* name)
{
   return prependSigil('$', name);
}

const char* prependPercent(const char* name)
{
   return prependSigil('%', name);
}

void setVariable(const char* name, const char* value)
{
   gEvalState.globalVars.setVariable(StringTable->insert(prependDollar(name)), value);
}

void setBoolVariable(const char* name, bool value)
{
   setVariable(name, value ? "1" : "0");
}

void setIntVariable(const char* name, S32 value)
{
   char text[32];
   Platform::sprintf(text, sizeof(text), "%d", value);
   setVariable(name, text);
}

void setFloatVariable(const char* name, F32 value)
{
   char text[FloatText::Room];
   FloatText::format(F64(value), text);
   setVariable(name, text);
}

const char* getVariable(const char* name)
{
   if (!namesGlobal(name))
      return readObjectPath(name);
   return gEvalState.globalVars.getVariable(StringTable->insert(prependDollar(name)));
}

bool getBoolVariable(const char* name, bool def)
{
   const char* value = getVariable(name);
   return *value ? Platform::atob(value) : def;
}

S32 getIntVariable(const char* name, S32 def)
{
   const char* value = getVariable(name);
   return *value ? Platform::atoi(value) : def;
}

F32 getFloatVariable(const char* name, F32 def)
{
   const char* value = getVariable(name);
   return *value ? Platform::atof(value) : def;
}

void setLocalVariable(const char* name, const char* value)
{
   if (VariableDictionary* frame = innermostFrame())
      frame->setVariable(StringTable->insert(prependPercent(name)), value);
}

const char* getLocalVariable(const char* name)
{
   VariableDictionary* frame = innermostFrame();
   return frame ? frame->getVariable(StringTable->insert(prependPercent(name))) : "";
}

bool addVariable(const char* name, S32 type, void* dataPtr)
{
   gEvalState.globalVars.addVariable(name, type, dataPtr);
   return true;
}

Namespace* lookupNamespace(const char* name)
{
   if (!name)
      return Namespace::global();
   return Namespace::find(StringTable->insert(name));
}

bool classLinkNamespaces(const char* parent, const char* child)
{
   return classLinkNamespaces(lookupNamespace(parent), lookupNamespace(child));
}

bool classLinkNamespaces(Namespace* parent, Namespace* child)
{
   if (!parent || !child)
      return false;
   return child->classLinkTo(parent);
}

bool unlinkNamespaces(const char* parent, const char* child)
{
   Namespace* parentNs = lookupNamespace(parent);
   Namespace* childNs = lookupNamespace(child);
   return childNs->unlinkClass(parentNs);
}

bool isFunction(const char* name)
{
   StringTableEntry interned = StringTable->lookup(name);
   if (!interned || !Namespace::global())
      return false;
   return Namespace::global()->lookup(interned) != nullptr;
}
} // namespace Con
