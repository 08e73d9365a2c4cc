// Joysticks and gamepads on SDL: each attached joystick is read through a JoystickReader over
// its SDL_Joystick (axes, buttons, hats turned into angles).
#include "platform/platformInputManager.h"

#include "console/console.h"
#include "platformLinux/linuxSDL.h"

namespace
{
// Lies outside 0 to 31500, the angles that hatAngle gives for real directions. Zero could not mark
// a resting hat, since it already means up.
const U32 Centred = 0xFFFF;

/// A hat position as an angle in hundredths of a degree clockwise from up.
U32 hatAngle(Uint8 hat)
{
   switch (hat)
   {
   case SDL_HAT_UP: return 0;
   case SDL_HAT_RIGHTUP: return 4500;
   case SDL_HAT_RIGHT: return 9000;
   case SDL_HAT_RIGHTDOWN: return 13500;
   case SDL_HAT_DOWN: return 18000;
   case SDL_HAT_LEFTDOWN: return 22500;
   case SDL_HAT_LEFT: return 27000;
   case SDL_HAT_LEFTUP: return 31500;
   default: return Centred;
   }
}

// Owns the SDL_Joystick it is given: the destructor closes it, so nothing else may. The getters
// read the state SDL stored at its last update, so update has to run first for fresh values.
class SDLJoystickReader : public JoystickReader
{
public:
   explicit SDLJoystickReader(SDL_Joystick* joystick) : mJoystick(joystick) {}
   ~SDLJoystickReader() override { sdl().JoystickClose(mJoystick); }

   U32 getAxisCount() override { return U32(sdl().JoystickNumAxes(mJoystick)); }
   U32 getButtonCount() override { return U32(sdl().JoystickNumButtons(mJoystick)); }
   U32 getHatCount() override { return U32(sdl().JoystickNumHats(mJoystick)); }

   bool update() override
   {
      sdl().JoystickUpdate();
      // Turns false once the device has been unplugged.
      return sdl().JoystickGetAttached(mJoystick) == SDL_TRUE;
   }

   // SDL's raw signed 16-bit value, -32768 to 32767, passed on unscaled.
   S32 getAxis(U32 index) override { return sdl().JoystickGetAxis(mJoystick, int(index)); }
   bool getButton(U32 index) override { return sdl().JoystickGetButton(mJoystick, int(index)) != 0; }
   U32 getHat(U32 index) override { return hatAngle(sdl().JoystickGetHat(mJoystick, int(index))); }

private:
   SDL_Joystick* mJoystick;
};
} // namespace

namespace Input
{
// A joystick that fails to open is reported and skipped. The result is true even when none is
// attached; false means that SDL or its joystick subsystem did not start.
bool addPlatformJoysticks()
{
   if (!LinuxSDL::load() || sdl().InitSubSystem(SDL_INIT_JOYSTICK) != 0)
      return false;
   for (int i = 0; i < sdl().NumJoysticks(); i++)
      if (SDL_Joystick* joystick = sdl().JoystickOpen(i))
         addJoystick(new SDLJoystickReader(joystick));
      else
         Con::printf("  CreateDevice failed for the joystick%d input device!", i);
   return true;
}

void removePlatformJoysticks()
{
   if (LinuxSDL::loaded())
      sdl().QuitSubSystem(SDL_INIT_JOYSTICK);
}
} // namespace Input
