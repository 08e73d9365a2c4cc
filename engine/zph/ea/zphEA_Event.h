// The one-shot event adapters: zphEA_ConsoleMessage prints its datablock's message once (on
// the server and on clients), zphEA_ScriptEvent calls its datablock's method on the
// choreographer's datablock once (on the server only). Neither requires a stop nor has a place
// in the world; both end as soon as they fired.
#pragma once

#include "zph/ce/zphEventData.h"
#include "zph/ea/zphEA_Adapter.h"

class zphEA_ConsoleMessage : public zphEA_Adapter<zphConsoleMessageData>
{
public:
   DECLARE_CONOBJECT(zphEA_ConsoleMessage);
   bool isDone() override { return mFired; }
   bool ea_start() override { return startData(); }
   bool ea_update(F32 step) override;

private:
   bool mFired = false; ///< never reset: the message prints once per adapter
};

class zphEA_ScriptEvent : public zphEA_Adapter<zphScriptEventData>
{
public:
   DECLARE_CONOBJECT(zphEA_ScriptEvent);
   bool isDone() override { return mFired; }
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;

private:
   bool mFired = false;
};

typedef zphEA_Desc<zphConsoleMessageData, zphEA_ConsoleMessage, zphEA_Stop::Never, zphEA_Side::Always,
                   zphEA_Side::Always, false>
   zphEA_ConsoleMessageDesc;
typedef zphEA_Desc<zphScriptEventData, zphEA_ScriptEvent, zphEA_Stop::Never, zphEA_Side::Always, zphEA_Side::Never,
                   false>
   zphEA_ScriptEventDesc;
