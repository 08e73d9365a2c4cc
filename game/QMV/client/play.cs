// A local game on the first mission, started by the start screen's "Play": the program hosts
// the mission and joins it through a local connection. The view first flies in along the
// bot's markers on a path camera, then looks from the player: W, A, S and D run, the mouse
// looks, Space jumps, Tab switches between first and third person, F leaves the player for a
// free camera and comes back, G (or the bolt's spell button) casts the spell book's bolt at the
// bot or player under the crosshair, and the mouse button fires. Over the view (the kit's
// targeting view): a crosshair, a health bar, a clock, the spell buttons, the spell book's cast
// bar, the kit's floating names of the bot and the other players, and while a bolt is cast the
// effect's bar that fills and the bot's name in orange over it; the chat box moves to the bottom
// left corner (T gives its field the keyboard, Enter sends the line to everyone and gives the
// keyboard back, Escape gives it back unsent).

$Demo::Local = false;
$Demo::FlyIn = false;
// Radians of turn per unit of mouse movement.
$Demo::MouseTurn = 0.005;
// Milliseconds between the lines that say where the control object is and where it looks
// (and how many shots the client sees); 0 prints none. For checking the controls.
$Demo::LogPlayer = 0;

function demoPlay()
{
   if ($Demo::Local)
      return;
   $Demo::Local = true;
   // The fly-in follows the first mission's markers.
   $Demo::FlyIn = $Demo::Mission $= "";
   DemoPanel.setVisible(false);
   DemoPlayButton.setVisible(false);
   DemoDriveButton.setVisible(false);
   // A hidden button keeps its accelerator: inactive, Enter no longer says hello.
   DemoButton.setActive(false);
   showPlayHud();
   loadDemoMission();
   createClientMissionCleanup();
   new GameConnection(ServerConnection);
   ServerConnection.setConnectArgs($Demo::Name);
   %error = ServerConnection.connectLocal();
   if (%error !$= "")
   {
      echo("The local game could not start: " @ %error);
      return;
   }
   // The game starts in first person, where the crosshair shows.
   ServerConnection.setFirstPerson(true);
   Canvas.cursorOff();
   // Locked, the mouse reports its moves as axes, which the play map turns into looking.
   lockMouse(true);
   DemoPlayMap.push();
   if ($Demo::LogPlayer > 0)
      schedule($Demo::LogPlayer, 0, "demoLogControl");
   echo("Playing: a fly-in along the markers, then WASD, the mouse, Space, Tab, F and the mouse button.");
}

