// The audio console functions: script starts and stops the driver, makes, plays and stops
// sounds by profile or description, sets and reads source and listener parameters by OpenAL
// enum name, and sets the 32 channel volumes. Enum names are looked up in one table whose flags
// say where each name may be used; handles are signed decimal texts of AudioHandle values.
#include "audio/audio.h"

#include "audio/audioBuffer.h"
#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "math/mMathFn.h"
#include "platform/platform.h"
#include "platform/platformAL.h"
#include <cstdlib>

namespace
{
/// Where an enum may be used.
enum EnumFlags : U32
{
   // The flags form three groups: who takes the parameter (Source, Listener, Context), the
   // direction (Get, Set) and the value's type. A lookup asks for one of each group, except for
   // context strings, which have no type flag.
   Source = 0x1,
   Listener = 0x2,
   Context = 0x4,
   Get = 0x10,
   Set = 0x20,
   Integer = 0x40,
   Float = 0x80,
   // Float, Float3 and Float6 are separate bits, not sizes to compare, so a lookup for a single
   // float refuses a vector name such as AL_POSITION.
   Float3 = 0x100,
   Float6 = 0x200,
};

struct ALEnumEntry
{
   const char* name;
   S32 value;
   U32 flags;
};

/// In search order.
const ALEnumEntry sEnums[] = {
   {"AL_GAIN", AL_GAIN, Source | Listener | Get | Set | Float},
   {"AL_GAIN_LINEAR", AL_GAIN_LINEAR, Source | Listener | Get | Set | Float},
   {"AL_PITCH", AL_PITCH, Source | Get | Set | Float},
   {"AL_REFERENCE_DISTANCE", AL_REFERENCE_DISTANCE, Source | Get | Set | Float},
   {"AL_MAX_DISTANCE", AL_MAX_DISTANCE, Source | Get | Set | Float},
   {"AL_CONE_OUTER_GAIN", AL_CONE_OUTER_GAIN, Source | Get | Set | Float},
   {"AL_POSITION", AL_POSITION, Source | Listener | Get | Set | Float3},
   {"AL_DIRECTION", AL_DIRECTION, Source | Get | Set | Float3},
   {"AL_VELOCITY", AL_VELOCITY, Source | Listener | Get | Set | Float3},
   {"AL_ORIENTATION", AL_ORIENTATION, Listener | Set | Float6},
   {"AL_CONE_INNER_ANGLE", AL_CONE_INNER_ANGLE, Source | Get | Set | Integer},
   {"AL_CONE_OUTER_ANGLE", AL_CONE_OUTER_ANGLE, Source | Get | Set | Integer},
   {"AL_LOOPING", AL_LOOPING, Source | Get | Set | Integer},
   {"AL_VENDOR", AL_VENDOR, Context | Get},
   {"AL_VERSION", AL_VERSION, Context | Get},
   {"AL_RENDERER", AL_RENDERER, Context | Get},
   {"AL_EXTENSIONS", AL_EXTENSIONS, Context | Get},
};

/// The value of the first entry with every required flag whose name matches without regard to
/// case; -1 when there is none.
S32 getEnum(const char* name, U32 flags)
{
   // All the required bits must be present, and extra ones do no harm. Source | Set | Float is
   // 0xA1; AL_GAIN carries 0xB3, and 0xB3 & 0xA1 is 0xA1, so it matches. AL_POSITION lacks 0x80
   // and is passed over even when the name is right.
   for (const ALEnumEntry& entry : sEnums)
      if ((entry.flags & flags) == flags && Platform::stricmp(entry.name, name) == 0)
         return entry.value;
   // Callers compare with -1 before they use the value, so no table entry may have that value.
   return -1;
}

/// A handle's text: read through 64 bits, cut to 32.
AUDIOHANDLE readHandle(const char* text)
{
   // Scripts hold handles as S32, so one with the top bit set is printed negative. Both
   // "-2147483648" and "2147483648" end as 0x80000000 here. Text that does not start with a number
   // gives 0, the null handle.
   return AUDIOHANDLE(U64(std::strtoll(text, nullptr, 10)));
}

/// Three numbers of one "x y z" argument; missing ones stay 0.
Point3F readPoint(const char* text)
{
   // The zeros matter: sscanf leaves the numbers it does not find untouched, so "1 2" gives (1, 2,
   // 0).
   Point3F point(0.0f, 0.0f, 0.0f);
   Platform::sscanf(text, "%g %g %g", &point.x, &point.y, &point.z);
   return point;
}

/// Three numbers of three arguments; arguments that are not there are 0.
Point3F readPoint(S32 argc, const char** argv, S32 first)
{
   // The bound check keeps the read inside argv when a script gives fewer coordinates. With argc 3
   // and first 2, x comes from argv[2] while y and z are 0.
   const auto at = [&](S32 i) { return i < argc ? Platform::atof(argv[i]) : 0.0f; };
   return Point3F(at(first), at(first + 1), at(first + 2));
}

// Starts from the identity matrix, so the sound gets a position and no rotation.
MatrixF placedAt(const Point3F& position)
{
   MatrixF transform(true);
   transform.setPosition(position);
   return transform;
}

const char* formatVector(F32 x, F32 y, F32 z)
{
   // The text has to outlive this call, so it is written to the console's return buffer and not to
   // a local array. The width of 7 pads short numbers: 1 becomes "  1.000", with two leading
   // spaces.
   char* text = Con::getReturnBuffer(64);
   Platform::sprintf(text, 64, "%7.3f %7.3f %7.3f", x, y, z);
   return text;
}

template <class T>
T* findAs(const char* name)
{
   // A missing object and an object of another class both give null, because dynamic_cast of null
   // is null. Callers can therefore try one class after another on the same name.
   return dynamic_cast<T*>(Sim::findObject(name));
}
} // namespace

