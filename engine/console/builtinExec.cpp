// Console functions that run script files and texts: exec (source or compiled form, with
// journalling), execDso, compile and eval. A source is compiled into its compiled form when
// it is newer than the form or the form is missing or of another version; the form is written
// beside the source (".dso", ".edso" for editor scripts) and then read back and run. A source
// that does not compile is not run at all, and a compiled form left from before is not run in
// its place.
#include "console/codeBlock.h"
#include "console/compiledEval.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/platformMemory.h"
#include <cstdio>

namespace
{
const U32 NameBufferSize = 1024;
/// Room for a script path and its compiled-file extension (".edso" at most).
const U32 CompiledNameSize = NameBufferSize + 8;

S32 gExecDepth = 0;
S32 gJournalDepth = 1;

/// Counts one level of exec nesting for the lifetime of a call.
struct ExecDepth
{
   ExecDepth() { gExecDepth++; }
   ~ExecDepth() { gExecDepth--; }
};

/// Editor scripts (".ed.cs", ".ed.gui" from the first '.') keep their compiled form in ".edso".
bool isEditorScript(const char* name)
{
   const char* dot = Platform::strchr(name, '.');
   return dot && (Platform::stricmp(dot, ".ed.cs") == 0 || Platform::stricmp(dot, ".ed.gui") == 0);
}

bool endsWith(const char* name, const char* suffix)
{
   const size_t len = Platform::strlen(name), suffixLen = Platform::strlen(suffix);
   return len >= suffixLen && Platform::stricmp(name + len - suffixLen, suffix) == 0;
}

Stream* openResource(const char* name)
{
   return ResourceManager ? ResourceManager->openStream(name) : nullptr;
}

void closeResource(Stream* stream)
{
   if (stream && ResourceManager)
      ResourceManager->closeStream(stream);
}

/// The whole text of a source, or null when it cannot be opened or is empty.
char* readSource(const char* name, bool* opened)
{
   Stream* stream = openResource(name);
   *opened = stream != nullptr;
   if (!stream)
      return nullptr;
   const U32 size = stream->getStreamSize();
   char* text = nullptr;
   if (size)
   {
      text = static_cast<char*>(Memory::malloc(size + 1));
      if (!stream->read(size, text))
      {
         Memory::free(text);
         text = nullptr;
      }
      else
         text[size] = 0;
   }
   closeResource(stream);
   return text;
}

/// The version word at the start of a compiled form; 0 when it cannot be read.
U32 readVersion(Stream& stream)
{
   U32 version = 0;
   return stream.read(&version) ? version : 0;
}

/// Reads the rest of a compiled form into a new code block and runs it; false when it cannot
/// be read or a script error stopped it.
bool runCompiled(StringTableEntry scriptName, Stream& stream, bool noCalls)
{
   CodeBlock* block = new CodeBlock;
   if (!block->read(scriptName, stream))
   {
      delete block;
      return false;
   }
   block->exec(0, scriptName, nullptr, 0, nullptr, noCalls, nullptr, -1);
   return !Interpreter::lastRunStopped();
}

/// Whether the compiled form is newer than the source. A compiled file stamped with the same
/// time as its source is not trusted: file systems stamp at the kernel's clock tick, so a source
/// written within the tick of its compiled file (a copied mod, then its script rewritten) would
/// otherwise run the old compiled text.
bool compiledIsCurrent(const char* compiledName, const char* sourceName, bool haveSource)
{
   if (!haveSource)
      return true;
   FileTime sourceTime, compiledTime;
   ResourceObject* source = ResourceManager->find(sourceName);
   ResourceObject* compiled = ResourceManager->find(compiledName);
   if (!source || !compiled || !source->getFileTimes(nullptr, &sourceTime) ||
       !compiled->getFileTimes(nullptr, &compiledTime))
      return true;
   return Platform::compareFileTimes(compiledTime, sourceTime) > 0;
}

bool journalPlaying()
{
   return Game && Game->journalMode == GameInterface::JournalPlay && Game->journalStream;
}

bool journalRecording()
{
   return Game && Game->journalMode == GameInterface::JournalRecord && Game->journalStream;
}

bool execFile(const char* fileName, bool noCalls, bool journalArg)
{
   const ExecDepth depth;
   bool journal = false;
   if (gJournalDepth >= gExecDepth)
      gJournalDepth = gExecDepth + 1;
   else
      journal = true;
   if (journalArg && !journal)
   {
      journal = true;
      gJournalDepth = gExecDepth;
   }

   char name[NameBufferSize];
   Con::expandScriptFilename(name, sizeof(name), fileName);
   if (!Platform::strchr(name, '.'))
   {
      Con::errorf(ConsoleLogEntry::Script, "exec: invalid script file name %s.", name);
      return false;
   }
   char compiledName[CompiledNameSize];
   std::snprintf(compiledName, sizeof(compiledName), "%s%s", name, isEditorScript(name) ? ".edso" : ".dso");
   const StringTableEntry scriptName = StringTable->insert(name);

   if (journal && journalPlaying())
   {
      Stream& j = *Game->journalStream;
      char journalName[Stream::ShortStringBufferSize];
      j.readString(journalName);
      U8 found = 0;
      U32 size = 0;
      if (!j.read(&found) || !found || !j.read(&size) || size > j.getStreamSize())
      {
         Con::errorf(ConsoleLogEntry::Script, "Journal script read (failed) for %s", journalName);
         return false;
      }
      char* text = static_cast<char*>(Memory::malloc(size + 1));
      const bool read = j.read(size, text);
      text[read ? size : 0] = 0;
      Con::printf("Executing (journal-read) %s.", scriptName);
      (new CodeBlock)->compileExec(scriptName, text, noCalls);
      Memory::free(text);
      return !Interpreter::lastRunStopped();
   }

   // A name that is itself a compiled form is run as one; otherwise the compiled form beside
   // the source is used when it is current and of this version.
   const bool nameIsCompiled = endsWith(name, ".edso");
   const bool haveSource = !nameIsCompiled && ResourceManager && ResourceManager->find(name);
   const char* formName = nameIsCompiled ? name : compiledName;
   if (!journal && ResourceManager && ResourceManager->find(formName) &&
       compiledIsCurrent(formName, name, haveSource))
   {
      if (Stream* stream = openResource(formName))
      {
         const U32 version = readVersion(*stream);
         if (version == CodeBlock::Version)
         {
            const bool ran = runCompiled(scriptName, *stream, noCalls);
            closeResource(stream);
            return ran;
         }
         Con::warnf("exec: Found an old DSO (%s, ver %d < %d), ignoring.", formName, S32(version),
                    S32(CodeBlock::Version));
         closeResource(stream);
      }
   }

   if (journal && journalRecording())
      Game->journalStream->writeString(scriptName);

   if (!haveSource)
   {
      if (journal && journalRecording())
         Game->journalStream->write(U8(0));
      Con::warnf(ConsoleLogEntry::Script, "Missing file: %s!", name);
      return false;
   }

   bool opened = false;
   char* text = readSource(name, &opened);
   if (journal && journalRecording())
      Game->journalStream->write(U8(opened ? 1 : 0));
   if (!text)
   {
      Con::errorf(ConsoleLogEntry::Script, "exec: invalid script file %s.", name);
      return false;
   }
   if (journal)
   {
      if (journalRecording())
      {
         const U32 size = U32(Platform::strlen(text));
         Game->journalStream->write(size);
         Game->journalStream->write(size, text);
      }
      Con::printf("Executing %s.", scriptName);
      (new CodeBlock)->compileExec(scriptName, text, noCalls);
      Memory::free(text);
      return !Interpreter::lastRunStopped();
   }

   // Compile into the compiled form and run that. A failed compile runs nothing: neither the
   // text nor a compiled form left from an earlier version of the source.
   CodeBlock* compiler = new CodeBlock;
   const bool compiled = compiler->compile(compiledName, scriptName, text);
   delete compiler;
   Memory::free(text);
   if (!compiled)
      return false;
   FileStream stream;
   if (!stream.open(compiledName, FileStream::Read) || readVersion(stream) != CodeBlock::Version)
      return false;
   return runCompiled(scriptName, stream, noCalls);
}
} // namespace

