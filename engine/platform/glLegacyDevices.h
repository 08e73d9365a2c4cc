// Detection of the two display devices beside the OpenGL device: the one over the OpenGL-on-
// Direct3D wrapper libraries and the one for a 3dfx Voodoo2 board. This system has neither the
// wrapper nor Glide, so detection answers as on a machine without them: no device. The
// platform then prints "   Accelerated D3D device not detected." and "   Voodoo 2 display
// device not detected." and installs only the OpenGL device.
#pragma once

class DisplayDevice;

namespace D3DDevice
{
/// The device when the wrapper libraries load and describe a pixel format; null here.
DisplayDevice* create();
} // namespace D3DDevice

namespace Voodoo2Device
{
/// The device when Glide finds a Voodoo2 board; null here.
DisplayDevice* create();
} // namespace Voodoo2Device
