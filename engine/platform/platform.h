// The platform-neutral services that the engine uses instead of calling the operating system
// or the C library directly: string and memory wrappers with fixed result conventions, clocks,
// sleeping, alerts, process exit and the list of directory names that file scans skip.
// engine/platformLinux implements what needs the operating system.
#pragma once

#include "platform/types.h"
#include "platform/platformMemory.h"
#include <cstdarg>

/// Local calendar time.
struct LocalTime
{
   U8 sec;
   U8 min;
   U8 hour;
   U8 month;    // 0-11
   U8 monthday; // 1-31
   U8 weekday;  // 0-6, Sunday 0
   U16 year;    // years since 1900
   U16 yearday; // 0-365
   bool isdst;
};

namespace Platform
{
// Time.
void sleep(U32 ms);
void getLocalTime(LocalTime& lt);
U32 getTime();                  ///< calendar seconds since 1970
U32 getRealMilliseconds();      ///< monotonic milliseconds since an arbitrary start
U32 getVirtualMilliseconds();   ///< the game's virtual clock
void advanceTime(U32 ms);       ///< advances the virtual clock

/// Fills the buffer from the system's unpredictable random source (for secrets); false when
/// the source could not give every byte.
bool getSecureRandom(void* buffer, U32 size);

// Memory wrappers.
void* memcpy(void* dst, const void* src, size_t n);
void* memmove(void* dst, const void* src, size_t n);
void* memset(void* dst, S32 c, size_t n);
S32 memcmp(const void* a, const void* b, size_t n); ///< -1, 0 or 1 by the first differing unsigned byte

// String wrappers (8-bit text).
char* strcpy(char* dst, const char* src);
char* strncpy(char* dst, const char* src, size_t n);
char* strcat(char* dst, const char* src);
char* strncat(char* dst, const char* src, size_t n);
size_t strlen(const char* s);
/// Copies the null-terminated list of strings one after another into buf, at most size - 1 chars.
char* strcatList(char* buf, size_t size, ...);
S32 strcmp(const char* a, const char* b);          ///< -1, 0 or 1, bytes unsigned
S32 strcmp16(const UTF16* a, const UTF16* b);      ///< -1, 0 or 1
S32 stricmp(const char* a, const char* b);
S32 strncmp(const char* a, const char* b, size_t n);
S32 strnicmp(const char* a, const char* b, size_t n);
char* strupr(char* s);
char* strlwr(char* s);
char* strchr(char* s, S32 c);
const char* strchr(const char* s, S32 c);
char* strrchr(char* s, S32 c);
const char* strrchr(const char* s, S32 c);
size_t strcspn(const char* s, const char* reject);
char* strstr(char* s, const char* find);
const char* strstr(const char* s, const char* find);
char* strtok(char* s, const char* delim);
/// Decimal text to integer: leading blanks, a sign, digits; a value beyond the S32 range
/// saturates; no digits give 0.
S32 atoi(const char* s);
/// Decimal text to float: blanks, sign, digits, '.', exponent; hexadecimal forms, "inf" and
/// "nan" read as their leading decimal part (0). Too large values give +-inf.
F64 atod(const char* s);
F32 atof(const char* s); ///< atod, rounded to F32 (+-inf beyond its range)
bool atob(const char* s); ///< "true" in any case, else the number is not 0
bool isalnum(S32 c);
bool isalpha(S32 c);
bool isspace(S32 c);
bool isprint(S32 c);
bool isdigit(S32 c);
S32 printf(const char* format, ...);
/// Bounded formatting: cut to size - 1 characters, always terminated; the number of characters
/// written, or -1 when the text did not fit.
S32 sprintf(char* buf, size_t size, const char* format, ...);
S32 vsprintf(char* buf, size_t size, const char* format, va_list args);
/// sscanf with at most 20 pointer-taking conversions ("%%" and "%*..." take none); more, or
/// none, yields 0 and reads nothing.
S32 sscanf(const char* text, const char* format, ...);
void qsort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*));
/// A copy from the engine allocator.
char* strdup(const char* s, const char* file = nullptr, U32 line = 0);
/// Formats into one static 4096-byte buffer; valid until the next call. Main thread only.
const char* formatTemp(const char* format, ...);

// Directory names hidden from every directory scan.
void addExcludedDirectory(const char* name);
void clearExcludedDirectories();
bool isExcludedDirectory(const char* name);

// Alerts and process end. An alert always writes "title: message" to standard error; a modal
// box is shown as well while the window code has installed one.
/// The window's modal box: title cut to 511 and message to 1023 characters; true for Retry
/// (offered only when retry is set).
typedef bool (*AlertBoxFunction)(const char* title, const char* message, bool retry);
/// Installs the box (null when the window goes away).
void setAlertBox(AlertBoxFunction box);
void AlertOK(const char* title, const char* message);
bool AlertRetry(const char* title, const char* message); ///< true for Retry; false without a box
/// Flushes the log file and ends the process at once with the given exit code.
[[noreturn]] void forceShutdown(S32 code);
/// Breaks into an attached debugger; does nothing without one.
void debugBreak();
} // namespace Platform

/// The name of a font character set (0 "ansi" .. 18 "baltic").
const char* getCharSetName(U32 id);
