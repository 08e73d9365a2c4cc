// The demo mod: shows that the engine runs headless. It prints, reads the command line and a
// few engine values, keeps the simulation clock running for a moment, and quits.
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

function onExit()
{
   echo("Goodbye.");
}
