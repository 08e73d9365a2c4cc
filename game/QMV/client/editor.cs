// The demo's editor window: in a local game F11 opens the world editor over the view (an
// EditManager, which marks the mission as being edited, and a WorldEditor with this demo's
// handle pictures and cursors), with a status line of the selection and the mode and the
// Terraform panel at the right; F11 again closes it and play goes on. While it is open:
//    click an object to select it, shift-click to add or remove, drag a box to select several;
//    drag an object or an axis of the gizmo to move, with Alt to rotate, with Ctrl+Alt to scale;
//    hold the right button to look around with the game's own movement keys and the mouse;
//    Ctrl+Z undo, Ctrl+Y redo, Delete deletes the selection, Ctrl+C and Ctrl+V copy and paste,
//    Ctrl+S saves "MissionGroup" to QMV/missions/edited.mis (hosted again with
//    "-mission QMV/missions/edited.mis");
//    Ctrl+I shows the Inspector and Creator panes at the right in place of the Terraform panel,
//    and again gives the Terraform panel back.
// The window leaves room beside the world editor for the terrain and GUI editors' tools.

$Demo::EditedMission = "QMV/missions/edited.mis";

/// The editor's cursors, kept when the program has its own already.
function createEditorCursors()
{
   %cursors = "EditorHandCursor handCursor 5 0" TAB "EditorRotateCursor rotateCursor 8 8" TAB
              "EditorMoveCursor moveCursor 8 8" TAB "EditorArrowCursor arrowCursor 0 0" TAB
              "DefaultCursor arrowCursor 0 0";
   for (%i = 0; %i < getFieldCount(%cursors); %i++)
   {
      %entry = getField(%cursors, %i);
      %name = getWord(%entry, 0);
      if (isObject(%name))
         continue;
      %cursor = new GuiCursor() {
         bitmapName = "QMV/data/editor/" @ getWord(%entry, 1) @ ".png";
         hotSpot = getWords(%entry, 2, 3);
      };
      %cursor.setName(%name);
   }
}

function createEditorControls()
{
   createEditorCursors();
   new GuiControlProfile(DemoEditorProfile : GuiDefaultProfile) {
      canKeyFocus = true;
      modal = true;
      fontColor = "255 255 255 255";
      fontColorHL = "255 255 0 255";
      fillColor = "40 40 40 255";
   };
   new GuiControlProfile(DemoStatusProfile : GuiDefaultProfile) {
      opaque = true;
      fillColor = "20 20 20 200";
      fontColor = "255 255 255 255";
   };
   new GuiControl(DemoEditorWindow) {
      profile = DemoRowProfile;
      horizSizing = "width";
      vertSizing = "height";
      position = "0 0";
      extent = "800 600";
      new EditManager(DemoEditManager) {
         profile = DemoRowProfile;
         position = "0 0";
         extent = "1 1";
      };
      new WorldEditor(DemoWorldEditor) {
         profile = DemoEditorProfile;
         horizSizing = "width";
         vertSizing = "height";
         position = "0 0";
         extent = "800 578";
         selectHandle = "QMV/data/editor/selectHandle.png";
         defaultHandle = "QMV/data/editor/defaultHandle.png";
         lockedHandle = "QMV/data/editor/lockedHandle.png";
         dropType = "screenCenter";
      };
      new GuiTextCtrl(DemoEditorStatus) {
         profile = DemoStatusProfile;
         horizSizing = "width";
         vertSizing = "top";
         position = "0 578";
         extent = "800 22";
         text = "";
      };
   };
   // The Terraform panel lives in the window now, at the right over the view.
   DemoEditorWindow.add(DemoTerraformPanel);
   DemoTerraformPanel.setVisible(true);
   DemoEditorWindow.add(DemoTerrainPanel);
   DemoEditorWindow.add(DemoMissionAreaPanel);
   DemoEditorWindow.add(createDemoInspectorPane());
   DemoEditorWindow.add(createDemoCreatorPane());
   // The editor's own key is there from the start (it does nothing before a local game), in a
   // map of its own, so that it works while the editor holds the mouse.
   new ActionMap(DemoEditorMap);
   DemoEditorMap.bind(keyboard, "f11", demoToggleEditor);
   DemoEditorMap.push();
   // The editing keys only while the window is open.
   new ActionMap(DemoEditorKeys);
   DemoEditorKeys.bind(keyboard, "ctrl z", demoEditorUndo);
   DemoEditorKeys.bind(keyboard, "ctrl y", demoEditorRedo);
   DemoEditorKeys.bind(keyboard, "delete", demoEditorDelete);
   DemoEditorKeys.bind(keyboard, "ctrl c", demoEditorCopy);
   DemoEditorKeys.bind(keyboard, "ctrl v", demoEditorPaste);
   DemoEditorKeys.bind(keyboard, "ctrl s", demoEditorSave);
   DemoEditorKeys.bind(keyboard, "ctrl i", demoEditorPanes);
}

