// zphAudioBank: a datablock naming up to 32 sound files in one directory ("path"), one audio
// description for all of them and the index of the file an effect plays ("playIndex", 0..31;
// anything else plays nothing). The audio-bank adapter plays the chosen file on clients; a bank
// with "$$" statements gives each effect its own copy, so that script can pick the file.
//
// A file's full name is the path and the filename joined by one '/'; files are found only
// through the resource manager. With "preload" set, a bank added while OpenAL has a context
// loads its files' sound data at once. A client with audio requires every named file: a missing
// one fails the bank's preload, and so the datablock transfer.
//
// The network form sends the filenames up to the first empty one; a bank declaring names after
// an empty one is warned about when added, since those names never reach a client. A bank whose
// packed form does not fit the datablock transfer's 4,096-byte stream is refused when added.
#pragma once

#include "audio/audioBuffer.h"
#include "console/consoleTypes.h"
#include "console/simDatablock.h"

#include <string>

class AudioDescription;

class zphAudioBank : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   enum
   {
      MaxFiles = 32,
      PlayIndexBits = 5,
      DescriptionIdBits = 13,
      MaxPackedBytes = 4096, ///< the datablock transfer's stream
   };

   zphAudioBank();
   /// A temporary clone: path, description (and its id), preload, playIndex, the filenames and
   /// their buffer handles (each held buffer locked once more).
   zphAudioBank(const zphAudioBank& source, bool clone);
   /// A temporary clone also deletes its description when that is a temporary clone.
   ~zphAudioBank() override;
   DECLARE_CONOBJECT(zphAudioBank);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   bool allowSubstitutions() const override { return true; }
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   bool preload(bool server, char errorBuffer[256]) override;
   void onPerformSubstitutions() override;

   /// The bank itself when nothing is substituted (no object, no statements here or on the
   /// description); otherwise a temporary clone with its statements performed for the object
   /// and index, using a substituted copy of the description when that has statements. The
   /// caller deletes a clone.
   zphAudioBank* makeSubstitutedCopy(SimObject* object, S32 index);

   /// "path/filename" for the file at the index (a path ending in '/' adds none); "" when the
   /// index is outside 0..31 or its filename is empty.
   std::string fullName(S32 index) const;
   AudioDescription* getDescription() const { return mDescription; }
   bool isTempClone() const { return mClone; }
   /// The buffer handle of a file (empty until found).
   const ResourceHandle<AudioBuffer>& getBuffer(U32 index) const { return mBuffers[index]; }

   StringTableEntry mPath;
   StringTableEntry mFilenames[MaxFiles];
   AudioDescription* mDescription = nullptr;
   bool mPreload = false;
   S32 mPlayIndex = -1;

private:
   /// Finds each named file's buffer again and, when it holds one, loads its OpenAL data.
   void loadBuffers();
   /// The bytes of the packed form.
   U32 packedSize();

   S32 mDescriptionId = 0;        ///< as received; 0 when unknown
   bool mOwnsDescription = false; ///< a clone given a substituted copy of the description
   ResourceHandle<AudioBuffer> mBuffers[MaxFiles];
};

DefineConsoleType(TypezphAudioBankPtr)
