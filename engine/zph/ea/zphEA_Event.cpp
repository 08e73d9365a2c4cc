// The console-message and script-event adapters.
#include "zph/ea/zphEA_Event.h"

#include "zph/zphChoreographer.h"
#include "zph/zphConstraintMgr.h"

// Both adapters act from ea_update(), guarded by mFired, which isDone() reports. Only the script
// event clears the flag in ea_finish(), so it can fire again after a restart.
IMPLEMENT_CONOBJECT(zphEA_ConsoleMessage);
IMPLEMENT_CONOBJECT(zphEA_ScriptEvent);

bool zphEA_ConsoleMessage::ea_update(F32)
{
   if (mFired)
      return true;
   const char* message = mData->message;
   if (message && *message)
      Con::printf("ConsoleMessage: \"%s\"", message);
   mFired = true;
   return true;
}

bool zphEA_ScriptEvent::ea_start()
{
   if (!startData())
      return false;
   // An empty method name counts as already fired, so no script is called.
   mFired = !*mData->methodName;
   return true;
}

bool zphEA_ScriptEvent::ea_update(F32)
{
   if (mFired || !mChoreographer)
      return true;
   // Set before the call, so an update reached from within the script cannot fire twice.
   mFired = true;
   zphConstraint* position = mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr;
   SimObjectPtr<zphChoreographer> choreographer = mChoreographer;
   choreographer->executeScriptEvent(mData->methodName, position, mUpdatedTransform, mData->scriptData);
   return true;
}

void zphEA_ScriptEvent::ea_finish(bool)
{
   mFired = false;
}
