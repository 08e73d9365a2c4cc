// CD drives on this platform: none is found, so no device is installed and the redbook script
// functions answer as on a machine without a drive ("Failed to find device" and the rest).
#include "platform/platformRedBook.h"

void RedBook::installPlatformDevices() {}
