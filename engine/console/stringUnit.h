// Units of a text: words, fields and records as the script sees them. A text is cut into units
// by single characters of a separator set (words " \t\n", fields "\t\n", records "\n"); every
// separator ends a unit, so two in a row enclose an empty unit. Indexes count from 0; a
// negative index names no unit. Results that are not pointers into the text are copied into
// console return buffers.
#pragma once

#include "platform/types.h"

namespace StringUnit
{
const char* const WordSeparators = " \t\n";
const char* const FieldSeparators = "\t\n";
const char* const RecordSeparators = "\n";

/// Unit index; "" when the text ends before it begins.
const char* getUnit(const char* text, S32 index, const char* set);
/// Units first to last with the separators between them; "" when the text ends before first.
const char* getUnits(const char* text, S32 first, S32 last, const char* set);
/// The text with unit index replaced; missing units are added as empty ones (each ended by
/// the first separator of the set).
const char* setUnit(const char* text, S32 index, const char* replacement, const char* set);
/// The text without unit index and the separator behind it (the one before it for the last
/// unit); the text itself when it has no such unit.
const char* removeUnit(const char* text, S32 index, const char* set);
/// Separators in the text, plus 1 when it does not end with one; "" holds 0 units.
S32 getUnitCount(const char* text, const char* set);
} // namespace StringUnit
