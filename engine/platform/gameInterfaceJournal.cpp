// The journal: recording and playback of the game object's input.
#include "console/console.h"
#include "core/fileStream.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/platformFile.h"

namespace
{
/// Room for one played record; the largest record is 1,520 bytes.
const U32 PlaybackBufferSize = 3076;

/// The one journal file, for either direction.
FileStream& journalFile()
{
   static FileStream stream;
   return stream;
}
} // namespace

bool GameInterface::startJournalRecording(const char* fileName)
{
   journalMode = JournalRecord;
   journalStream = nullptr;
   FileStream& file = journalFile();
   file.close();
   if (!Platform::createPrivateFile(fileName) || !file.open(fileName, FileStream::Write))
   {
      Con::errorf("GameInterface::startJournalRecording - cannot create %s", fileName);
      return false;
   }
   journalStream = &file;
   return true;
}

bool GameInterface::startJournalPlayback(const char* fileName, bool stopAtEnd)
{
   journalMode = JournalPlay;
   journalStopAtEnd = stopAtEnd;
   journalStream = nullptr;
   FileStream& file = journalFile();
   file.close();
   if (!file.open(fileName, FileStream::Read))
   {
      Con::errorf("GameInterface::startJournalPlayback - cannot open %s", fileName);
      return false;
   }
   journalStream = &file;
   return true;
}

void GameInterface::writeJournalU32(U32 value)
{
   if (journalStream)
      journalStream->write(value);
}

bool GameInterface::readJournalU32(U32& value)
{
   value = 0;
   return readJournalBytes(sizeof(value), &value);
}

void GameInterface::writeJournalBytes(U32 count, const void* bytes)
{
   if (journalStream)
      journalStream->write(count, bytes);
}

bool GameInterface::readJournalBytes(U32 count, void* buffer)
{
   // A short read at the end of the file still answers true, with the end-of-stream status.
   return journalStream && journalStream->read(count, buffer) && journalStream->getStatus() == StreamOk;
}

U32 GameInterface::journalU32(U32 liveValue)
{
   if (journalMode == JournalPlay)
   {
      U32 value;
      readJournalU32(value);
      return value;
   }
   if (journalMode == JournalRecord)
      writeJournalU32(liveValue);
   return liveValue;
}

void GameInterface::playJournalEvent()
{
   if (journalMode != JournalPlay)
      return;
   alignas(8) U8 buffer[PlaybackBufferSize];
   PlatformEvent* event = reinterpret_cast<PlatformEvent*>(buffer);
   // A size below the header or beyond the buffer can only come from a damaged journal.
   const bool read = readJournalBytes(sizeof(PlatformEvent), buffer) && event->size >= sizeof(PlatformEvent) &&
                     event->size <= PlaybackBufferSize &&
                     readJournalBytes(event->size - sizeof(PlatformEvent), buffer + sizeof(PlatformEvent));
   if (read)
   {
      if (journalStopAtEnd && journalStream->getPosition() == journalStream->getStreamSize())
         Platform::debugBreak();
      Game->processEvent(event);
      return;
   }
   if (journalStopAtEnd)
      running = false;
   else
   {
      journalMode = JournalOff;
      journalStream = nullptr;
      journalFile().close();
   }
}
