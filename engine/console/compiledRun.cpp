// Runs of code blocks begin and end here: a call binds its arguments in a new frame, top-level
// code gets a frame of its own or shares one, the debugger and tracing are told, and after a
// script error the run that stops the script puts every stack back as it found it (a script
// call made by a dispatch loop leaves that to it). The dispatch loop between the two is in
// compiledEval.cpp.
#include "console/codeBlock.h"
#include "console/compiledEval.h"
#include "console/compiledEvalAccess.h"
#include "console/console.h"
#include "console/floatLeaf.h"
#include "console/namespace.h"
#include "console/stringStack.h"
#include "console/telnetDebugger.h"
#include "console/variableDictionary.h"
#include "platform/platform.h"
#include <cstring>

namespace Interpreter
{
Registers gRegisters;
LoopCall gLoopCalls[MaxCallDepth];
}

namespace
{
using namespace Interpreter;

Registers& gReg = gRegisters;
/// A script error was raised: the runs unwind up to the one the engine started.
bool& gScriptError = gStringStack.mStops.scriptError;

/// True when a run that needs intDepth and floatDepth places of the value stacks would reach
/// the call depth limit or a stack's end. The limits are one power of two, so the three values
/// or'ed together reach it when any of them does.
__attribute__((always_inline)) inline bool lacksStackRoom(U32 intDepth, U32 floatDepth)
{
   static_assert(MaxCallDepth == StackSize && (StackSize & (StackSize - 1)) == 0, "one power-of-two limit");
   return (gReg.callDepth | (gReg.intTop + intDepth) | (gReg.floatTop + floatDepth)) >= StackSize;
}

struct RunMark
{
   U32 intTop, floatTop, start, startStackSize, frameStackSize, creationTop, frames;
   SimObject* newObject;

   RunMark()
      : start(gStringStack.mStart),
        startStackSize(gStringStack.mStartStackSize), frameStackSize(gStringStack.mFrameStackSize),
        creationTop(gReg.creationTop), frames(gEvalState.stack.size()), newObject(gReg.newObject)
   {
      readTops(&intTop, &floatTop);
   }

   void restore() const
   {
      gReg.intTop = intTop;
      gReg.floatTop = floatTop;
      gStringStack.mStart = start;
      gStringStack.mStartStackSize = startStackSize;
      gStringStack.mFrameStackSize = frameStackSize;
      gStringStack.setStringValue("");
      dropDeclarationsAbove(creationTop);
      gReg.newObject = newObject;
      while (gEvalState.stack.size() > frames)
         gEvalState.popFrame();
   }
};

/// A call's arguments as a console call gives them: argv[1] on. A call through a function's
/// entry (the engine's callbacks, calls by name) knows whether its arguments are plain locals,
/// and binds them as a script call does.
struct ArgvArguments
{
   /// The result goes back as text: its caller reads the text the run returns.
   static constexpr bool KeepsUnwrittenResult = false;
   /// A native or the engine makes this call: after a script error the run itself puts the
   /// stacks back.
   static constexpr bool UnwoundByCaller = false;
   /// The caller names the function as it called it, which the trace prints.
   static constexpr bool NamedAsDeclared = false;
   U32 count;
   const char* const* argv;
   bool plain;                    ///< Namespace::Entry::mPlainArguments, or false
   const StringTableEntry* names; ///< then Namespace::Entry::mArgumentNames

   const char* text(U32 i) const { return argv[i + 1]; }
   void bind(VariableDictionary::Entry* var, U32 i, bool) const
   {
      // Measured here, so that a short text (a number's, a name's) is copied in line.
      const char* const text = argv[i + 1];
      var->setStringValue(text, U32(std::strlen(text)));
   }
};

/// A number argument pushed or passed without its text binds as an integer, whose text,
/// integer and float forms are those of its decimal text while it is not negative (an
/// integer's float form reads it as unsigned): it is written only when something asks for it
/// as text. A negative one, and one bound to a global (whose export writes it as a text), gets
/// its text. In line in each binding loop.
__attribute__((always_inline)) inline void bindNumber(VariableDictionary::Entry* var, S32 number, bool global)
{
   if (__builtin_expect(number >= 0 && !global, true))
   {
      var->setIntValue(U32(number));
      return;
   }
   char text[StringStack::NumberRoom];
   const U32 len = StringStack::formatInt(text, number);
   var->setStringValue(text, len);
   var->setTextNumber(number);
}

/// A script call's arguments where the caller left them on the string stack.
struct StackArguments
{
   /// A number result may stay unwritten: the calling code writes it unless it converts it
   /// to a number at once.
   static constexpr bool KeepsUnwrittenResult = true;
   /// Only a run's dispatch loop calls so. After a script error that loop stops at once, and
   /// the run that stops the script (one a native or the engine started) puts every stack
   /// back as it found it, this run's part with the rest.
   static constexpr bool UnwoundByCaller = true;
   /// The caller names the function by its entry's name, the declared one.
   static constexpr bool NamedAsDeclared = true;
   U32 count;
   U32 first;  ///< start-stack index of the first
   bool plain; ///< the function's arguments are plain locals (Namespace::Entry::mPlainArguments)
   const StringTableEntry* names; ///< then their names (Namespace::Entry::mArgumentNames)