/// Ctrl+I: the Inspector and Creator panes and the Terraform panel share the window's right side.
function demoEditorPanes(%down)
{
   if (!%down)
      return;
   %tools = !DemoInspectorPane.isVisible();
   DemoInspectorPane.setVisible(%tools);
   DemoCreatorPane.setVisible(%tools);
   DemoTerraformPanel.setVisible(!%tools);
   echo("Editor panes: " @ (%tools ? "Inspector and Creator." : "Terraform."));
}

/// F11: the editor window and the mouse's cursor, or the game's own mouse look.
function demoToggleEditor(%down)
{
   if (!%down || !$Demo::Local)
      return;
   %open = !DemoEditorWindow.isAwake();
   if (%open)
   {
      DemoScreen.add(DemoEditorWindow);
      lockMouse(false);
      Canvas.cursorOn();
      DemoEditorKeys.push();
      // The terrain view left up at the close gets its undo keys back above the editor's.
      if (isObject(DemoTerrainEditor) && DemoTerrainEditor.isVisible())
         DemoTerrainKeys.push();
      demoTerraformShow();
   }
   else
   {
      DemoEditorKeys.pop();
      DemoTerrainKeys.pop();
      DemoScreen.remove(DemoEditorWindow);
      // The edit manager hands the keyboard to the first field that takes it (the chat line);
      // play gives it back to the game's keys.
      DemoChatEdit.makeFirstResponder(false);
      Canvas.cursorOff();
      lockMouse(true);
   }
   echo("World editor " @ (%open ? "open." : "closed."));
}

function DemoWorldEditor::onGuiUpdate(%this)
{
   %count = %this.getSelectionSize();
   %text = " Selected: " @ %count;
   if (%count == 1)
   {
      %object = %this.getSelectedObject(0);
      %text = %text @ " (" @ %object.getClassName() @ " " @ (%object.getName() $= "" ? %object : %object.getName()) @
              " at " @ %object.position @ ")";
   }
   DemoEditorStatus.setText(%text @ "   Mode: " @ %this.getMode());
}

function DemoWorldEditor::onSelect(%this, %object)
{
   echo("Editor: selected " @ %object.getName() @ " (" @ %object.getClassName() @ ").");
}

function DemoWorldEditor::onEndDrag(%this, %object)
{
   echo("Editor: moved " @ %object.getName() @ " to " @ %object.position @ ".");
}

function demoEditorUndo(%down)
{
   if (%down)
      DemoWorldEditor.undo();
}

function demoEditorRedo(%down)
{
   if (%down)
      DemoWorldEditor.redo();
}

function demoEditorDelete(%down)
{
   if (%down)
      DemoWorldEditor.deleteSelection();
}

function demoEditorCopy(%down)
{
   if (%down)
      DemoWorldEditor.copySelection();
}

function demoEditorPaste(%down)
{
   if (%down)
      DemoWorldEditor.pasteSelection();
}

function demoEditorSave(%down)
{
   if (!%down)
      return;
   if (isObject(MissionGroup) && MissionGroup.save($Demo::EditedMission))
      echo("Mission saved to " @ $Demo::EditedMission @ ".");
   else
      echo("The mission could not be saved to " @ $Demo::EditedMission @ ".");
}
