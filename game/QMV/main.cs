// The demo mod. Without a display it shows that the engine runs headless: it prints, reads the
// command line and a few engine values, keeps the simulation clock running for a moment, and
// quits. With a display it opens a window with a small start screen instead and runs until the
// window is closed or Escape is pressed.
// Lines printed from here on also appear on the terminal.
enableWinConsole(true);
echo("Velmar demo mod");
echo("Platform: " @ $platform @ ", arguments: " @ $Game::argc);
for (%i = 1; %i < $Game::argc; %i++)
   echo("  argument " @ %i @ ": " @ $Game::argv[%i]);

function onStart()
{
   echo("Random number of the day: " @ getRandom(1, 100));
   echo("Local time: " @ getSysDateTimeFromFormat("%d-%02d-%02d %02d:%02d:%02d"));
   if (hasDisplay() && createCanvas("Velmar"))
      showStartScreen();
   else
      schedule(500, 0, "demoTick", 1);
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

// The start screen: a backdrop, a panel with a raised frame, a title label and a button whose
// command prints a line. The button acts on a click or on Enter (its accelerator) and shows its
// tooltip when the mouse rests on it; Escape quits.
function showStartScreen()
{
   new GuiControlProfile(GuiDefaultProfile) {
      fontType = "DejaVu Sans";
      fontSize = 14;
      fontColor = "20 20 20 255";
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
   new GuiControl(DemoScreen) {
      profile = DemoBackdropProfile;
      horizSizing = "width";
      vertSizing = "height";
      extent = "800 600";
      new GuiControl(DemoPanel) {
         profile = DemoPanelProfile;
         horizSizing = "center";
         vertSizing = "center";
         position = "250 200";
         extent = "300 200";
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
      };
      new GuiControl(DemoQuit) {
         profile = DemoBackdropProfile;
         visible = false;
         command = "quit();";
         accelerator = "escape";
      };
   };
   DemoButton.setActive(true);
   DemoQuit.setActive(true);
   Canvas.setContent(DemoScreen);
   echo("Start screen shown: Enter says hello, Escape quits.");
}

function onExit()
{
   echo("Goodbye.");
}
