// The dispatch loop's reads of a set's members and count, which a walk over a set makes once
// a member: a member's field as a value, %set.getObject(%i).field
// (FusedOpcode::SET_MEMBER_FIELD_FLOAT and SET_MEMBER_FIELD_STRING), and the count as a
// number, %set.getCount() (FusedOpcode::SET_COUNT_FLOAT). The member or the count is taken
// straight from the set, without the number call's decoding of its site and arguments; the
// loop reads a member's field through the field's site as the field's own fused load does.
// Everything the general way's answer depends on is checked first (the object the local
// names, the method its namespace gives the call's name, the index), and anything else is
// left to the number call, which says what is wrong.
#include "console/codeBlock.h"
#include "console/compiledCall.h"
#include "console/compiledEval.h"
#include "console/compiledEvalAccess.h"
#include "console/scriptObjectSystem.h"
#include "console/simObject.h"
#include "console/simSet.h"

using namespace EvalAccess;
using namespace Interpreter;

__attribute__((always_inline)) inline SimSet* CodeBlock::findKeptSet(U32 call, const Run& run,
                                                                    const VariableDictionary::Entry* holder,
                                                                    IntCallback method)
{
   // Tracing and a run without calls go the general way, as every number call does.
   S32 id;
   if (run.noCalls || gEvalState.traceOn || !integerTextOf(holder, &id) || id < 0)
      return nullptr;
   // The object the id names, kept in the call's site as the number call keeps it there.
   CallSite& site = callSites[code[call + 1] - 1];
   SimObject* const object = siteObjectById(site, U32(id));
   if (!object)
      return nullptr;
   // The method as the object's namespace gives it now: a script method or a package's wins.
   // Only a set's namespaces hold the set's own methods.
   const Namespace::Entry* const entry = siteMethod(site, call, ScriptObjectSystem::get().getNamespace(object));
   if (!entry || entry->mType != Namespace::Entry::IntCallbackType || entry->cb.mIntCallbackFunc != method)
      return nullptr;
   return static_cast<SimSet*>(object);
}

SimObject* CodeBlock::selectSetMember(U32 ip, const Run& run, const VariableDictionary::Entry* holder,
                                      const VariableDictionary::Entry* index)
{
   const U32 call = ip + SetMemberCall;
   S32 at;
   SimSet* const set = integerTextOf(index, &at) ? findKeptSet(call, run, holder, &SimSet::scriptGetObject) : nullptr;
   // An index out of range is reported by the general way.
   if (!set || at < 0 || U32(at) >= set->size())
      return nullptr;
   SimObject* const member = set->at(U32(at));
   const S32 memberId = S32(member->getId());
   if (memberId < 0)
      return nullptr;
   if (VariableDictionary* frame = run.frame)
   {
      frame->code = this;
      frame->ip = call - 1;
   }
   gStringStack.setUnwrittenNumber(memberId);
   return member;
}

S32 CodeBlock::selectSetCount(U32 ip, const Run& run, const VariableDictionary::Entry* holder)
{
   const U32 call = ip + SetCountCall;
   SimSet* const set = findKeptSet(call, run, holder, &SimSet::scriptGetCount);
   if (!set)
      return -1;
   if (VariableDictionary* frame = run.frame)
   {
      frame->code = this;
      frame->ip = call - 1;
   }
   // As taking an argument frame leaves it.
   gStringStack.setEmpty();
   return S32(set->size());
}
