// What the kit's placed objects (mooring, projectile, static shape) share as sources of a named
// constraint on clients: the network flags their "networking" bits give, and the ghost's report
// to its client choreographer, which a ghost retries every frame until the choreographer exists.
// The identifier and the name ride in the initial update.
#pragma once

#include "core/stringTable.h"
#include "platform/types.h"

class BitStream;
class SceneObject;

/// The net flags with Ghostable and ScopeAlways replaced by what the networking bits give:
/// SCOPE_ALWAYS both, GHOSTABLE ghostable, SERVER_ONLY neither, none of these is-ghost (a
/// client-only object). Answers whether the object is client only.
bool zphNetFlagsForNetworking(U32 networking, U32& netFlags);

/// The ghost source's identifier and name as they travel: a flag (the initial update), then the
/// u32 identifier and the name.
struct zphGhostSource
{
   U32 choreographerId = 0;
   StringTableEntry name = StringTable->insert("");
   bool reportPending = false;

   void pack(BitStream* stream, bool initialUpdate) const;
   /// Reads what pack wrote; a report is pending when both the identifier and a name arrived.
   void unpack(BitStream* stream);
   /// While a report is pending: the client choreographer with the identifier takes the
   /// object as the source of the named constraint, and the report is done.
   void report(SceneObject* object);
};
