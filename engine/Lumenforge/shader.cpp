// What every shader kind shares: the kept sources, the recorded file names, program files read
// whole through the resource manager, and the per-name parameter cache.
#include "Lumenforge/shader.h"

#include "console/console.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "platform/platform.h"
#include "platform/platformMemory.h"

namespace
{
/// Room of an expanded program file name.
const U32 ProgramNameSize = 512;
/// Program files of this size or more are refused: sizes reach GL as 32-bit signed integers.
const U32 MaxProgramSize = 0x80000000u;
} // namespace

Shader::~Shader()
{
   // By the time this destructor runs, the derived part is gone and a virtual call no longer
   // reaches the kind's own release, so only memory is freed here; GPU objects must have been
   // deleted earlier.
   freeSources();
   freeParameters();
}

void Shader::setRequestedFiles(StringTableEntry vertexFile, StringTableEntry pixelFile)
{
   mRequestedVertexFile = vertexFile;
   mRequestedPixelFile = pixelFile;
}

bool Shader::isLoadedFrom(StringTableEntry vertexFile, StringTableEntry pixelFile) const
{
   // Names compare as interned pointers, so callers must pass interned entries. A pair has to
   // match as a whole; the requested pair still matches after a fallback has recorded the error
   // programs' names instead.
   return (mVertexFile == vertexFile && mPixelFile == pixelFile) ||
          (mRequestedVertexFile == vertexFile && mRequestedPixelFile == pixelFile);
}

char* Shader::readProgramFile(const char* fileName, U32& length, StringTableEntry& expandedName)
{
   char expanded[ProgramNameSize];
   if (!Con::expandScriptFilename(expanded, sizeof(expanded), fileName) || !ResourceManager)
      return nullptr;
   Stream* stream = ResourceManager->openStream(expanded);
   if (!stream)
      return nullptr;
   const U32 size = stream->getStreamSize();
   if (size >= MaxProgramSize)
   {
      Con::errorf("Shader::readProgramFile - \"%s\" is 2 GiB or more; refused.", expanded);
      ResourceManager->closeStream(stream);
      return nullptr;
   }
   char* text = static_cast<char*>(Memory::malloc(size_t(size) + 1));
   // An empty file counts as read and gives the text "" with length 0. The two output arguments
   // are written only on success.
   const bool read = size == 0 || stream->read(size, text);
   ResourceManager->closeStream(stream);
   if (!read)
   {
      Memory::free(text);
      return nullptr;
   }
   text[size] = 0;
   length = size;
   expandedName = StringTable->insert(expanded);
   return text;
}

void Shader::keepSource(char*& source, U32& length, char* text, U32 textLength)
{
   // Takes over text, which must come from Memory::malloc and must not be the buffer already kept,
   // since that one is freed first.
   Memory::free(source);
   source = text;
   length = text ? textLength : 0;
}

char* Shader::copyText(const char* text, U32& length)
{
   length = U32(Platform::strlen(text));
   char* copy = static_cast<char*>(Memory::malloc(size_t(length) + 1));
   Platform::memcpy(copy, text, size_t(length) + 1);
   return copy;
}

void Shader::freeSources()
{
   keepSource(mVertexSource, mVertexLength, nullptr, 0);
   keepSource(mPixelSource, mPixelLength, nullptr, 0);
   // The requested names stay, so the shader can still be found by the pair it was asked for.
   mVertexFile = nullptr;
   mPixelFile = nullptr;
}

ShaderParameter* Shader::findCachedParameter(StringTableEntry key) const
{
   for (ShaderParameter* parameter : mParameters)
      if (parameter->key == key)
         return parameter;
   return nullptr;
}

ShaderParameter* Shader::cacheParameter(StringTableEntry key, const char* spelling)
{
   // Callers look the key up with findCachedParameter first: a second record with the same key
   // would never be found. Records are held by pointer, so their addresses survive growth of the
   // list.
   ShaderParameter* parameter = new ShaderParameter;
   parameter->key = key;
   parameter->spelling = StringTable->insert(spelling, true);
   mParameters.push_back(parameter);
   return parameter;
}

void Shader::freeParameters()
{
   for (ShaderParameter* parameter : mParameters)
      delete parameter;
   mParameters.clear();
}
