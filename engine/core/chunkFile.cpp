/*
 * Loads and saves trees of chunks, and provides the built-in chunk classes and the console
 * functions that start both jobs. Loading needs the mapping table first; the resource manager then
 * reaches constructChunkFile, and loadInner recurses, reading a record's header and data before
 * its children. Saving walks the tree in the same order through two static work streams shared by
 * every level of the recursion, so two saves must not overlap. The fields and their order are
 * fixed by agreement between writer and reader, so both sides have to change together.
 */
#include "core/chunkFile.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/crc.h"
#include "core/fileStream.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(SimChunk);
IMPLEMENT_CONOBJECT(UnknownChunk);
IMPLEMENT_CONOBJECT(TextChunk);

namespace
{
const U32 FourCCSimChunk = 0x4B484353; // "SCHK"
const U32 FourCCText = 0x54584554;     // "TEXT"

struct ChunkMapping
{
   U32 fourCC;
   AbstractClassRep* rep;
};

// The static inside the function is built on first use, so the table exists whichever code asks
// for it first.
Vector<ChunkMapping>& chunkMappings()
{
   static Vector<ChunkMapping> mappings;
   return mappings;
}

bool gMappingsBuilt = false;

/// The work streams of saving: one chunk's data, and its header.
InfiniteBitStream& dataWorkStream()
{
   static InfiniteBitStream stream;
   return stream;
}

// Kept apart from the data stream because a header can be packed only once the data's size and CRC
// are known, while the data itself still waits in its own buffer.
InfiniteBitStream& headerWorkStream()
{
   static InfiniteBitStream stream;
   return stream;
}

/// The fourCC of a text: its first four bytes, lowest first; missing bytes count as 0.
U32 fourCCFromText(const char* text)
{
   // "TEXT" gives 0x54 | 0x45 << 8 | 0x58 << 16 | 0x54 << 24 = 0x54584554. The U8 cast keeps a
   // character above 0x7F from sign-extending into the higher bytes.
   U32 fourCC = 0;
   for (U32 i = 0; i < 4 && text[i]; i++)
      fourCC |= U32(U8(text[i])) << (8 * i);
   return fourCC;
}

U32 bytesLeft(Stream& stream)
{
   const U32 size = stream.getStreamSize();
   const U32 position = stream.getPosition();
   // A position at or past the end counts as 0 left; a bare subtraction would wrap to a huge
   // number and defeat the size checks in loadInner.
   return position < size ? size - position : 0;
}

ResourceInstance* constructChunkFile(Stream& stream)
{
   // The caller owns the file returned. When loading fails the object is deleted here and null is
   // the only sign of it.
   ChunkFile* file = new ChunkFile;
   if (file->load(stream))
      return file;
   delete file;
   return nullptr;
}

/// The header fields of one record, into the header work stream.
void writeHeader(InfiniteBitStream& header, U32 version, U32 dataSize, const char* fourCC, U32 childCount, U32 crc)
{
   // loadInner reads these fields back in exactly this order. The compact numbers hold values
   // below 2^31 only, while the CRC needs its full 32 bits.
   header.rewind();
   header.writeCompactU32(version);
   header.writeCompactU32(dataSize);
   header.writeString(fourCC, 4);
   header.writeCompactU32(childCount);
   header.writeInt(crc, 32);
}

void writeRecordHead(Stream& stream, InfiniteBitStream& header)
{
   // getPosition rounds a partly filled last byte up, so a header of 75 bits is announced and
   // copied as 10 bytes. The single length byte limits a header to 255 bytes.
   stream.write(U8(header.getPosition()));
   header.copyToStream(stream);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// SimChunk

U32 SimChunk::getChunkFourCC() const
{
   return FourCCSimChunk;
}

StringTableEntry SimChunk::getFourCCString() const
{
   // The inverse of fourCCFromText. A zero byte ends the text early, and reading that text back
   // fills the missing bytes with 0 again.
   const U32 fourCC = getChunkFourCC();
   char text[5];
   for (U32 i = 0; i < 4; i++)
      text[i] = char(fourCC >> (8 * i));
   text[4] = 0;
   return StringTable->insert(text, true);
}

SimChunk* SimChunk::createChunkFromFourCC(U32 fourCC)
{
   for (const ChunkMapping& mapping : chunkMappings())
      if (mapping.fourCC == fourCC)
         if (SimChunk* chunk = dynamic_cast<SimChunk*>(mapping.rep->create()))
            return chunk;
   Con::warnf("SimChunk::createChunkFromFourCC - encountered unknown fourCC '%c%c%c%c'", char(fourCC >> 24),
              char(fourCC >> 16), char(fourCC >> 8), char(fourCC));
   // There is a new, unregistered object in every case, so loadInner uses the result without a
   // null test.
   return new UnknownChunk;
}

// ---------------------------------------------------------------------------------------------
// TextChunk

TextChunk::TextChunk() : mText(StringTable->insert(""))
{
}

void TextChunk::registerFields()
{
   Parent::registerFields();
   addField("textData", TypeString, Offset(mText, TextChunk));
}

U32 TextChunk::getChunkFourCC() const
{
   return FourCCText;
}

void TextChunk::readChunk(BitStream& stream, U32 length, U32 version, U32 crc, U32 fourCC)
{
   // Saving always writes the version 2 form, so a version 1 text is converted by loading and
   // saving it.
   if (version == 1)
   {
      mText = stream.readSTString(false);
      return;
   }
   // Version 0 leaves the text as it was. Versions above 2 do not arrive from loadInner, which
   // swaps in an UnknownChunk first.
   if (version != 2)
      return;
   U32 n = 0;
   stream.read(&n);
   // The stored length must fit in what the data block holds after the two length words.
   if (n > length || S32(n) > stream.getReadByteSize() - 4)
   {
      Con::errorf("TextChunk::readChunk - a text of %u bytes does not fit in a data block of %u bytes.", n, length);
      return;
   }
   char* text = new char[n + 1];
   stream.readLongString(n, text);
   mText = StringTable->insert(text);
   delete[] text;
}

void TextChunk::writeChunk(BitStream& stream)
{
   const U32 n = U32(Platform::strlen(mText));
   stream.write(n);
   stream.writeLongString(n, mText);
}

// ---------------------------------------------------------------------------------------------
// UnknownChunk

UnknownChunk::UnknownChunk() : mData(nullptr), mDataLength(0), mFourCC(FourCCSimChunk), mVersion(1), mCRC(0)
{
}

UnknownChunk::~UnknownChunk()
{
   delete[] mData;
}

U32 UnknownChunk::getChunkFourCC() const
{
   return mFourCC;
}

void UnknownChunk::readChunk(BitStream& stream, U32 length, U32 version, U32 crc, U32 fourCC)
{
   // Frees the bytes of an earlier read, so the method may be called again on the same object. The
   // data has to be copied because loadInner frees its buffer right after the call.
   delete[] mData;
   mData = new U8[length ? length : 1];
   mDataLength = length;
   if (length)
      stream.read(length, mData);
   mFourCC = fourCC;
   mVersion = version;
   mCRC = crc;
}

void UnknownChunk::writeChunk(BitStream& stream)
{
   if (mDataLength)
      stream.write(mDataLength, mData);
}

// ---------------------------------------------------------------------------------------------
// ChunkFile

void ChunkFile::initChunkMappings()
{
   if (!gMappingsBuilt)
   {
      // The table is filled once per run, so a class that joins the registry later is not found
      // through it.
      gMappingsBuilt = true;
      Con::printf("Initializing chunk mappings...");
      for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass())
      {
         // Only an instance can answer the virtual getChunkFourCC, so one of each registered class
         // is made and dropped. None is registered as an object, hence the plain delete.
         ConsoleObject* object = rep->create();
         if (SimChunk* chunk = dynamic_cast<SimChunk*>(object))
         {
            Con::printf("   o '%s' maps to %s", chunk->getFourCCString(), rep->getClassName());
            chunkMappings().push_back(ChunkMapping{chunk->getChunkFourCC(), rep});
         }
         delete object;
      }
      Con::printf("");
   }
   // A resource manager made after the table was built still learns the extension.
   if (ResourceManager && !ResourceManager->getCreateFunction("file.chunk"))
      ResourceManager->registerExtension(".chunk", constructChunkFile);
}

bool ChunkFile::load(Stream& stream)
{
   U32 magic = 0, version = 0;
   if (!stream.read(&magic) || !stream.read(&version) || stream.getStatus() != StreamOk)
   {
      Con::errorf("ChunkFile::load - the file is too short for its header.");
      return false;
   }
   if (magic != Magic)
   {
      Con::errorf("ChunkFile::load - unexpected header value!");
      return false;
   }
   if (version < Version)
   {
      Con::errorf("ChunkFile::load - encountered file header version from the past!");
      return false;
   }
   if (version > Version)
   {
      Con::errorf("ChunkFile::load - encountered file header version from the future!");
      return false;
   }
   // Only version 2 gets this far. The root is adopted after its whole tree has loaded, so a
   // failed load leaves mRoot untouched.
   SimChunk* root = loadInner(stream, 0);
   if (!root)
      return false;
   mRoot = root;
   Sim::getChunkFileGroup()->addObject(root);
   return true;
}

SimChunk* ChunkFile::loadInner(Stream& stream, U32 depth)
{
   // The root is at depth 0, so a chain of 257 chunks still loads and the next level is refused.
   if (depth > MaxChunkDepth)
   {
      Con::errorf("ChunkFile::loadInner - chunks nest deeper than %u levels.", U32(MaxChunkDepth));
      return nullptr;
   }

   U8 headerLength = 0;
   // A length byte is at most 255, so any header fits.
   U8 header[256];
   if (bytesLeft(stream) < 1 || !stream.read(&headerLength) || headerLength > bytesLeft(stream) ||
       !stream.read(headerLength, header))
   {
      Con::errorf("ChunkFile::loadInner - a chunk header runs past the end of the file.");
      return nullptr;
   }
   BitStream fields(header, headerLength);
   const U32 version = fields.readCompactU32();
   const U32 dataSize = fields.readCompactU32();
   char fourCCText[256];
   fields.readString(fourCCText);
   const U32 childCount = fields.readCompactU32();
   const U32 crc = fields.readInt(32);
   if (!fields.isValid())
   {
      Con::errorf("ChunkFile::loadInner - a chunk header is cut short.");
      return nullptr;
   }
   // Every child record takes at least its header length byte.
   if (dataSize > bytesLeft(stream) || childCount > bytesLeft(stream) - dataSize)
   {
      Con::errorf("ChunkFile::loadInner - a '%s' chunk of %u data bytes and %u children runs past the end of the file.",
                  fourCCText, dataSize, childCount);
      return nullptr;
   }

   const U32 fourCC = fourCCFromText(fourCCText);
   SimChunk* chunk = SimChunk::createChunkFromFourCC(fourCC);
   // The replacement is not checked again: an UnknownChunk takes any version and keeps it, with
   // the fourCC, for saving.
   if (chunk->getChunkVersion() < version)
   {
      Con::warnf("ChunkFile::loadInner - found a '%s' chunk with version %d; highest supported version is %d. "
                 "Treating as unknown chunk...",
                 fourCCText, S32(version), S32(chunk->getChunkVersion()));
      delete chunk;
      chunk = new UnknownChunk;
   }

   U8* data = new U8[dataSize ? dataSize : 1];
   const bool read = dataSize == 0 || stream.read(dataSize, data);
   if (read)
   {
      BitStream dataStream(data, S32(dataSize));
      chunk->readChunk(dataStream, dataSize, version, crc, fourCC);
   }
   delete[] data;
   // The chunk reads its data before it is registered, so registration already sees the loaded
   // contents. Up to here a plain delete is right.
   if (!read || !chunk->registerObject())
   {
      Con::errorf("ChunkFile::loadInner - could not read or register a '%s' chunk.", fourCCText);
      delete chunk;
      return nullptr;
   }

   for (U32 i = 0; i < childCount; i++)
   {
      SimChunk* child = loadInner(stream, depth + 1);
      if (!child)
      {
         // The chunk is registered by now, so it goes through deleteObject. The null passes up,
         // and each level above drops its own chunk the same way.
         chunk->deleteObject();
         return nullptr;
      }
      chunk->addObject(child);
   }
   return chunk;
}

bool ChunkFile::save(const char* path)
{
   dataWorkStream().rewind();
   FileStream file;
   if (!ResourceManager->openFileForWrite(file, path, FileStream::Write))
   {
      Con::errorf("ChunkFile::save - cannot open '%s' for write.", path);
      return false;
   }
   file.write(U32(Magic));
   file.write(U32(Version));
   const bool saved = saveInner(file, mRoot);
   // Rewinding first matters: shrinkBuffer keeps everything below the position, so from 0 it
   // releases the room a large chunk needed instead of holding it until the next save.
   dataWorkStream().rewind();
   dataWorkStream().shrinkBuffer();
   // Single writes are not checked on the way; a failed one shows in the stream's status here.
   return saved && file.getStatus() == StreamOk;
}

bool ChunkFile::saveInner(Stream& stream, SimChunk* chunk)
{
   InfiniteBitStream& data = dataWorkStream();
   InfiniteBitStream& header = headerWorkStream();

   data.rewind();
   chunk->writeChunk(data);
   // Whole bytes, rounded up: a chunk that packs 13 bits stores 2 bytes.
   const U32 dataSize = data.getPosition();

   U32 version = chunk->getChunkVersion();
   StringTableEntry fourCC = chunk->getFourCCString();
   // The data of an UnknownChunk is in the format of the version it was read with, not the 1 that
   // getChunkVersion answers.
   if (UnknownChunk* unknown = dynamic_cast<UnknownChunk*>(chunk))
      version = unknown->getKeptVersion();
   const U8* bytes = data.getBuffer();
   writeHeader(header, version, dataSize, fourCC, chunk->size(), calculateCRC(bytes, dataSize, 0xFFFFFFFF));
   writeRecordHead(stream, header);
   // The data must reach the file before the loop below, because each child rewinds and overwrites
   // the same work stream, after which bytes is no longer this chunk's data.
   if (dataSize)
      stream.write(dataSize, bytes);

   for (SimObject* member : *chunk)
   {
      if (SimChunk* child = dynamic_cast<SimChunk*>(member))
      {
         saveInner(stream, child);
         continue;
      }
      Con::errorf("ChunkFile::saveInner - got unexpected class '%s' as child of object %d!", member->getClassName(),
                  S32(chunk->getId()));
      // The header already written counts every member as a child. An empty record fills this
      // member's place; without it the reader would take the following record for the missing
      // child.
      writeHeader(header, 0, 0, "", 0, 0);
      writeRecordHead(stream, header);
   }
   return true;
}

bool writeChunkFile(const char* rootName, const char* path)
{
   SimChunk* root = nullptr;
   if (!Sim::findObject(rootName, root))
   {
      Con::errorf("writeChunkFile - Unable to locate root chunk '%s'", rootName);
      return false;
   }
   ChunkFile file;
   file.setRoot(root);
   if (!file.save(path))
   {
      Con::errorf("writeChunkFile - Failed to save '%s' to '%s'", rootName, path);
      return false;
   }
   return true;
}

ConsoleFunction(saveChunkFile, bool, 3, 3)
{
   return writeChunkFile(argv[1], argv[2]);
}

ConsoleFunction(loadChunkFile, S32, 2, 2)
{
   // Must come before the load, which needs both the extension and the fourCC table.
   ChunkFile::initChunkMappings();
   ResourceObject* entry = ResourceManager->load(argv[1]);
   ChunkFile* file = entry ? static_cast<ChunkFile*>(entry->instance) : nullptr;
   if (!file || !file->getRoot())
   {
      if (entry)
         ResourceManager->unlock(entry);
      Con::errorf("loadChunkFile - failed to open '%s'", argv[1]);
      return 0;
   }
   // The id is read while the entry is still locked, since file belongs to it. The root itself
   // lives on in the chunk file group. Failure answers 0.
   const S32 id = S32(file->getRoot()->getId());
   ResourceManager->unlock(entry);
   return id;
}
