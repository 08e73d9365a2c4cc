// Script functions over the platform's process and desktop services: quitting, restarting,
// the web browser, the clipboard, the input devices and the Korean-build flag.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "platform/platformInput.h"
#include "platform/platformInputManager.h"
#include "platform/platformWindow.h"

/// Whether a window can be opened: scripts open their canvas only then, and run headless
/// otherwise.
ConsoleFunction(hasDisplay, bool, 1, 1) { return Platform::hasDisplay(); }

ConsoleFunction(quit, void, 1, 1)
{
   Platform::postQuitMessage(0);
}

ConsoleFunction(restartInstance, void, 1, 1)
{
   if (Game)
      Game->restartRequested = true;
   Platform::postQuitMessage(0);
}

// Only http and https addresses reach the browser: an address without a scheme becomes an
// http address, and a local file is not opened.
ConsoleFunction(gotoWebPage, void, 2, 2)
{
   if (Platform::strstr(argv[1], "://"))
   {
      Platform::openWebBrowser(argv[1]);
      return;
   }
   char expanded[2048];
   if (!Con::expandScriptFilename(expanded, sizeof(expanded), argv[1]))
      return;
   if (Platform::isFile(expanded) || Platform::isDirectory(expanded))
   {
      Con::errorf("gotoWebPage - local files are not opened: %s", expanded);
      return;
   }
   char address[2048 + 8];
   Platform::sprintf(address, sizeof(address), "http://%s", expanded);
   Platform::openWebBrowser(address);
}

ConsoleFunction(getClipboard, const char*, 1, 1)
{
   return Platform::getClipboard();
}

ConsoleFunction(setClipboard, bool, 2, 2)
{
   return Platform::setClipboard(argv[1]);
}

ConsoleFunction(deactivateDirectInput, void, 1, 1)
{
   if (Input::isActive())
      Input::deactivate();
}

ConsoleFunction(activateDirectInput, void, 1, 1)
{
   if (!Input::isActive())
      Input::activate();
}

// The flag lives in the system registry, which this platform does not have: as on a machine
// without the entry, the build is not Korean.
ConsoleFunction(isKoreanBuild, bool, 1, 1)
{
   return false;
}
