// The demo's GUI tools.
//  - In the editor window (F11, client/editor.cs): an Inspector pane that shows the object
//    selected in the world editor (type a value and press Enter: the field is set on the server's
//    object, which reaches the client's copy at once) and a Creator pane listing the demo's
//    scenery shapes (a double click drops a new one at the screen centre and selects it). The
//    window's status line holds a frame-time graph.
//  - On the start screen F10 opens the GUI editor over the start panel: click a control to select
//    it, drag it to move, drag a knob to size, shift-click to select several and line them up
//    with the buttons; "Add" puts a control of the class chosen in the pop-up into the panel;
//    Delete deletes the selection; "Save GUI" writes the panel's controls to
//    QMV/client/startScreen.gui, whose positions the start screen takes back at its next start.
// Headless, demoInspect(%object) inspects an object and prints what the inspector made.

$Demo::SavedStartScreen = "QMV/client/startScreen.gui";

function createInspectorProfiles()
{
   if (isObject(GuiInspectorFieldProfile))
      return;
   new GuiControlProfile(GuiInspectorFieldProfile : GuiDefaultProfile) {
      opaque = true;
      fillColor = "230 230 220 255";
      borderColor = "150 150 140 255";
      fontColor = "20 20 20 255";
   };
   new GuiControlProfile(GuiInspectorGroupProfile : GuiDefaultProfile) {
      border = 1;
      fillColor = "200 200 190 255";
      borderColor = "90 90 80 255";
      fontColor = "20 20 60 255";
      modal = true;
   };
   new GuiControlProfile(GuiInspectorTextEditProfile : GuiDefaultProfile) {
      opaque = true;
      modal = true;
      canKeyFocus = true;
      tab = true;
      fillColor = "255 255 255 255";
      fillColorHL = "150 180 220 255";
      border = 1;
      borderColor = "120 120 110 255";
      cursorColor = "0 0 0 255";
   };
   new GuiControlProfile(InspectorTypeEnumProfile : GuiInspectorTextEditProfile) { mouseOverSelected = true; };
   new GuiControlProfile(InspectorTypeCheckboxProfile : GuiInspectorTextEditProfile) { opaque = false; };
   new GuiControlProfile(GuiInspectorTypeFileNameProfile : GuiInspectorTextEditProfile) { justify = "center"; };
}

/// The inspector, made on first use (the editor window's pane, or headless for demoInspect).
function demoInspector()
{
   if (isObject(DemoInspector))
      return DemoInspector;
   createInspectorProfiles();
   return new GuiInspector(DemoInspector) {
      profile = DemoRowProfile;
      position = "0 0";
      extent = "264 20";
   };
}

/// Inspects the object and says how many rows in how many groups the inspector made.
function demoInspect(%object)
{
   %inspector = demoInspector();
   %inspector.inspect(%object);
   %fields = 0;
   %groups = %inspector.getCount();
   for (%i = 0; %i < %groups; %i++)
      %fields += %inspector.getObject(%i).getObject(0).getCount();
   echo("Inspector: " @ %object.getName() @ " shows " @ %fields @ " fields in " @ %groups @ " groups.");
}

function createDemoInspectorPane()
{
   %pane = new GuiScrollCtrl(DemoInspectorPane) {
      profile = DemoChatProfile;
      horizSizing = "left";
      position = "516 40";
      extent = "274 300";
      visible = false;
      hScrollBar = "alwaysOff";
      vScrollBar = "dynamic";
   };
   %pane.add(demoInspector());
   return %pane;
}

/// The inspector follows the world editor's single selection while the window is open.
function demoInspectorFollow()
{
   schedule(250, 0, "demoInspectorFollow");
   if (!isObject(DemoEditorWindow) || !DemoEditorWindow.isAwake())
      return;
   if (DemoWorldEditor.getSelectionSize() == 1)
   {
      %object = DemoWorldEditor.getSelectedObject(0);
      if (DemoInspector.getInspectObject() != %object)
         demoInspect(%object);
   }
}

