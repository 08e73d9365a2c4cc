// The demo's client. Joined to a server with -connect, it sends one chat line, then runs its
// player straight ahead for a few seconds, printing where its player is each second (the
// client runs its own moves at once; the server's state corrects it), stands still for a
// second, prints where the player stopped and leaves. On the terrain mission (the server says
// which mission it runs) it drives the car instead (client/drive.cs). Every way its connection
// ends says why and quits.

$Demo::DriveSeconds = 3;

/// The group a client's particle emitters join; they go with it when the client leaves.
function createClientMissionCleanup()
{
   if (!isObject(ClientMissionCleanup))
      new SimGroup(ClientMissionCleanup);
}

function startDemoClient(%address)
{
   setNetPort(0);
   createClientMissionCleanup();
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
   if ($Demo::Local)
      return;
   echo("Connected. Saying hello.");
   // The connection joins the established ones when this callback returns.
   schedule(100, 0, "sayHello");
}

function sayHello()
{
   commandToServer('Chat', "Hello from " @ $Demo::Name @ "!");
}

function GameConnection::initialControlSet(%this)
{
   if ($Demo::ServerMission $= "terrain")
   {
      startMusic();
      startSceneryReplication(0);   // client/drive.cs
   }
   if ($Demo::ServerMission $= "terrain")
      lightTerrainScene();   // client/drive.cs
   else
      demoFindSpellBook(0);
   if ($Demo::Local)
      return;
   echo("The server gave us player " @ %this.getControlObject() @ " to drive.");
   // On the terrain mission the drive starts once the scene is lit (client/drive.cs).
   if ($Demo::ServerMission $= "terrain")
      return;
   echo("Running ahead for " @ $Demo::DriveSeconds @ " seconds.");
   $mvForwardAction = 1;
   schedule(1000, 0, "reportPlayer", 1);
   // One bolt at the bot on the way, from the spell book's first slot (server/spell.cs).
   schedule(500, 0, "commandToServer", 'CastSlot', 0, "");
}

/// The player's spell book is a ghost of the first mission: once it has arrived the client says
/// what it holds and the play screen's view shows it (client/play.cs).
function demoFindSpellBook(%tries)
{
   if (!isObject(ServerConnection))
      return;
   for (%i = 0; %i < ServerConnection.getCount(); %i++)
   {
      %book = ServerConnection.getObject(%i);
      if (%book.getClassName() $= "zphSpellBook")
      {
         demoShowSpellBook(%book);
         return;
      }
   }
   if (%tries < 50)
      schedule(100, 0, "demoFindSpellBook", %tries + 1);
}

function demoShowSpellBook(%book)
{
   %data = %book.getDataBlock();
   for (%slot = 0; %slot < %data.spellsPerPage; %slot++)
      if (%book.getSpellRPGData("0" SPC %slot).spellName $= "Bolt")
         break;
   echo("Demo spell book: " @ %data.pagesPerBook @ " page, bolt in slot " @ %slot);
   if (isObject(DemoView))
      DemoView.setSpellBook(%book);
}

// The kit calls these on the caster's client while its spell casts; the play screen's cast bar
// follows them and keeps the finished cast shown (in its final colour) until the next one.
function onCastingStart()
{
   echo("Casting started");
   if (isObject(DemoSpellCastBar))
   {
      DemoSpellCastBar.setProgress(0);
      DemoSpellCastBar.setVisible(true);
   }
}

function onCastingProgressUpdate(%progress)
{
   if (isObject(DemoSpellCastBar))
      DemoSpellCastBar.setProgress(%progress);
}

function onCastingEnd()
{
   echo("Casting done");
   if (isObject(DemoSpellCastBar))
      DemoSpellCastBar.setProgress(1);
}

/// The terrain mission's music, streamed from the server's profile while the client plays.
function startMusic()
{
   if (isObject(DemoMusicSound) && !alxIsPlaying($Demo::Music))
      $Demo::Music = alxPlay(DemoMusicSound);
}

/// The server's mission: "first" or "terrain", and the terrain mission's file. The file's name
/// is only a name here: the scene lighting pass keeps its cache beside it, and refuses a name
/// that leaves the working directory; nothing the server sends runs as script.
function clientCmdDemoMission(%name, %file)
{
   $Demo::ServerMission = %name;
   $Client::MissionFile = %file;
   if (!$Demo::Local)
      echo("The server runs the " @ %name @ " mission.");
}

function clientCmdChatMessage(%sender, %text)
{
   echo("[chat] " @ %sender @ ": " @ %text);
   if (isObject(DemoChatLines))
      DemoChatLines.pushBackLine(%sender @ ": " @ %text, 0);
}

function reportPlayer(%second)
{
   // The connection's end has said why and quits.
   if (!isObject(ServerConnection))
      return;
   %player = ServerConnection.getControlObject();
   if (isObject(%player))
      echo("  " @ %second @ " s: our player is at " @ %player.getPosition());
   if (%second < $Demo::DriveSeconds)
   {
      schedule(1000, 0, "reportPlayer", %second + 1);
      return;
   }
   // Standing still from here; the moves still on their way reach the server meanwhile.
   $mvForwardAction = 0;
   schedule(1000, 0, "leaveServer");
}

function leaveServer()
{
   if (!isObject(ServerConnection))
      return;
   echo("Done running: our player stopped at " @ ServerConnection.getControlObject().getPosition() @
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
   echo("The server dropped us: " @ (%reason $= "" ? "no reason given" : %reason));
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