ConsoleFunction(exec, bool, 2, 4)
{
   const bool noCalls = argc > 2 && Platform::atoi(argv[2]) != 0;
   const bool journal = argc > 3 && Platform::atoi(argv[3]) != 0;
   return execFile(argv[1], noCalls, journal);
}

ConsoleFunction(execDso, bool, 2, 3)
{
   const ExecDepth depth;
   const bool noCalls = argc > 2 && Platform::atoi(argv[2]) != 0;
   char name[NameBufferSize];
   Con::expandScriptFilename(name, sizeof(name), argv[1]);
   if (!Platform::strchr(name, '.'))
   {
      Con::errorf("execDso: invalid script file name %s.", name);
      return false;
   }
   if (!endsWith(name, ".dso") && !endsWith(name, ".edso"))
   {
      Con::errorf("execDso: %s is not a precompiled file.", name);
      return false;
   }
   Stream* stream = openResource(name);
   if (!stream)
   {
      Con::errorf("Missing file: %s!", name);
      return false;
   }
   const U32 version = readVersion(*stream);
   if (version != CodeBlock::Version)
   {
      Con::errorf("execDso: Found an old DSO (%s, ver %d < %d), ignoring.", name, S32(version),
                  S32(CodeBlock::Version));
      closeResource(stream);
      return false;
   }
   const bool ran = runCompiled(StringTable->insert(name), *stream, noCalls);
   closeResource(stream);
   return ran;
}

ConsoleFunction(compile, bool, 2, 3)
{
   char name[NameBufferSize];
   Con::expandScriptFilename(name, sizeof(name), argv[1]);
   char compiledName[CompiledNameSize];
   const S32 n = std::snprintf(compiledName, sizeof(compiledName), "%s%s", name, isEditorScript(name) ? ".edso" : ".dso");
   bool opened = false;
   // A name whose compiled form would be cut short is refused: it would write another file.
   char* text = n >= 0 && U32(n) < sizeof(compiledName) ? readSource(name, &opened) : nullptr;
   if (!text)
   {
      Con::errorf(ConsoleLogEntry::Script, "compile: invalid script file %s.", name);
      return false;
   }
   CodeBlock* compiler = new CodeBlock;
   const bool compiled = compiler->compile(compiledName, StringTable->insert(name), text);
   delete compiler;
   Memory::free(text);
   // A failed compile is reported as such, and the source is kept.
   if (!compiled)
      return false;
   if (argc < 3 || Platform::atoi(argv[2]) == 0)
      return true;
   char sourcePath[NameBufferSize * 2];
   std::snprintf(sourcePath, sizeof(sourcePath), "%s/%s", Platform::getWorkingDirectory(), name);
   if (!Platform::fileDelete(sourcePath))
      return false;
   if (ResourceManager)
      ResourceManager->removeDeletedFile(sourcePath);
   return true;
}

ConsoleFunction(eval, const char*, 2, 2)
{
   return Con::evaluate(argv[1], false, nullptr);
}