   const char* text(U32 i) const
   {
      U32 len;
      return gStringStack.writeArgument(first + i, &len);
   }
   void bind(VariableDictionary::Entry* var, U32 i, bool global) const
   {
      F64 real;
      if (gStringStack.isUnwritten(first, i))
      {
         S32 number = 0;
         if (__builtin_expect(gStringStack.getArgumentFloat(first, i, &real), false))
            var->setFloatText(real, global);
         else
         {
            gStringStack.getArgumentNumber(first, i, &number);
            bindNumber(var, number, global);
         }
         return;
      }
      if (__builtin_expect(gStringStack.getArgumentFloat(first, i, &real), false))
      {
         var->setFloatText(real, global);
         return;
      }
      const char* value = gStringStack.getArgument(first, i);
      const U32 len = gStringStack.getArgumentLength(first, i);
      if (value[len] != 0)
      {
         var->setStringValue(value);
         return;
      }
      if (len < VariableDictionary::Entry::InlineSize && gStringStack.holds(value, VariableDictionary::Entry::InlineSize))
         var->setShortText(value, len);
      else
         var->setStringValue(value, len);
      S32 number;
      if (gStringStack.getArgumentNumber(first, i, &number))
         var->setTextNumber(number);
   }
};

/// A script call's arguments, all of them numbers the calling code kept off the string stack,
/// each bound as an unwritten number on the string stack binds. FromEngine: the engine makes
/// the call (a callback), which takes the result as text and, after a script error, has the
/// run put the stacks back itself, as a call with argv does; otherwise the dispatch loop does.
template <bool FromEngine> struct NumberArgumentsOf
{
   static constexpr bool KeepsUnwrittenResult = !FromEngine;
   static constexpr bool UnwoundByCaller = !FromEngine;
   static constexpr bool NamedAsDeclared = true;
   U32 count;
   bool plain;
   const StringTableEntry* names;
   const S32* numbers;
   mutable char buffer[StringStack::NumberRoom];

   const char* text(U32 i) const
   {
      StringStack::formatInt(buffer, numbers[i]);
      return buffer;
   }
   void bind(VariableDictionary::Entry* var, U32 i, bool global) const { bindNumber(var, numbers[i], global); }
};
using NumberArguments = NumberArgumentsOf<false>;

/// NumberArguments some of which are floats that print as no integer (those floatMask marks),
/// each bound as a float pushed as an argument binds (StackArguments::bind).
struct NumberAndFloatArguments : NumberArguments
{
   const F64* floats;
   U32 floatMask;
   /// The floats whose F32 a local keeps is in numbers[i] (a constant's, worked out once).
   U32 knownMask;