function createPlayControls()
{
   new GuiControlProfile(DemoHudProfile) {
      modal = false;
      fontType = "DejaVu Sans";
      fontSize = 14;
      fontColor = "255 255 255 255";
      justify = "center";
   };
   new GuiControlProfile(DemoCrossProfile) { modal = false; };
   new GuiControl(DemoHud) {
      profile = DemoHudProfile;
      horizSizing = "width";
      vertSizing = "height";
      extent = "800 580";
      visible = false;
      // The crosshair's image is centred on the view.
      new GuiCrossHairHud(DemoCrossHair) {
         profile = DemoCrossProfile;
         horizSizing = "center";
         vertSizing = "center";
         position = "384 274";
         extent = "32 32";
         bitmap = "QMV/data/crosshair";
         damageFrameColor = "1 1 1 1";
         damageFillColor = "0 1 0 1";
      };
      new GuiHealthBarHud(DemoHealth) {
         profile = DemoHudProfile;
         horizSizing = "right";
         vertSizing = "top";
         position = "20 540";
         extent = "200 16";
         fillColor = "0 0 0 0.5";
         frameColor = "1 1 1 1";
         damageFillColor = "0.9 0.1 0.1 1";
      };
      new GuiClockHud(DemoClock) {
         profile = DemoHudProfile;
         horizSizing = "left";
         position = "690 10";
         extent = "90 24";
         fillColor = "0 0 0 0.5";
         frameColor = "1 1 1 1";
         textColor = "1 1 1 1";
      };
      // Filled while the player casts a bolt, hidden otherwise (the spell's effect drives it).
      new zphSpellCastBar(DemoCastBar) {
         profile = DemoHudProfile;
         horizSizing = "center";
         vertSizing = "top";
         position = "300 470";
         extent = "200 14";
         visible = false;
         backgroundColor = "0 0 0 0.6";
         borderColor = "1 1 1 1";
         fillColor = "0 1 1 1";
      };
   };
   // The spell book's two slots (the bolt, the placeholder ward) and the bar that fills while a
   // spell casts (the casting callbacks drive it; the bolt's own effect drives DemoCastBar);
   // the buttons appear once the book has arrived.
   new GuiControlProfile(DemoSpellButtonProfile) { modal = true; };
   new zphSpellButton(DemoBoltButton) {
      profile = DemoSpellButtonProfile;
      horizSizing = "left";
      vertSizing = "top";
      position = "640 530";
      book_slot = "0 0";
      command = "demoCastSlot(0);";
      visible = false;
   };
   new zphSpellButton(DemoWardButton) {
      profile = DemoSpellButtonProfile;
      horizSizing = "left";
      vertSizing = "top";
      position = "490 530";
      book_slot = "0 1";
      visible = false;
   };
   new zphSpellCastBar(DemoSpellCastBar) {
      profile = DemoHudProfile;
      horizSizing = "center";
      vertSizing = "top";
      position = "300 500";
      extent = "200 12";
      fillColor = "0.2 0.6 1 1";
      fillColorFinal = "1 0.9 0.2 1";
      visible = false;
   };
   // A slot's description (marked-up text from the server, laid out by the multi-line text
   // control under its rules for untrusted markup) while the mouse is over its button.
   new GuiControlProfile(DemoSpellTipProfile) {
      opaque = true;
      fillColor = "0 0 0 200";
      fontType = "DejaVu Sans";
      fontSize = 14;
      fontColor = "255 255 255 255";
   };
   new zphStatusLabel(DemoSpellTip) {
      profile = DemoSpellTipProfile;
      horizSizing = "left";
      vertSizing = "top";
      position = "490 400";
      extent = "290 120";
      visible = false;
   };
   DemoHud.add(DemoBoltButton);
   DemoHud.add(DemoWardButton);
   DemoHud.add(DemoSpellCastBar);
   DemoHud.add(DemoSpellTip);
   DemoView.add(DemoHud);
   // The names project through the 3D view, so they are its own child: the kit's floating
   // labels, which also show the texts effects place in the world.
   new zphGuiTextHud(DemoNames) {
      profile = DemoHudProfile;
      horizSizing = "width";
      vertSizing = "height";
      extent = "800 580";
      visible = false;
      showFill = false;
      showFrame = false;
      textColor = "1 1 0.4 1";
      verticalOffset = 0.3;
      labelAllShapes = true;
   };
   DemoView.add(DemoNames);
   // The words effects place in the world (the bolt's target's name while it is cast).
   new zphGuiTextHud(DemoSpellWords) {
      profile = DemoHudProfile;
      horizSizing = "width";
      vertSizing = "height";
      extent = "800 580";
      visible = false;
      showFrame = false;
   };
   DemoView.add(DemoSpellWords);

   new ActionMap(DemoPlayMap);
   DemoPlayMap.bind(keyboard, "w", demoMoveForward);
   DemoPlayMap.bind(keyboard, "s", demoMoveBackward);
   DemoPlayMap.bind(keyboard, "a", demoMoveLeft);
   DemoPlayMap.bind(keyboard, "d", demoMoveRight);
   DemoPlayMap.bind(keyboard, "space", demoJump);
   DemoPlayMap.bind(keyboard, "tab", demoTogglePerson);
   DemoPlayMap.bind(keyboard, "f", demoToggleFreeCamera);
   DemoPlayMap.bind(keyboard, "g", demoCastBolt);
   DemoPlayMap.bind(keyboard, "t", demoStartChat);
   DemoPlayMap.bind(mouse0, "xaxis", demoYaw);
   DemoPlayMap.bind(mouse0, "yaxis", demoPitch);
   DemoPlayMap.bind(mouse0, "button0", demoFire);
}

