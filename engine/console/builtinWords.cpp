// Console functions on words, fields and records of a text, tokens and tagged strings.
#include "console/consoleFunctions.h"
#include "console/console.h"
#include "console/stringUnit.h"
#include "console/variableDictionary.h"
#include "platform/platform.h"

namespace
{
/// Last unit index when the script gives none.
const S32 DefaultLastUnit = 1000000;

const char* getUnitsOf(S32 argc, const char** argv, const char* set)
{
   const S32 last = argc > 3 ? Platform::atoi(argv[3]) : DefaultLastUnit;
   return StringUnit::getUnits(argv[1], Platform::atoi(argv[2]), last, set);
}

/// Tagged strings start with this byte; the tag runs to the first space.
const char TagMark = 1;
} // namespace

ConsoleFunction(getWord, const char*, 3, 3)
{
   return StringUnit::getUnit(argv[1], Platform::atoi(argv[2]), StringUnit::WordSeparators);
}

ConsoleFunction(getWords, const char*, 3, 4)
{
   return getUnitsOf(argc, argv, StringUnit::WordSeparators);
}

ConsoleFunction(setWord, const char*, 4, 4)
{
   return StringUnit::setUnit(argv[1], Platform::atoi(argv[2]), argv[3], StringUnit::WordSeparators);
}

ConsoleFunction(removeWord, const char*, 3, 3)
{
   return StringUnit::removeUnit(argv[1], Platform::atoi(argv[2]), StringUnit::WordSeparators);
}

ConsoleFunction(getWordCount, S32, 2, 2)
{
   return StringUnit::getUnitCount(argv[1], StringUnit::WordSeparators);
}

ConsoleFunction(getField, const char*, 3, 3)
{
   return StringUnit::getUnit(argv[1], Platform::atoi(argv[2]), StringUnit::FieldSeparators);
}

ConsoleFunction(getFields, const char*, 3, 4)
{
   return getUnitsOf(argc, argv, StringUnit::FieldSeparators);
}

ConsoleFunction(setField, const char*, 4, 4)
{
   return StringUnit::setUnit(argv[1], Platform::atoi(argv[2]), argv[3], StringUnit::FieldSeparators);
}

ConsoleFunction(removeField, const char*, 3, 3)
{
   return StringUnit::removeUnit(argv[1], Platform::atoi(argv[2]), StringUnit::FieldSeparators);
}

ConsoleFunction(getFieldCount, S32, 2, 2)
{
   return StringUnit::getUnitCount(argv[1], StringUnit::FieldSeparators);
}

ConsoleFunction(getRecord, const char*, 3, 3)
{
   return StringUnit::getUnit(argv[1], Platform::atoi(argv[2]), StringUnit::RecordSeparators);
}

ConsoleFunction(getRecords, const char*, 3, 4)
{
   return getUnitsOf(argc, argv, StringUnit::RecordSeparators);
}

ConsoleFunction(setRecord, const char*, 4, 4)
{
   return StringUnit::setUnit(argv[1], Platform::atoi(argv[2]), argv[3], StringUnit::RecordSeparators);
}

ConsoleFunction(removeRecord, const char*, 3, 3)
{
   return StringUnit::removeUnit(argv[1], Platform::atoi(argv[2]), StringUnit::RecordSeparators);
}

ConsoleFunction(getRecordCount, S32, 2, 2)
{
   return StringUnit::getUnitCount(argv[1], StringUnit::RecordSeparators);
}

ConsoleFunction(firstWord, const char*, 2, 2)
{
   const char* space = Platform::strchr(argv[1], ' ');
   return space ? Con::getReturnCopy(argv[1], U32(space - argv[1])) : argv[1];
}

ConsoleFunction(restWords, const char*, 2, 2)
{
   const char* space = Platform::strchr(argv[1], ' ');
   return space ? space + 1 : "";
}

// The token is stored in the variable named by argument 2: a local inside a script function, a
// global otherwise. The argument text itself is left as it is; the token is copied.
ConsoleFunction(NextToken, const char*, 4, 4)
{
   const char* delimiters = argv[3];
   const char* start = argv[1];
   while (*start && Platform::strchr(delimiters, *start))
      start++;
   const char* end = start + Platform::strcspn(start, delimiters);
   const char* token = Con::getReturnCopy(start, U32(end - start));

   const bool inFunction = gEvalState.stack.size() && gEvalState.stack.last()->scopeName;
   if (inFunction)
      Con::setLocalVariable(argv[2], token);
   else
      Con::setVariable(argv[2], token);

   while (*end && Platform::strchr(delimiters, *end))
      end++;
   return end;
}

ConsoleFunction(detag, const char*, 2, 2)
{
   if (argv[1][0] != TagMark)
      return argv[1];
   const char* space = Platform::strchr(argv[1], ' ');
   return space ? space + 1 : "";
}

ConsoleFunction(getTag, const char*, 2, 2)
{
   if (argv[1][0] != TagMark)
      return argv[1];
   const char* tag = argv[1] + 1;
   const char* space = Platform::strchr(tag, ' ');
   return space ? Con::getReturnCopy(tag, U32(space - tag)) : tag;
}
