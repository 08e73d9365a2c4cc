// Expansion of script-relative file names: "~/" names the mod root of the running code block's
// file (its first path part), "./" that file's directory.
#include "console/codeBlock.h"
#include "console/console.h"
#include "platform/platform.h"

namespace
{
bool refuseFilename(char* buffer, U32 size, const char* format, const char* text)
{
   Con::errorf(format, text);
   if (size)
      buffer[0] = 0;
   return false;
}

/// Joins the first prefixLen characters of prefix and rest into buffer; false when they do not
/// fit with the terminator.
bool joinFilename(char* buffer, U32 size, const char* prefix, size_t prefixLen, const char* rest)
{
   const size_t restLen = Platform::strlen(rest);
   if (prefixLen + restLen + 1 > size)
      return false;
   Platform::memmove(buffer, prefix, prefixLen);
   Platform::memmove(buffer + prefixLen, rest, restLen + 1);
   return true;
}
} // namespace

namespace Con
{
bool expandScriptFilename(char* filename, U32 size, const char* src)
{
   // The running block, not $Con::File: that keeps the last file's name after a top-level run
   // ends, and a console line typed later must not resolve against it.
   const char* running = CodeBlock::getCurrentFileName();
   const bool fromRoot = src[0] == '~' && src[1] == '/';
   const bool fromDirectory = src[0] == '.' && src[1] == '/';
   if (!running || !*running || (!fromRoot && !fromDirectory))
   {
      if (!joinFilename(filename, size, "", 0, src))
         return refuseFilename(filename, size, "Buffer overflow attempting to expand filename: %s", src);
      return true;
   }

   const char* slash = fromRoot ? Platform::strchr(running, '/') : Platform::strrchr(running, '/');
   if (!slash)
      return refuseFilename(filename, size, "Illegal CodeBlock path detected (no mod directory): %s", running);
   // The name's '/' joins the two: "game/scripts" + "/x.cs".
   if (!joinFilename(filename, size, running, size_t(slash - running), src + 1))
      return refuseFilename(filename, size, "Buffer overflow attempting to expand filename: %s", src);
   return true;
}
} // namespace Con
