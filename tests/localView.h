// What the window tests that run the program itself over a local connection share: the script
// functions that open the 3D view and connect to the game the program hosts, wait for ghosts and
// give up in time; and, on the test's side, the files handed to the program, the screenshots
// the mod wrote read back and their pixels compared.
#pragma once

#include "game/programPictures.h"
#include "game/programRun.h"
#include "windowCapture.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

/// Script functions for the mod: openView() makes the 800 x 600 canvas with a game 3D view over
/// a backdrop of (10, 20, 30) (false, and the program quits, without a window);
/// openTickedView() does so on virtual time, every frame one 32 ms tick with a packet to the
/// client each tick; connectView(ms)
/// connects to the program's own game and gives up after ms; watchThrough(client, eye) makes the
/// eye the client's control object and starts the datablocks and then the ghosts (the paths
/// first when $View::PathsFirst is set), calling the mod's waitForGhosts; ghostOf(object) is the client's
/// ghost of a server object (0 before it has one); afterGhost(object, condition, delay, next)
/// waits until the condition holds of the ghost (written %ghost), then calls next after delay.
const char* const LocalViewScript = R"script(
function openView()
{
   if (!createCanvas("Velmar"))
   {
      echo("VIEW no canvas");
      quit();
      return false;
   }
   new GuiControlProfile(BackdropProfile) { opaque = true; fillColor = "10 20 30 255"; };
   new GuiControlProfile(ClearProfile) { modal = false; };
   new GuiControl(Screen) { profile = BackdropProfile; extent = "800 600";
      new GameTSCtrl(View) { profile = ClearProfile; extent = "800 600"; }; };
   Canvas.setContent(Screen);
   Canvas.hideCursor();
   return true;
}

function openTickedView()
{
   $timeAdvance = 32;
   $pref::timeManagerProcessInterval = 32;
   $pref::Net::PacketRateToClient = 32;
   return openView();
}

function connectView(%timeout)
{
   new GameConnection(ServerConnection);
   %error = ServerConnection.connectLocal();
   if (%error !$= "")
   {
      echo("VIEW no connection: " @ %error);
      quit();
   }
   schedule(%timeout, 0, "giveUp");
}

// The server's side of the local connection: the client watches through the eye (its control
// object); the datablocks go out, and once they are all there ghosting starts and the mod's
// waitForGhosts runs.
function watchThrough(%client, %eye)
{
   $Host = %client;
   %client.eye = %eye;
   %client.setControlObject(%eye);
   %client.transmitDataBlocks(0);
}

// A mod that sets $View::PathsFirst sends the paths before the ghosts (a pathed interior's
// path must reach the client before its ghost).
function GameConnection::onDataBlocksDone(%client, %sequence)
{
   if ($View::PathsFirst)
      %client.transmitPaths();
   %client.activateGhosting();
   schedule(32, 0, "waitForGhosts");
}

// The video layer calls this after the window changes mode or size.
function resetCanvas()
{
   Canvas.repaint();
}

function giveUp()
{
   echo("VIEW timed out");
   quit();
}

function ghostOf(%object)
{
   %index = $Host.getGhostID(%object);
   return %index == -1 ? 0 : ServerConnection.resolveGhostID(%index);
}

// The local connection sends on the real clock, so a change reaches the ghost after a number of
// frames that depends on the machine's speed: a step waits for the ghost, then a fixed virtual
// time.
function afterGhost(%object, %condition, %delay, %next)
{
   %ghost = ghostOf(%object);
   if (!isObject(%ghost) || !eval("return " @ strreplace(%condition, "%ghost", %ghost) @ ";"))
   {
      schedule(32, 0, "afterGhost", %object, %condition, %delay, %next);
      return;
   }
   schedule(%delay, 0, %next);
}
)script";

/// A suite whose tests read the screenshots of one run of the program (Suite names the suite's
/// own class, so that each suite keeps its run): the suite's SetUpTestSuite calls runScene; each
/// test needs the run to have ended well, with "VIEW ghosts arrived" and then "VIEW done".
template <class Suite> class LocalViewTest : public ::testing::Test
{
protected:
   /// Runs the mod's script, after the shared functions, with the files beside it.
   static void runScene(const std::string& script, std::map<std::string, std::string> files,
                        const std::string& program)
   {
      files["QMV/main.cs"] = std::string(LocalViewScript) + script;
      sRun = new ProgramRun(runProgram(std::move(files), {}, "", "", "timeout 60", program));
   }

   static void TearDownTestSuite()
   {
      if (!sRun)
         return;
      std::system(("rm -rf '" + sRun->dir + "'").c_str());
      delete sRun;
      sRun = nullptr;
   }

   void SetUp() override
   {
      ASSERT_NE(sRun, nullptr);
      ASSERT_EQ(sRun->status, 0) << sRun->log;
      ASSERT_TRUE(containsInOrder(sRun->log, {"VIEW ghosts arrived", "VIEW done"})) << sRun->log;
   }

   /// A screenshot of the run, 800 x 600.
   static Picture shot(const std::string& name)
   {
      Picture picture = readPng(sRun->dir, name);
      EXPECT_EQ(picture.width, 800) << name;
      EXPECT_EQ(picture.height, 600) << name;
      return picture;
   }

   static inline ProgramRun* sRun = nullptr;
};
