// The program entry: the argument vector, with argument 0 the program's absolute path, handed
// to the game object, whose main owns the rest of the process.
#include "game/main.h"
#include "platform/platform.h"
#include "platform/platformWindow.h"
#include <climits>
#include <unistd.h>

namespace
{
/// The one game object, made during static initialisation.
DemoGame sGame;
} // namespace

int main(int argc, char** argv)
{
   // Argument 0 is the running program's absolute path, whatever the shell called it.
   char self[PATH_MAX];
   const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
   if (length > 0)
      self[length] = 0;
   else
      Platform::strcpy(self, argc > 0 ? argv[0] : "velmar");
   const S32 count = argc > 0 ? argc : 1;
   const char** args = new const char*[count];
   args[0] = self;
   for (S32 i = 1; i < count; i++)
      args[i] = argv[i];
   const S32 result = Platform::main(count, args);
   delete[] args;
   return result;
}
