// zphMooring: an invisible anchor an effect puts into the world so that other effects can be
// constrained to it, and zphMooringData, its datablock. By the datablock's "networking" it lives
// on the server ghosted to every client, on the server ghosted by scope, on the server only, or
// on one client only. A client ghost reports itself to its choreographer as the source of a
// named constraint on the first frame after the choreographer's identifier and the name arrived
// and the choreographer exists. With "trackPosOnly" ghosts follow the position only, never the
// orientation; "displayAxisMarker" draws its three axes.
#pragma once

#include "game/gameBase.h"
#include "zph/ce/zphParamData.h"
#include "zph/zphGhostSource.h"

struct zphMooringFields
{
   bool displayAxisMarker = false;
   bool trackPosOnly = false;
   S8 networking = S8(zphEffectDefs::SCOPE_ALWAYS);
};

class zphMooringData : public zphParamData, public zphMooringFields
{
   typedef zphParamData Parent;
   ZPH_PARAM_KIND(zphMooringData, zphMooringFields)
   /// A client-only mooring (networking 8) runs on clients, any other on the server.
   bool runsOnServer() const { return U32(U8(networking)) != zphEffectDefs::CLIENT_ONLY; }
   bool runsOnClient() const { return U32(U8(networking)) == zphEffectDefs::CLIENT_ONLY; }
};
DefineConsoleType(TypezphMooringDataPtr)

class zphMooring : public GameBase
{
   typedef GameBase Parent;

public:
   enum MooringMasks
   {
      PositionMask = NextFreeMask, ///< 64: the position or the whole transform
   };

   /// A ghost arriving on a client.
   zphMooring();
   /// The adapter's mooring: network flags by the networking bits (see above).
   zphMooring(U32 networking, U32 choreographerId, StringTableEntry constraintName);
   DECLARE_CONOBJECT(zphMooring);

   bool onAdd() override;
   void onRemove() override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   /// A ghost without a mooring datablock, or a transform that is not finite, fails the update.
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void setTransform(const MatrixF& transform) override;
   /// A pending report is retried every frame until the choreographer exists.
   void advanceTime(F32 seconds) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   bool isReportPending() const { return mGhostSource.reportPending; }
   U32 getChoreographerId() const { return mGhostSource.choreographerId; }
   StringTableEntry getConstraintName() const { return mGhostSource.name; }

private:
   zphMooringData* mMooringData = nullptr;
   zphGhostSource mGhostSource;
};
