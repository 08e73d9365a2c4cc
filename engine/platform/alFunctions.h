// The one list of the OpenAL binding's entry points, in table order. Including this file expands
// AL_FUNCTION(name, type, stubResult) once per entry: type is the function-pointer type of the
// system OpenAL headers; stubResult is what the silent stub returns when the function has a
// result (0 is false, 0.0 or null). The build reads the first argument of every entry line to
// generate the call macros, so every entry stays on one line.
// No include guard: the includer defines AL_FUNCTION, includes this file and undefines it.

// state
AL_FUNCTION(alEnable, LPALENABLE, 0)
AL_FUNCTION(alDisable, LPALDISABLE, 0)
AL_FUNCTION(alIsEnabled, LPALISENABLED, 0)
AL_FUNCTION(alGetBoolean, LPALGETBOOLEAN, 0)
AL_FUNCTION(alGetInteger, LPALGETINTEGER, 0)
AL_FUNCTION(alGetFloat, LPALGETFLOAT, 0)
AL_FUNCTION(alGetDouble, LPALGETDOUBLE, 0)
AL_FUNCTION(alGetBooleanv, LPALGETBOOLEANV, 0)
AL_FUNCTION(alGetIntegerv, LPALGETINTEGERV, 0)
AL_FUNCTION(alGetFloatv, LPALGETFLOATV, 0)
AL_FUNCTION(alGetDoublev, LPALGETDOUBLEV, 0)
AL_FUNCTION(alGetString, LPALGETSTRING, 0)

// errors and extensions
AL_FUNCTION(alGetError, LPALGETERROR, 0xA003)
AL_FUNCTION(alIsExtensionPresent, LPALISEXTENSIONPRESENT, 0)
AL_FUNCTION(alGetProcAddress, LPALGETPROCADDRESS, 0)
AL_FUNCTION(alGetEnumValue, LPALGETENUMVALUE, 0xA002)

// listener
AL_FUNCTION(alListeneri, LPALLISTENERI, 0)
AL_FUNCTION(alListenerf, LPALLISTENERF, 0)
AL_FUNCTION(alListener3f, LPALLISTENER3F, 0)
AL_FUNCTION(alListenerfv, LPALLISTENERFV, 0)
AL_FUNCTION(alGetListeneri, LPALGETLISTENERI, 0)
AL_FUNCTION(alGetListenerf, LPALGETLISTENERF, 0)
AL_FUNCTION(alGetListener3f, LPALGETLISTENER3F, 0)
AL_FUNCTION(alGetListenerfv, LPALGETLISTENERFV, 0)

// sources
AL_FUNCTION(alGenSources, LPALGENSOURCES, 0)
AL_FUNCTION(alDeleteSources, LPALDELETESOURCES, 0)
AL_FUNCTION(alIsSource, LPALISSOURCE, 0)
AL_FUNCTION(alSourcei, LPALSOURCEI, 0)
AL_FUNCTION(alSourcef, LPALSOURCEF, 0)
AL_FUNCTION(alSource3f, LPALSOURCE3F, 0)
AL_FUNCTION(alSourcefv, LPALSOURCEFV, 0)
AL_FUNCTION(alGetSourcei, LPALGETSOURCEI, 0)
AL_FUNCTION(alGetSourcef, LPALGETSOURCEF, 0)
AL_FUNCTION(alGetSourcefv, LPALGETSOURCEFV, 0)
AL_FUNCTION(alSourcePlayv, LPALSOURCEPLAYV, 0)
AL_FUNCTION(alSourcePausev, LPALSOURCEPAUSEV, 0)
AL_FUNCTION(alSourceStopv, LPALSOURCESTOPV, 0)
AL_FUNCTION(alSourceRewindv, LPALSOURCEREWINDV, 0)
AL_FUNCTION(alSourcePlay, LPALSOURCEPLAY, 0)
AL_FUNCTION(alSourcePause, LPALSOURCEPAUSE, 0)
AL_FUNCTION(alSourceStop, LPALSOURCESTOP, 0)
AL_FUNCTION(alSourceRewind, LPALSOURCEREWIND, 0)

// buffers
AL_FUNCTION(alGenBuffers, LPALGENBUFFERS, 0)
AL_FUNCTION(alDeleteBuffers, LPALDELETEBUFFERS, 0)
AL_FUNCTION(alIsBuffer, LPALISBUFFER, 0)
AL_FUNCTION(alBufferData, LPALBUFFERDATA, 0)
AL_FUNCTION(alGetBufferi, LPALGETBUFFERI, 0)
AL_FUNCTION(alGetBufferf, LPALGETBUFFERF, 0)

// queueing
AL_FUNCTION(alSourceQueueBuffers, LPALSOURCEQUEUEBUFFERS, 0)
AL_FUNCTION(alSourceUnqueueBuffers, LPALSOURCEUNQUEUEBUFFERS, 0)

// global settings
AL_FUNCTION(alDistanceModel, LPALDISTANCEMODEL, 0)
AL_FUNCTION(alDopplerFactor, LPALDOPPLERFACTOR, 0)
AL_FUNCTION(alDopplerVelocity, LPALDOPPLERVELOCITY, 0)

// context
AL_FUNCTION(alcOpenDevice, LPALCOPENDEVICE, 0)
AL_FUNCTION(alcCloseDevice, LPALCCLOSEDEVICE, 0)
AL_FUNCTION(alcCreateContext, LPALCCREATECONTEXT, 0)
AL_FUNCTION(alcMakeContextCurrent, LPALCMAKECONTEXTCURRENT, 0)
AL_FUNCTION(alcProcessContext, LPALCPROCESSCONTEXT, 0)
AL_FUNCTION(alcGetCurrentContext, LPALCGETCURRENTCONTEXT, 0)
AL_FUNCTION(alcGetContextsDevice, LPALCGETCONTEXTSDEVICE, 0)
AL_FUNCTION(alcSuspendContext, LPALCSUSPENDCONTEXT, 0)
AL_FUNCTION(alcDestroyContext, LPALCDESTROYCONTEXT, 0)
AL_FUNCTION(alcGetError, LPALCGETERROR, 0xA001)
