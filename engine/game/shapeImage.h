// ShapeBaseImageData: the datablock of a mounted image (a weapon or tool shape carried in one of
// a shape's four image slots), and MountedImage, the record of one slot.
//
// The datablock names the image's shape, where it mounts on its owner, its projectile, energy
// use, light and shell casing, and a state machine of up to 7 states declared in script as
// per-state field arrays. onAdd resolves the arrays into the state table (transitions become
// state indices; a name that matches no state is an error and leads to state 0); preload
// loads the shape and finds its nodes and sequences; the table travels to clients in the
// datablock's network form, where preload resolves it against the client's own copy of the
// shape. The object side (mounting, the state machine at run time, transforms) lives in
// ShapeBase; see shapeImage.cpp.
#pragma once

#include "console/simEvents.h"
#include "core/resManager.h"
#include "game/gameBase.h"
#include "lightingSystem/lightManager.h"
#include "math/mMatrix.h"
#include "sim/netStringTable.h"

class AudioProfile;
class DebrisData;
class ParticleEmitter;
class ParticleEmitterData;
class TSShape;
class TSShapeInstance;
class TSThread;

class ShapeBaseImageData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   enum
   {
      MaxStates = 7,
      NumStateBits = 3,    ///< a transition travels as state + 1 in 3 bits
      NumLightTypeBits = 2,
      NumEnumBits = 3,     ///< loaded, spin and recoil kinds on the wire
      ColorBits = 7,
      SequenceBits = 16,
      /// State entries one outer setImageState may chain through before it stops.
      MaxStateChain = 16,
   };

   enum LightType
   {
      NoLight,
      ConstantLight,
      PulsingLight,
      WeaponFireLight,
      NumLightTypes,
   };

   struct StateData
   {
      enum LoadedState
      {
         IgnoreLoaded,
         Loaded,
         NotLoaded,
         NumLoadedStates,
      };
      enum SpinState
      {
         IgnoreSpin,
         NoSpin,
         SpinUp,
         SpinDown,
         FullSpin,
         NumSpinStates,
      };
      enum RecoilState
      {
         NoRecoil,
         LightRecoil,
         MediumRecoil,
         HeavyRecoil,
         NumRecoilStates,
      };

      StateData();

      const char* name = nullptr;
      struct
      {
         S32 loaded[2];  ///< [0] not loaded, [1] loaded
         S32 ammo[2];    ///< [0] no ammo, [1] ammo
         S32 target[2];  ///< [0] no target, [1] target
         S32 trigger[2]; ///< [0] trigger up, [1] trigger down
         S32 wet[2];     ///< [0] not wet, [1] wet
         S32 timeout;
      } transition;
      bool ignoreLoadedForReady = false;
      bool fire = false;
      bool ejectShell = false;
      bool allowImageChange = true;
      bool scaleAnimation = true;
      bool direction = true;
      bool waitForTimeout = true;
      F32 timeoutValue = 0.0f; ///< seconds
      F32 energyDrain = 0.0f;  ///< per second
      LoadedState loaded = IgnoreLoaded;
      SpinState spin = IgnoreSpin;
      RecoilState recoil = NoRecoil;
      bool flashSequence = false;
      S32 sequence = -1;
      S32 sequenceVis = -1;
      const char* script = nullptr;
      ParticleEmitterData* emitter = nullptr;
      AudioProfile* sound = nullptr;
      F32 emitterTime = 0.0f;
      S32 emitterNode = -1;
   };

   ShapeBaseImageData();
   ~ShapeBaseImageData() override;
   DECLARE_CONOBJECT(ShapeBaseImageData);
   static void registerFields();

   bool onAdd() override;
   bool preload(bool server, char errorBuffer[256]) override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   /// The index of the state of that name (any case); -1 for an empty name; 0, with an
   /// error line, for a name no state has.
   S32 lookupState(const char* name);
   /// Once per datablock: the line saying a state chain stopped at a state.
   void reportUnsettledChain(const StateData& state);
   /// True when the object is a projectile datablock.
   static bool isProjectileData(const SimObject* object);

   TSShape* getShape() const;

   // ---- Script fields ----
   bool emap = false;
   StringTableEntry shapeName;          ///< field "shapeFile"
   SimDataBlock* projectile = nullptr;  ///< a ProjectileData (checked by class where it is used)
   S32 projectileId = 0;                ///< a client's reference until preload
   bool cloakable = true;
   S32 mountPoint = 0;
   MatrixF mountOffset = MatrixF(true); ///< fields "offset" and "rotation"
   MatrixF eyeOffset = MatrixF(true);   ///< fields "eyeOffset" and "eyeRotation"
   bool correctMuzzleVector = true;
   bool firstPerson = true;
   F32 mass = 0.0f;
   bool usesEnergy = false;
   F32 minEnergy = 2.0f;
   bool accuFire = false;
   S32 lightType = NoLight;
   ColorF lightColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
   S32 lightTime = 1000; ///< ms
   F32 lightRadius = 10.0f;
   DebrisData* casing = nullptr;
   S32 casingId = 0;
   Point3F shellExitDir;
   F32 shellExitVariance = 20.0f; ///< degrees
   F32 shellVelocity = 1.0f;
   bool computeCRC = false;

   // ---- The per-state arrays of the script ----
   StringTableEntry stateName[MaxStates];
   StringTableEntry stateTransitionLoaded[MaxStates];
   StringTableEntry stateTransitionNotLoaded[MaxStates];
   StringTableEntry stateTransitionAmmo[MaxStates];
   StringTableEntry stateTransitionNoAmmo[MaxStates];
   StringTableEntry stateTransitionTarget[MaxStates];
   StringTableEntry stateTransitionNoTarget[MaxStates];
   StringTableEntry stateTransitionWet[MaxStates];
   StringTableEntry stateTransitionNotWet[MaxStates];
   StringTableEntry stateTransitionTriggerUp[MaxStates];
   StringTableEntry stateTransitionTriggerDown[MaxStates];
   StringTableEntry stateTransitionTimeout[MaxStates];
   F32 stateTimeoutValue[MaxStates];
   bool stateWaitForTimeout[MaxStates];
   bool stateFire[MaxStates];
   bool stateEjectShell[MaxStates];
   F32 stateEnergyDrain[MaxStates];
   bool stateAllowImageChange[MaxStates];
   bool stateDirection[MaxStates];
   S32 stateLoaded[MaxStates];
   S32 stateSpin[MaxStates];
   S32 stateRecoil[MaxStates];
   StringTableEntry stateSequence[MaxStates];
   bool stateSequenceRandomFlash[MaxStates];
   AudioProfile* stateSound[MaxStates];
   StringTableEntry stateScript[MaxStates];
   ParticleEmitterData* stateEmitter[MaxStates];
   F32 stateEmitterTime[MaxStates];
   StringTableEntry stateEmitterNode[MaxStates];
   bool stateIgnoreLoadedForReady[MaxStates];

   // ---- Resolved ----
   ResourceHandle<TSShape> shape;
   U32 crc = 0;
   MatrixF mountTransform = MatrixF(true);
   S32 retractNode = -1;
   S32 muzzleNode = -1;
   S32 ejectNode = -1;
   S32 spinSequence = -1;
   S32 ambientSequence = -1;
   bool isAnimated = false;
   bool hasFlash = false;
   S32 fireState = -1;
   bool useEyeOffset = false;
   bool statesLoaded = false;
   StateData state[MaxStates];

