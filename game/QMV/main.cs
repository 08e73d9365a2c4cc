// The demo mod. Without a display it shows that the engine runs headless: it prints, reads the
// command line and a few engine values, keeps the simulation clock running for a moment, and
// quits. With a display it opens a window with a small start screen instead, over a 3D view of
// a test scene that the program hosts itself, and runs until the window is closed or Escape is
// pressed.
//
// It is also a small network game (see "A network game" below):
//    -dedicated [-port N] [-password P]       hosts a server without a window
//    -connect ADDRESS:PORT [-name N] [-password P]   joins one, chats and drives a shape
// Lines printed from here on also appear on the terminal.
enableWinConsole(true);
echo("Velmar demo mod");
echo("Platform: " @ $platform @ ", arguments: " @ $Game::argc);
// A password is never printed or logged: the value after -password shows as "(hidden)".
for (%i = 1; %i < $Game::argc; %i++)
   echo("  argument " @ %i @ ": " @ ($Game::argv[%i - 1] $= "-password" ? "(hidden)" : $Game::argv[%i]));

function onStart()
{
   echo("Random number of the day: " @ getRandom(1, 100));
   echo("Local time: " @ getSysDateTimeFromFormat("%d-%02d-%02d %02d:%02d:%02d"));
   if (parseNetworkArguments())
      return;
   if (hasDisplay() && createCanvas("Velmar"))
   {
      showStartScreen();
      startTestScene();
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

// The start screen: a backdrop with a menu bar, the 3D view of the test scene below it, a panel
// with a raised frame over the view, a title label, a button whose command prints a line, and a
// chat box: a line typed into the edit field and sent with Enter appears in the chat view above
// it, which scrolls to keep the newest line in sight. The edit field holds the keyboard from the
// start: Enter on an empty line says hello, as the button does on a click or on Enter (its
// accelerator) when the field does not hold the keyboard; Escape in the field leaves it, and
// Escape elsewhere quits. The button shows its tooltip when the mouse rests on it; the Game menu
// says hello or quits.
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
      new GameTSCtrl(DemoView) {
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
   DemoQuit.setActive(true);
   DemoChatEdit.setActive(true);
   Canvas.setContent(DemoScreen);
   DemoChat.attach(DemoChatLines);
   DemoChatLines.pushBackLine("\c1Type a line below and press Enter.", 0);
   echo("Start screen shown: Enter says hello, Escape leaves the chat field, then quits.");
}

function DemoMenu::onMenuItemSelect(%this, %menuId, %menuText, %itemId, %itemText)
{
   if (%itemText $= "Say hello")
      echo("Hello from the menu.");
   else if (%itemText $= "Quit")
      quit();
}

/// Sends the chat box's line to its view and the console, and empties the field; an empty line
/// says hello, as Enter does when the field does not hold the keyboard.
function demoSay()
{
   %line = DemoChatEdit.getText();
   if (%line $= "")
   {
      echo("Hello from the start screen.");
      return;
   }
   DemoChatLines.pushBackLine("You: " @ %line, 0);
   echo("[chat] You: " @ %line);
   DemoChatEdit.setText("");
}

/// Escape in the chat field gives up the keyboard, so the next Escape quits.
function demoLeaveChat()
{
   DemoChatEdit.makeFirstResponder(false);
   echo("Left the chat field: Escape again quits.");
}

// ---- A network game ----------------------------------------------------------------------
// The server gives every client a TestShape to drive as its control object and relays chat
// lines. A client sends one chat line through a remote command, then drives its shape in a
// circle with its moves for a few seconds, printing where its shape is (the client runs its
// moves at once; the server's corrections arrive with the shape's state), and leaves.

$Demo::Port = 28000;
$Demo::Password = "";
$Demo::Name = "Player";
$Demo::DriveSeconds = 6;

/// Reads -dedicated, -connect, -port, -name and -password; true when a network role was asked
/// for and started.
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
   }
   if (%role $= "server")
      startDemoServer();
   else if (%role $= "client")
      startDemoClient(%address);
   return %role !$= "";
}

function startDemoServer()
{
   if (!setNetPort($Demo::Port))
   {
      echo("UDP port " @ $Demo::Port @ " cannot be used; letting the system pick one.");
      setNetPort(0);
   }
   $Pref::Server::Password = $Demo::Password;
   createDemoDataBlocks();
   echo("Dedicated server listening on UDP port " @ getNetPort() @
        ($Demo::Password $= "" ? "" : " (password required)"));
   echo("Join it with: tools/run.sh -connect 127.0.0.1:" @ getNetPort());
   echo("Press Ctrl-C to stop the server.");
}

function GameConnection::onConnectRequest(%client, %address, %name)
{
   echo("Connect request from " @ %address @ " (" @ %name @ ")");
   return "";
}

/// The server's datablocks: every test shape's. Clients receive them before their shapes are
/// ghosted.
function createDemoDataBlocks()
{
   if (!isObject(DemoShape))
      datablock TestShapeData(DemoShape) { category = "Demo"; };
}

function GameConnection::onConnect(%client, %name)
{
   if ($Demo::TestScene)
      buildTestScene(%client);
   else
   {
      %client.playerName = %name $= "" ? "Player" : %name;
      %client.joined = true;
      %shape = new TestShape() { dataBlock = DemoShape; position = getRandom(-5, 5) SPC getRandom(-5, 5) SPC "0"; };
      %client.shape = %shape;
      %client.setControlObject(%shape);
      echo(%client.playerName @ " joined; their shape " @ %shape @ " starts at " @ %shape.getPosition());
   }
   %client.transmitDataBlocks(0);
}

