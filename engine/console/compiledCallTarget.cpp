// Where a script call goes: the function entry of a function call site (kept in the code
// block's call-site table while no function or package changed), the method of an object named
// by the first argument, or the parent namespace's definition for a parent call.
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
   }
   code[opIp] = site.entry ? Opcode::CALL : Opcode::CALL_UNRESOLVED;
   if (!site.entry)
      Con::warnf(ConsoleLogEntry::General, "%s: Unable to find function %s%s%s", getFileLine(opIp),
                 site.nameSpace ? site.nameSpace : "", site.nameSpace ? "::" : "", getIdent(code[ip]));
   return site.entry;
}

CodeBlock::CallTarget CodeBlock::findCallTarget(U32 ip, Namespace* thisNamespace, U32 argc, const char** argv)
{
   const StringTableEntry fnName = getIdent(code[ip]);
   switch (code[ip + 2])
   {
   case CallMethod:
   {
      ScriptObjectSystem& objects = ScriptObjectSystem::get();
      SimObject* object = argc > 1 ? objects.findObjectCached(argv[1], U32(Platform::strlen(argv[1]))) : nullptr;
      if (!object)
      {
         Con::warnf(ConsoleLogEntry::General, "%s: Unable to find object: '%s' attempting to call function '%s'",
                    getFileLine(ip - 1), argc > 1 ? argv[1] : "", fnName);
         return {nullptr, nullptr, false};
      }
      Namespace* ns = objects.getNamespace(object);
      return {ns ? ns->lookup(fnName) : nullptr, object, true};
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
