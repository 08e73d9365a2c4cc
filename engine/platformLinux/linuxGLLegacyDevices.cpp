// Neither the Direct3D wrapper libraries nor the Glide libraries of a Voodoo2 board exist for
// this system, so neither device is ever detected.
#include "platform/glLegacyDevices.h"

namespace D3DDevice
{
DisplayDevice* create()
{
   return nullptr;
}
} // namespace D3DDevice

namespace Voodoo2Device
{
DisplayDevice* create()
{
   return nullptr;
}
} // namespace Voodoo2Device
