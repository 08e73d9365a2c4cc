// The dispatch loop's access to variables, fields and objects: selecting a variable by its
// reference, the frame's slot cache or an array's joined name; a field through its entry or its
// field site; an object through its object site; a value's text onto the string stack, a float
// local's through its number text. Included by the interpreter's own files only; the helpers
// are inline so that the loop keeps them in line.
#pragma once

#include "console/codeBlock.h"
#include "console/compiledEval.h"
#include "console/console.h"
#include "console/floatText.h"
#include "console/joinedNameCache.h"
#include "console/scriptObjectSystem.h"
#include "console/simObject.h"
#include "console/stringStack.h"
#include "console/variableDictionary.h"
#include "platform/platform.h"
#include <cmath>
#include <cstdio>
#include <cstring>

namespace EvalAccess
{
using namespace Interpreter;

inline Registers& gReg = gRegisters;

inline JoinedNameCache gArrayNames;
inline ElementTable gElements;
inline IntegerElementCache gIntegerElements;
inline BaseTextElementTable gBaseElements;

// A variable's text kept in line is copied onto the string stack as one block.
// So are short constants, with the padding behind their table.
static_assert(int(VariableDictionary::Entry::InlineSize) == int(StringStack::ShortText),
              "an in-line text is one short-text block");
static_assert(int(CodeBlock::StringTablePadding) >= int(StringStack::ShortText),
              "a short constant has a block's room behind it");
static_assert(int(SimFieldDictionary::RoomStep) >= int(StringStack::ShortText),
              "a short field value has a block's room behind it");

inline bool warnUndefined()
{
   return gWarnUndefinedScriptVariables;
}

inline const char* fieldArray()
{
   return gReg.curFieldArray;
}

inline const char* getField()
{
   if (!gReg.curObject)
      return nullptr;
   return ScriptObjectSystem::get().getDataField(gReg.curObject, gReg.curField, fieldArray());
}

inline void setField(const char* value)
{
   if (gReg.curObject)
      ScriptObjectSystem::get().setDataField(gReg.curObject, gReg.curField, fieldArray(), value);
}

/// The entry of the selected field when it is a plain dynamic field of the selected object,
/// read and written in place; null when the access goes through getField and setField.
inline SimFieldDictionary::Entry* selectedFieldEntry()
{
   if (!gReg.curObject || gReg.curFieldArray[0])
      return nullptr;
   return ScriptObjectSystem::get().findFieldEntryCached(gReg.curObject, gReg.curField);
}

/// Stores the string stack's current text into the selected field, whose entry (or null) is
/// given: in place when the entry has the room (an empty text removes the field, which only
/// setField does). A text the string stack knows as a number's leaves the number beside the
/// value, for the next read as a number.
__attribute__((always_inline)) inline void storeFieldText(SimFieldDictionary::Entry* entry)
{
   StringStack& ss = gStringStack;
   const char* const text = ss.getStringValue();
   const U32 len = ss.mLen;
   if (!len || !entry ||
       !SimFieldDictionary::overwrite(*entry, text, len, ss.holds(text, SimFieldDictionary::RoomStep)))
   {
      setField(text);
      return;
   }
   F64 number;
   if (ss.readNumber(&number))
   {
      entry->number = number;
      entry->numberKnown = true;
   }
}

/// Stores a number into the selected field's entry (or null) with the field's text left
/// unwritten until something reads it (SimFieldDictionary::Pending), and leaves the number
/// current on the string stack the same way, unwritten (setUnwrittenNumber, setUnwrittenFloat),
/// as the text a store leaves current; the text either makes is the one setFloatValue or
/// setIntValue writes. False, with nothing done, without an entry: the text then goes the
/// general way.
__attribute__((always_inline)) inline bool storeFieldInteger(SimFieldDictionary::Entry* entry, S32 value)
{
   if (!entry)
      return false;
   SimFieldDictionary::setPendingInteger(*entry, value);
   gStringStack.setUnwrittenNumber(value);
   return true;
}
__attribute__((always_inline)) inline bool storeFieldFloat(SimFieldDictionary::Entry* entry, F64 value)
{
   if (!entry)
      return false;
   if (StringStack::printsAsInteger(value))
      return storeFieldInteger(entry, S32(value));
   SimFieldDictionary::setPendingFloat(*entry, value);
   gStringStack.setUnwrittenFloat(value);
   return true;
}
/// storeFieldInteger or storeFieldFloat of a local's value when it is a number (an integer,
/// or a float); false for any other value.
__attribute__((always_inline)) inline bool storeFieldLocalNumber(SimFieldDictionary::Entry* entry,
                                                                 const VariableDictionary::Entry* local)
{
   if (local->type == VariableDictionary::Entry::TypeInternalInt)
      return storeFieldInteger(entry, S32(local->ival));
   if (local->type == VariableDictionary::Entry::TypeInternalFloat)
      return storeFieldFloat(entry, F64(local->fval));
   return false;
}

/// The number a field's entry reads as when it holds a pending float whose reading is not
/// worked out yet: what the float's text reads as, kept in the entry. A plain text's reading
/// is worked out here in line; readBack takes the rest.
__attribute__((noinline)) inline F64 readPendingFloat(SimFieldDictionary::Entry& entry)
{
   F64 read;
   if (__builtin_expect(!FloatText::plainReading(entry.pendingFloat, &read), false))
      read = FloatText::readBack(entry.pendingFloat);
   entry.number = read;
   entry.numberKnown = true;
   return read;
}

/// True, with the integer, when the field entry's text is the decimal form of an integer of one
/// to eight digits without a leading zero (a pending integer's, or a text written so). A
/// written text found so is marked (WrittenInteger), so that its next reads take the integer
/// without reading the text again.
inline bool fieldIntegerText(SimFieldDictionary::Entry& entry, S32* value)
{
   static_assert(SimFieldDictionary::WrittenInteger + 1 == SimFieldDictionary::PendingInteger,
                 "the two states that know the integer are one range");
   if (U8(entry.pending - SimFieldDictionary::WrittenInteger) <= 1)
   {
      *value = entry.pendingInteger;
      return true;
   }
   if (entry.pending != SimFieldDictionary::PendingNone ||
       !StringStack::readIntegerConstant(entry.rawValue, entry.rawLen, value))
      return false;
   entry.pendingInteger = *value;
   entry.pending = SimFieldDictionary::WrittenInteger;
   return true;
}

/// storeFieldText into the selected field, whichever it is.
inline void storeField()
{
   storeFieldText(gStringStack.mLen ? selectedFieldEntry() : nullptr);
}

/// The object's dynamic fields and field layout as the object system's getDynamicFields gives
/// them: read on the object itself when the system says its objects keep them there.
__attribute__((always_inline)) inline SimFieldDictionary* dynamicFieldsOf(ScriptObjectSystem& objects, SimObject* object,
                                                                         uintptr_t* layout)
{
   if (__builtin_expect(objects.simObjects(), true))
   {
      *layout = object->getFieldLayout();
      return object->getFieldDictionary();
   }
   return objects.getDynamicFields(object, layout);
}

/// The field site's entry for the selected plain field of object, asked of the object system
/// and kept in the site with the object's field layout.
__attribute__((noinline)) inline SimFieldDictionary::Entry* searchSiteFieldEntry(CodeBlock::FieldSite& site,
                                                                          SimObject* object, uintptr_t layout)
{
   ScriptObjectSystem& objects = ScriptObjectSystem::get();
   // Read before the search: a change during it leaves the site stale.
   const U64 sequence = SimFieldDictionary::getLayoutSequence();
   SimFieldDictionary::Entry* const entry = objects.findFieldEntryCached(object, gReg.curField);
   if (entry && !layout)
      dynamicFieldsOf(objects, object, &layout);
   site = {object, sequence, entry, entry ? layout : 0, SimFieldDictionary::bucketOf(gReg.curField)};
   return entry;
}

/// The site keeps object and its entry of the selected field in fields, its dynamic fields
/// (null when it has none).
__attribute__((always_inline)) inline SimFieldDictionary::Entry* keepSiteFieldEntry(CodeBlock::FieldSite& site,
                                                                                 SimObject* object,
                                                                                 SimFieldDictionary* fields)
{
   SimFieldDictionary::Entry* const entry = fields ? fields->findEntryIn(site.bucket, gReg.curField) : nullptr;
   site.object = object;
   site.entry = entry;
   return entry;
}

/// findSiteFieldEntry of a site that holds a layout under the layout sequence, for an object
/// that the object system gives the fields and layout of (a system whose objects are no
/// SimObjects).
__attribute__((noinline)) inline SimFieldDictionary::Entry* findSiteFieldEntryAsked(CodeBlock::FieldSite& site,
                                                                             SimObject* object)
{
   uintptr_t layout = 0;
   SimFieldDictionary* const fields = ScriptObjectSystem::get().getDynamicFields(object, &layout);
   if (layout == site.layout)
      return keepSiteFieldEntry(site, object, fields);
   return searchSiteFieldEntry(site, object, layout);
}

/// The field site's entry for the selected plain field of object: the site's while it holds
/// that object under the layout sequence, else asked of the object system and kept. An object
/// of the field layout the site last found the field under (the next member of a set walked,
/// the next object a method is called on) has it in its own dynamic fields, found there
/// without the object system's search, its fields and layout read on the object; that way is
/// kept apart from the search, so that a walk pays for no more than it uses.
__attribute__((noinline)) inline SimFieldDictionary::Entry* findSiteFieldEntry(CodeBlock::FieldSite& site,
                                                                        SimObject* object)
{
   if (!site.layout || site.sequence != SimFieldDictionary::getLayoutSequence())
      return searchSiteFieldEntry(site, object, 0);
   if (__builtin_expect(!ScriptObjectSystem::get().simObjects(), false))
      return findSiteFieldEntryAsked(site, object);
   const uintptr_t layout = object->getFieldLayout();
   if (layout == site.layout)
      return keepSiteFieldEntry(site, object, object->getFieldDictionary());
   return searchSiteFieldEntry(site, object, layout);
}

/// The entry of the selected plain field, which the site's identifier names, of the selected
/// object; null when there is no object or the field goes through getField and setField.
__attribute__((always_inline)) inline SimFieldDictionary::Entry* siteFieldEntry(CodeBlock::FieldSite& site)
{
   SimObject* const object = gReg.curObject;
   if (!object)
      return nullptr;
   if (site.object == object && site.sequence == SimFieldDictionary::getLayoutSequence())
      return site.entry;
   return findSiteFieldEntry(site, object);
}

/// The key of a variable's value at an object site: its kind and bits. False for a value
/// without one (a text kept outside the entry, a bound variable), whose object is found by
/// its text every time.
__attribute__((always_inline)) inline bool objectKeyOf(const VariableDictionary::Entry* entry, U64 key[2])
{
   switch (entry->type)
   {
   case VariableDictionary::Entry::TypeInternalString:
      // The sixteen in-line bytes: equal ones are equal texts. Bytes behind the NUL are left
      // from earlier texts, so a text may come back with other ones (sameTextKey).
      if (entry->sval != entry->inlineText)
         return false;
      Platform::memcpy(key, entry->inlineText, sizeof(U64) * 2);
      return true;
   case VariableDictionary::Entry::TypeInternalInt:
      key[0] = entry->ival;
      key[1] = 0;
      return true;
   case VariableDictionary::Entry::TypeInternalFloat:
   {
      U32 bits;
      Platform::memcpy(&bits, &entry->fval, sizeof(bits));
      key[0] = bits;
      key[1] = 0;
      return true;
   }
   default:
      return false;
   }
}

static_assert(sizeof(VariableDictionary::Entry::inlineText) == sizeof(U64) * 2, "an in-line text is two key words");

/// True when a site's key and the in-line bytes key of a text of len characters hold the
/// same text, their bytes differing only behind its NUL; the site then takes the bytes as
/// they are now, so that the next run finds them equal at once.
__attribute__((noinline)) inline bool sameTextKey(CodeBlock::ObjectSite& site, const U64 key[2], U32 len)
{
   if (site.type != VariableDictionary::Entry::TypeInternalString)
      return false;
   char siteText[sizeof(site.key)];
   Platform::memcpy(siteText, site.key, sizeof(siteText));
   // The text is shorter than the sixteen bytes; the site's must end where it does.
   const U64 low = len >= 8 ? ~U64(0) : (U64(1) << (8 * len)) - 1;
   const U64 high = len >= 8 ? (U64(1) << (8 * (len - 8))) - 1 : 0;
   if (siteText[len] != 0 || ((site.key[0] ^ key[0]) & low) || ((site.key[1] ^ key[1]) & high))
      return false;
   site.key[0] = key[0];
   site.key[1] = key[1];
   return true;
}

/// The object of a site that holds the variable's value under the installed object system's
/// find sequence, else null.
__attribute__((always_inline)) inline SimObject* siteObject(CodeBlock::ObjectSite& site, const VariableDictionary::Entry* entry)
{
   const ScriptObjectSystem& objects = ScriptObjectSystem::get();
   if (entry->type == VariableDictionary::Entry::TypeInternalInt)
   {
      // An id, the common value: its key is the integer and a zero word (objectKeyOf).
      if (site.type != VariableDictionary::Entry::TypeInternalInt || site.key[0] != U64(entry->ival) ||
          site.system != &objects)
         return nullptr;
   }
   else
   {
      U64 key[2];
      if (site.system != &objects || site.type != entry->type || !objectKeyOf(entry, key))
         return nullptr;
      if ((site.key[0] != key[0] || site.key[1] != key[1]) && !sameTextKey(site, key, entry->textLen))
         return nullptr;
   }
   return site.sequence == objects.getFindSequence() ? site.object : nullptr;
}

/// The object that the variable's text of len characters names, the text current on the
/// string stack; kept in the site when the value has a key and the text is no path (a path's
/// answer depends on group membership as well).
__attribute__((noinline)) inline SimObject* findSiteObject(CodeBlock::ObjectSite& site, const VariableDictionary::Entry* entry,
                                                    const char* text, U32 len)
{
   ScriptObjectSystem& objects = ScriptObjectSystem::get();
   // Read before the search: a change during it leaves the site stale.
   const U64 sequence = objects.getFindSequence();
   SimObject* const object = objects.findObjectCached(text, len);
   U64 key[2];
   if (object && sequence != ScriptObjectSystem::NoFindSequence && objectKeyOf(entry, key) &&
       !std::memchr(text, '/', len))
      site = {&objects, entry->type, {key[0], key[1]}, sequence, object};
   return object;
}

/// The id a variable's value names an object by without its text: a non-negative integer,
/// whose text is its digits, which name the object of that id and nothing else. -1 otherwise.
inline S64 objectIdOf(const VariableDictionary::Entry* entry)
{
   return entry->type == VariableDictionary::Entry::TypeInternalInt && S32(entry->ival) >= 0 ? S64(entry->ival) : -1;
}

/// findSiteObjectById where the table of recent answers lacks the id: the object system's
/// search.
__attribute__((noinline)) inline SimObject* searchSiteObjectById(CodeBlock::ObjectSite& site,
                                                                 const VariableDictionary::Entry* entry)
{
   ScriptObjectSystem& objects = ScriptObjectSystem::get();
   const U64 sequence = objects.getFindSequence();
   SimObject* const object = objects.findObjectByIdCached(entry->ival);
   // The integer's key, as objectKeyOf makes it.
   if (object && sequence != ScriptObjectSystem::NoFindSequence)
      site = {&objects, VariableDictionary::Entry::TypeInternalInt, {U64(entry->ival), 0}, sequence, object};
   return object;
}

/// findSiteObject of a variable that holds an object's id as an integer: found by the id, from
/// the table of recent answers without a call when it holds the id (the next member of a set
/// walked), else by searchSiteObjectById.
__attribute__((noinline)) inline SimObject* findSiteObjectById(CodeBlock::ObjectSite& site, const VariableDictionary::Entry* entry)
{
   ScriptObjectSystem& objects = ScriptObjectSystem::get();
   const U64 sequence = objects.getFindSequence();
   SimObject* const object =
      sequence != ScriptObjectSystem::NoFindSequence ? objects.recentObjectById(U32(entry->ival), sequence) : nullptr;
   if (!object)
      return searchSiteObjectById(site, entry);
   site = {&objects, VariableDictionary::Entry::TypeInternalInt, {U64(entry->ival), 0}, sequence, object};
   return object;
}

/// The object a site holds for the variable's value, or the one its integer value is the id
/// of; null when neither answers (the value is then found by its text).
__attribute__((always_inline)) inline SimObject* siteObjectOrById(CodeBlock::ObjectSite& site,
                                                                  const VariableDictionary::Entry* entry)
{
   if (SimObject* const object = siteObject(site, entry))
      return object;
   return objectIdOf(entry) >= 0 ? findSiteObjectById(site, entry) : nullptr;
}

inline VariableDictionary* topFrame()
{
   return gEvalState.stack.empty() ? nullptr : gEvalState.stack.last();
}

inline VariableDictionary::Entry* selectVariable(StringTableEntry name, bool create)
{
   if (name[0] == '$')
      return create ? gEvalState.globalVars.add(name) : gEvalState.globalVars.lookup(name);
   VariableDictionary* frame = topFrame();
   if (!frame)
   {
      if (create)
         reportLocalOutsideFunction(name);
      return nullptr;
   }
   return create ? frame->add(name) : frame->lookup(name);
}

/// The variable of a reference the long way: a local of the frame this run pushed is found by
/// name and kept in the frame's slot cache, a global is kept in the reference; a local while
/// another frame is on top (or none) goes by name as ever.
inline VariableDictionary::Entry* resolveVariable(CodeBlock::VariableRef& ref, VariableDictionary* runFrame, bool create)
{
   if (ref.local != CodeBlock::VariableRef::Global)
   {
      VariableDictionary* frame = topFrame();
      if (!frame || frame != runFrame)
         return selectVariable(ref.name, create);
      return frame->findLocal(ref.local, ref.name, create);
   }
   VariableDictionary& globals = gEvalState.globalVars;
   ref.global = create ? globals.add(ref.name) : globals.lookup(ref.name);
   ref.removals = globals.getRemovals();
   return ref.global;
}

/// The variable of an array access by its joined name of len characters: a global's entry
/// kept in the name's cache slot while no global was removed, else by name.
inline VariableDictionary::Entry* selectArrayVariable(const char* text, U32 len, bool create, StringTableEntry& name)
{
   JoinedNameCache::Slot* slot = gArrayNames.find(text, len);
   name = slot ? slot->name : StringTable->insert(text);
   if (!slot || name[0] != '$')
      return selectVariable(name, create);
   VariableDictionary& globals = gEvalState.globalVars;
   if (slot->global && slot->removals == globals.getRemovals())
      return slot->global;
   slot->global = create ? globals.add(name) : globals.lookup(name);
   slot->removals = globals.getRemovals();
   return slot->global;
}

/// A global's entry when its reference still holds it, else null.
inline VariableDictionary::Entry* cachedGlobal(const CodeBlock::VariableRef& ref)
{
   return ref.local == CodeBlock::VariableRef::Global && ref.removals == gEvalState.globalVars.getRemovals()
             ? ref.global
             : nullptr;
}

/// True, with the number, when the variable's text is the decimal form of an S32 that the
/// string stack can carry in its place: an integer, or a float that prints as an integer.
inline bool integerTextOf(const VariableDictionary::Entry* entry, S32* number)
{
   if (entry->type == VariableDictionary::Entry::TypeInternalInt)
   {
      *number = S32(entry->ival);
      return true;
   }
   if (entry->type != VariableDictionary::Entry::TypeInternalFloat || !StringStack::printsAsInteger(entry->fval))
      return false;
   *number = S32(entry->fval);
   return true;
}

/// The integer a float prints as, when it prints as one.
inline bool integerOf(F64 value, S32* number)
{
   if (!StringStack::printsAsInteger(value))
      return false;
   *number = S32(value);
   return true;
}

/// The integer whose decimal text a local holding a number has: an integer's, or a float's
/// that prints as an integer (a counter stepped by float arithmetic).
__attribute__((always_inline)) inline bool integerIndexOf(const VariableDictionary::Entry* local, S32* index)
{
   if (local->type == VariableDictionary::Entry::TypeInternalInt)
   {
      *index = S32(local->ival);
      return true;
   }
   // The float is tested as it is (printsAsInteger gives its double's answer).
   if (local->type != VariableDictionary::Entry::TypeInternalFloat || !StringStack::printsAsInteger(local->fval))
      return false;
   *index = S32(local->fval);
   return true;
}

/// The integer a string constant of the running code reads as, when it is one to eight digits
/// without a leading zero (or the one digit 0).
inline bool constantInteger(const Interpreter::Run& run, U32 offset, S32* number)
{
   return StringStack::readIntegerConstant(run.tables->strings + offset, run.tables->stringLengths[offset], number);
}

/// A script call's result left unwritten goes into a local as the integer it is while it is
/// not negative, as an argument binds; a float's goes in as an argument of its text binds.
/// True when stored so. Otherwise its text is written for the store (a global gets the text,
/// which its export writes as a text).
__attribute__((noinline)) inline bool storeUnwrittenResult(VariableDictionary::Entry* to)
{
   const bool global = to->name[0] == '$';
   F64 real;
   if (gStringStack.getUnwrittenFloat(&real))
   {
      to->setFloatText(real, global);
      return true;
   }
   S32 number;
   if (!gStringStack.getUnwrittenNumber(&number))
      return false;
   if (number >= 0 && !global)
   {
      to->setIntValue(U32(number));
      return true;
   }
   gStringStack.writeUnwrittenText();
   return false;
}

/// Sets the text of a float local's value on the string stack and keeps it in the local's
/// number text when the value is one it keeps.
__attribute__((noinline)) inline void setKeptFloatText(CodeBlock::NumberText& kept, F32 value)
{
   StringStack& ss = gStringStack;
   ss.setFloatValue(F64(value));
   const char* const text = ss.getStringValue();
   if (value >= 0.0f && StringStack::printsAsInteger(value) && ss.mLen < sizeof(kept.text) &&
       ss.holds(text, sizeof(kept.text)))
   {
      kept.value = value;
      kept.len = ss.mLen;
      Platform::memcpy(kept.text, text, sizeof(kept.text));
   }
}

/// A float local's text onto the string stack, as setFloatValue gives it: from its number
/// text when the value is the one kept there or one above it without a carry, else formatted.
__attribute__((always_inline)) inline void loadFloatText(CodeBlock::NumberText& kept, F32 value)
{
   StringStack& ss = gStringStack;
   const U32 len = kept.len;
   U32 bits, keptBits;
   Platform::memcpy(&bits, &value, sizeof(bits));
   Platform::memcpy(&keptBits, &kept.value, sizeof(keptBits));
   if (len && value == kept.value + 1.0f && kept.text[len - 1] != '9')
   {
      kept.value = value;
      kept.text[len - 1]++;
   }
   else if (!len || bits != keptBits)
   {
      setKeptFloatText(kept, value);
      return;
   }
   ss.setShortText(kept.text, len);
   ss.setNumber(S32(value));
}

/// Gives a variable the numbers of the text just stored in it from the string stack when
/// the string stack knows them: a variable's it was copied from, an integer's, or a float's
/// "%g" text without an exponent (which reads as the integer its double truncates to).
__attribute__((noinline)) inline void keepTextNumbers(VariableDictionary::Entry* to)
{
   const StringStack& ss = gStringStack;
   S32 integer;
   F32 real;
   F64 value;
   if (ss.getTextNumbers(&integer, &real))
      to->setTextNumbers(U32(integer), real);
   else if (ss.getNumber(&integer))
      to->setTextNumber(integer);
   else if (ss.readNumber(&value) && (value == 0.0 || (std::fabs(value) >= 1e-4 && std::fabs(value) < 1e6)))
      to->setTextNumbers(U32(S32(value)), F32(value));
}

/// A float result left unwritten, as the integer where it prints as one: a script caller
/// that converts it to a number at once never needs its text.
__attribute__((always_inline)) inline void setUnwrittenFloatResult(F64 value)
{
   if (StringStack::printsAsInteger(value))
      gStringStack.setUnwrittenNumber(S32(value));
   else
      gStringStack.setUnwrittenFloat(value);
}

/// Constant text at offset of a string table onto the string stack: measured by the length
/// table; one of 255 bytes or more, by its NUL.
__attribute__((always_inline)) inline void loadStringConstant(const Tables& tables, U32 offset)
{
   StringStack& ss = gStringStack;
   const U32 len = tables.stringLengths[offset];
   if (len < StringStack::ShortText)
      ss.setShortText(tables.strings + offset, len);
   else if (len < 255)
      ss.setStringValue(tables.strings + offset, len);
   else
      ss.setStringValue(tables.strings + offset);
}

/// A variable's text onto the string stack; numbers are formatted straight there.
inline void loadTextOf(VariableDictionary::Entry* from)
{
   StringStack& ss = gStringStack;
   if (from->type == VariableDictionary::Entry::TypeInternalFloat)
      ss.setFloatValue(F64(from->fval));
   else if (from->type == VariableDictionary::Entry::TypeInternalInt)
      ss.setIntValue(S32(from->ival));
   else if (from->type == VariableDictionary::Entry::TypeInternalString)
   {
      if (from->sval == from->inlineText)
         ss.setShortText(from->inlineText, from->textLen);
      else
         ss.setStringValue(from->sval, from->textLen);
      if (from->textIsNumber)
         ss.setNumber(S32(from->ival));
      else if (!from->numbersStale)
         ss.setTextNumbers(S32(from->ival), from->fval);
   }
   else
      ss.setStringValue(from->getStringValue());
}

/// loadTextOf of from and the store of the text in to (STORE_TEXT_IN) at once, where from
/// holds a short text and to, unbound, keeps its text in line: the string stack is left as the
/// load leaves it (with from's numbers where they are worked out), and to is given the text
/// and numbers the store gives it, taken from from rather than read back from the string
/// stack. False, with nothing done, for any other pair, or a string stack without a short
/// text's room at its top.
__attribute__((always_inline)) inline bool copyShortText(VariableDictionary::Entry* from, VariableDictionary::Entry* to)
{
   StringStack& ss = gStringStack;
   if (!to->takesShortTextOf(*from) || ss.mStart + StringStack::ShortText > ss.mBufferSize)
      return false;
   ss.setShortText(from->inlineText, from->textLen);
   if (from->textIsNumber)
      ss.setNumber(S32(from->ival));
   else if (!from->numbersStale)
      ss.setTextNumbers(S32(from->ival), from->fval);
   to->copyShortTextOf(*from);
   return true;
}

/// A local's text onto the string stack, a float's through its reference's number text.
__attribute__((always_inline)) inline void loadLocalText(CodeBlock::NumberText& kept, VariableDictionary::Entry* local)
{
   if (local->type == VariableDictionary::Entry::TypeInternalFloat)
      loadFloatText(kept, local->fval);
   else
      loadTextOf(local);
}

inline void reportUndefined(StringTableEntry name)
{
   if (warnUndefined())
      Con::warnf(ConsoleLogEntry::Script, "Variable referenced before assignment: %s", name);
}

/// The element of the global array of key's base (len characters) by its joined name, the
/// text current on the string stack, kept in the element table under key; null (after the
/// warning, if asked for) when missing.
inline VariableDictionary::Entry* selectJoinedElement(const ElementKey& key, bool create)
{
   StringTableEntry name;
   VariableDictionary::Entry* const element =
      selectArrayVariable(gStringStack.getStringValue(), gStringStack.mLen, create, name);
   if (element)
      gElements.remember(key, element);
   else
      reportUndefined(name);
   return element;
}

/// The element of the global array of key's base (len characters) indexed by the local, its
/// joined name built as the opcodes build it.
__attribute__((noinline)) inline VariableDictionary::Entry* selectElement(const ElementKey& key, U32 len,
                                                                  VariableDictionary::Entry* local, bool create)
{
   StringStack& ss = gStringStack;
   ss.setStringValue(key.base, len);
   ss.push();
   loadTextOf(local);
   ss.rewind();
   return selectJoinedElement(key, create);
}

/// The value of a float part of an element (all but Local and Constant): the local's float
/// with the constant, as the opcodes work it out.
inline F64 elementPartFloat(const CodeBlock::ElementPart& part, VariableDictionary::Entry* local)
{
   const F64 value = F64(local->getFloatValue());
   switch (part.kind)
   {
   case CodeBlock::ElementPart::LocalPlusConstant: return value + part.constant;
   case CodeBlock::ElementPart::LocalMinusConstant: return value - part.constant;
   case CodeBlock::ElementPart::LocalTimesConstant: return value * part.constant;
   default: return value / part.constant;
   }
}

/// The value of a LocalModuloConstant part: the local's integer modulo the constant, as
/// INT_MODULO works it out.
inline S32 elementPartRemainder(const CodeBlock::ElementPart& part, VariableDictionary::Entry* local)
{
   const S64 left = S64(S32(local->getIntValue()));
   const S64 right = S64(part.offset);
   return S32(right == 0 ? 0 : left % right);
}

/// The key words and length of an element's index part (ElementKey::partKeyOf): a constant's
/// text of at most 15 characters, read where it stands; a local's value; a float part's
/// value that prints as an integer. False for any other, and for a local not cached in the
/// run's slots.
__attribute__((always_inline)) inline bool elementPartKey(const CodeBlock::ElementPart& part,
                                                          VariableDictionary::Entry* const* slots, const Tables& tables,
                                                          U64 key[2], U32* len)
{
   if (part.kind == CodeBlock::ElementPart::Constant)
   {
      const U32 textLen = tables.stringLengths[part.offset];
      if (textLen > BaseTextElementTable::MaxBaseLength)
         return false;
      BaseTextElementTable::keyOf(tables.strings + part.offset, textLen, key);
      *len = textLen;
      return true;
   }
   VariableDictionary::Entry* const local = (slots - 1)[part.slotWord];
   if (!local)
      return false;
   if (part.kind == CodeBlock::ElementPart::Local)
      return ElementKey::partKeyOf(local, key, len);
   S32 number;
   if (part.kind == CodeBlock::ElementPart::LocalModuloConstant)
      number = elementPartRemainder(part, local);
   else if (!integerOf(elementPartFloat(part, local), &number))
      return false;
   key[0] = U32(number);
   key[1] = 0;
   *len = ElementKey::IntegerPart;
   return true;
}

/// The text of an element's index part onto the string stack, as the part's opcodes make it.
inline void loadElementPartText(const CodeBlock::ElementPart& part, VariableDictionary::Entry* const* slots,
                                const Tables& tables)
{
   if (part.kind == CodeBlock::ElementPart::Constant)
      loadStringConstant(tables, part.offset);
   else if (part.kind == CodeBlock::ElementPart::Local)
      loadTextOf((slots - 1)[part.slotWord]);
   else if (part.kind == CodeBlock::ElementPart::LocalModuloConstant)
      gStringStack.setIntValue(elementPartRemainder(part, (slots - 1)[part.slotWord]));
   else
      gStringStack.setFloatValue(elementPartFloat(part, (slots - 1)[part.slotWord]));
}

/// The element of a fused element of parts by its joined name, built as the opcodes build it
/// (every part has a key, so every local is there).
__attribute__((noinline)) inline VariableDictionary::Entry* selectElementOfParts(const ElementKey& key, U32 len,
                                                                         const CodeBlock::ElementSite& site,
                                                                         VariableDictionary::Entry* const* slots,
                                                                         const Tables& tables)
{
   StringStack& ss = gStringStack;
   ss.setStringValue(key.base, len);
   ss.push();
   loadElementPartText(site.parts[0], slots, tables);
   if (site.count == 2)
   {
      ss.advanceChar('_');
      loadElementPartText(site.parts[1], slots, tables);
      ss.rewind();
   }
   ss.rewind();
   return selectJoinedElement(key, site.create);
}

/// True, with its key and length, when the text pushed below the current one is the base of a
/// global array that BaseTextElementTable keys (a '$' name of at most MaxBaseLength
/// characters, which no NUL separator ends), as the array opcodes leave it before their join.
__attribute__((always_inline)) inline bool pushedBaseKey(U64 key[2], U32* len)
{
   const StringStack& ss = gStringStack;
   if (ss.mStartStackSize == 0)
      return false;
   const U32 start = ss.mStartStack[ss.mStartStackSize - 1];
   const U32 baseLen = ss.mStart - start;
   const char* const base = ss.mBuffer + start;
   if (baseLen - 1 >= U32(BaseTextElementTable::MaxBaseLength) || base[0] != '$' || base[baseLen - 1] == 0 ||
       !ss.holds(base, sizeof(U64) * 2))
      return false;
   BaseTextElementTable::keyOf(base, baseLen, key);
   *len = baseLen;
   return true;
}

/// The element of the array whose base is pushed below the current text, the index's text
/// current: joined and found as the join and the selection find it, and kept in the base
/// text cache when keyed (the key and length of the base, index the number the text is of).
/// Null (after the warning, if asked for) when missing.
__attribute__((noinline)) inline VariableDictionary::Entry* selectNumberElement(bool create, bool keyed, const U64 key[2],
                                                                        U32 len, S32 index)
{
   StringStack& ss = gStringStack;
   ss.rewind();
   StringTableEntry name;
   VariableDictionary::Entry* const element = selectArrayVariable(ss.getStringValue(), ss.mLen, create, name);
   if (!element)
      reportUndefined(name);
   else if (keyed)
      gBaseElements.remember(key, len, index, element);
   return element;
}

} // namespace EvalAccess