// The last two macro arguments bound argc, which counts the function's own name: 1, 1 means no
// script arguments, and 2, 2 means exactly one, found in argv[1].
ConsoleFunction(OpenALInitDriver, bool, 1, 1)
{
   return Audio::initDriver();
}

ConsoleFunction(OpenALShutdownDriver, void, 1, 1)
{
   Audio::shutdownDriver();
}

ConsoleFunction(OpenALRegisterExtensions, void, 1, 1) {}

ConsoleFunction(alGetString, const char*, 2, 2)
{
   const S32 e = getEnum(argv[1], Context | Get);
   if (e == -1)
   {
      Con::errorf("alGetString: invalid enum name '%s'", argv[1]);
      return "";
   }
   // OpenAL answers string queries for the current context, so nothing is asked while the driver
   // is down. The name is checked first, so a wrong one is reported even then.
   if (!Audio::isActive())
      return "";
   const char* text = alGetString(ALenum(e));
   // OpenAL may return null, which becomes an empty text with length 0; strlen must not see the
   // null.
   return Con::getReturnCopy(text ? text : "", text ? U32(Platform::strlen(text)) : 0);
}

ConsoleFunction(alxGetWaveLen, S32, 2, 2)
{
   // The handle keeps a reference to the buffer resource until the length has been read. A file
   // that gives no resource has length 0.
   ResourceHandle<AudioBuffer> buffer = AudioBuffer::findOrCreate(argv[1]);
   if (buffer.isNull())
      return 0;
   return alxGetWaveLen(buffer->loadALBuffer());
}

// Takes a profile, or else a description with a file name. The coordinates are separate arguments
// and start one place later for a description, after the file name. Without coordinates no
// transform is passed on.
ConsoleFunction(alxCreateSource, S32, 2, 6)
{
   if (AudioProfile* profile = findAs<AudioProfile>(argv[1]))
   {
      if (argc == 2)
         return S32(alxCreateSourceFromProfile(profile));
      const MatrixF transform = placedAt(readPoint(argc, argv, 2));
      return S32(alxCreateSourceFromProfile(profile, &transform));
   }
   AudioDescription* description = findAs<AudioDescription>(argv[1]);
   if (!description)
   {
      Con::printf("Unable to locate audio profile/description '%s'", argv[1]);
      return 0;
   }
   const char* fileName = argc > 2 ? argv[2] : "";
   if (argc <= 3)
      return S32(alxCreateSourceFromDescription(description, fileName));
   const MatrixF transform = placedAt(readPoint(argc, argv, 3));
   return S32(alxCreateSourceFromDescription(description, fileName, &transform));
}

ConsoleFunction(alxSourcef, void, 4, 4)
{
   const S32 e = getEnum(argv[2], Source | Set | Float);
   if (e == -1)
   {
      Con::errorf("cAudio_alxSourcef: invalid enum name '%s'", argv[2]);
      return;
   }
   alxSourcef(readHandle(argv[1]), e, Platform::atof(argv[3]));
}

