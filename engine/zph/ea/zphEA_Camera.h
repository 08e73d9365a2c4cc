// The adapters that act on a camera or a player the effect reaches through its constraints:
// zphEA_CameraShake shakes the second-position constraint's object when it is within the
// datablock's radius at the start; zphEA_CameraPuppet and zphEA_PlayerPuppet move the object of
// their datablock's constraint with the effect; zphEA_PlayerMovement changes how the position
// constraint's player moves while the effect runs. Every change is undone on the object it was
// made on, whatever the constraints follow by then.
#pragma once

#include "game/cameraFXMgr.h"
#include "zph/ce/zphPuppetData.h"
#include "game/player.h"
#include "zph/ea/zphEA_Adapter.h"

class GameConnection;

class zphEA_CameraShake : public zphEA_Adapter<zphCameraShakeData>
{
public:
   DECLARE_CONOBJECT(zphEA_CameraShake);
   ~zphEA_CameraShake() override;
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;
   /// The amplitude scale at distance d within radius r: 1 / (1 + 10 d / r)^2.
   static F32 amplitudeScale(F32 distance, F32 radius);
   const CameraShake* getShake() const { return mShake; }

private:
   CameraShake* mShake = nullptr;
};

/// The puppets' shared part: the constraint of the datablock's spec and what it moves.
template <class Data> class zphEA_Puppet : public zphEA_Adapter<Data>
{
public:
   Point3F getUnconstrainedPosition() override;
   MatrixF getUnconstrainedTransform() override;
   bool ea_update(F32 step) override;

protected:
   /// The contract, then the puppet's constraint's object (null when none).
   bool startPuppet();
   SceneObject* getPuppetObject();
   zphConstraintId mPuppetId;
};

class zphEA_CameraPuppet : public zphEA_Puppet<zphCameraPuppetData>
{
public:
   DECLARE_CONOBJECT(zphEA_CameraPuppet);
   bool ea_start() override;
   void ea_finish(bool stoppedEarly) override;

private:
   bool mLeftFirstPerson = false;
};

class zphEA_PlayerPuppet : public zphEA_Puppet<zphPlayerPuppetData>
{
public:
   DECLARE_CONOBJECT(zphEA_PlayerPuppet);
   bool ea_start() override;
   void ea_finish(bool stoppedEarly) override;

private:
   SimObjectPtr<Player> mPlayer; ///< the player whose puppet flag was set
};

class zphEA_PlayerMovement : public zphEA_Adapter<zphPlayerMovementData>
{
public:
   DECLARE_CONOBJECT(zphEA_PlayerMovement);
   bool ea_start() override;
   void ea_finish(bool stoppedEarly) override;

private:
   SimObjectPtr<Player> mPlayer; ///< the player the override was installed on
   S32 mTag = 0;
};

/// The puppets run where their datablock's networking says.
template <class Data, class Adapter> class zphEA_PuppetDesc : public zphEffectAdapterDesc
{
public:
   bool testEffectType(const SimDataBlock* effect) const override
   {
      return effect && effect->getClassRep() == Data::getStaticClassRep();
   }
   bool runsOnServer(const zphEffectWrapperData* data) const override
   {
      const Data* effect = data ? static_cast<const Data*>(data->effect) : nullptr;
      return effect && effect->runsOnServer();
   }
   bool runsOnClient(const zphEffectWrapperData* data) const override
   {
      const Data* effect = data ? static_cast<const Data*>(data->effect) : nullptr;
      return effect && effect->runsOnClient();
   }
   zphEffectWrapper* create() const override { return new Adapter; }
};

typedef zphEA_Desc<zphCameraShakeData, zphEA_CameraShake, zphEA_Stop::InfiniteLife, zphEA_Side::Never,
                   zphEA_Side::Always, false>
   zphEA_CameraShakeDesc;
typedef zphEA_PuppetDesc<zphCameraPuppetData, zphEA_CameraPuppet> zphEA_CameraPuppetDesc;
typedef zphEA_PuppetDesc<zphPlayerPuppetData, zphEA_PlayerPuppet> zphEA_PlayerPuppetDesc;
typedef zphEA_Desc<zphPlayerMovementData, zphEA_PlayerMovement, zphEA_Stop::InfiniteLife, zphEA_Side::Always,
                   zphEA_Side::Never, true>
   zphEA_PlayerMovementDesc;
