/*
 * Turns a base shape name and a list of sequence entries into one shape that holds the extra
 * animations. Script fields or unpackData fill the members, and preload then works from them
 * alone. Imported entries are recorded in the shape, not in the datablock, so a repeated preload
 * skips what is already in. packData and unpackData must keep the same order and widths; both
 * derive the directory from mBaseShape, which therefore travels before the entries.
 */
#include "ts/tsShapeConstructor.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stream.h"
#include "platform/platform.h"
#include "platform/platformFile.h"

IMPLEMENT_CO_DATABLOCK(TSShapeConstructor);

namespace
{
/// The field names "sequence0" to "sequence126", kept for the class's lifetime.
struct SequenceFieldNames
{
   // The longest name, "sequence126", takes 11 characters and a terminator, so 16 bytes are
   // enough.
   char names[TSShapeConstructor::MaxSequences][16];
   SequenceFieldNames()
   {
      for (U32 i = 0; i < TSShapeConstructor::MaxSequences; i++)
         Platform::sprintf(names[i], sizeof(names[i]), "sequence%u", i);
   }
};
const SequenceFieldNames sFieldNames;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

const char* orEmpty(const char* text) { return text ? text : ""; }
} // namespace

TSShapeConstructor::TSShapeConstructor()
{
   // Without a string table the members stay null instead of "", which is why packData and
   // baseDirectory go through orEmpty.
   mBaseShape = StringTable ? StringTable->insert("") : nullptr;
   for (StringTableEntry& entry : mSequences)
      entry = mBaseShape;
}

void TSShapeConstructor::registerFields()
{
   Parent::registerFields();
   addGroup("Media");
   addField("baseShape", TypeFilename, Offset(mBaseShape, TSShapeConstructor));
   endGroup("Media");
   addGroup("Sequences");
   for (U32 i = 0; i < MaxSequences; i++)
      addField(sFieldNames.names[i], TypeFilename, S32(Offset(mSequences, TSShapeConstructor) + i * sizeof(StringTableEntry)));
   endGroup("Sequences");
}

// Copies up to the last '/', without it: "data/player/player.dts" gives "data/player". A directory
// of more than 255 characters gives "" too.
void TSShapeConstructor::baseDirectory(char out[MaxNameLength + 1]) const
{
   out[0] = 0;
   const char* base = orEmpty(mBaseShape);
   const char* slash = Platform::strrchr(base, '/');
   if (!slash || U32(slash - base) > MaxNameLength)
      return;
   Platform::memcpy(out, base, size_t(slash - base));
   out[slash - base] = 0;
}

void TSShapeConstructor::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writeString(orEmpty(mBaseShape), MaxNameLength);
   char directory[MaxNameLength + 1];
   baseDirectory(directory);
   const U32 length = U32(Platform::strlen(directory));
   U32 count = 0;
   for (StringTableEntry entry : mSequences)
      count += entry && entry[0];
   // Seven bits hold 0 to 127, which is just enough for MaxSequences; a larger limit needs a wider
   // field here and in unpackData.
   stream->writeInt(S32(count), 7);
   for (StringTableEntry entry : mSequences)
   {
      if (!entry || !entry[0])
         continue;
      // Entries in the base shape's directory travel from their '/' on.
      const bool inDirectory = !Platform::strncmp(entry, directory, length) && entry[length] == '/';
      // With directory "data/player" (11 characters), "data/player/run.dsq" goes out as
      // "/run.dsq", while "data/player2/run.dsq" has '2' at index 11 and goes out whole.
      stream->writeString(inDirectory ? entry + length : entry, MaxNameLength);
   }
}

void TSShapeConstructor::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   mBaseShape = stream->readSTString();
   char directory[MaxNameLength + 1];
   baseDirectory(directory);
   const U32 count = U32(stream->readInt(7));
   for (U32 i = 0; i < MaxSequences; i++)
   {
      // Each slot is reset first, so slots past count, and one whose entry is too long, hold ""
      // and not an old value.
      mSequences[i] = StringTable->insert("");
      if (i >= count)
         continue;
      char entry[BitStream::StringBufferSize];
      stream->readString(entry);
      if (entry[0] != '/')
      {
         mSequences[i] = StringTable->insert(entry);
         continue;
      }
      char full[MaxNameLength + 1];
      const S32 length = Platform::sprintf(full, sizeof(full), "%s%s", directory, entry);
      if (length < 0 || U32(length) > MaxNameLength)
         Con::errorf("TSShapeConstructor::unpackData - sequence entry too long: %s%s", directory, entry);
      else
         mSequences[i] = StringTable->insert(full);
   }
}

bool TSShapeConstructor::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   mShape = ResourceHandle<TSShape>(orEmpty(mBaseShape));
   TSShape* shape = mShape;
   if (!shape)
      return false;
   if (shape->sequencesConstructed)
      return true;

   bool failed = false;
   for (StringTableEntry entry : mSequences)
   {
      if (!entry || !entry[0])
         break;
      if (shape->constructorImports.contains(entry))
         continue; // imported by an earlier preload of this shape
      // The file name, then after spaces or tabs the sequence's new name.
      char file[MaxNameLength + 1];
      Platform::sprintf(file, sizeof(file), "%s", entry);
      char* at = file;
      while (*at && !isBlank(*at))
         at++;
      const char* newName = "";
      if (*at)
      {
         *at++ = 0;
         while (isBlank(*at))
            at++;
         newName = at;
      }
      Stream* stream = nullptr;
      if (const char* unsafe = Platform::unsafePathReason(file))
         Con::errorf("TSShapeConstructor::preload - refused sequence file %s: %s", file, unsafe);
      else
         stream = ResourceManager->openStream(file);
      // A refused path leaves stream null as well, so it is reported like a file that could not be
      // opened.
      if (!stream)
      {
         Platform::sprintf(errorBuffer, 256, "Missing sequence %s for %s", entry, mBaseShape);
         failed = true;
         continue;
      }
      const U32 before = shape->sequences.size();
      const bool imported = shape->importSequences(*stream) && stream->getStatus() != StreamIOError;
      // Closed before the result is looked at, so the failing return below does not leak the
      // stream.
      ResourceManager->closeStream(stream);
      if (!imported)
      {
         Platform::sprintf(errorBuffer, 256, "Load sequence %s failed for %s", entry, mBaseShape);
         return false;
      }
      // Only a sequence this import appended takes the new name.
      if (newName[0] && shape->sequences.size() > before)
         shape->sequences.last().nameIndex = shape->addName(newName);
      // The whole entry is recorded, new name included, so one file listed under two names is
      // imported twice.
      shape->constructorImports.push_back(entry);
   }
   // A missing file leaves sequencesConstructed unset, so a later preload walks the entries again
   // and tries those not yet in constructorImports.
   if (failed)
      return false;
   shape->sequencesConstructed = true;
   return true;
}
