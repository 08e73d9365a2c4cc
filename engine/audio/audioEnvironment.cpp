#include "audio/audioEnvironment.h"

IMPLEMENT_CO_DATABLOCK(AudioEnvironment);

ConsoleDatablockType(AudioEnvironment)
