// Where a script call goes: the function entry of a function call site (kept in the code
// block's call-site table while no function or package changed), the method of an object named
// by the first argument (kept in the site with the object's namespace, on the same terms), or
// the parent namespace's definition for a parent call.
#include "console/codeBlock.h"
#include "console/compiledEval.h"
#include "console/console.h"
#include "console/opcodes.h"
#include "console/scriptObjectSystem.h"
#include "console/stringStack.h"
#include "console/variableDictionary.h"
#include "platform/platform.h"

Namespace::Entry* CodeBlock::resolveFunctionSite(U32 ip)
{
   const U32 opIp = ip - 1;
   CallSite& site = callSites[code[ip + 1] - 1];
   const S32 sequence = Namespace::getCacheSequence();
   if (site.sequence != sequence)
   {
      Namespace* ns = site.nameSpace ? Namespace::find(site.nameSpace) : Namespace::global();
      site.entry = ns->lookup(getIdent(code[ip]));
      site.sequence = sequence;
      Namespace::Entry* const entry = site.entry;
      site.script = entry && entry->isScriptWithBody() ? entry : nullptr;
   }
   code[opIp] = site.entry ? Opcode::CALL : Opcode::CALL_UNRESOLVED;
   if (!site.entry)
      Con::warnf(ConsoleLogEntry::General, "%s: Unable to find function %s%s%s", getFileLine(opIp),
                 site.nameSpace ? site.nameSpace : "", site.nameSpace ? "::" : "", getIdent(code[ip]));
   return site.entry;
}

Namespace::Entry* CodeBlock::findMethodEntry(U32 ip, Namespace* ns)
{
   CallSite& site = callSites[code[ip + 1] - 1];
   const S32 sequence = Namespace::getCacheSequence();
   if (site.objectNamespace != ns || site.sequence != sequence)
   {
      site.entry = ns ? ns->lookup(getIdent(code[ip])) : nullptr;
      site.objectNamespace = ns;
      site.sequence = sequence;
   }
   return site.entry;
}

CodeBlock::CallTarget CodeBlock::findCallTarget(U32 ip, Namespace* thisNamespace)
{
   const StringTableEntry fnName = getIdent(code[ip]);
   switch (code[ip + 2])
   {
   case CallMethod:
   {
      ScriptObjectSystem& objects = ScriptObjectSystem::get();
      // An object named by its id as a number is found by the id, its text left unwritten
      // (the digits of a non-negative integer name that id's object alone), and kept in the
      // site for the next call on the same id.
      S32 id;
      if (gStringStack.getFirstArgumentNumber(&id) && id >= 0)
      {
         CallSite& site = callSites[code[ip + 1] - 1];
         const U64 sequence = objects.getFindSequence();
         SimObject* object = site.object;
         if (!object || site.objectId != U32(id) || site.objectSequence != sequence || site.objectSystem != &objects)
         {
            object = objects.findObjectByIdCached(U32(id));
            site.object = sequence == ScriptObjectSystem::NoFindSequence ? nullptr : object;
            site.objectSystem = &objects;
            site.objectId = U32(id);
            site.objectSequence = sequence;
         }
         if (object)
            return {findMethodEntry(ip, objects.getNamespace(object)), object, true};
      }
      U32 len = 0;
      const char* text = gStringStack.peekFirstArgument(&len);
      if (text && text[len] != 0)
         len = U32(Platform::strlen(text)); // hand-made code may end the text elsewhere
      SimObject* object = text ? objects.findObjectCached(text, len) : nullptr;
      if (!object)
      {
         Con::warnf(ConsoleLogEntry::General, "%s: Unable to find object: '%s' attempting to call function '%s'",
                    getFileLine(ip - 1), text ? text : "", fnName);
         return {nullptr, nullptr, false};
      }
      return {findMethodEntry(ip, objects.getNamespace(object)), object, true};
   }
   case CallParent:
   {
      Namespace* ns = thisNamespace ? thisNamespace->mParent : nullptr;
      return {ns ? ns->lookup(fnName) : nullptr, nullptr, true};
   }
   default:
      return {nullptr, nullptr, true};
   }
}
