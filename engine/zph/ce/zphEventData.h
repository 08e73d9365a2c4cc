// The constituent effects that make something happen once rather than show something: a line
// printed on the console (zphConsoleMessageData) and a script method called on the
// choreographer's datablock (zphScriptEventData). Both carry only text; "$$" statements in it
// are evaluated into a per-effect copy when the effect starts.
#pragma once

#include "game/gameBase.h"

class zphConsoleMessageData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   zphConsoleMessageData();
   zphConsoleMessageData(const zphConsoleMessageData& source, bool clone);
   DECLARE_CONOBJECT(zphConsoleMessageData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   StringTableEntry message; ///< the text printed
};

DefineConsoleType(TypezphConsoleMessageDataPtr)

class zphScriptEventData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   zphScriptEventData();
   zphScriptEventData(const zphScriptEventData& source, bool clone);
   DECLARE_CONOBJECT(zphScriptEventData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   StringTableEntry methodName; ///< called on the choreographer's datablock
   StringTableEntry scriptData; ///< passed to it
};

DefineConsoleType(TypezphScriptEventDataPtr)
