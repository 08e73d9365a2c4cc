// The adapters that act on the animation of the position constraint's object, normally a
// player, through the constraint's animation calls (which do nothing on other objects):
// zphEA_AnimClip plays a clip once per run, zphEA_AnimLock locks the object's own animation
// while the effect runs, zphEA_FootSwitch switches off a player's footstep decals, sounds or
// dust while it runs (on the player it switched, even after the constraint moved on).
#pragma once

#include "zph/ce/zphAnimData.h"
#include "game/player.h"
#include "zph/ea/zphEA_Adapter.h"


class zphEA_AnimClip : public zphEA_Adapter<zphAnimClipData>
{
public:
   DECLARE_CONOBJECT(zphEA_AnimClip);
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;
   /// The clip position for a life elapsed, a clip length, an offset and a rate: 0..1, from
   /// the end for a negative rate; a length not above 0 gives the offset alone.
   static F32 clipPosition(F32 lifeElapsed, F32 length, F32 offset, F32 rate);

private:
   bool mPlayed = false;
   F32 mClipLength = 0.0f;
   U32 mClipTag = 0;
   U32 mLockTag = 0;
};

class zphEA_AnimLock : public zphEA_Adapter<zphAnimLockData>
{
public:
   DECLARE_CONOBJECT(zphEA_AnimLock);
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;

private:
   bool mLocked = false;
   U32 mLockTag = 0;
};

class zphEA_FootSwitch : public zphEA_Adapter<zphFootSwitchData>
{
public:
   DECLARE_CONOBJECT(zphEA_FootSwitch);
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;

private:
   /// Switches the override on or off on the player.
   void setSwitches(Player* player, bool on);
   Player* getConstraintPlayer();

   SimObjectPtr<Player> mPlayer; ///< the player switched
};

typedef zphEA_Desc<zphAnimClipData, zphEA_AnimClip, zphEA_Stop::InfiniteLife, zphEA_Side::Always, zphEA_Side::Always,
                   false>
   zphEA_AnimClipDesc;
typedef zphEA_Desc<zphAnimLockData, zphEA_AnimLock, zphEA_Stop::InfiniteLife, zphEA_Side::Always, zphEA_Side::Always,
                   false>
   zphEA_AnimLockDesc;
typedef zphEA_Desc<zphFootSwitchData, zphEA_FootSwitch, zphEA_Stop::InfiniteLife, zphEA_Side::Never,
                   zphEA_Side::Always, false>
   zphEA_FootfallSwitchDesc;