   bool isFloat(U32 i) const { return (floatMask >> i) & 1; }
   bool isKnown(U32 i) const { return (knownMask >> i) & 1; }
   /// The F32 a local keeps of known float i.
   F32 knownFloat(U32 i) const
   {
      F32 kept;
      Platform::memcpy(&kept, &numbers[i], sizeof(kept));
      return kept;
   }
   const char* text(U32 i) const
   {
      if (!isFloat(i))
         return NumberArguments::text(i);
      FloatText::format(floats[i], buffer);
      return buffer;
   }
   void bind(VariableDictionary::Entry* var, U32 i, bool global) const
   {
      if (isFloat(i))
         var->setFloatText(floats[i], global);
      else
         bindNumber(var, numbers[i], global);
   }
};

/// bind of argument i of a plain call into a local where that needs no call; false, with
/// nothing set, otherwise. Number arguments are bound so in bindNumber's common case; other
/// arguments are bound at once, their binding's calls and all. Each form is always inlined in
/// its binding loop, of which a run and a leaf function's run have one each.
template <class Args>
__attribute__((always_inline)) inline bool bindQuickly(const Args& args, VariableDictionary::Entry* var, U32 i)
{
   args.bind(var, i, false);
   return true;
}

template <bool FromEngine>
__attribute__((always_inline)) inline bool bindQuickly(const NumberArgumentsOf<FromEngine>& args,
                                                       VariableDictionary::Entry* var, U32 i)
{
   return __builtin_expect(args.numbers[i] >= 0, true) && var->setIntValueQuickly(U32(args.numbers[i]));
}

/// A float is bound quickly where its text's F32 is worked out in line.
__attribute__((always_inline)) inline bool bindQuickly(const NumberAndFloatArguments& args, VariableDictionary::Entry* var,
                                                       U32 i)
{
   if (args.isKnown(i))
      return var->setFloatValueQuickly(args.knownFloat(i));
   if (args.isFloat(i))
      return var->setFloatTextQuickly(args.floats[i]);
   return args.numbers[i] >= 0 && var->setIntValueQuickly(U32(args.numbers[i]));
}

/// An argument on the string stack is bound quickly when it is a non-negative integer whose
/// text is not written (a local's number, an object's id), as a number argument is, or a
/// float's text whose F32 is worked out in line.
__attribute__((always_inline)) inline bool bindQuickly(const StackArguments& args, VariableDictionary::Entry* var, U32 i)
{
   const S64 number = gStringStack.mStartNumbers[args.first + i];
   if (number >= StringStack::UnwrittenNumber && number <= StringStack::UnwrittenNumber + S32_MAX)
      return var->setIntValueQuickly(U32(number - StringStack::UnwrittenNumber));
   return (number == StringStack::UnwrittenFloatNumber || number == StringStack::FloatStartNumber) &&
          var->setFloatTextQuickly(gStringStack.mStartFloats[args.first + i]);
}

/// bind of the arguments of a plain call from first on into the kept entries, after the
/// quick binding (bindQuickly) stopped at first: out of line, so that the quick binding's loop
/// makes no call and keeps no register for one. It gets a copy of the arguments, as tracing
/// does, so that the common call keeps them in registers.
template <class Args>
__attribute__((noinline)) void bindKeptFrom(VariableDictionary* frame, const Args args, U32 first, U32 count)
{
   frame->bindKept(first, count, args.names, false, [&args](VariableDictionary::Entry* var, U32 i) {
      args.bind(var, i, false);
      return true;
   });
}

template <class Args>
void traceEnter(const char* functionName, Namespace* thisNamespace, StringTableEntry packageName, const Args& args)
{
   char buffer[TraceBufferSize];
   U32 used = 0;
   auto append = [&](const char* text) {
      while (*text && used < sizeof(buffer) - 1)
         buffer[used++] = *text++;
   };
   append("Entering ");
   if (packageName)
   {
      append("[");
      append(packageName);
      append("]");
   }
   if (thisNamespace && thisNamespace->mName)
   {
      append(thisNamespace->mName);
      append("::");
   }
   append(functionName);
   append("(");
   for (U32 i = 0; i < args.count; i++)
   {
      append(args.text(i));
      if (i + 1 < args.count)
         append(", ");
   }
   append(")");
   buffer[used] = 0;
   Con::printf("%s", buffer);
}

void traceLeave(const char* functionName, Namespace* thisNamespace, StringTableEntry packageName)
{
   const bool named = thisNamespace && thisNamespace->mName;
   Con::printf("Leaving %s%s%s%s%s%s() - return %s", packageName ? "[" : "", packageName ? packageName : "",
               packageName ? "]" : "", named ? thisNamespace->mName : "", named ? "::" : "", functionName,
               gStringStack.getStringValue());
}
} // namespace

U32 Con::getScriptRuns()
{
   return gReg.scriptRuns;
}

bool Con::interruptScript()
{
   if (gReg.callDepth == 0)
      return false;
   __atomic_store_n(&gStringStack.mStops.interrupted, U16(1), __ATOMIC_RELAXED);
   return true;
}

namespace Interpreter
{
void raiseScriptError(const CodeBlock* block, U32 ip, const char* what)
{
   if (gScriptError)
      return;
   Con::errorf(ConsoleLogEntry::Script, "%s: %s; the script is stopped.", block->getFileLine(ip), what);
   gScriptError = true;
}

void reportLocalOutsideFunction(StringTableEntry name)
{
   for (U32 i = 0; i < gReg.localsReportedCount; i++)
      if (gReg.localsReported[i] == name)
         return;
   const U32 room = sizeof(gReg.localsReported) / sizeof(gReg.localsReported[0]);
   if (gReg.localsReportedCount < room)
      gReg.localsReported[gReg.localsReportedCount++] = name;
   Con::warnf(ConsoleLogEntry::Script, "Accessing local variable in global scope... failed: %s", name);
}

U32 getCallDepth()
{
   return gReg.callDepth;
}

bool isAborting()
{
   return gScriptError;
}

bool lastRunStopped()
{
   return gReg.stopped;
}
} // namespace Interpreter

