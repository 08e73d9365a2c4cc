// The hostile server program's one addition: sets a wave datablock's parameter to any number, as a
// crafted server would send it. Script alone can only name the parameters of the table (an unknown
// label reads as the first), so this is how a test makes the server send one past its end.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "platform/platform.h"
#include "zph/xm/zphXM_Wave.h"

ConsoleFunction(craftWaveParameter, void, 3, 3)
{
   if (zphXM_WaveCommonData* wave = dynamic_cast<zphXM_WaveCommonData*>(Sim::findObject(argv[1])))
      wave->parameter = Platform::atoi(argv[2]);
   else
      Con::errorf("craftWaveParameter() -- failed to find wave datablock [%s].", argv[1]);
}