/// Ghosts follow once the client holds the datablocks.
function GameConnection::onDataBlocksDone(%client, %sequence)
{
   %client.activateGhosting();
}

function GameConnection::onDrop(%client, %reason)
{
   if (!%client.joined)
      return;
   echo(%client.playerName @ " left (" @ %reason @ "); their shape stopped at " @ %client.shape.getPosition() @
        " after " @ %client.shape.getMovesRun() @ " moves");
   if (isObject(%client.shape))
      %client.shape.delete();
}

function serverCmdChat(%client, %text)
{
   echo("[chat] " @ %client.playerName @ ": " @ %text);
   for (%i = 0; %i < ClientGroup.getCount(); %i++)
      commandToClient(ClientGroup.getObject(%i), 'ChatMessage', %client.playerName, %text);
}

function startDemoClient(%address)
{
   setNetPort(0);
   // A client is no server: it answers no connect requests.
   allowConnections(false);
   $Demo::Address = %address;
   echo("Connecting to " @ %address @ " as " @ $Demo::Name @ "...");
   $Demo::Connection = new GameConnection(ServerConnection);
   ServerConnection.setConnectArgs($Demo::Name);
   ServerConnection.setJoinPassword($Demo::Password);
   ServerConnection.connect(%address);
}

function GameConnection::onConnectionAccepted(%this)
{
   if ($Demo::TestScene)
      return;
   echo("Connected. Saying hello, then driving in a circle for " @ $Demo::DriveSeconds @ " seconds.");
   // The connection joins the established ones when this callback returns.
   schedule(100, 0, "sayHello");
   $mvForwardAction = 1;
   $mvYawLeftSpeed = 0.04;
   schedule(1000, 0, "reportShape", 1);
}

function sayHello()
{
   commandToServer('Chat', "Hello from " @ $Demo::Name @ "!");
}

function GameConnection::initialControlSet(%this)
{
   echo("The server gave us shape " @ %this.getControlObject() @ " to drive.");
}

function clientCmdChatMessage(%sender, %text)
{
   echo("[chat] " @ %sender @ ": " @ %text);
}

function reportShape(%second)
{
   // The connection's end has said why and quits.
   if (!isObject(ServerConnection))
      return;
   %shape = ServerConnection.getControlObject();
   if (isObject(%shape))
      echo("  " @ %second @ " s: our shape is at " @ %shape.getPosition() @ ", heading " @ %shape.getHeading());
   if (%second < $Demo::DriveSeconds)
   {
      schedule(1000, 0, "reportShape", %second + 1);
      return;
   }
   // Standing still from here; the moves still on their way reach the server meanwhile.
   $mvForwardAction = 0;
   $mvYawLeftSpeed = 0;
   schedule(1000, 0, "leaveServer");
}

function leaveServer()
{
   if (!isObject(ServerConnection))
      return;
   echo("Done driving: our shape stopped at " @ ServerConnection.getControlObject().getPosition() @
        "; leaving the server.");
   ServerConnection.delete("Demo over");
   schedule(500, 0, "quit");
}

// Every way a client's connection ends says why and quits.
function GameConnection::onConnectRequestRejected(%this, %reason)
{
   echo("Could not join " @ $Demo::Address @ ": " @ %reason);
   quit();
}

function GameConnection::onConnectRequestTimedOut(%this)
{
   echo("No answer from the server.");
   quit();
}

function GameConnection::onConnectionDropped(%this, %reason)
{
   echo("The server dropped us: " @ %reason);
   quit();
}

function GameConnection::onConnectionTimedOut(%this)
{
   echo("The server stopped answering; giving up.");
   quit();
}

function GameConnection::onConnectionError(%this, %error)
{
   echo("The connection to the server failed: " @ %error);
   quit();
}

// ---- The 3D view's test scene -------------------------------------------------------------
// With a display the program hosts its own game and joins it through a local connection (no
// network). The server gives the connection a TestShape as its control object, at the eye
// height of 1 looking along +y, and places coloured test shapes in front of it; their ghosts
// fill the client's scene, which the start screen's 3D view draws from the control object's eye.

$Demo::TestScene = false;

function startTestScene()
{
   $Demo::TestScene = true;
   createDemoDataBlocks();
   new GameConnection(ServerConnection);
   %error = ServerConnection.connectLocal();
   if (%error !$= "")
      echo("The test scene could not start: " @ %error);
}

function buildTestScene(%client)
{
   %client.joined = true;
   %client.playerName = "Viewer";
   %client.shape = new TestShape() { dataBlock = DemoShape; position = "0 0 1"; };
   %client.setControlObject(%client.shape);
   %scene = new SimGroup(TestScene);
   // Unit boxes standing on their position: left and right of the panel, and one above it.
   %scene.add(new TestShape() { dataBlock = DemoShape; position = "-3 5 0.5"; color = "220 40 40 255"; });
   %scene.add(new TestShape() { dataBlock = DemoShape; position = "3 5 0.5"; color = "40 200 60 255"; });
   %scene.add(new TestShape() { dataBlock = DemoShape; position = "0 6 3.5"; color = "50 90 230 255"; });
   echo("Test scene shown: " @ %scene.getCount() @ " shapes in front of the 3D view.");
}

function onExit()
{
   echo("Goodbye.");
}