ConsoleFunction(alxSource3f, void, 3, 6)
{
   const S32 e = getEnum(argv[2], Source | Set | Float3);
   if (e == -1)
   {
      Con::errorf("cAudio_alxSource3f: invalid enum name '%s'", argv[2]);
      return;
   }
   // The value is either one "x y z" text (argc 4) or three numbers (argc 6). The macro's bounds
   // also let 3 and 5 through, so those are refused here.
   if (argc != 4 && argc != 6)
   {
      Con::errorf("cAudio_alxSource3f: wrong number of args");
      return;
   }
   const Point3F value = argc == 4 ? readPoint(argv[3]) : readPoint(argc, argv, 3);
   alxSource3f(readHandle(argv[1]), e, value.x, value.y, value.z);
}

ConsoleFunction(alxSourcei, void, 4, 4)
{
   const S32 e = getEnum(argv[2], Source | Set | Integer);
   if (e == -1)
   {
      Con::errorf("cAudio_alxSourcei: invalid enum name '%s'", argv[2]);
      return;
   }
   alxSourcei(readHandle(argv[1]), e, Platform::atoi(argv[3]));
}

ConsoleFunction(alxGetSourcef, F32, 3, 3)
{
   const S32 e = getEnum(argv[2], Source | Get | Float);
   if (e == -1)
   {
      Con::errorf("cAudio_alxGetSourcef: invalid enum name '%s'", argv[2]);
      return 0.0f;
   }
   // Starts at 0 because alxGetSourcef leaves it alone when the handle has neither a slot nor a
   // record, and script then reads 0.
   F32 value = 0.0f;
   alxGetSourcef(readHandle(argv[1]), e, &value);
   return value;
}

ConsoleFunction(alxGetSource3f, const char*, 3, 3)
{
   const S32 e = getEnum(argv[2], Source | Get | Float3);
   if (e == -1)
   {
      Con::errorf("cAudio_alxGetSource3f: invalid enum name '%s'", argv[2]);
      return "0 0 0";
   }
   F32 x = 0.0f, y = 0.0f, z = 0.0f;
   alxGetSource3f(readHandle(argv[1]), e, &x, &y, &z);
   return formatVector(x, y, z);
}

ConsoleFunction(alxGetSourcei, S32, 3, 3)
{
   const S32 e = getEnum(argv[2], Source | Get | Integer);
   if (e == -1)
   {
      Con::errorf("cAudio_alxGetSourcei: invalid enum name '%s'", argv[2]);
      return 0;
   }
   S32 value = 0;
   alxGetSourcei(readHandle(argv[1]), e, &value);
   return value;
}

// Has two uses: a lone handle starts a sound that was already created, while a profile with an
// optional position makes and plays a new one.
ConsoleFunction(alxPlay, S32, 2, 5)
{
   // A lone argument that reads as a nonzero number is taken for a handle. A name that does not
   // start with a number reads as 0 and goes on to the profile lookup.
   if (argc == 2)
      if (const AUDIOHANDLE handle = readHandle(argv[1]))
         return S32(alxPlay(handle));
   AudioProfile* profile = findAs<AudioProfile>(argv[1]);
   if (!profile)
   {
      Con::printf("Unable to locate audio profile '%s'", argv[1]);
      return 0;
   }
   // The origin is used unless the position comes as one text (argc 3) or three numbers (argc 5).
   // The transform is passed in every case, even for a profile played without a position.
   Point3F position(0.0f, 0.0f, 0.0f);
   if (argc == 3)
      position = readPoint(argv[2]);
   else if (argc == 5)
      position = readPoint(argc, argv, 2);
   const MatrixF transform = placedAt(position);
   return S32(alxPlayProfile(profile, &transform));
}

ConsoleFunction(alxStop, void, 2, 2)
{
   // The null handle, which is also what non-numeric text gives, is dropped here and stops
   // nothing.
   if (const AUDIOHANDLE handle = readHandle(argv[1]))
      alxStop(handle);
}

ConsoleFunction(alxStopAll, void, 1, 1)
{
   alxStopAll();
}

