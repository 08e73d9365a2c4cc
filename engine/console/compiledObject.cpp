// The interpreter's procedures for object declarations ("new" and "datablock"): the object is
// made from the argument frame, its fields are set by the code that follows, then it is
// registered and placed. Declarations nest; each remembers the object that was being created
// around it and where a failure jumps.
#include "console/codeBlock.h"
#include "console/compiledEval.h"
#include "console/scriptObjectSystem.h"
#include "console/simObject.h"
#include "console/stringStack.h"

using namespace Interpreter;

U32 CodeBlock::newObject(U32 ip, bool noCalls)
{
   Registers& reg = gRegisters;
   const StringTableEntry parent = getIdent(code[ip]);
   const bool datablock = code[ip + 1] != 0;
   const U32 failIp = code[ip + 2];
   if (reg.creationTop == MaxObjectNesting)
   {
      raiseScriptError(this, ip - 1, "object declarations nested too deep");
      return ip;
   }
   U32 intTop, floatTop;
   readTops(&intTop, &floatTop);
   reg.creations[reg.creationTop++] = {reg.newObject, failIp, intTop, floatTop, reg.callDepth, false};

   // The argument frame is closed on every path, so a skipped declaration leaves the string
   // stack as it found it.
   U32 argc;
   const char** argv;
   gStringStack.getArgcArgv(nullptr, &argc, &argv);
   reg.newObject = nullptr;
   if (noCalls)
   {
      return failObject();
   }
   SimObject* object = ScriptObjectSystem::get().createObject(getFileLine(ip - 1), argc, argv, parent, datablock);
   if (!object)
   {
      return failObject();
   }
   reg.newObject = object;
   ip += 3;
   return ip;
}

U32 CodeBlock::failObject()
{
   Registers& reg = gRegisters;
   const Creation creation = reg.creations[--reg.creationTop];
   reg.newObject = creation.outer;
   reg.intTop = creation.intTop;
   reg.floatTop = creation.floatTop;
   return creation.failIp;
}

U32 CodeBlock::registerObject(U32 ip)
{
   Registers& reg = gRegisters;
   const bool root = code[ip] != 0;
   if (reg.creationTop == 0 || reg.creations[reg.creationTop - 1].callDepth != reg.callDepth || !reg.newObject ||
       reg.intTop == 0)
   {
      raiseScriptError(this, ip - 1, "object registration outside a declaration");
      return ip;
   }
   const U32 enclosing = root ? 0 : U32(reg.intStack[reg.intTop]);
   const U32 id = ScriptObjectSystem::get().registerObject(getFileLine(ip - 1), reg.newObject, root, enclosing);
   if (!id)
   {
      return failObject();
   }
   reg.creations[reg.creationTop - 1].registered = true;
   if (root)
      reg.intStack[reg.intTop] = S64(id);
   else if (reg.intTop < StackSize - 1)
      reg.intStack[++reg.intTop] = S64(id);
   else
      raiseScriptError(this, ip - 1, "integer stack overflow");
   ip++;
   return ip;
}

void CodeBlock::finishObject()
{
   Registers& reg = gRegisters;
   if (reg.creationTop && reg.creations[reg.creationTop - 1].callDepth == reg.callDepth)
      reg.newObject = reg.creations[--reg.creationTop].outer;
}

void Interpreter::dropDeclarationsAbove(U32 creationTop)
{
   Registers& reg = gRegisters;
   // A stopped run leaves its declarations open. The object each one makes is the next
   // level's outer object (the top one's is the current object); one never registered has no
   // id and no owner, and nothing else can reach it, so it goes with the run. A registered one
   // (or a datablock declared again, which was registered before) belongs to the simulation.
   SimObject* made = reg.newObject;
   for (U32 level = reg.creationTop; level-- > creationTop;)
   {
      const Creation& creation = reg.creations[level];
      if (made && !creation.registered && !made->isProperlyAdded())
         delete made;
      made = creation.outer;
   }
   reg.creationTop = creationTop;
   reg.newObject = made;
}
