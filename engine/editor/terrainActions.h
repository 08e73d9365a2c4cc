// The terrain editor's actions: seventeen small objects, one current, each called with a point
// set (the mouse brush, or the editor's selection for processAction), the 3D mouse event, a
// selection-changed flag and a phase. Height and material actions record every point's state
// from before the stroke into the editor's pending undo set, write the points back and flush
// the block's derived data once per call; the selection actions change only the selection.
#pragma once

#include "editor/terrainEditor.h"

class TerrainAction
{
public:
   explicit TerrainAction(TerrainEditor* editor) : mTerrainEditor(editor) {}
   virtual ~TerrainAction() = default;
   TerrainAction(const TerrainAction&) = delete;
   TerrainAction& operator=(const TerrainAction&) = delete;

   virtual const char* getName() const = 0;
   virtual void apply(Selection& points, const Editor3DMouseEvent& event, bool selectionChanged,
                      TerrainEditor::ActionPhase phase) = 0;
   /// Whether the editor shows its brush (and hides the cursor) over the terrain.
   virtual bool usesMouseBrush() const { return true; }

protected:
   TerrainEditor* mTerrainEditor;
};

/// The seventeen actions in their list order.
void createTerrainActions(TerrainEditor* editor, Vector<TerrainAction*>& actions);
