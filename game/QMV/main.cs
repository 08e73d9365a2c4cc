// The demo mod. Without a display it shows that the engine runs headless: it prints, reads the
// command line and a few engine values, keeps the simulation clock running for a moment, and
// quits. With a display it opens a window with a small start screen instead, whose "Play"
// starts a local game on the first mission (client/play.cs), and runs until the window is
// closed or Escape is pressed.
//
// It is also a small network game on the same mission (see "A network game" below):
//    -dedicated [-port N] [-password P] [-mission terrain]   hosts a server without a window
//    -connect ADDRESS:PORT [-name N] [-password P]   joins one, chats and runs a player
// "-mission terrain" hosts the second mission instead, where the client drives the car; the
// start screen's "Drive" plays it locally. "-mission QMV/missions/edited.mis" hosts the terrain
// mission as the world editor saved it (client/editor.cs).
// Lines printed from here on also appear on the terminal.
enableWinConsole(true);
exec("./server/game.cs");
exec("./client/client.cs");
exec("./client/play.cs");
exec("./client/selection.cs");
exec("./client/drive.cs");
exec("./client/terraform.cs");
exec("./client/editor.cs");
exec("./client/terrainEdit.cs");
exec("./client/guiTools.cs");
exec("./client/shaders.cs");
echo("Velmar demo mod");
echo("Platform: " @ $platform @ ", arguments: " @ $Game::argc);
// Sound starts here, and only here: a machine without an audio device says so and runs silent.
$Demo::Audio = OpenALInitDriver();
echo("Audio: " @ ($Demo::Audio ? alGetString("AL_RENDERER") : "off"));
// A password is never printed or logged: the value after -password shows as "(hidden)".
for (%i = 1; %i < $Game::argc; %i++)
   echo("  argument " @ %i @ ": " @ ($Game::argv[%i - 1] $= "-password" ? "(hidden)" : $Game::argv[%i]));

function onStart()
{
   echo("Random number of the day: " @ getRandom(1, 100));
   echo("Local time: " @ getSysDateTimeFromFormat("%d-%02d-%02d %02d:%02d:%02d"));
   if (parseNetworkArguments())
      return;
   demoSetUpShaderKit();
   if (hasDisplay() && createCanvas("Velmar"))
   {
      // The canvas started the shader kit, which found the driver's shader versions.
      echo("Shader kit: pixel shader version " @ $PixelShaderVersion @ ", vertex shader version " @
           $VertexShaderVersion @ ".");
      showStartScreen();
   }
   else
      schedule(500, 0, "demoTick", 1);
}

// The video layer calls this after the window changes mode or size, so the whole canvas is
// drawn again at once.
function resetCanvas()
{
   if (isObject(Canvas))
      Canvas.repaint();
}

function demoTick(%n)
{
   echo("Tick " @ %n @ " at simulation time " @ getSimTime() @ " ms");
   if (%n < 3)
      schedule(500, 0, "demoTick", %n + 1);
   else
   {
      echo("Quitting.");
      quit();
   }
}