template <class Args>
__attribute__((always_inline)) inline void CodeBlock::bindArguments(VariableDictionary* frame, const Args* args, U32 used,
                                                                    U32 ip)
{
   // A function whose arguments are all locals of their own names finds them still bound
   // where the frame's last call (the last at its depth, or the leaf function's own last) was
   // one of the same arguments, else binds them into the entries the frame kept, when it kept
   // enough.
   bool named = false;
   if (__builtin_expect(args->plain, true))
      named = frame->keepsArguments(used, args->names);
   else
      frame->unbindKeptArguments();
   if (__builtin_expect(named || (args->plain && frame->holdsKeptArguments(used)), true))
   {
      const auto setValue = [args](VariableDictionary::Entry* var, U32 i) { return bindQuickly(*args, var, i); };
      const U32 bound = frame->bindKept(0, used, args->names, named, setValue);
      if (__builtin_expect(bound < used, false))
         bindKeptFrom(frame, Args(*args), bound, used);
   }
   else
   {
      // The function's locals number its arguments first. While they are plain locals, each
      // takes the entry the frame kept at its place.
      bool kept = used <= VariableDictionary::MaxPendingLocals;
      for (U32 i = 0; i < used; i++)
      {
         const StringTableEntry varName = getCheckedIdent(code[ip + 6 + i]);
         VariableDictionary::Entry* var = nullptr;
         if (!varName || varName[0] == '$')
         {
            kept = false;
            if (!varName)
               continue;
            var = gEvalState.globalVars.add(varName);
         }
         else if (!kept || !(var = frame->bindKeptArgument(i, varName)))
         {
            kept = false;
            var = frame->bindArgument(i, varName);
         }
         args->bind(var, i, varName[0] == '$');
      }
   }
}

