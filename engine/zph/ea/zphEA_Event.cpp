// The console-message and script-event adapters, and the registry's fixed order.
#include "zph/ea/zphEA_Event.h"

#include "console/console.h"
#include "zph/zphChoreographer.h"
#include "zph/zphConstraintMgr.h"

IMPLEMENT_CONOBJECT(zphEA_ConsoleMessage);
IMPLEMENT_CONOBJECT(zphEA_ScriptEvent);

bool zphEA_ConsoleMessage::ea_start()
{
   if (!mData.get())
   {
      Con::errorf("zphEA_ConsoleMessage::ea_start() -- missing or incompatible datablock.");
      return false;
   }
   mData.substitute(mChoreographer, mGroupIndex);
   return true;
}

bool zphEA_ConsoleMessage::ea_update(F32)
{
   if (mFired)
      return true;
   const char* message = mData.get()->message;
   if (message && *message)
      Con::printf("ConsoleMessage: \"%s\"", message);
   mFired = true;
   return true;
}

bool zphEA_ScriptEvent::ea_start()
{
   if (!mData.get())
   {
      Con::errorf("zphEA_ScriptEvent::ea_start() -- missing or incompatible datablock.");
      return false;
   }
   mData.substitute(mChoreographer, mGroupIndex);
   mFired = !*mData.get()->methodName;
   return true;
}

bool zphEA_ScriptEvent::ea_update(F32)
{
   if (mFired || !mChoreographer)
      return true;
   mFired = true;
   zphConstraint* position = mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr;
   SimObjectPtr<zphChoreographer> choreographer = mChoreographer;
   choreographer->executeScriptEvent(mData.get()->methodName, position, mUpdatedTransform, mData.get()->scriptData);
   return true;
}

void zphEA_ScriptEvent::ea_finish(bool)
{
   mFired = false;
}

void zphEffectAdapterDesc::registerAll()
{
   if (smRegistry && !smRegistry->empty())
      return;
   // The order the descriptors are asked in; the other effect types join here at their place.
   static zphEA_ConsoleMessageDesc consoleMessage;
   static zphEA_ScriptEventDesc scriptEvent;
}