// The start screen: a backdrop with a menu bar, the 3D view of the game below it, a panel
// with a raised frame over the view, a title label, a button whose command prints a line, and a
// chat box: a line typed into the edit field and sent with Enter appears in the chat view above
// it, which scrolls to keep the newest line in sight. The edit field holds the keyboard from the
// start: Enter on an empty line says hello, as the button does on a click or on Enter (its
// accelerator) when the field does not hold the keyboard; Escape in the field leaves it, and
// Escape elsewhere quits. The button shows its tooltip when the mouse rests on it; the Game menu
// says hello or quits. "Play" below the panel starts the game.
function showStartScreen()
{
   new GuiControlProfile(GuiDefaultProfile) {
      fontType = "DejaVu Sans";
      fontSize = 14;
      fontColor = "20 20 20 255";
      fontColorHL = "255 255 255 255";
      fontColorSEL = "255 255 255 255";
      fillColor = "255 255 225 255";
      borderColor = "60 60 60 255";
   };
   new GuiControlProfile(DemoBackdropProfile) {
      opaque = true;
      fillColor = "32 48 72 255";
   };
   new GuiControlProfile(DemoPanelProfile) {
      opaque = true;
      fillColor = "200 200 190 255";
      border = 4;
      bevelColorHL = "255 255 255 255";
      bevelColorLL = "40 40 40 255";
      borderColor = "120 120 110 255";
   };
   new GuiControlProfile(DemoButtonProfile) {
      opaque = true;
      fillColor = "90 140 200 255";
      border = 5;
      borderColor = "20 40 80 255";
      justify = "center";
      modal = true;
   };
   // A row that only holds controls: it draws nothing and takes no clicks itself.
   new GuiControlProfile(DemoRowProfile) { modal = false; };
   new GuiControlProfile(DemoTitleProfile) {
      fontType = "DejaVu Sans";
      fontSize = 18;
      fontColor = "20 20 60 255";
      justify = "center";
   };
   new GuiControlProfile(DemoEditProfile : GuiDefaultProfile) {
      opaque = true;
      modal = true;
      canKeyFocus = true;
      tab = true;
      fillColor = "255 255 255 255";
      fillColorHL = "150 180 220 255";
      fontColorHL = "255 255 255 255";
      border = 1;
      borderColor = "60 60 60 255";
      cursorColor = "0 0 0 255";
   };
   new GuiControlProfile(DemoChatProfile : GuiDefaultProfile) {
      opaque = true;
      modal = true;
      fillColor = "235 235 225 255";
      fontColors[1] = "20 60 160 255";
   };
   new GuiControlProfile(DemoMenuProfile : GuiDefaultProfile) {
      opaque = true;
      modal = true;
      canKeyFocus = true;
      mouseOverSelected = true;
      fillColor = "220 220 210 255";
      fillColorHL = "90 140 200 255";
      fontColorHL = "255 255 255 255";
      border = 1;
      borderColor = "120 120 110 255";
   };
   new MessageVector(DemoChatLines);
   new GuiControl(DemoScreen) {
      profile = DemoBackdropProfile;
      horizSizing = "width";
      vertSizing = "height";
      extent = "800 600";
      new zphTSCtrl(DemoView) {
         profile = DemoBackdropProfile;
         horizSizing = "width";
         vertSizing = "height";
         position = "0 20";
         extent = "800 580";
      };
      new GuiMenuBar(DemoMenu) {
         profile = DemoMenuProfile;
         horizSizing = "width";
         position = "0 0";
         extent = "800 20";
      };
      new GuiControl(DemoPanel) {
         profile = DemoPanelProfile;
         horizSizing = "center";
         vertSizing = "center";
         position = "250 150";
         extent = "300 300";
         new GuiTextCtrl(DemoTitle) {
            profile = DemoTitleProfile;
            position = "20 24";
            extent = "260 24";
            text = "Velmar start screen";
         };
         new GuiButtonCtrl(DemoButton) {
            profile = DemoButtonProfile;
            text = "Say hello";
            position = "75 80";
            extent = "150 40";
            command = "echo(\"Hello from the start screen.\");";
            accelerator = "return";
            tooltip = "Press Enter to say hello";
            hovertime = 500;
         };
         new GuiScrollCtrl(DemoChatScroll) {
            profile = DemoChatProfile;
            position = "20 140";
            extent = "260 100";
            hScrollBar = "alwaysOff";
            vScrollBar = "dynamic";
            // The lines leave room for the scroll bar's width, so nothing moves when the
            // view starts to scroll.
            new GuiMessageVectorCtrl(DemoChat) {
               profile = DemoChatProfile;
               position = "0 0";
               extent = "244 100";
            };
         };
         new GuiTextEditCtrl(DemoChatEdit) {
            profile = DemoEditProfile;
            position = "20 250";
            extent = "260 22";
            altCommand = "demoSay();";
            escapeCommand = "demoLeaveChat();";
            historySize = 10;
         };
      };
      // Below the panel, side by side in one row that stays centred when the window's size
      // changes: "Play" starts a local game on the first mission (client/play.cs), "Drive" one
      // on the terrain mission, by the car (client/drive.cs).
      new GuiControl(DemoButtonRow) {
         profile = DemoRowProfile;
         horizSizing = "center";
         vertSizing = "center";
         position = "340 470";
         extent = "260 40";
         new GuiButtonCtrl(DemoPlayButton) {
            profile = DemoButtonProfile;
            text = "Play";
            position = "0 0";
            extent = "120 40";
            command = "demoPlay();";
            tooltip = "Start a game on the first mission";
            hovertime = 500;
         };
         new GuiButtonCtrl(DemoDriveButton) {
            profile = DemoButtonProfile;
            text = "Drive";
            position = "140 0";
            extent = "120 40";
            command = "demoDrive();";
            tooltip = "Start a game on the terrain mission, by the car";
            hovertime = 500;
         };
      };
      new GuiControl(DemoQuit) {
         profile = DemoBackdropProfile;
         visible = false;
         command = "quit();";
         accelerator = "escape";
      };
   };
   DemoMenu.addMenu("Game", 1);
   DemoMenu.addMenuItem("Game", "Say hello", 1, "ctrl h");
   DemoMenu.addMenuItem("Game", "-", 2);
   DemoMenu.addMenuItem("Game", "Quit", 3, "ctrl q");
   DemoButton.setActive(true);
   DemoPlayButton.setActive(true);
   DemoDriveButton.setActive(true);
   DemoQuit.setActive(true);
   DemoChatEdit.setActive(true);
   Canvas.setContent(DemoScreen);
   DemoChat.attach(DemoChatLines);
   DemoChatLines.pushBackLine("\c1Type a line below and press Enter.", 0);
   createPlayControls();
   createDriveControls();
   createTerraformControls();
   createTerrainEditControls();
   createEditorControls();
   createGuiToolsControls();
   createShaderControls();
   echo("Start screen shown: Enter says hello, Escape leaves the chat field, then quits.");
}

