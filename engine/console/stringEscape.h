// Escapes of script string literals. The scanners collapse the escapes of every quoted
// literal; the console functions expandEscape and collapseEscape expose both directions to
// script. Collapsing works in place because no escape is shorter than the byte(s) it makes.
#pragma once

#include "platform/types.h"

/// Replaces the escapes of text in place. False on a bad escape (\x without two hex digits,
/// \c followed by an unknown letter); the text is then partly collapsed. A \c0 at the very
/// start becomes the bytes 2, 1 so that no text begins with byte 1, the mark of a tagged
/// string reference.
bool collapseEscape(char* text);

/// Writes source with every quote, backslash and control byte escaped, then a NUL. dest needs
/// room for 4 bytes per source byte plus 1.
void expandEscape(char* dest, const char* source);

/// The value of a hexadecimal digit (either case), or -1 for any other character. The code
/// is taken whole, so a UTF-16 unit beyond ASCII is never read as the digit of its low byte.
S32 hexDigit(U32 c);