// Always inline: each form has one caller, which it is the body of; as a function of its own
// it would add a call to every script call.
template <class Args>
__attribute__((always_inline)) inline const char* CodeBlock::run(U32 ip, const char* functionName,
                                                                 Namespace* thisNamespace, const Args* args,
                                                                 bool noCalls, StringTableEntry packageName,
                                                                 S32 setFrame)
{
   // A run refused at its start still takes its reference and drops it, so that a block held
   // by nothing else (a text compiled to be run once) goes.
   const auto refuse = [this]() -> const char* {
      incRefCount();
      decRefCount();
      return "";
   };
   // The refusals and tracing below are marked rare, which keeps the common call's code
   // straight and its registers free for the binding.
   if (__builtin_expect(gScriptError, false))
      return refuse();
   // The one check of stack room per run: checked code never goes deeper than its maximum.
   // Too deep a call is named at the call, which the caller's frame keeps.
   if (__builtin_expect(lacksStackRoom(maxIntDepth, maxFloatDepth), false))
   {
      const bool tooDeep = gReg.callDepth >= MaxCallDepth;
      const char* limit = tooDeep                                   ? "call depth limit reached"
                          : gReg.intTop + maxIntDepth >= StackSize ? "integer stack overflow"
                                                                   : "float stack overflow";
      const VariableDictionary* caller = gEvalState.stack.empty() ? nullptr : gEvalState.stack.last();
      if (tooDeep && caller && caller->code)
         raiseScriptError(caller->code, caller->ip, limit);
      else
         raiseScriptError(this, ip, limit);
      gStringStack.setStringValue("");
      return refuse();
   }
   const RunMark mark;
   gReg.callDepth++;
   incRefCount();
   gStringStack.mArgumentOffset = 0;

   const Tables* tables;
   bool popFrame = false;
   VariableDictionary* callFrame = nullptr; // the frame a call pushes
   const bool isCall = args != nullptr;
   if (isCall)
   {
      const U32 declared = code[ip + 5];
      const U32 used = args->count < declared ? args->count : declared;
      // A call through a function's entry is given the entry's name, which is the declared
      // one: both are the one interned identifier.
      const StringTableEntry declaredName = Args::NamedAsDeclared ? functionName : getRequiredIdent(code[ip]);
      // Tracing gets a copy of the arguments, so that the common call never needs them in
      // memory: they stay in registers.
      if (__builtin_expect(gEvalState.traceOn, false))
         traceEnter(declaredName, thisNamespace, packageName, Args(*args));
      callFrame = gEvalState.pushCallFrame(declaredName, thisNamespace);
      popFrame = true;
      // The loop reads the frame's slots without a bound check; its code's slots include a
      // plain function's arguments, which take the first ones.
      callFrame->reserveSlots(localSlotCount);
      bindArguments(callFrame, args, used, ip);
      ip += 6 + declared;
      tables = &functionTables;
   }
   else
   {
      tables = &globalTables;
      if (setFrame < 0)
      {
         gEvalState.pushFrame(nullptr, nullptr);
         popFrame = true;
      }
      else if (!gEvalState.stack.empty())
      {
         gEvalState.pushFrameRef(S32(gEvalState.stack.size()) - 1 - setFrame);
         popFrame = true;
      }
   }

   // The debugger watches the frames this run pushes itself (calls and top-level code with a
   // frame of its own), for stepping over and out.
   VariableDictionary* const runFrame = isCall ? callFrame : popFrame ? gEvalState.stack.last() : nullptr;
   const bool debuggerFrame = popFrame && (isCall || setFrame < 0) && TelDebugger && TelDebugger->isConnected();
   if (debuggerFrame)
      TelDebugger->onFrameEntered();

   // The slots of top-level code's frame, as a call reserves its frame's above.
   if (!isCall && runFrame)
      runFrame->reserveSlots(localSlotCount);
   const Run run = {functionName, thisNamespace, noCalls, tables, runFrame};
   // A run of the block already running (a call within one file) finds the current block and
   // file already its own, and leaves them so.
   CodeBlock* const savedBlock = smCurrentCodeBlock;
   const bool otherBlock = savedBlock != this;
   if (otherBlock)
   {
      smCurrentCodeBlock = this;
      if (name)
      {
         Con::gCurrentFile = name;
         Con::gCurrentRoot = modPath;
      }
   }

   dispatch(ip, run);

   if (debuggerFrame && TelDebugger && TelDebugger->isConnected())
      TelDebugger->onFrameLeft();
   if (gScriptError)
   {
      if (Args::UnwoundByCaller && isCall)
         gStringStack.setStringValue(""); // the result of a stopped run, as restore leaves it
      else
         mark.restore();
   }
   else
   {
      // Checked code leaves the stacks as it found them, except where hand-made code returns
      // with values still on them: those go with the run.
      gReg.intTop = mark.intTop;
      gReg.floatTop = mark.floatTop;
      if (popFrame)
         gEvalState.popFrame();
      // A declaration left open (only hand-made code does) ends with the run that made it.
      if (gReg.creationTop > mark.creationTop)
      {
         gReg.creationTop = mark.creationTop;
         gReg.newObject = mark.newObject;
      }
   }
   if (!Args::KeepsUnwrittenResult || !isCall || gEvalState.traceOn)
      gStringStack.writeUnwrittenText();
   if (!isCall)
      freeGlobalTables();
   else if (gEvalState.traceOn)
      traceLeave(functionName, thisNamespace, packageName);

   if (otherBlock)
   {
      smCurrentCodeBlock = savedBlock;
      if (savedBlock && savedBlock->name)
      {
         Con::gCurrentFile = savedBlock->name;
         Con::gCurrentRoot = savedBlock->modPath;
      }
   }
   gReg.callDepth--;
   // A script error stops the run the engine started (a file, an eval or console text, the
   // outermost call); whoever started it is told and goes on.
   // A call that a dispatch loop makes is inside that loop's run, which the depth still counts.
   if (!Args::UnwoundByCaller && (gReg.callDepth == 0 || !isCall))
   {
      gReg.stopped = gScriptError;
      gScriptError = false;
      gReg.localsReportedCount = 0;
      // An interrupt asked as the outermost run ended has nothing left to stop.
      if (gReg.callDepth == 0)
      {
         gStringStack.mStops.interrupted = 0;
         gReg.scriptRuns++;
      }
   }
   decRefCount();
   return gStringStack.getStringValue();
}

namespace
{
/// The end of a leaf's run, a float leaf's too: a call from the engine takes its result as
/// text, and a script error stops the run the engine started, which is told and goes on.
template <class Args> __attribute__((always_inline)) inline void endLeafRun()
{
   if (!Args::KeepsUnwrittenResult)
      gStringStack.writeUnwrittenText();
   if (!Args::UnwoundByCaller && gReg.callDepth == 0)
   {
      gReg.stopped = gScriptError;
      gScriptError = false;
   }
}
} // namespace

