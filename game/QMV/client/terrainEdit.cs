// The terrain editor and the mission area map in the demo's editor window (client/editor.cs).
// The Terrain panel at the left chooses a brush (box or ellipse, 1 to 9 squares) and an action:
// raise, lower, smooth, flatten, or paint grass or rock. Choosing an action puts the terrain
// editor's view over the world editor's: hold the left button over the ground to apply it
// (raise and lower repeat while the button is held). Ctrl+Z and Ctrl+Y then undo and redo the
// terrain's strokes, "World" goes back to the world editor, and "Save terrain" writes the block
// to QMV/missions/edited.ter. The Mission Area panel below shows the terrain from above with
// the mission area: drag its edges or corners to change it.
//
// Without a window, demoTerrainEdit() raises a 3 x 3 patch of the mission's terrain, undoes it,
// and says which heights it saw.

$Demo::TerrainBrushSize = 3;

/// The demo's terrain editor, attached to the mission's terrain block.
function demoTerrainEditor()
{
   if (!isObject(DemoTerrainEditor))
   {
      createEditorCursors();
      if (!isObject(DemoTerrainViewProfile))
         new GuiControlProfile(DemoTerrainViewProfile) {
            fontType = "DejaVu Sans";
            fontSize = 14;
            canKeyFocus = true;
            modal = true;
         };
      new TerrainEditor(DemoTerrainEditor) {
         profile = DemoTerrainViewProfile;
         horizSizing = "width";
         vertSizing = "height";
         position = "0 0";
         extent = "800 578";
         visible = false;
         renderBorder = false;
         adjustHeightVal = 30;
      };
      DemoTerrainEditor.setBrushSize($Demo::TerrainBrushSize, $Demo::TerrainBrushSize);
   }
   if (isObject(Terrain))
      DemoTerrainEditor.attachTerrain(Terrain);
   return DemoTerrainEditor;
}

function demoTerrainBrush(%type, %size)
{
   %editor = demoTerrainEditor();
   if (%type !$= "")
      %editor.setBrushType(%type);
   if (%size !$= "")
      $Demo::TerrainBrushSize = mClamp(%size, 1, 9);
   %editor.setBrushSize($Demo::TerrainBrushSize, $Demo::TerrainBrushSize);
   DemoTerrainBrushText.setText("Brush: " @ $Demo::TerrainBrushSize @ " x " @ $Demo::TerrainBrushSize);
}

/// Makes the action current and the terrain editor's view the one the mouse works in.
function demoTerrainAction(%action, %material)
{
   %editor = demoTerrainEditor();
   %editor.setAction(%action);
   if (%material !$= "")
      %editor.paintMaterial = %material;
   // Under the panels, beside the world editor's view.
   if (%editor.getGroup() != DemoEditorWindow.getId())
   {
      DemoEditorWindow.add(%editor);
      DemoEditorWindow.bringToFront(%editor);
   }
   DemoWorldEditor.setVisible(false);
   %editor.setVisible(true);
   DemoTerrainKeys.push();
   echo("Terrain editor: " @ %action @ (%material $= "" ? "" : " " @ %material) @ ".");
}

/// Back to the world editor's view.
function demoTerrainWorld()
{
   DemoTerrainKeys.pop();
   if (isObject(DemoTerrainEditor))
      DemoTerrainEditor.setVisible(false);
   DemoWorldEditor.setVisible(true);
   echo("Terrain editor: back to the world editor.");
}

function demoTerrainUndo(%down)
{
   if (%down && isObject(DemoTerrainEditor) && DemoTerrainEditor.isAwake() && DemoTerrainEditor.isVisible())
      DemoTerrainEditor.undo();
}

function demoTerrainRedo(%down)
{
   if (%down && isObject(DemoTerrainEditor) && DemoTerrainEditor.isAwake() && DemoTerrainEditor.isVisible())
      DemoTerrainEditor.redo();
}

function DemoTerrainEditor::onGuiUpdate(%this, %text)
{
   if (isObject(DemoTerrainStatus))
      DemoTerrainStatus.setText("Brush " @ getWord(%text, 0) @ " points at " @ mFloor(getWord(%text, 1)));
}

