// The audio bank datablock: fields, network form, preloading and per-effect copies.
#include "zph/ce/zphAudioBank.h"

#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "platform/platformAL.h"

IMPLEMENT_CO_DATABLOCK(zphAudioBank);
ConsoleDatablockType(zphAudioBank)

namespace
{
// Both ends of the range count as networked. packData passes 0 for a bank without a description
// and relies on 0 lying outside the range.
bool isNetworkedId(SimObjectId id)
{
   return id >= DataBlockObjectIdFirst && id <= DataBlockObjectIdLast;
}

bool isEmpty(StringTableEntry text)
{
   return !text || !*text;
}
} // namespace

zphAudioBank::zphAudioBank() : mPath(StringTable->insert(""))
{
   for (StringTableEntry& name : mFilenames)
      name = StringTable->insert("");
}

// The description pointer is shared with the source, and mOwnsDescription is deliberately not
// taken over: if both banks owned the description, it would be deleted twice.
zphAudioBank::zphAudioBank(const zphAudioBank& source, bool clone)
   : SimDataBlock(source, clone), mPath(source.mPath), mDescription(source.mDescription), mPreload(source.mPreload),
     mPlayIndex(source.mPlayIndex), mDescriptionId(source.mDescriptionId)
{
   for (U32 i = 0; i < MaxFiles; i++)
   {
      mFilenames[i] = source.mFilenames[i];
      mBuffers[i] = source.mBuffers[i];
   }
}

zphAudioBank::~zphAudioBank()
{
   if (mOwnsDescription)
      delete mDescription;
}

void zphAudioBank::registerFields()
{
   Parent::registerFields();
   addField("path", TypeFilename, Offset(mPath, zphAudioBank));
   addField("filenames", TypeString, Offset(mFilenames, zphAudioBank), MaxFiles);
   addField("description", TypeAudioDescriptionPtr, Offset(mDescription, zphAudioBank));
   addField("preload", TypeBool, Offset(mPreload, zphAudioBank));
   addField("playIndex", TypeS32, Offset(mPlayIndex, zphAudioBank));
}

// Path "sounds" and file "a.wav" give "sounds/a.wav", as does "sounds/"; an empty path gives the
// bare file name. An index out of range or an unused slot gives an empty string.
std::string zphAudioBank::fullName(S32 index) const
{
   if (index < 0 || index >= S32(MaxFiles) || isEmpty(mFilenames[index]))
      return std::string();
   std::string name = isEmpty(mPath) ? std::string() : std::string(mPath);
   if (!name.empty() && name.back() != '/')
      name += '/';
   return name + mFilenames[index];
}

// Empty slots are skipped, not taken as the end of the list, so files after a gap are loaded here
// although packData does not send them. A file that yields no buffer leaves a null handle and the
// loop goes on.
void zphAudioBank::loadBuffers()
{
   for (U32 i = 0; i < MaxFiles; i++)
   {
      if (isEmpty(mFilenames[i]))
         continue;
      mBuffers[i] = AudioBuffer::findOrCreate(fullName(S32(i)).c_str());
      if (!mBuffers[i].isNull())
         mBuffers[i]->loadALBuffer();
   }
}

// Measures by really packing into a scratch stream, so the limit in onAdd follows any change to
// packData.
U32 zphAudioBank::packedSize()
{
   InfiniteBitStream stream;
   packData(&stream);
   return stream.getPosition();
}

bool zphAudioBank::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // unpackData may have run before the description was registered; the id it kept allows a second
   // lookup here.
   if (!mDescription && mDescriptionId)
      Sim::findAudioDescription(mDescriptionId, mDescription);
   const char* name = getName() ? getName() : "";
   // A description outside the networked range has no form on the wire, so a networked bank that
   // refers to one is refused.
   if (mDescription && isNetworkedId(getId()) && !isNetworkedId(mDescription->getId()))
   {
      Con::errorf("zphAudioBank: data dataBlock not networkable (use datablock to create).");
      return false;
   }
   if (isNetworkedId(getId()))
   {
      U32 firstEmpty = 0;
      while (firstEmpty < MaxFiles && !isEmpty(mFilenames[firstEmpty]))
         firstEmpty++;
      // With names in slots 0, 1 and 3, firstEmpty is 2 and slot 3 triggers the warning. The bank
      // is still accepted, but only slots 0 and 1 are sent.
      for (U32 i = firstEmpty; i < MaxFiles; i++)
         if (!isEmpty(mFilenames[i]))
         {
            Con::warnf("zphAudioBank(%s): filenames after the first empty one are not sent.", name);
            break;
         }
      const U32 size = packedSize();
      if (size > MaxPackedBytes)
      {
         Con::errorf("zphAudioBank(%s): packed datablock too large (%d bytes).", name, S32(size));
         return false;
      }
   }
   if (mPreload && alcGetCurrentContext() && !isEmpty(mPath))
      loadBuffers();
   return true;
}

