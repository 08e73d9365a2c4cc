// The network flags of the kit's placed objects and their ghosts' constraint reports.
#include "zph/zphGhostSource.h"

#include "core/bitStream.h"
#include "sim/netObject.h"
#include "zph/zephrane.h"
#include "zph/zphChoreographer.h"
#include "zph/zphEffectDefs.h"

bool zphNetFlagsForNetworking(U32 networking, U32& netFlags)
{
   // Both bits are cleared first, so a second call with other networking bits leaves nothing of
   // the first. The tests then run by rank: with SCOPE_ALWAYS and SERVER_ONLY both set,
   // SCOPE_ALWAYS wins.
   netFlags &= ~U32(NetObject::Ghostable | NetObject::ScopeAlways);
   if (networking & zphEffectDefs::SCOPE_ALWAYS)
      netFlags |= NetObject::Ghostable | NetObject::ScopeAlways;
   else if (networking & zphEffectDefs::GHOSTABLE)
      netFlags |= NetObject::Ghostable;
   else if (!(networking & zphEffectDefs::SERVER_ONLY))
   {
      netFlags |= NetObject::IsGhost;
      return true;
   }
   return false;
}

void zphGhostSource::pack(BitStream* stream, bool initialUpdate) const
{
   // The flag goes out even when it is false, because unpack reads it without condition.
   if (stream->writeFlag(initialUpdate))
   {
      stream->write(choreographerId);
      stream->writeString(name);
   }
}

void zphGhostSource::unpack(BitStream* stream)
{
   if (!stream->readFlag())
      return;
   U32 id = 0;
   stream->read(&id);
   char text[BitStream::StringBufferSize];
   stream->readString(text);
   choreographerId = id;
   name = StringTable->insert(text);
   // Without an identifier or a name there is nothing to look up, so report returns at once.
   reportPending = choreographerId != 0 && name[0] != '\0';
}

void zphGhostSource::report(SceneObject* object)
{
   if (!reportPending)
      return;
   // A failed lookup leaves reportPending set, and the next call tries again.
   if (zphChoreographer* choreographer = Zephrane::findClientChoreographer(choreographerId))
   {
      choreographer->setGhostConstraintObject(object, name);
      reportPending = false;
   }
}
