// The adapter registry's one list, in the order identifyEffect asks the descriptors (the first
// that accepts an effect datablock plays it). Each row is one line; the adapters other parts of
// the kit build take their places in it, where their comment stands.
#include "zph/ea/zphEA_Anim.h"
#include "zph/ea/zphEA_Camera.h"
#include "zph/ea/zphEA_Damage.h"
#include "zph/ea/zphEA_Event.h"
#include "zph/ea/zphEA_Force.h"
#include "zph/ea/zphEA_Gui.h"
#include "zph/ea/zphEA_Light.h"
#include "zph/ea/zphEA_Object.h"
#include "zph/ea/zphEA_ParticleEmitter.h"
#include "zph/ea/zphEA_PhraseEffect.h"
#include "zph/ea/zphEA_Sound.h"
#include "zph/ea/zphEA_Projectile.h"
#include "zph/ea/zphEA_World.h"
#include "zph/ea/zphEA_Zodiac.h"

void zphEffectAdapterDesc::registerAll()
{
   if (smRegistry && !smRegistry->empty())
      return;
   static zphEA_AnimClipDesc animClip;
   static zphEA_AnimLockDesc animLock;
   static zphEA_AreaDamageDesc areaDamage;
   static zphEA_SoundBankDesc soundBank;
   static zphEA_BillboardDesc billboard;
   static zphEA_CameraPuppetDesc cameraPuppet;
   static zphEA_CameraShakeDesc cameraShake;
   static zphEA_CollisionEventDesc collisionEvent;
   static zphEA_ConsoleMessageDesc consoleMessage;
   static zphEA_DamageDesc damage;
   static zphEA_DebrisDesc debris;
   static zphEA_ExplosionDesc explosion;
   static zphEA_FootfallSwitchDesc footSwitch;
   static zphEA_GuiControllerDesc guiController;
   static zphEA_GuiTextDesc guiText;
   static zphEA_LightDesc light;
   static zphEA_MachineGunDesc machineGun;
   static zphEA_ModelDesc model;
   static zphEA_MooringDesc mooring;
   static zphEA_MultiLightDesc multiLight;
   static zphEA_ParticleEmitterDesc particleEmitter;
   static zphEA_PhraseEffectDesc phraseEffect;
   static zphEA_PhysicalZoneDesc physicalZone;
   static zphEA_PlayerMovementDesc playerMovement;
   static zphEA_PlayerPuppetDesc playerPuppet;
   static zphEA_ProjectileDesc projectile;
   static zphEA_ScriptEventDesc scriptEvent;
   static zphEA_SoundDesc sound;
   static zphEA_StaticShapeDesc staticShape;
   static zphEA_VHNLightDesc vhnLight;
   static zphEA_VolumeLightDesc volumeLight;
   static zphEA_ZodiacDesc zodiac;
   static zphEA_ZodiacPlaneDesc zodiacPlane;
   static zphEA_ForceDesc force;
}
