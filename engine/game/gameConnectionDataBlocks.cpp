// The game connection's datablock transfer and datablock cache. Until the transfer is built,
// connection messages and the end of a file download take the net connection's course.
#include "game/gameConnection.h"

void GameConnection::handleConnectionMessage(U32 message, U32 sequence, U32 ghostCount)
{
   Parent::handleConnectionMessage(message, sequence, ghostCount);
}

void GameConnection::resumeAfterDownloads()
{
   Parent::resumeAfterDownloads();
}