/// The terrain's height at a grid point.
function demoTerrainHeightAt(%x, %y)
{
   %s = Terrain.getSquareSize();
   %origin = Terrain.getPosition();
   return getTerrainHeight(getWord(%origin, 0) + %x * %s SPC getWord(%origin, 1) + %y * %s);
}

/// The headless check: a 3 x 3 raise at the terrain's centre and its undo.
function demoTerrainEdit()
{
   %editor = demoTerrainEditor();
   %editor.processUsesBrush = true;
   %editor.setBrushType(box);
   %editor.setBrushSize(3, 3);
   %editor.setBrushPos(128, 128);
   %before = demoTerrainHeightAt(128, 128);
   %editor.processAction(raiseHeight);
   %raised = demoTerrainHeightAt(128, 128);
   %editor.undo();
   %back = demoTerrainHeightAt(128, 128);
   %editor.processUsesBrush = false;
   echo("Terrain edit: raised to " @ %raised @ " and back to " @ %back @ ".");
   return %raised > %before && %back == %before;
}

// ---- The panels ------------------------------------------------------------------------------

function createTerrainEditControls()
{
   new GuiControl(DemoTerrainPanel) {
      profile = DemoPanelProfile;
      position = "10 40";
      extent = "184 318";
      new GuiTextCtrl() {
         profile = DemoTitleProfile;
         position = "7 6";
         extent = "170 22";
         text = "Terrain";
      };
      new GuiTextCtrl(DemoTerrainBrushText) {
         profile = DemoTitleProfile;
         position = "7 30";
         extent = "170 22";
         text = "Brush: 3 x 3";
      };
      new GuiTextCtrl(DemoTerrainStatus) {
         profile = DemoTitleProfile;
         position = "7 290";
         extent = "170 22";
         text = "";
      };
   };
   %buttons = "Box demoTerrainBrush(box);" TAB "Ellipse demoTerrainBrush(ellipse);" TAB
              "Smaller demoTerrainBrush(\"\",$Demo::TerrainBrushSize-2);" TAB
              "Larger demoTerrainBrush(\"\",$Demo::TerrainBrushSize+2);" TAB "Raise demoTerrainAction(raiseHeight);" TAB
              "Lower demoTerrainAction(lowerHeight);" TAB "Smooth demoTerrainAction(smoothHeight);" TAB
              "Flatten demoTerrainAction(flattenHeight);" TAB "Grass demoTerrainAction(paintMaterial,grass);" TAB
              "Rock demoTerrainAction(paintMaterial,rock);" TAB "Undo demoTerrainUndo(1);" TAB
              "Redo demoTerrainRedo(1);" TAB "World demoTerrainWorld();" TAB "Save terrain demoTerraformSave();";
   for (%i = 0; %i < getFieldCount(%buttons); %i++)
   {
      %entry = getField(%buttons, %i);
      %command = getWord(%entry, getWordCount(%entry) - 1);
      %button = new GuiButtonCtrl() {
         profile = DemoButtonProfile;
         text = getWords(%entry, 0, getWordCount(%entry) - 2);
         position = (7 + (%i % 2) * 87) SPC (56 + mFloor(%i / 2) * 33);
         extent = "82 30";
         command = %command;
      };
      %button.setActive(true);
      DemoTerrainPanel.add(%button);
   }

   new GuiControl(DemoMissionAreaPanel) {
      profile = DemoPanelProfile;
      position = "10 364";
      extent = "184 208";
      new MissionAreaEditor(DemoMissionAreaMap) {
         profile = DemoPanelProfile;
         position = "4 4";
         extent = "176 176";
      };
      new GuiTextCtrl(DemoMissionAreaText) {
         profile = DemoTitleProfile;
         position = "7 182";
         extent = "170 22";
         text = "";
      };
   };

   // Ctrl+Z and Ctrl+Y for the terrain while its view is up, above the world editor's keys.
   new ActionMap(DemoTerrainKeys);
   DemoTerrainKeys.bind(keyboard, "ctrl z", demoTerrainUndo);
   DemoTerrainKeys.bind(keyboard, "ctrl y", demoTerrainRedo);
}

function DemoMissionAreaMap::onUpdate(%this, %area)
{
   DemoMissionAreaText.setText("Area " @ %area);
}

function DemoMissionAreaMap::onWorldOffset(%this, %offset)
{
   echo("Mission area: the world moved by " @ %offset @ ".");
}
