// The "deniedSound" field the text editors share: the AudioProfile an editor plays when it
// refuses a key or an insertion that does not fit. A new editor takes the profile named
// "InputDeniedSound" when script has made one; script sets the field by profile name or id.
#pragma once

#include "audio/audioDataBlock.h"
#include "console/simObject.h"

namespace GuiDeniedSound
{
/// The profile named "InputDeniedSound", or null without one.
AudioProfile* findDefault();

/// The profile that data names (by name or id) into slot; an empty text clears it. A text that
/// names no AudioProfile clears it too, with a console error naming className's field.
void set(SimObjectPtr<AudioProfile>& slot, const char* data, const char* className);

/// The field's text: the profile's name, its id for a nameless one, "" without one.
const char* get(const AudioProfile* profile);

/// Plays the profile once; nothing without one.
void play(AudioProfile* profile);
} // namespace GuiDeniedSound
