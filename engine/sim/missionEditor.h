// The mission editor's awake flag: set while the world editor is open (the editor sets it when
// it wakes and clears it when it sleeps). World objects read it to behave as the editor needs:
// a client interior shares and uploads its base light maps at once, and a hidden one is not
// drawn.
#pragma once

extern bool gMissionEditorActive;
