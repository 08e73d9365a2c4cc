// GameBase: filing in the process list of its side, the tick hooks, the controlling client and
// the checksum of the control object's packet data.
#include "game/gameBase.h"
#include "core/bitStream.h"
#include "core/crc.h"
#include "game/gameConnection.h"
#include "game/processList.h"

IMPLEMENT_CO_NETOBJECT(GameBase);

GameBase::GameBase()
{
   mTypeMask |= GameBaseObjectType;
}

GameBase::~GameBase() = default;

bool GameBase::onAdd()
{
   if (!Parent::onAdd())
      return false;
   mProcessList = isGhost() ? &gClientProcessList : &gServerProcessList;
   mProcessList->addObject(this);
   return true;
}

void GameBase::onRemove()
{
   if (mProcessList)
      mProcessList->removeObject(this);
   mProcessList = nullptr;
   Parent::onRemove();
}

void GameBase::processTick(const Move*) {}

void GameBase::interpolateBetweenTicks(F32) {}

void GameBase::setControllingClient(GameConnection* client)
{
   mControllingClient = client;
}

GameConnection* GameBase::getControllingClient() const
{
   return static_cast<GameConnection*>(mControllingClient.getObject());
}

void GameBase::writePacketData(GameConnection*, BitStream*) {}

void GameBase::readPacketData(GameConnection*, BitStream*) {}

U32 GameBase::getPacketDataChecksum(GameConnection* connection)
{
   U8 buffer[BitStream::MaxPacketSize];
   BitStream stream(buffer, sizeof(buffer));
   writePacketData(connection, &stream);
   return calculateCRC(buffer, stream.getPosition());
}

void GameBase::onScopeIdChanged()
{
   setMaskBits(ScopeIdMask);
}