function createDemoCreatorPane()
{
   %pane = new GuiScrollCtrl(DemoCreatorPane) {
      profile = DemoChatProfile;
      horizSizing = "left";
      position = "516 346";
      extent = "274 226";
      visible = false;
      hScrollBar = "dynamic";
      vScrollBar = "dynamic";
      new CreatorTree(DemoCreator) {
         profile = DemoChatProfile;
         position = "0 0";
         extent = "264 20";
         altCommand = "demoCreateFromTree();";
      };
   };
   %shapes = DemoCreator.addGroup(0, "Scenery");
   for (%file = findFirstFile("QMV/data/*.dts"); %file !$= ""; %file = findNextFile("QMV/data/*.dts"))
      DemoCreator.addItem(%shapes, fileBase(%file), %file);
   return %pane;
}

/// A double click on a shape of the Creator pane: a new one at the screen centre, selected.
function demoCreateFromTree()
{
   %id = DemoCreator.getSelected();
   if (%id < 0 || DemoCreator.isGroup(%id) || !isObject(MissionGroup))
      return;
   %object = new TSStatic() { shapeName = DemoCreator.getValue(%id); };
   MissionGroup.add(%object);
   DemoWorldEditor.clearSelection();
   DemoWorldEditor.selectObject(%object);
   DemoWorldEditor.dropSelection();
   echo("Creator: made " @ DemoCreator.getName(%id) @ " at " @ %object.position @ ".");
}

/// Frame times in the editor window's status line: ms since the last frame, sampled by the graph.
function demoFrameTick()
{
   %now = getRealTime();
   if ($Demo::LastFrame !$= "")
      $Demo::FrameMs = %now - $Demo::LastFrame;
   $Demo::LastFrame = %now;
   if (isObject(DemoFrameGraph) && DemoFrameGraph.isAwake())
      DemoFrameGraph.addDatum(0, $Demo::FrameMs);
   schedule(32, 0, "demoFrameTick");
}

// ---------------------------------------------------------------------------------------------
// The GUI editor over the start screen

function createGuiToolsControls()
{
   createInspectorProfiles();
   new GuiControlProfile(DemoGuiEditorProfile : GuiDefaultProfile) { canKeyFocus = true; modal = true; };
   new GuiControlProfile(DemoGraphProfile) { opaque = false; };
   DemoEditorStatus.add(new GuiGraphCtrl(DemoFrameGraph) {
      profile = DemoGraphProfile;
      horizSizing = "left";
      position = "600 1";
      extent = "200 20";
   });
   DemoFrameGraph.setGraphType(0, "Bar");
   demoFrameTick();
   demoInspectorFollow();
   new GuiControl(DemoGuiEditorWindow) {
      profile = DemoRowProfile;
      horizSizing = "width";
      vertSizing = "height";
      extent = "800 600";
      new GuiEditCtrl(DemoGuiEditor) {
         profile = DemoGuiEditorProfile;
         horizSizing = "width";
         vertSizing = "height";
         extent = "800 600";
      };
      new GuiControl(DemoGuiEditorBar) {
         profile = DemoStatusProfile;
         horizSizing = "width";
         position = "0 20";
         extent = "800 26";
         new GuiControlListPopUp(DemoControlClasses) {
            profile = DemoMenuProfile;
            position = "4 3";
            extent = "180 20";
         };
      };
   };
   %x = 190;
   %buttons = "Add demoGuiAdd" TAB "Left demoGuiJustify(0)" TAB "Centre demoGuiJustify(1)" TAB
              "Right demoGuiJustify(2)" TAB "Top demoGuiJustify(3)" TAB "Spread demoGuiJustify(6)" TAB
              "Front DemoGuiEditor.bringToFront" TAB "Save_GUI demoGuiSave";
   for (%i = 0; %i < getFieldCount(%buttons); %i++)
   {
      %entry = getField(%buttons, %i);
      %call = getWord(%entry, 1);
      %button = new GuiButtonCtrl() {
         profile = DemoButtonProfile;
         text = strreplace(getWord(%entry, 0), "_", " ");
         position = %x SPC 3;
         extent = (%i == getFieldCount(%buttons) - 1 ? 76 : 60) SPC 20;
         command = %call @ (strpos(%call, "(") < 0 ? "();" : ";");
      };
      %button.setActive(true);
      DemoGuiEditorBar.add(%button);
      %x += 64;
   }
   DemoControlClasses.setSelected(DemoControlClasses.findText("GuiButtonCtrl"));
   DemoControlClasses.setText("GuiButtonCtrl");
   new ActionMap(DemoGuiEditorMap);
   DemoGuiEditorMap.bind(keyboard, "f10", demoToggleGuiEditor);
   DemoGuiEditorMap.push();
   demoLoadStartScreen();
}

