// CD audio: one device object per CD drive, at most one open at a time, driven by the redbook
// script functions. Errors are not printed; each operation stores a last-error text that script
// reads with redbookGetLastError. When a track finishes, the script function RedBookCallback is
// called with "PlayFinished".
//
// The platform installs a device per drive it finds at start-up; this platform finds none, so
// every script function answers as on a machine without a drive.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class RedBookDevice
{
public:
   RedBookDevice() = default;
   virtual ~RedBookDevice();
   RedBookDevice(const RedBookDevice&) = delete;
   RedBookDevice& operator=(const RedBookDevice&) = delete;

   virtual bool open() = 0;
   virtual bool close() = 0;
   virtual bool play(U32 track) = 0; ///< 0-based track
   virtual bool stop() = 0;
   virtual bool getTrackCount(U32* count) = 0;
   virtual bool getVolume(F32* volume) = 0; ///< 0 to 1
   virtual bool setVolume(F32 volume) = 0;

   /// Closes the open device and deletes every installed one (engine shut-down).
   static void destroyAll();

   bool mAcquired = false;
   char* mDeviceName = nullptr; ///< owned (Platform::strdup)
};

namespace RedBook
{
/// Installs a device for every CD drive of the machine (none here).
void installPlatformDevices();
void installDevice(RedBookDevice* device);
RedBookDevice* getCurrentDevice();
U32 getDeviceCount();
const char* getDeviceName(U32 index);
bool open(const char* deviceName);
bool open(RedBookDevice* device);
bool close();
bool play(U32 track);
bool stop();
bool getTrackCount(U32* count);
bool getVolume(F32* volume);
bool setVolume(F32 volume);
/// Stores the text; null or 1,024 characters and more store "Invalid error string passed".
void setLastError(const char* text);
const char* getLastError();

enum CallbackKind
{
   PlayFinished = 0,
};
void handleCallback(U32 kind);
} // namespace RedBook
