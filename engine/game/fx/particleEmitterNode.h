// The emitter node: ParticleEmitterNode, a placed, networked world object that emits
// particles from its position along its z axis (a smoke column, a fountain, a torch), and
// ParticleEmitterNodeData, its datablock, which only scales the passage of time for the
// emission. The designer places a node on the server with an emitter datablock; each client's
// ghost owns a ParticleEmitter and feeds it every frame. A node can follow a shape-based object
// (named by id, with an offset in world axes) and deletes itself when that object goes; a
// removed ghost lets its emitter finish its particles.
#pragma once

#include "console/simObject.h"
#include "game/gameBase.h"

class ParticleEmitter;
class ParticleEmitterData;
class ShapeBase;

class ParticleEmitterNodeData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   DECLARE_CONOBJECT(ParticleEmitterNodeData);
   static void registerFields();

   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   F32 timeMultiple = 1.0f; ///< emission time per real time, 0.01 to 100
};

class ParticleEmitterNode : public GameBase
{
   typedef GameBase Parent;

public:
   enum
   {
      MountMask = InitialUpdateMask, ///< the followed object travels with the initial update
   };

   ParticleEmitterNode();
   ~ParticleEmitterNode() override;
   DECLARE_CONOBJECT(ParticleEmitterNode);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void onDeleteNotify(SimObject* object) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   /// Takes only a ParticleEmitterNodeData.
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void processTick(const Move* move) override;
   void interpolateBetweenTicks(F32 delta) override;
   void advanceTime(F32 seconds) override;

   /// A client's node switches to a new emitter of the datablock; the old one finishes its
   /// particles. Nothing without a live emitter (so nothing on the server).
   void setEmitterDataBlock(ParticleEmitterData* data);

   ParticleEmitter* getEmitter() const;
   ParticleEmitterData* getEmitterData() const { return mEmitterData; }
   ShapeBase* getFollowedObject() const;

private:
   /// The transform of the followed object with the offset added to its position.
   MatrixF followTransform(const MatrixF& followed) const;
   /// A new registered emitter of the datablock, or null with the warning.
   ParticleEmitter* createEmitter(ParticleEmitterData* data) const;

   ParticleEmitterNodeData* mNodeData = nullptr;
   ParticleEmitterData* mEmitterData = nullptr; ///< "emitter"
   F32 mVelocity = 1.0f;
   S32 mMountObject = -1;
   Point3F mMountOffset = Point3F(0.0f, 0.0f, 0.0f);
   SimObjectPtr<ShapeBase> mFollowed;
   S32 mEmitterDataId = 0; ///< a ghost's emitter datablock id from the update; 0 none
   SimObjectPtr<ParticleEmitter> mEmitter;
};
