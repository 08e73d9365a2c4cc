// Conversions between UTF-8 (the engine's text everywhere) and UTF-16 (the edit buffers' and
// fonts' text). Only the Basic Multilingual Plane is supported: every character above U+FFFF
// and every surrogate becomes U+FFFD, so one character is always one UTF-16 unit and at most
// three UTF-8 bytes. Invalid input never fails; it becomes U+FFFD.
#pragma once

#include "platform/types.h"

/// The replacement character.
const U32 UnicodeReplacement = 0xFFFD;

/// Decodes one character; *outLength (optional) receives the bytes consumed. An invalid lead
/// byte, or a sequence cut short by a byte that is itself a lead byte (the terminator
/// included), consumes only the lead byte and gives U+FFFD.
U32 oneUTF8toUTF32(const UTF8* text, U32* outLength = nullptr);
/// Decodes one character; a surrogate pair (a character above U+FFFF) gives U+FFFD for two
/// units, an unpaired surrogate U+FFFD for one.
U32 oneUTF16toUTF32(const UTF16* units, U32* outCount = nullptr);
/// Encodes one character into at most three bytes (not terminated); returns the byte count.
U32 oneUTF32toUTF8(U32 codepoint, UTF8* out);
/// U+FFFD for surrogates and values above U+FFFF, else the value.
U32 sanitizeCodepoint(U32 codepoint);

/// Units before the terminator.
U32 utf16StrLen(const UTF16* units);
/// The first byte of character n (0-based) of a UTF-8 text; the terminator when shorter.
const UTF8* getNthCodepoint(const UTF8* text, U32 n);

/// Converts until the text ends or length - 1 units are written, then terminates; returns the
/// units written (without the terminator).
U32 convertUTF8toUTF16(const UTF8* text, UTF16* dst, U32 length);
/// Converts while the next character surely fits (bytes written + 3 < size), so it may stop
/// up to three bytes early; terminates; returns the bytes written.
U32 convertUTF16toUTF8(const UTF16* units, UTF8* dst, U32 size);

/// New heap copies of exactly the needed size; the caller frees them with delete[].
UTF16* createUTF16string(const UTF8* text);
UTF8* createUTF8string(const UTF16* units);
