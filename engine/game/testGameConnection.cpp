// The test game connection's script methods.
#include "game/testGameConnection.h"
#include "console/consoleFunctions.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(TestGameConnection);

ConsoleMethod(TestGameConnection, setOfferedVersions, void, 4, 4)
{
   object->setOfferedVersions(U32(Platform::atoi(argv[2])), U32(Platform::atoi(argv[3])));
}

// The move queue's indices, for tests that watch moves being acknowledged.
ConsoleMethod(TestGameConnection, getLastMoveAck, S32, 2, 2)
{
   return S32(object->getLastMoveAck());
}

ConsoleMethod(TestGameConnection, getFirstMoveIndex, S32, 2, 2)
{
   return S32(object->getFirstMoveIndex());
}

ConsoleMethod(TestGameConnection, getMoveQueueSize, S32, 2, 2)
{
   return S32(object->getMoves().size());
}