private:
   void buildStateTable();
   void computeFireState();
   /// Whether the network form read was whole and its values inside their ranges; preload
   /// refuses a datablock that arrived broken.
   bool mUnpackedBad = false;
   S32 mStateEmitterId[MaxStates] = {};
   S32 mStateSoundId[MaxStates] = {};
   bool mChainReported = false;
};

/// One of a shape's four image slots: the image it holds, its state and condition flags, and
/// on clients the image's instance, threads, sound, light and emitters.
struct MountedImage
{
   enum
   {
      MaxImageEmitters = 3,
   };
   struct ImageEmitter
   {
      S32 node = -1;
      F32 time = 0.0f;
      SimObjectPtr<ParticleEmitter> emitter;
   };

   ShapeBaseImageData* dataBlock = nullptr;
   ShapeBaseImageData::StateData* state = nullptr;
   /// A change waiting for a state that allows it: nextImage is meaningful only when set.
   bool changePending = false;
   bool changing = false; ///< the old image's "onUnmount" is running
   ShapeBaseImageData* nextImage = nullptr;
   NetStringHandle skinNameHandle;
   NetStringHandle nextSkinNameHandle;
   bool loaded = false;
   bool nextLoaded = false;
   F32 delayTime = 0.0f;
   U32 fireCount = 0; ///< 3 bits on the wire
   bool triggerDown = false;
   bool ammo = false;
   bool target = false;
   bool wet = false;
   TSShapeInstance* shapeInstance = nullptr;
   TSThread* ambientThread = nullptr;
   TSThread* animThread = nullptr;
   TSThread* flashThread = nullptr;
   TSThread* spinThread = nullptr;
   LightRecord light;
   SimTime lightStartTime = 0;
   U32 animSound = 0;
   bool animLoopingSound = false;
   ImageEmitter emitter[MaxImageEmitters];

   MountedImage();
   ~MountedImage();
   MountedImage(const MountedImage&) = delete;
   MountedImage& operator=(const MountedImage&) = delete;
};