ConsoleFunction(alxIsPlaying, bool, 2, 5)
{
   const AUDIOHANDLE handle = readHandle(argv[1]);
   // A null handle answers false without asking the audio layer. Up to three further arguments are
   // accepted and ignored.
   return handle && alxIsPlaying(handle);
}

ConsoleFunction(alxListenerf, void, 3, 3)
{
   const S32 e = getEnum(argv[1], Listener | Set | Float);
   if (e == -1)
   {
      Con::errorf("alxListenerf: invalid enum name '%s'", argv[1]);
      return;
   }
   alxListenerf(e, Platform::atof(argv[2]));
}

ConsoleFunction(alListener3f, void, 3, 5)
{
   const S32 e = getEnum(argv[1], Listener | Set | Float3);
   if (e == -1)
   {
      Con::errorf("alListener3f: invalid enum name '%s'", argv[1]);
      return;
   }
   if (argc != 3 && argc != 5)
   {
      Con::errorf("alListener3f: wrong number of arguments");
      return;
   }
   const Point3F value = argc == 3 ? readPoint(argv[2]) : readPoint(argc, argv, 2);
   // Inside the body this name is the OpenAL function, which is called directly. AL_GAIN_LINEAR
   // needs conversion, but it is a single float and cannot pass the Float3 lookup.
   alListener3f(ALenum(e), value.x, value.y, value.z);
}

ConsoleFunction(alxGetListenerf, F32, 2, 2)
{
   const S32 e = getEnum(argv[1], Listener | Get | Float);
   if (e == -1)
   {
      Con::errorf("alxGetListenerf: invalid enum name '%s'", argv[1]);
      return 0.0f;
   }
   F32 value = 0.0f;
   alxGetListenerf(e, &value);
   return value;
}

ConsoleFunction(alGetListener3f, const char*, 2, 2)
{
   const S32 e = getEnum(argv[1], Listener | Get | Float3);
   if (e == -1)
   {
      Con::errorf("alGetListener3f: invalid enum name '%s'", argv[1]);
      return "0 0 0";
   }
   F32 x = 0.0f, y = 0.0f, z = 0.0f;
   alGetListener3f(ALenum(e), &x, &y, &z);
   return formatVector(x, y, z);
}

// The names are looked up as source integers: the table has no integer listener enum, so
// OpenAL refuses every one, and its error is cleared.
ConsoleFunction(alGetListeneri, S32, 2, 2)
{
   const S32 e = getEnum(argv[1], Source | Get | Integer);
   if (e == -1)
   {
      Con::errorf("alGetListeneri: invalid enum name '%s'", argv[1]);
      return 0;
   }
   ALint value = 0;
   alGetListeneri(ALenum(e), &value);
   alGetError();
   return value;
}

ConsoleFunction(alxGetChannelVolume, F32, 2, 2)
{
   const S32 channel = Platform::atoi(argv[1]);
   // The check comes before the cast to U32, so a negative number is reported as it was typed.
   // Text that is not a number reads as channel 0.
   if (channel < 0 || channel >= S32(Audio::NumVolumeChannels))
   {
      Con::errorf("alxGetChannelVolume: invalid channel '%d'", channel);
      return 0.0f;
   }
   return Audio::getChannelVolume(U32(channel));
}

ConsoleFunction(alxSetChannelVolume, bool, 3, 3)
{
   const S32 channel = Platform::atoi(argv[1]);
   // Out-of-range volumes are brought to the nearest end and not refused: 1.5 is stored as 1.
   const F32 volume = mClampF(Platform::atof(argv[2]), 0.0f, 1.0f);
   if (channel < 0 || channel >= S32(Audio::NumVolumeChannels))
   {
      Con::errorf("alxSetChannelVolume: channel '%d' out of range [0, %d]", channel, S32(Audio::NumVolumeChannels));
      return false;
   }
   return Audio::setChannelVolume(U32(channel), volume);
}

ConsoleFunction(alxGetStreamPosition, F32, 2, 2)
{
   const AUDIOHANDLE handle = readHandle(argv[1]);
   // -1 marks a null handle, so script can tell it from a stream that stands at position 0.
   return handle ? alxGetStreamPosition(handle) : -1.0f;
}

ConsoleFunction(alxGetStreamDuration, F32, 2, 2)
{
   const AUDIOHANDLE handle = readHandle(argv[1]);
   return handle ? alxGetStreamDuration(handle) : -1.0f;
}
