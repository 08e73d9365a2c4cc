/*
 * Converts between the field's script text and a profile pointer kept in a slot the caller owns,
 * and plays that profile. A null profile means no sound throughout.
 */
#include "gui/controls/guiDeniedSound.h"

#include "audio/audio.h"
#include "console/console.h"
#include "console/simManager.h"
#include "platform/platform.h"

namespace GuiDeniedSound
{
AudioProfile* findDefault()
{
   AudioProfile* profile = nullptr;
   Sim::findObject("InputDeniedSound", profile);
   return profile;
}

void set(SimObjectPtr<AudioProfile>& slot, const char* data, const char* className)
{
   AudioProfile* profile = nullptr;
   // After a failed lookup profile is still null, so the slot is cleared below.
   if (data && *data && !Sim::findObject(data, profile))
      Con::errorf("%s::deniedSound: \"%s\" is not an AudioProfile", className, data);
   slot = profile;
}

const char* get(const AudioProfile* profile)
{
   if (!profile)
      return "";
   if (const char* name = profile->getName())
      return name;
   // Ten digits of a 32-bit id and the terminator fit in 16 bytes.
   char* id = Con::getReturnBuffer(16);
   Platform::sprintf(id, 16, "%u", profile->getId());
   return id;
}

void play(AudioProfile* profile)
{
   if (profile)
      alxPlay(alxCreateSource(profile));
}
} // namespace GuiDeniedSound