function DemoMenu::onMenuItemSelect(%this, %menuId, %menuText, %itemId, %itemText)
{
   if (%itemText $= "Say hello")
      echo("Hello from the menu.");
   else if (%itemText $= "Quit")
      quit();
}

/// Sends the chat box's line to its view and the console, and empties the field; on the start
/// screen an empty line says hello, as Enter does when the field does not hold the keyboard.
function demoSay()
{
   %line = DemoChatEdit.getText();
   // In a game the line goes to everyone through the server (an empty one nowhere), and the
   // keyboard back to the player.
   if ($Demo::Local)
   {
      DemoChatEdit.setText("");
      if (%line !$= "")
         commandToServer('Chat', %line);
      DemoChatEdit.makeFirstResponder(false);
      return;
   }
   if (%line $= "")
   {
      echo("Hello from the start screen.");
      return;
   }
   DemoChatEdit.setText("");
   DemoChatLines.pushBackLine("You: " @ %line, 0);
   echo("[chat] You: " @ %line);
}

/// Escape in the chat field drops the unsent line and gives up the keyboard: on the start screen
/// the next Escape quits, in a game the keys are the player's again.
function demoLeaveChat()
{
   DemoChatEdit.setText("");
   DemoChatEdit.makeFirstResponder(false);
   echo("Left the chat field: Escape again quits.");
}

// ---- A network game ----------------------------------------------------------------------
// The server (server/game.cs) hosts the first mission and gives every client a player; the
// client (client/client.cs) chats, runs its player ahead for a few seconds and leaves.

$Demo::Port = 28000;
$Demo::Password = "";
$Demo::Name = "Player";

/// Reads -dedicated, -connect, -port, -name, -password and -mission; true when a network role
/// was asked for and started.
function parseNetworkArguments()
{
   %role = "";
   for (%i = 1; %i < $Game::argc; %i++)
   {
      %arg = $Game::argv[%i];
      %value = $Game::argv[%i + 1];
      if (%arg $= "-dedicated")
         %role = "server";
      else if (%arg $= "-connect" && %value !$= "")
      {
         %role = "client";
         %address = %value;
         %i++;
      }
      else if (%arg $= "-port" && %value !$= "")
      {
         $Demo::Port = %value;
         %i++;
      }
      else if (%arg $= "-name" && %value !$= "")
      {
         $Demo::Name = %value;
         %i++;
      }
      else if (%arg $= "-password" && %value !$= "")
      {
         $Demo::Password = %value;
         %i++;
      }
      else if (%arg $= "-mission" && %value !$= "")
      {
         chooseMission(%value);
         %i++;
      }
   }
   if (%role $= "server")
      startDemoServer();
   else if (%role $= "client")
      startDemoClient(%address);
   return %role !$= "";
}

/// The mission a server hosts: "terrain" for the second, "first" (or nothing) for the first, a
/// ".mis" file the world editor saved for the terrain mission with that world; any other name
/// says so and keeps the first.
function chooseMission(%name)
{
   if (%name $= "terrain")
      $Demo::Mission = "terrain";
   // A mission file the world editor saved from the terrain mission.
   else if (strstr(%name, ".mis") > 0 && isFile(%name))
   {
      $Demo::Mission = "terrain";
      $Demo::MissionFile = %name;
   }
   else if (%name $= "first")
      $Demo::Mission = "";
   else
      echo("There is no mission \"" @ %name @ "\"; hosting the first mission (the missions: first, terrain).");
}

function startDemoServer()
{
   if (!setNetPort($Demo::Port))
   {
      echo("UDP port " @ $Demo::Port @ " cannot be used; letting the system pick one.");
      setNetPort(0);
   }
   $Pref::Server::Password = $Demo::Password;
   loadDemoMission();
   echo("Dedicated server listening on UDP port " @ getNetPort() @
        ($Demo::Password $= "" ? "" : " (password required)"));
   echo("Join it with: tools/run.sh -connect 127.0.0.1:" @ getNetPort());
   echo("Press Ctrl-C to stop the server.");
}

function onExit()
{
   if (isObject(MissionGroup))
      endDemoMission();
   echo("Goodbye.");
}