void zphAudioBank::onRemove()
{
   for (ResourceHandle<AudioBuffer>& buffer : mBuffers)
      AudioBuffer::release(buffer);
   Parent::onRemove();
}

bool zphAudioBank::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // A server, or a client without active audio, needs no files, so missing ones do not count as a
   // failure there.
   if (server || !Audio::isActive() || isEmpty(mPath))
      return true;
   // Every named file must be there; a missing one fails the transfer without a text of its own.
   for (U32 i = 0; i < MaxFiles; i++)
   {
      if (isEmpty(mFilenames[i]))
         continue;
      // Only the buffer's existence is tested; unlike loadBuffers, this does not call
      // loadALBuffer.
      mBuffers[i] = AudioBuffer::findOrCreate(fullName(S32(i)).c_str());
      if (mBuffers[i].isNull())
         return false;
   }
   return true;
}

// The copy constructor brought over the source's buffers, which no longer fit once the path or a
// name has been substituted, so they are looked up again whatever mPreload says.
void zphAudioBank::onPerformSubstitutions()
{
   if (alcGetCurrentContext() && !isEmpty(mPath))
      loadBuffers();
}

// Returns this bank itself when there is no object or nothing to substitute, so a caller must
// compare the result with the original before deleting it.
zphAudioBank* zphAudioBank::makeSubstitutedCopy(SimObject* object, S32 index)
{
   if (!object)
      return this;
   AudioDescription* descriptionCopy = nullptr;
   // A description with statements of its own forces a copy of the bank as well, since the shared
   // bank cannot point to a description made for one effect.
   if (mDescription && mDescription->getSubstitutionCount() > 0)
   {
      descriptionCopy = new AudioDescription(*mDescription, true);
      mDescription->performSubstitutions(descriptionCopy, object, index);
   }
   if (getSubstitutionCount() == 0 && !descriptionCopy)
      return this;
   zphAudioBank* copy = new zphAudioBank(*this, true);
   performSubstitutions(copy, object, index);
   // Set after the bank's own substitutions, so that a statement on the description field cannot
   // replace the pointer the copy has to delete.
   if (descriptionCopy)
   {
      copy->mDescription = descriptionCopy;
      copy->mOwnsDescription = true;
   }
   return copy;
}

void zphAudioBank::packData(BitStream* stream)
{
   Parent::packData(stream);
   const SimObjectId id = mDescription ? mDescription->getId() : 0;
   if (id && !isNetworkedId(id))
      Con::warnf("%s(%s): %s is not a networked datablock; sent as none.", getClassName(), getName() ? getName() : "",
                 "description");
   // The id travels as its offset from the first datablock id: first + 5 is sent as a set flag and
   // the number 5.
   if (stream->writeFlag(isNetworkedId(id)))
      stream->writeInt(S32(id - DataBlockObjectIdFirst), DescriptionIdBits);
   stream->writeString(mPath ? mPath : "");
   // The first empty name is written too and ends the list for the reader; with all slots filled
   // there is no terminator and MaxFiles ends both loops.
   for (U32 i = 0; i < MaxFiles; i++)
   {
      stream->writeString(mFilenames[i] ? mFilenames[i] : "");
      if (isEmpty(mFilenames[i]))
         break;
   }
   stream->writeFlag(mPreload);
   // An index outside the slots is sent as a cleared flag and arrives as -1.
   if (stream->writeFlag(mPlayIndex >= 0 && mPlayIndex < S32(MaxFiles)))
      stream->writeInt(mPlayIndex, PlayIndexBits);
}

void zphAudioBank::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   mDescription = nullptr;
   mDescriptionId = 0;
   if (stream->readFlag())
   {
      mDescriptionId = S32(stream->readInt(DescriptionIdBits)) + S32(DataBlockObjectIdFirst);
      // The lookup may find nothing yet; mDescriptionId stays set so that onAdd can try again.
      Sim::findAudioDescription(mDescriptionId, mDescription);
   }
   mPath = stream->readSTString();
   for (U32 i = 0; i < MaxFiles; i++)
   {
      mFilenames[i] = stream->readSTString();
      if (isEmpty(mFilenames[i]))
         break;
   }
   mPreload = stream->readFlag();
   mPlayIndex = stream->readFlag() ? S32(stream->readInt(PlayIndexBits)) : -1;
}