/// F10 on the start screen: the GUI editor over the start panel, or the start screen again.
function demoToggleGuiEditor(%down)
{
   if (!%down || $Demo::Local)
      return;
   %open = !DemoGuiEditorWindow.isAwake();
   // The panel's labels take no clicks in play; while edited they must be hit.
   DemoTitleProfile.modal = %open;
   DemoPanelProfile.modal = %open;
   if (%open)
   {
      DemoScreen.add(DemoGuiEditorWindow);
      DemoGuiEditor.setRoot(DemoPanel);
      DemoGuiEditor.makeFirstResponder(true);
   }
   else
      DemoScreen.remove(DemoGuiEditorWindow);
   echo("GUI editor " @ (%open ? "open." : "closed."));
}

function DemoGuiEditor::onSelect(%this, %control)
{
   echo("GUI editor: " @ %control.getName() @ " at " @ %control.position @ " size " @ %control.extent @ ".");
}

function DemoGuiEditor::onDelete(%this)
{
   echo("GUI editor: deleting " @ %this.getSelected());
}

function demoGuiJustify(%mode)
{
   DemoGuiEditor.justify(%mode);
}

function demoGuiAdd()
{
   %class = DemoControlClasses.getText();
   if (%class $= "")
      return;
   %control = eval("return new " @ %class @ "() { position = \"10 10\"; extent = \"80 20\"; };");
   if (!isObject(%control))
      return;
   if (%control.isMemberOfClass("GuiButtonBaseCtrl"))
      %control.text = %class;
   DemoGuiEditor.addNewCtrl(%control);
   echo("GUI editor: added a " @ %class @ ".");
}

/// Writes the panel's controls as a clipboard file, through the editor's own save.
function demoGuiSave()
{
   %kept = DemoGuiEditor.getSelected();
   DemoGuiEditor.setCurrentAddSet(DemoPanel);
   DemoGuiEditor.clearSelection();
   for (%i = 0; %i < DemoPanel.getCount(); %i++)
      DemoGuiEditor.addSelection(DemoPanel.getObject(%i));
   DemoGuiEditor.saveSelection($Demo::SavedStartScreen);
   DemoGuiEditor.clearSelection();
   for (%i = 0; %i < getWordCount(%kept); %i++)
      DemoGuiEditor.addSelection(getWord(%kept, %i));
   echo("GUI saved to " @ $Demo::SavedStartScreen @ ".");
}

/// The saved file is read as declarations only into a scratch panel; the live controls of the
/// same names take its positions and sizes.
function demoLoadStartScreen()
{
   if (!isFile($Demo::SavedStartScreen))
      return;
   %scratch = new GuiControl() { extent = "300 300"; };
   %loader = new GuiEditCtrl() { extent = "300 300"; };
   %loader.setRoot(%scratch);
   %loader.loadSelection($Demo::SavedStartScreen);
   %taken = 0;
   for (%i = 0; %i < %scratch.getCount(); %i++)
   {
      %copy = %scratch.getObject(%i);
      %name = %copy.getName();
      if (%name !$= "" && isObject("DemoPanel/" @ %name))
      {
         %live = "DemoPanel/" @ %name;
         %live.resize(getWord(%copy.position, 0), getWord(%copy.position, 1), getWord(%copy.extent, 0),
                      getWord(%copy.extent, 1));
         %taken++;
      }
   }
   %loader.delete();
   %scratch.delete();
   echo("Start screen: " @ %taken @ " controls placed from " @ $Demo::SavedStartScreen @ ".");
}
