// Constraint specs: the parse of "source.node.#center.#history(span/rate)" and the kinds'
// order.
#include "zph/zphConstraint.h"

#include "platform/platform.h"
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Interned together by the constructor, so parseSpec can tell these words from ordinary names by
// comparing pointers.
StringTableEntry sSceneWord = nullptr;
StringTableEntry sEffectWord = nullptr;
StringTableEntry sGhostWord = nullptr;
U32 sWordsTable = 0; ///< the string table the words were interned in

const char HistoryPrefix[] = "#history(";
// sizeof counts the terminating zero, so the length is 9 and the text after it begins just behind
// the '('.
const U32 HistoryPrefixLength = sizeof(HistoryPrefix) - 1;

/// Reads the history word's text after its '(' as "%g %d": span, then rate.
void readHistory(const char* word, zphConstraintDef& def)
{
   const char* inside = word + HistoryPrefixLength;
   if (!*inside)
      return;
   char text[256];
   // Takes the text up to the ')' or, when there is none, up to the end, and keeps at most 255
   // characters of it.
   const size_t length = std::strcspn(inside, ")");
   const size_t kept = length < sizeof(text) - 1 ? length : sizeof(text) - 1;
   std::memcpy(text, inside, kept);
   text[kept] = 0;
   // strtol skips blanks but would stop at a slash: "0.5/30" becomes "0.5 30", which gives a span
   // of 0.5 and a rate of 30.
   if (char* slash = std::strchr(text, '/'))
      *slash = ' ';
   char* end = nullptr;
   const F32 span = std::strtof(text, &end);
   if (end == text)
      return;
   // The span stands even when no rate follows: "#history(2)" sets it to 2 and leaves the rate at
   // its default.
   def.historySpan = span;
   const char* rest = end;
   const long rate = std::strtol(rest, &end, 10);
   if (end == rest)
      return;
   // Kept in 8 bits; a rate of 0 samples once a second.
   def.sampleRate = U8(static_cast<unsigned long>(rate));
   // Tested after the narrowing, so 256, whose low byte is 0, also becomes 1.
   if (def.sampleRate == 0)
      def.sampleRate = 1;
}
} // namespace

zphConstraintDef::zphConstraintDef()
{
   // Interned pointers belong to one string table. When the creation count differs, the table was
   // made anew and the words must be interned again, or the pointer tests in parseSpec would no
   // longer match.
   if (!sSceneWord || sWordsTable != StringTableImpl::getCreations())
   {
      sWordsTable = StringTableImpl::getCreations();
      sSceneWord = StringTable->insert("#scene");
      sEffectWord = StringTable->insert("#effect");
      sGhostWord = StringTable->insert("#ghost");
   }
   reset();
}

void zphConstraintDef::reset()
{
   kind = Undefined;
   sourceName = StringTable->insert("");
   nodeName = sourceName;
   historySpan = 0.0f;
   sampleRate = DefaultSampleRate;
   runsOnServer = false;
   runsOnClient = false;
   posAtBoxCenter = false;
   treatAsCamera = false;
}

// "#scene.Tower.Mount0.#center" gives kind Scene, source Tower, node Mount0 and posAtBoxCenter. On
// failure kind stays Undefined, though the side flags, history and box center may already be set.
bool zphConstraintDef::parseSpec(const char* spec, bool onServer, bool onClient)
{
   reset();
   if (!spec || !*spec)
      return false;
   historySpan = 0.0f;
   sampleRate = DefaultSampleRate;
   runsOnServer = onServer;
   runsOnClient = onClient;

   // Words split at the dots outside parentheses; the last word takes the rest of the text.
   const size_t length = std::strlen(spec);
   char* text = new char[length + 1];
   std::memcpy(text, spec, length + 1);
   const char* words[MaxSpecWords];
   U32 wordCount = 0;
   words[wordCount++] = text;
   S32 depth = 0;
   for (char* c = text; *c && wordCount < MaxSpecWords; c++)
   {
      // The depth keeps the dot of "#history(0.5/30)" from splitting the word.
      if (*c == '(')
         depth++;
      else if (*c == ')')
         depth--;
      else if (*c == '.' && depth == 0)
      {
         *c = 0;
         words[wordCount++] = c + 1;
      }
   }

   const char* names[MaxSpecWords];
   U32 nameCount = 0;
   const char* history = nullptr;
   // Markers may stand at any position; what remains is read by order, so "#center" between two
   // names does not shift them.
   for (U32 i = 0; i < wordCount; i++)
   {
      if (Platform::strcmp(words[i], "#center") == 0)
         posAtBoxCenter = true;
      else if (Platform::strncmp(words[i], HistoryPrefix, HistoryPrefixLength) == 0)
         history = words[i];
      else
         names[nameCount++] = words[i];
   }

   bool parsed = false;
   if (nameCount > 0)
   {
      if (history)
         readHistory(history, *this);
      const StringTableEntry first = StringTable->insert(names[0]);
      if (nameCount == 1)
      {
         if (first != sSceneWord && first != sEffectWord)
         {
            sourceName = first;
            kind = Predefined;
            parsed = true;
         }
      }
      else if (first == sSceneWord || first == sEffectWord || first == sGhostWord)
      {
         // A ghost source is refused when the definition runs on the server.
         if (first != sGhostWord || !onServer)
         {
            sourceName = StringTable->insert(names[1]);
            if (nameCount > 2)
               nodeName = StringTable->insert(names[2]);
            kind = first == sSceneWord ? Scene : (first == sEffectWord ? Effect : Ghost);
            parsed = true;
         }
      }
      else if (nameCount == 2)
      {
         sourceName = first;
         nodeName = StringTable->insert(names[1]);
         kind = Predefined;
         parsed = true;
      }
   }
   delete[] text;
   return parsed;
}

bool zphConstraintDef::isNamedScene() const
{
   return kind == Scene && sourceName && *sourceName;
}

bool zphConstraintDef::hasHistory() const
{
   // strtof also accepts "inf" and "nan", which must not count as a history span.
   return std::isfinite(historySpan) && historySpan > 0.0f;
}

bool zphConstraintDef::isSameSource(const zphConstraintDef& other) const
{
   return kind == other.kind && sourceName == other.sourceName && nodeName == other.nodeName;
}

// The kind decides first, then the source, then the node, both ignoring case. An empty node sorts
// before a named one, so a source's own entry comes ahead of its nodes.
S32 zphConstraintDef::compare(const zphConstraintDef& a, const zphConstraintDef& b)
{
   if (a.kind != b.kind)
      return a.kind < b.kind ? -1 : 1;
   if (const S32 source = Platform::stricmp(a.sourceName, b.sourceName))
      return source;
   return Platform::stricmp(a.nodeName, b.nodeName);
}
