/*
 * Defines the two editor globals, which start closed and at the origin.
 */
#include "sim/missionEditor.h"

bool gMissionEditorActive = false;
EditorCameraState gEditorCamera;
