// TestGameConnection: a game connection whose offered protocol versions script can change, so
// that two programs can try the version checks of the connect handshake.
// setOfferedVersions(current, minimum) sets what a client's connect request offers; on a
// server (from its onConnectRequest) the current one is what the accept carries. Both start at
// the game's own version, and everything else is the game connection's. Its script methods
// getLastMoveAck, getFirstMoveIndex and getMoveQueueSize show the move queue.
#pragma once

#include "game/gameConnection.h"

class TestGameConnection : public GameConnection
{
   typedef GameConnection Parent;

public:
   DECLARE_CONOBJECT(TestGameConnection);

   void setOfferedVersions(U32 current, U32 minimum)
   {
      mOfferedVersion = current;
      mOfferedMinVersion = minimum;
   }
};