template <class Args>
__attribute__((always_inline)) inline bool CodeBlock::runLeaf(const Namespace::Entry* entry, const Args* args,
                                                              const char* functionName)
{
   const U32 ip = entry->mFunctionOffset;
   const U32 declared = code[ip + 5];
   // An argument left unbound would keep the value of the run before.
   if (__builtin_expect(gScriptError || gEvalState.traceOn || args->count < declared, false))
      return false;
   if (__builtin_expect(lacksStackRoom(maxIntDepth, maxFloatDepth), false))
      return false;
   if (__builtin_expect(TelDebugger && TelDebugger->isConnected(), false))
      return false;
   VariableDictionary* frame = entry->mLeafFrame;
   if (__builtin_expect(!frame, false))
      frame = leafFrameOf(entry);
   VariableDictionary* spare;
   if (!gEvalState.pushOwnFrame(frame, entry->mFunctionName, entry->mNamespace, &spare))
      return false;
   // What the body cannot change is left as it is: the block's reference (nothing it does can
   // free the block), the current block and file (only natives and messages read them), object
   // declarations. The stacks' tops are put back as a run puts them back; a call the engine
   // makes keeps the string stack's marks too, for a script error to put back.
   U32 intTop, floatTop;
   readTops(&intTop, &floatTop);
   const U32 start = gStringStack.mStart;
   const U32 startStackSize = gStringStack.mStartStackSize;
   const U32 frameStackSize = gStringStack.mFrameStackSize;
   gReg.callDepth++;
   gStringStack.mArgumentOffset = 0;
   bindArguments(frame, args, declared, ip);
   const Run run = {functionName, entry->mNamespace, false, &functionTables, frame};
   dispatch(ip + 6 + declared, run);
   gReg.callDepth--;
   // The frame goes at once, after a script error too: it is not the stack's to unwind.
   gEvalState.popOwnFrame(spare);
   if (__builtin_expect(gScriptError, false))
   {
      if (!Args::UnwoundByCaller)
      {
         gReg.intTop = intTop;
         gReg.floatTop = floatTop;
         gStringStack.mStart = start;
         gStringStack.mStartStackSize = startStackSize;
         gStringStack.mFrameStackSize = frameStackSize;
      }
      gStringStack.setStringValue(""); // the result of a stopped run, as run leaves it
   }
   else
   {
      gReg.intTop = intTop;
      gReg.floatTop = floatTop;
   }
   endLeafRun<Args>();
   return true;
}

namespace
{
/// The float a local bound to the number reads as (bindNumber): the integer's F32.
__attribute__((always_inline)) inline F64 numberFloat(S32 number)
{
   return F64(F32(number));
}

/// The float a local bound to a float argument reads as where FloatText::plainFloat leaves
/// it to the text's reading: a text without an exponent is kept as its F32; one with an
/// exponent as text (bit i of asText set), whose F32 is the reading's (textFloat).
__attribute__((noinline)) F64 readFloat(F64 value, U32 i, U32* asText)
{
   const FloatText::Reading reading = FloatText::read(value);
   if (reading.plain)
      return F64(F32(reading.value));
   *asText |= 1u << i;
   return F64(FloatText::textFloat(reading.value));
}

/// The result a return of a local bound to a float argument as text leaves: its text, with
/// the numbers it reads as.
__attribute__((noinline)) void returnFloatText(F64 value)
{
   char text[FloatText::Room];
   FloatText::Reading reading;
   const U32 len = FloatText::formatRead(value, text, &reading);
   gStringStack.setStringValue(text, len);
   gStringStack.setTextNumbers(reading.integer, FloatText::textFloat(reading.value));
}

/// The result a return of a local bound to a number leaves: a negative one is bound as its
/// text, which reads as the number.
void returnNumberArgument(S32 number)
{
   if (number >= 0)
      gStringStack.setUnwrittenNumber(number);
   else
      gStringStack.setIntValue(number);
}

// For each kind of number call: the float argument i's local reads as, and the result a
// return of that local leaves. A local that keeps a float (its F32 is real) returns it,
// unwritten.
template <bool FromEngine>
__attribute__((always_inline)) inline F64 leafArgumentFloat(const NumberArgumentsOf<FromEngine>& args, U32 i, U32*)
{
   return numberFloat(args.numbers[i]);
}

/// A text argument is bound as that text, which a return gives back as it is; the engine that
/// made the call reads only the text.
__attribute__((always_inline)) inline F64 leafArgumentFloat(const ArgvArguments& args, U32 i, U32*)
{
   return F64(VariableDictionary::Entry::floatOfText(args.argv[i + 1]));
}

__attribute__((always_inline)) inline F64 leafArgumentFloat(const NumberAndFloatArguments& args, U32 i, U32* asText)
{
   if (args.isKnown(i))
      return F64(args.knownFloat(i));
   if (!args.isFloat(i))
      return numberFloat(args.numbers[i]);
   F32 real;
   if (__builtin_expect(FloatText::plainFloat(args.floats[i], &real), true))
      return F64(real);
   return readFloat(args.floats[i], i, asText);
}

template <bool FromEngine> void returnLeafArgument(const NumberArgumentsOf<FromEngine>& args, U32 i, F64, U32)
{
   returnNumberArgument(args.numbers[i]);
}

void returnLeafArgument(const ArgvArguments& args, U32 i, F64, U32)
{
   const char* const text = args.argv[i + 1];
   gStringStack.setStringValue(text, U32(std::strlen(text)));
}

/// Whether a return of an argument takes what leafArgumentFloat works out of it (the F32 a
/// float argument's local keeps, or its being kept as text): only for float arguments.
template <class Args> constexpr bool kReturnTakesArgumentFloat = false;
template <> constexpr bool kReturnTakesArgumentFloat<NumberAndFloatArguments> = true;

void returnLeafArgument(const NumberAndFloatArguments& args, U32 i, F64 real, U32 asText)
{
   if (!args.isKnown(i) && !args.isFloat(i))
      returnNumberArgument(args.numbers[i]);
   else if ((asText >> i) & 1)
      returnFloatText(args.floats[i]);
   else
      EvalAccess::setUnwrittenFloatResult(real);
}
} // namespace