/// The HUD over the view, and the chat box in its corner.
function showPlayHud()
{
   DemoHud.setVisible(true);
   DemoNames.setVisible(true);
   DemoSpellWords.setVisible(true);
   DemoHud.add(DemoChatScroll);
   DemoHud.add(DemoChatEdit);
   DemoChatScroll.resize(20, 400, 260, 100);
   DemoChatEdit.resize(20, 505, 260, 22);
   // Moving the chat view put it to sleep, which let go of its lines: it shows them again.
   DemoChat.attach(DemoChatLines);
   // The keyboard belongs to the player until T gives it to the chat field.
   DemoChatEdit.makeFirstResponder(false);
   DemoClock.setTime(0);
}

function demoMoveForward(%down) { $mvForwardAction = %down; }
function demoMoveBackward(%down) { $mvBackwardAction = %down; }
function demoMoveLeft(%down) { $mvLeftAction = %down; }
function demoMoveRight(%down) { $mvRightAction = %down; }
function demoYaw(%amount) { $mvYaw += %amount * $Demo::MouseTurn; }
function demoPitch(%amount) { $mvPitch += %amount * $Demo::MouseTurn; }

// A trigger is held while its count is odd: one step on the press, one on the release.
function demoJump(%down)
{
   $mvTriggerCount2++;
}

function demoFire(%down)
{
   $mvTriggerCount0++;
}

function demoTogglePerson(%down)
{
   if (%down)
      ServerConnection.setFirstPerson(!ServerConnection.isFirstPerson());
}

function demoToggleFreeCamera(%down)
{
   if (%down)
      commandToServer('ToggleCamera');
}

function demoCastBolt(%down)
{
   if (%down)
      demoCastSlot(0);
}

/// Casts the spell of the book's slot at the player or bot under the crosshair, chosen by the
/// kit's rollover ray from the eye; the server takes the bot when the ray finds none.
function demoCastSlot(%slot)
{
   %control = ServerConnection.getControlObject();
   %target = "";
   if (isObject(%control))
   {
      %start = %control.getEyePoint();
      %end = VectorAdd(%start, VectorScale(%control.getEyeVector(), $pref::ZPH::targetSelectionRange));
      %hit = rolloverRayCast(%start, %end, $TypeMasks::PlayerObjectType);
      if (isObject(%hit))
         %target = %hit.getGhostID();
   }
   commandToServer('CastSlot', %slot, %target);
}

function zphSpellButton::onMouseEnter(%this)
{
   DemoSpellTip.setText(%this.getSpellDescription());
   DemoSpellTip.setVisible(true);
}

function zphSpellButton::onMouseLeave(%this)
{
   DemoSpellTip.setVisible(false);
}

/// The view shows the player's book: both buttons turn to its first page.
function DemoView::onSpellbookChange(%this, %book)
{
   DemoBoltButton.onSpellbookChange(%book, 0);
   DemoWardButton.onSpellbookChange(%book, 0);
}

function demoStartChat(%down)
{
   // The mouse is the game's, so the field takes the keyboard from this key, not from a click.
   if (%down)
      DemoChatEdit.makeFirstResponder(true);
}

/// Prints the client's control object: its class, position and eye vector, and the number of
/// shots among the client's ghosts; again after $Demo::LogPlayer ms.
function demoLogControl()
{
   if (!isObject(ServerConnection))
      return;
   %control = ServerConnection.getControlObject();
   if (isObject(%control))
   {
      %shots = 0;
      for (%i = 0; %i < ServerConnection.getCount(); %i++)
         if (ServerConnection.getObject(%i).getClassName() $= "Projectile")
            %shots++;
      echo("Demo control " @ %control.getClassName() @ " at " @ %control.getPosition() @ " looking " @
           %control.getEyeVector() @ " shots " @ %shots);
   }
   schedule($Demo::LogPlayer, 0, "demoLogControl");
}
