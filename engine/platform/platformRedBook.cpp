/*
 * Keeps the list of installed CD devices and the one that is current, and forwards each playback
 * request to that one. Without a current device a request stores an error text and answers false,
 * so callers need no check of their own. The script functions at the end convert arguments and
 * results and leave the work to the RedBook functions. The list owns its devices until destroyAll
 * closes the current one and deletes them all.
 */
#include "platform/platformRedBook.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "platform/platform.h"
#include "platform/platformMemory.h"

namespace
{
const U32 ErrorBufferSize = 1024;

Vector<RedBookDevice*> sDevices;
RedBookDevice* sCurrentDevice = nullptr;
char sLastError[ErrorBufferSize] = "";

// Answers false so that the forwarding functions can use it directly as the other branch of their
// conditional.
bool noDevice()
{
   RedBook::setLastError("No device is currently open");
   return false;
}
} // namespace

RedBookDevice::~RedBookDevice()
{
   Memory::free(mDeviceName);
}

void RedBookDevice::destroyAll()
{
   // Must come before the deletes: close() calls into the current device and clears the pointer,
   // which would otherwise outlive its object.
   RedBook::close();
   for (RedBookDevice* device : sDevices)
      delete device;
   sDevices.clear();
}

namespace RedBook
{
void installDevice(RedBookDevice* device) { sDevices.push_back(device); }
RedBookDevice* getCurrentDevice() { return sCurrentDevice; }
U32 getDeviceCount() { return sDevices.size(); }

const char* getDeviceName(U32 index)
{
   if (index >= sDevices.size())
   {
      setLastError("Invalid device index");
      return "";
   }
   return sDevices[index]->mDeviceName ? sDevices[index]->mDeviceName : "";
}

bool open(RedBookDevice* device)
{
   if (!device)
   {
      setLastError("Invalid device passed");
      return false;
   }
   // The previous device is closed first, even when it is the one being opened again. The new one
   // becomes current before its own open() runs and stays so whatever that answers, so a later
   // close() still reaches it.
   if (sCurrentDevice)
      close();
   sCurrentDevice = device;
   return device->open();
}

bool open(const char* deviceName)
{
   if (!deviceName)
   {
      setLastError("Invalid device name");
      return false;
   }
   // Names compare without regard to case, and devices without a name are passed over.
   for (RedBookDevice* device : sDevices)
      if (device->mDeviceName && Platform::stricmp(device->mDeviceName, deviceName) == 0)
         return open(device);
   setLastError("Failed to find device");
   return false;
}

bool close()
{
   if (!sCurrentDevice)
      return noDevice();
   // The answer is kept because the device stops being current whether or not its close succeeded.
   const bool closed = sCurrentDevice->close();
   sCurrentDevice = nullptr;
   return closed;
}

bool play(U32 track) { return sCurrentDevice ? sCurrentDevice->play(track) : noDevice(); }
bool stop() { return sCurrentDevice ? sCurrentDevice->stop() : noDevice(); }
bool getTrackCount(U32* count) { return sCurrentDevice ? sCurrentDevice->getTrackCount(count) : noDevice(); }
bool getVolume(F32* volume) { return sCurrentDevice ? sCurrentDevice->getVolume(volume) : noDevice(); }
bool setVolume(F32 volume) { return sCurrentDevice ? sCurrentDevice->setVolume(volume) : noDevice(); }

void setLastError(const char* text)
{
   // The null test must precede strlen. With the terminator, 1,023 characters are the most that
   // fit the buffer copied into below.
   if (!text || Platform::strlen(text) >= ErrorBufferSize)
      text = "Invalid error string passed";
   Platform::strcpy(sLastError, text);
}

const char* getLastError() { return sLastError; }

void handleCallback(U32 kind)
{
   if (kind == PlayFinished)
      Con::executef(2, "RedBookCallback", "PlayFinished");
}
} // namespace RedBook

ConsoleFunction(redbookOpen, bool, 1, 2)
{
   // With no device installed, getDeviceName(0) answers "", the search for it fails, and the last
   // error ends as "Failed to find device".
   if (argc == 1)
      return RedBook::open(RedBook::getDeviceName(0));
   return RedBook::open(argv[1]);
}

ConsoleFunction(redbookClose, bool, 1, 1) { return RedBook::close(); }
ConsoleFunction(redbookPlay, bool, 2, 2) { return RedBook::play(U32(Platform::atoi(argv[1]))); }
ConsoleFunction(redbookStop, bool, 1, 1) { return RedBook::stop(); }

ConsoleFunction(redbookGetTrackCount, S32, 1, 1)
{
   // A result of 0 covers both a disc without tracks and a failed call; redbookGetLastError can
   // tell more.
   U32 count = 0;
   return RedBook::getTrackCount(&count) ? S32(count) : 0;
}

ConsoleFunction(redbookGetVolume, F32, 1, 1)
{
   F32 volume = 0.0f;
   return RedBook::getVolume(&volume) ? volume : 0.0f;
}

ConsoleFunction(redbookSetVolume, bool, 2, 2) { return RedBook::setVolume(Platform::atof(argv[1])); }
ConsoleFunction(redbookGetDeviceCount, S32, 1, 1) { return S32(RedBook::getDeviceCount()); }

ConsoleFunction(redbookGetDeviceName, const char*, 2, 2)
{
   // A negative argument turns into a very large unsigned index, which the range check refuses.
   return RedBook::getDeviceName(U32(Platform::atoi(argv[1])));
}

ConsoleFunction(redbookGetLastError, const char*, 1, 1) { return RedBook::getLastError(); }