template <class Args>
__attribute__((always_inline)) inline bool CodeBlock::runFloatLeaf(const Namespace::Entry* entry, const Args& args)
{
   const FloatLeaf& leaf = *entry->mFloatLeaf;
   const U32 declared = leaf.argumentCount;
   // As runLeaf refuses, and where a stop is pending, which the body's first jump would take.
   StringStack& ss = gStringStack;
   if (__builtin_expect(ss.mStops.any() || gEvalState.traceOn || args.count < declared, false))
      return false;
   if (__builtin_expect(lacksStackRoom(maxIntDepth, maxFloatDepth), false))
      return false;
   if (__builtin_expect(TelDebugger && TelDebugger->isConnected(), false))
      return false;
   // Only the arguments the steps read, or whose return takes what is worked out of them: a
   // text argument, say, that is only returned is never read as a number, as its local's
   // would not be.
   F64 registers[FloatLeaf::MaxRegisters];
   U32 asText = 0;
   for (U32 needed = leaf.readArguments | (kReturnTakesArgumentFloat<Args> ? leaf.returnedArguments : 0); needed;
        needed &= needed - 1)
   {
      const U32 i = U32(__builtin_ctz(needed));
      registers[i] = leafArgumentFloat(args, i, &asText);
   }
   F64 result;
   const FloatLeaf::Step* const end = leaf.run(registers, &result);
   ss.mArgumentOffset = 0;
   switch (end->op)
   {
   case FloatLeaf::ReturnFloat: EvalAccess::setUnwrittenFloatResult(result); break;
   case FloatLeaf::ReturnText: EvalAccess::loadStringConstant(functionTables, end->operand); break;
   case FloatLeaf::ReturnArgument: returnLeafArgument(args, end->a, registers[end->a], asText); break;
   default: break; // the text the call left, as a bare return leaves it
   }
   // The string stack may have failed to grow for the result, as the return would raise it.
   if (__builtin_expect(ss.mStops.overflow, false))
   {
      ss.mStops.overflow = false;
      raiseScriptError(this, end->ip, "string stack overflow");
      ss.setStringValue("");
   }
   endLeafRun<Args>();
   return true;
}

const char* CodeBlock::exec(U32 ip, const char* functionName, Namespace* thisNamespace, U32 argc, const char** argv,
                            bool noCalls, StringTableEntry packageName, S32 setFrame)
{
   const ArgvArguments args = {argc ? argc - 1 : 0, argv, false, nullptr};
   return run(ip, functionName, thisNamespace, argv ? &args : nullptr, noCalls, packageName, setFrame);
}

const char* CodeBlock::execFunction(const Namespace::Entry* entry, U32 argc, const char** argv)
{
   const ArgvArguments args = {argc ? argc - 1 : 0, argv, entry->mPlainArguments, entry->mArgumentNames};
   if (entry->mFloatLeaf && runFloatLeaf(entry, args))
      return gStringStack.getStringValue();
   if (entry->mLeaf && runLeaf(entry, &args, argv[0]))
      return gStringStack.getStringValue();
   return run(entry->mFunctionOffset, argv[0], entry->mNamespace, &args, false, entry->mPackage, -1);
}

