// AudioEnvironment: the datablock of a listener's reverb preset. Objects that sit in a sound
// environment (interiors, water) name one and send it to their ghosts; the audio layer applies no
// environment effects, so the datablock carries nothing beyond its identity yet.
#pragma once

#include "console/consoleTypes.h"
#include "console/simDatablock.h"

class AudioEnvironment : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   DECLARE_CONOBJECT(AudioEnvironment);
};

DefineConsoleType(TypeAudioEnvironmentPtr)
