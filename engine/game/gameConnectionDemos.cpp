// The game connection's part of demo recording and playback. Until game demos are built, the
// start block and recorded blocks take the net connection's course, and no demo records or
// plays on a game connection.
#include "game/gameConnection.h"

void GameConnection::writeDemoStartBlock(ResizeBitStream* stream)
{
   Parent::writeDemoStartBlock(stream);
}

bool GameConnection::readDemoStartBlock(BitStream* stream)
{
   return Parent::readDemoStartBlock(stream);
}

void GameConnection::handleRecordedBlock(U32 type, U32 size, void* data)
{
   Parent::handleRecordedBlock(type, size, data);
}

void GameConnection::demoPlaybackComplete()
{
   Parent::demoPlaybackComplete();
}

bool GameConnection::isDemoPlayingBack() const
{
   return false;
}

bool GameConnection::isDemoRecording() const
{
   return false;
}

void GameConnection::recordMoveBlock(const Move&) {}