void CodeBlock::callWithStackArguments(const Namespace::Entry* entry, U32 skipped)
{
   StackArguments args;
   args.first = gStringStack.takeArguments(&args.count) + skipped;
   args.count = args.count > skipped ? args.count - skipped : 0;
   args.plain = entry->mPlainArguments;
   args.names = entry->mArgumentNames;
   if (entry->mLeaf && runLeaf(entry, &args, entry->mFunctionName))
      return;
   run(entry->mFunctionOffset, entry->mFunctionName, entry->mNamespace, &args, false, entry->mPackage, -1);
}

void CodeBlock::callWithNumberArgument(const Namespace::Entry* entry, S32 number)
{
   // The current text is left empty, as taking an argument frame leaves it. A function of
   // its own, so that the dispatch loop passes the number by value: taking its address there
   // cost some twenty instructions a call.
   gStringStack.setEmpty();
   NumberArguments args;
   args.count = 1;
   args.plain = entry->mPlainArguments;
   args.names = entry->mArgumentNames;
   args.numbers = &number;
   if (entry->mFloatLeaf && runFloatLeaf(entry, args))
      return;
   if (entry->mLeaf && runLeaf(entry, &args, entry->mFunctionName))
      return;
   run(entry->mFunctionOffset, entry->mFunctionName, entry->mNamespace, &args, false, entry->mPackage, -1);
}

void CodeBlock::bindNumberArgument(VariableDictionary* frame, const Namespace::Entry* entry, S32 number, U32 used,
                                   U32 ip)
{
   NumberArguments args;
   args.count = 1;
   args.plain = entry->mPlainArguments;
   args.names = entry->mArgumentNames;
   args.numbers = &number;
   bindArguments(frame, &args, used, ip);
}

void CodeBlock::traceLeaveInLoop(const LoopCall& call)
{
   gStringStack.writeUnwrittenText();
   traceLeave(call.callee.functionName, call.callee.thisNamespace, call.package);
}

const char* CodeBlock::execFunctionWithNumber(const Namespace::Entry* entry, S32 number)
{
   // The current text is left empty, as a call from the dispatch loop leaves it.
   gStringStack.setEmpty();
   NumberArgumentsOf<true> args;
   args.count = 1;
   args.plain = entry->mPlainArguments;
   args.names = entry->mArgumentNames;
   args.numbers = &number;
   if (entry->mFloatLeaf && runFloatLeaf(entry, args))
      return gStringStack.getStringValue();
   if (entry->mLeaf && runLeaf(entry, &args, entry->mFunctionName))
      return gStringStack.getStringValue();
   return run(entry->mFunctionOffset, entry->mFunctionName, entry->mNamespace, &args, false, entry->mPackage, -1);
}

void CodeBlock::callWithNumberArguments(const Namespace::Entry* entry, const S32* numbers, U32 count)
{
   // The current text is left empty, as taking an argument frame leaves it.
   gStringStack.setEmpty();
   NumberArguments args;
   args.count = count;
   args.plain = entry->mPlainArguments;
   args.names = entry->mArgumentNames;
   args.numbers = numbers;
   if (entry->mFloatLeaf && runFloatLeaf(entry, args))
      return;
   if (entry->mLeaf && runLeaf(entry, &args, entry->mFunctionName))
      return;
   run(entry->mFunctionOffset, entry->mFunctionName, entry->mNamespace, &args, false, entry->mPackage, -1);
}

void CodeBlock::callWithNumberAndFloatArguments(const Namespace::Entry* entry, const S32* numbers, U32 count,
                                                const F64* floats, U32 floatMask, U32 knownMask)
{
   // The current text is left empty, as taking an argument frame leaves it.
   gStringStack.setEmpty();
   const auto arguments = [&]() {
      NumberAndFloatArguments args;
      args.count = count;
      args.plain = entry->mPlainArguments;
      args.names = entry->mArgumentNames;
      args.numbers = numbers;
      args.floats = floats;
      args.floatMask = floatMask;
      args.knownMask = knownMask;
      return args;
   };
   // The float leaf's arguments apart from the others, which a leaf's run or a run keeps in
   // memory: a float leaf's call then keeps them in registers.
   if (entry->mFloatLeaf && runFloatLeaf(entry, arguments()))
      return;
   const NumberAndFloatArguments args = arguments();
   if (entry->mLeaf && runLeaf(entry, &args, entry->mFunctionName))
      return;
   run(entry->mFunctionOffset, entry->mFunctionName, entry->mNamespace, &args, false, entry->mPackage, -1);
}
