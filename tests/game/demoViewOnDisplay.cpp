// The demo mod's start screen and its game as the program shows them: the real game/QMV runs
// in the real program on a virtual X server, driven with xdotool and captured from the X
// server. The screen does what the README says of it: the button and Enter say hello, the Game
// menu's item says hello, Escape in the chat field leaves it and Escape then quits, and chat
// lines scroll inside the chat view. "Play" flies in along the markers and then shows the
// player's view: the floor, the coin ahead, the crosshair and the health bar in first person,
// the effect's cast bar and the floor lit around the player while a bolt is cast at the bot and
// its violet sparks after, the spell book's buttons and its finished cast bar, the player's own
// figure in third person. "Drive" puts the player beside the car, whose speedometer shows while
// the player drives it. A shot at the ground leaves its scorch there.
#include "demoWindow.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
using DemoViewDisplayTest = DemoWindowTest;

/// Pixels in the rows from top down whose colour is within 2 of the given one.
int countColour(const Picture& picture, int top, Rgb colour)
{
   int count = 0;
   for (int y = top; y < picture.height; y++)
      for (int x = 0; x < picture.width; x++)
      {
         const Rgb p = picture.at(x, y);
         if (std::abs(p.r - colour.r) <= 2 && std::abs(p.g - colour.g) <= 2 && std::abs(p.b - colour.b) <= 2)
            count++;
      }
   return count;
}

/// The spell book's cast bar as a capture shows it: the columns inside its border (301-498,
/// rows 521-530) that are the fill colour in every row, counted from its left edge while they
/// last (run), and the columns right of that run with any pixel of the colour (beyond).
struct CastFill
{
   int run = 0;
   int beyond = 0;
};
const int CastBarInside = 198;

CastFill castFill(const Picture& picture, Rgb colour)
{
   const auto near = [&](Rgb p) {
      return std::abs(p.r - colour.r) <= 3 && std::abs(p.g - colour.g) <= 3 && std::abs(p.b - colour.b) <= 3;
   };
   CastFill fill;
   bool inRun = true;
   for (int x = 301; x < 301 + CastBarInside; x++)
   {
      int rows = 0;
      for (int y = 521; y < 531; y++)
         rows += near(picture.at(x, y)) ? 1 : 0;
      if (inRun && rows == 10)
         fill.run++;
      else
      {
         inRun = false;
         fill.beyond += rows > 0 ? 1 : 0;
      }
   }
   return fill;
}
} // namespace

/// Pixels in the rectangle whose colour is within 3 of the given one.
int countIn(const Picture& picture, int left, int top, int right, int bottom, Rgb colour)
{
   int count = 0;
   for (int y = top; y < bottom; y++)
      for (int x = left; x < right; x++)
      {
         const Rgb p = picture.at(x, y);
         if (std::abs(p.r - colour.r) <= 3 && std::abs(p.g - colour.g) <= 3 && std::abs(p.b - colour.b) <= 3)
            count++;
      }
   return count;
}

TEST_F(DemoViewDisplayTest, TheStartScreenShowsItsPanelAndPlayOverAnEmptyView)
{
   ASSERT_TRUE(waitForLog({"Start screen shown"})) << readText(mDir + "/console.log");
   std::this_thread::sleep_for(std::chrono::milliseconds(500));
   const Picture picture = capture();
   ASSERT_EQ(picture.width, 800);
   ASSERT_EQ(picture.height, 600);
   // No game yet: the view shows the backdrop around the panel (200 200 190) and the Play
   // button (90 140 200) below it.
   EXPECT_GT(countColour(picture, 20, {32, 48, 72}), 100000);
   EXPECT_GT(countIn(picture, 260, 160, 540, 170, {200, 200, 190}), 2000);
   EXPECT_GT(countIn(picture, 345, 475, 455, 505, {90, 140, 200}), 1000);

   // The button on the panel over the view still answers a click.
   xdo("mousemove --window %1 400 250 click 1");
   EXPECT_TRUE(waitForLog({"Hello from the start screen."}));

   // The chat field holds the keyboard: Escape leaves it, and the second quits.
   quitWith("Escape Escape");
   EXPECT_EQ(mRun.status, 0);
   EXPECT_TRUE(containsInOrder(mRun.log, {"Left the chat field", "Goodbye."})) << mRun.log;
   // Every function the engine calls into the mod on the way (the video layer's resetCanvas
   // among them) is defined.
   EXPECT_EQ(mRun.log.find("Unable to find function"), std::string::npos) << mRun.log;
}

/// A texel drawn at a share of its strength, rounded.
Rgb lit(const Rgb& texel, double share)
{
   const auto scale = [share](int channel) { return int(channel * share + 0.5); };
   return {scale(texel.r), scale(texel.g), scale(texel.b)};
}

// How the first mission's sun (overhead, ambient 0.5, no colour of its own) lights its shapes.
// The floor, a static shape, takes the sun's ambient and a diffuse of 0.8 x the ambient cache's
// grey 0.2 (it has no light map below it), which the light halves by 1 - 0.5: its up faces draw
// at 0.5 + 0.08. Items and players take their light from the ground instead: that grey halved,
// so faces the overhead light misses draw at a tenth.
constexpr double FloorShare = 0.58;
constexpr double GroundLitShare = 0.1;

/// Pixels right of the middle of the view in the light yellow of the names (255 255 102), drawn
/// smoothed over the backdrop.
int nameShare(const Picture& picture)
{
   int count = 0;
   for (int y = 20; y < 420; y++)
      for (int x = 400; x < 800; x++)
      {
         const Rgb p = picture.at(x, y);
         if (p.r > 180 && p.g > 180 && p.b > 60 && p.b < 150)
            count++;
      }
   return count;
}

/// Pixels in the rectangle within 3 of any of the colours.
int countInAny(const Picture& picture, int left, int top, int right, int bottom, const std::vector<Rgb>& colours)
{
   int count = 0;
   for (const Rgb& colour : colours)
      count += countIn(picture, left, top, right, bottom, colour);
   return count;
}

// The colours come from the mod's own textures: the shapes' as the mission's sun lights them
// (the floor's every texel, the coin's and the player's body's middle one), the
// crosshair's image as it is; the health bar's fill is the HUD's own (0.9 0.1 0.1).
TEST_F(DemoViewDisplayTest, PlayFliesInAlongTheMarkersThenShowsThePlayersView)
{
   ASSERT_TRUE(waitForLog({"Start screen shown"})) << readText(mDir + "/console.log");
   xdo("mousemove --window %1 400 490 click 1");
   ASSERT_TRUE(waitForLog({"Demo mission loaded: floor, gate, jump pad, coin, crate, bot.",
                           "Player joined as player ", "Fly-in over: Player takes the player."}))
      << readText(mDir + "/console.log");
   // The control object's ghost and its first frames reach the window within a few frames.
   std::this_thread::sleep_for(std::chrono::milliseconds(1500));
   const Picture first = capture();
   ASSERT_EQ(first.width, 800);

   const auto texture = [&](const std::string& name) { return readPng(mDir + "/QMV/data", name + ".png"); };
   const auto middle = [](const Picture& picture) { return picture.at(picture.width / 2 - 1, picture.height / 2 - 1); };
   const Picture floorTexture = texture("floor");
   ASSERT_GT(floorTexture.width, 0);
   std::vector<Rgb> floor;
   for (int y = 0; y < floorTexture.height; y++)
      for (int x = 0; x < floorTexture.width; x++)
         if (std::find(floor.begin(), floor.end(), lit(floorTexture.at(x, y), FloorShare)) == floor.end())
            floor.push_back(lit(floorTexture.at(x, y), FloorShare));
   const Rgb coin = lit(middle(texture("coin")), GroundLitShare);
   const Rgb figure = lit(middle(texture("player_body")), GroundLitShare);
   const Rgb crosshair = middle(texture("crosshair"));
   const Rgb healthBar = {230, 26, 26};
   // The floor fills the lower half right of the chat box (but for the 8,400 pixels of the two
   // spell buttons at the bottom right); the coin stands 16 units ahead, below the crosshair in
   // the middle of the view; the health bar lies at the bottom left.
   EXPECT_GT(countInAny(first, 300, 420, 800, 600, floor), 51600);
   // The coin spins once in three seconds and shows little of itself edge on: its most in a
   // few shots over half a turn. The bot walks its markers ahead and to the right, its name
   // over it in the HUD's light yellow, unless the ramp stands between.
   int coinMost = countIn(first, 340, 310, 460, 400, coin);
   int nameMost = nameShare(first);
   for (int i = 0; i < 6; i++)
   {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      const Picture later = capture();
      if (later.width == 800)
      {
         coinMost = std::max(coinMost, countIn(later, 340, 310, 460, 400, coin));
         nameMost = std::max(nameMost, nameShare(later));
      }
   }
   EXPECT_GT(coinMost, 60);
   EXPECT_GT(nameMost, 15);
   EXPECT_GT(countIn(first, 384, 294, 416, 326, crosshair), 40);
   EXPECT_GT(countIn(first, 22, 562, 218, 574, healthBar), 2000);

   // G casts a bolt at the bot: the cast bar at the bottom of the view fills in cyan while it is
   // cast and is hidden after; then the bolt's violet sparks cross the view while it flies.
   // The spell book's cast bar above the middle (columns 300-499, rows 520-531 inside its
   // border) follows the casting callbacks: mid-cast its fill runs from the bar's left edge and
   // grows, with none of its colour right of the run. The captures come as fast as the machine
   // gives them until the bar shows its final colour; the cast lasts a second.
   const Rgb castBar = {0, 255, 255};
   const Rgb spellFill = {51, 153, 255};
   EXPECT_EQ(countIn(first, 290, 480, 510, 514, castBar), 0);
   xdo("key g");
   int barMost = 0;
   std::vector<CastFill> partFills;
   for (int i = 0; i < 80; i++)
   {
      const Picture casting = capture();
      if (casting.width == 800)
      {
         barMost = std::max(barMost, countIn(casting, 290, 480, 510, 514, castBar));
         const CastFill fill = castFill(casting, spellFill);
         if (fill.run > 0 && fill.run < CastBarInside)
            partFills.push_back(fill);
         if (countIn(casting, 301, 521, 499, 531, Rgb{255, 230, 51}) > 1500)
            break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
   }
   EXPECT_GT(barMost, 0);
   ASSERT_FALSE(partFills.empty()) << "no capture showed the cast bar part filled";
   for (size_t i = 0; i < partFills.size(); i++)
   {
      EXPECT_EQ(partFills[i].beyond, 0) << "capture " << i << " run " << partFills[i].run;
      if (i > 0)
      {
         EXPECT_GE(partFills[i].run, partFills[i - 1].run) << "capture " << i;
      }
   }
   ASSERT_TRUE(waitForLog({"Demo spell: Player cast a bolt at the bot"})) << readText(mDir + "/console.log");
   // The captures come every 50 ms for at least 2.4 s and until the sparks have shown: on a
   // busy machine a capture takes long and a few of them can miss most of the flight.
   int violetMost = 0;
   int barLast = -1;
   for (int i = 0; i < 100 && (i < 48 || violetMost <= 100); i++)
   {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const Picture flying = capture();
      if (flying.width == 800)
         barLast = countIn(flying, 290, 480, 510, 514, castBar);
      int violet = 0;
      for (int y = 0; y < flying.height; y++)
         for (int x = 0; x < flying.width; x++)
         {
            const Rgb p = flying.at(x, y);
            violet += p.r > 150 && p.b > 170 && p.g < 120 && p.b > p.g + 80 ? 1 : 0;
         }
      violetMost = std::max(violetMost, violet);
   }
   // None shows before the cast; some 1,400 pixels at the most while it flies.
   EXPECT_GT(violetMost, 100);
   EXPECT_EQ(barLast, 0);
   // The spell book's buttons at the bottom right: the bolt's red icon (the placeholder ward's grey
   // one beside it); the cast bar above the middle keeps the finished cast in its final colour.
   ASSERT_TRUE(waitForLog({"Demo spell book: 1 page, bolt in slot 0", "Casting started", "Casting done"}))
      << readText(mDir + "/console.log");
   std::this_thread::sleep_for(std::chrono::milliseconds(300));
   const Picture cast = capture();
   ASSERT_EQ(cast.width, 800);
   EXPECT_GT(countIn(cast, 640, 550, 780, 580, Rgb{235, 20, 20}), 3500);
   EXPECT_GT(countIn(cast, 490, 550, 630, 580, Rgb{140, 140, 150}), 3500);
   EXPECT_GT(countIn(cast, 301, 521, 499, 531, Rgb{255, 230, 51}), 1500);

   // Tab: third person, from behind the player, whose figure now fills the middle of the view;
   // the crosshair shows only in first person.
   xdo("key Tab");
   std::this_thread::sleep_for(std::chrono::milliseconds(1000));
   const Picture third = capture();
   ASSERT_EQ(third.width, 800);
   EXPECT_GT(countIn(third, 250, 200, 550, 600, figure), 5000);
   EXPECT_EQ(countIn(third, 384, 294, 416, 326, crosshair), 0);

   // F leaves the player for the free camera and comes back.
   xdo("key f");
   EXPECT_TRUE(waitForLog({"Player looks through the free camera"})) << readText(mDir + "/console.log");
   xdo("key f");
   EXPECT_TRUE(waitForLog({"Player is back in the player"})) << readText(mDir + "/console.log");

   // The chat box sits at the bottom left: T gives its field the keyboard, and Enter sends the
   // line to everyone through the server.
   xdo("key t");
   xdo("type --delay 5 'hi all'");
   xdo("key Return");
   EXPECT_TRUE(waitForLog({"[chat] Player: hi all"})) << readText(mDir + "/console.log");

   // The keyboard is the game's again: Escape quits.
   quitWith("Escape");
   EXPECT_EQ(mRun.status, 0);
   EXPECT_NE(mRun.log.find("Goodbye."), std::string::npos) << mRun.log;
   EXPECT_EQ(mRun.log.find("Unable to find function"), std::string::npos) << mRun.log;
}

/// The pixels in the rectangle within 3 of the colour: how many, and their mean column and row.
struct Patch
{
   int count = 0;
   double x = 0, y = 0;
};

Patch patchOf(const Picture& picture, int left, int top, int right, int bottom, Rgb colour)
{
   Patch patch;
   for (int y = top; y < bottom; y++)
      for (int x = left; x < right; x++)
      {
         const Rgb p = picture.at(x, y);
         if (std::abs(p.r - colour.r) <= 3 && std::abs(p.g - colour.g) <= 3 && std::abs(p.b - colour.b) <= 3)
         {
            patch.count++;
            patch.x += x;
            patch.y += y;
         }
      }
   if (patch.count)
   {
      patch.x /= patch.count;
      patch.y /= patch.count;
   }
   return patch;
}

// "Drive" hosts the terrain mission with the player beside the car. The speedometer at the
// bottom right (its dial's white ring, its needle in 1 0.2 0.1) shows only while the player
// steers the car: not on foot, at once after walking into the car, with its needle turned
// further while W drives, and no more after E.
TEST_F(DemoViewDisplayTest, DriveTakesTheCarWhoseSpeedometerShowsWhileDriving)
{
   ASSERT_TRUE(waitForLog({"Start screen shown"})) << readText(mDir + "/console.log");
   xdo("mousemove --window %1 540 490 click 1");
   ASSERT_TRUE(waitForLog({"Demo mission loaded: terrain, sky, water, room, house, car, flyer.", "Player joined as player "}))
      << readText(mDir + "/console.log");
   std::this_thread::sleep_for(std::chrono::milliseconds(1500));
   const Rgb ring = {255, 255, 255};
   const Rgb needle = {255, 51, 26};
   const auto dial = [](const Picture& picture, Rgb colour) { return patchOf(picture, 660, 460, 780, 580, colour); };
   const Picture onFoot = capture();
   ASSERT_EQ(onFoot.width, 800);
   EXPECT_LT(dial(onFoot, ring).count, 20);

   // The car stands on the player's right: strafing right walks into it.
   xdo("keydown d sleep 1.5 keyup d");
   ASSERT_TRUE(waitForLog({"Player drives the car"})) << readText(mDir + "/console.log");
   std::this_thread::sleep_for(std::chrono::milliseconds(700));
   const Picture seated = capture();
   ASSERT_EQ(seated.width, 800);
   EXPECT_GT(dial(seated, ring).count, 300);
   const Patch resting = dial(seated, needle);
   EXPECT_GT(resting.count, 20);

   xdo("keydown w sleep 2");
   const Picture driving = capture();
   xdo("keyup w");
   ASSERT_EQ(driving.width, 800);
   EXPECT_GT(dial(driving, ring).count, 300);
   const Patch moving = dial(driving, needle);
   EXPECT_GT(moving.count, 20);
   EXPECT_GT(std::hypot(moving.x - resting.x, moving.y - resting.y), 10) << "the needle turns with the car's speed";

   xdo("key e");
   ASSERT_TRUE(waitForLog({"Player left the car"})) << readText(mDir + "/console.log");
   std::this_thread::sleep_for(std::chrono::milliseconds(700));
   const Picture left = capture();
   ASSERT_EQ(left.width, 800);
   EXPECT_LT(dial(left, ring).count, 20);

   quitWith("Escape");
   EXPECT_EQ(mRun.status, 0);
   EXPECT_EQ(mRun.log.find("Unable to find function"), std::string::npos) << mRun.log;
}

TEST_F(DemoViewDisplayTest, TheStartScreenDoesWhatTheReadmeSays)
{
   ASSERT_TRUE(waitForLog({"Start screen shown"})) << readText(mDir + "/console.log");
   // The chat field holds the keyboard from the start: Enter on its empty line says hello.
   xdo("key Return");
   EXPECT_TRUE(waitForLog({"Start screen shown", "Hello from the start screen."}));

   // The Game menu opens on a click on its title; its first row says hello.
   xdo("mousemove --window %1 20 10 click 1");
   std::this_thread::sleep_for(std::chrono::milliseconds(300));
   xdo("mousemove --window %1 30 29 click 1");
   EXPECT_TRUE(waitForLog({"Hello from the menu."})) << readText(mDir + "/console.log");

   // The closed menu gave the keyboard back to the chat field, where Escape only leaves it.
   xdo("key Escape");
   EXPECT_TRUE(waitForLog({"Hello from the menu.", "Left the chat field"})) << readText(mDir + "/console.log");
   std::this_thread::sleep_for(std::chrono::milliseconds(300));
   EXPECT_EQ(readText(mDir + "/console.log").find("Goodbye."), std::string::npos);

   // A click gives the field the keyboard again; ten lines reach the chat view, which scrolls
   // inside its frame: below the edit field the panel still shows.
   xdo("mousemove --window %1 400 411 click 1");
   // xdotool's type takes every word after it as text, so each line is a command of its own.
   std::vector<std::string> lines;
   for (int i = 1; i <= 10; i++)
   {
      xdo("type --delay 5 'line " + std::to_string(i) + "'");
      xdo("key Return");
      lines.push_back("[chat] You: line " + std::to_string(i));
   }
   EXPECT_TRUE(waitForLog(lines)) << readText(mDir + "/console.log");
   std::this_thread::sleep_for(std::chrono::milliseconds(300));
   const Picture picture = capture();
   ASSERT_EQ(picture.width, 800);
   // The panel (250, 150, 300 x 300, fill 200 200 190) holds the edit field at y 400 to 421;
   // the chat view's fill is 235 235 225.
   for (const int y : {428, 436, 442})
   {
      const Rgb p = picture.at(400, y);
      EXPECT_TRUE(std::abs(p.r - 200) <= 2 && std::abs(p.g - 200) <= 2 && std::abs(p.b - 190) <= 2)
         << "at y " << y << ": " << p.r << " " << p.g << " " << p.b;
   }

   quitWith("Escape Escape");
   EXPECT_EQ(mRun.status, 0);
   EXPECT_TRUE(containsInOrder(mRun.log, {"[chat] You: line 10", "Left the chat field", "Goodbye."})) << mRun.log;
}

namespace
{
/// Play, the player's view after the fly-in, and the smoke of the gate in it.
class SmokeViewTest : public DemoWindowTest
{
protected:
   /// Play, and the first frames of the player's view after the fly-in.
   bool playToTheView()
   {
      if (!waitForLog({"Start screen shown"}))
         return false;
      xdo("mousemove --window %1 400 490 click 1");
      if (!waitForLog({"Demo mission loaded: floor, gate, jump pad, coin, crate, bot.",
                       "Fly-in over: Player takes the player."}))
         return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      return true;
   }

   /// The most pixels of the smoke's own colour above the gate in a few frames: the column
   /// rises beside the gate's right post, 8 units ahead of the player, up past its lintel (in
   /// first person above row 220). Opaque for the first half of their life, the puffs show
   /// their texture's colour.
   int smokeAboveTheGate()
   {
      int most = 0;
      for (int i = 0; i < 6; i++)
      {
         const Picture picture = capture();
         if (picture.width == 800)
            most = std::max(most, countIn(picture, 300, 0, 700, 220, {220, 220, 235}));
         std::this_thread::sleep_for(std::chrono::milliseconds(250));
      }
      return most;
   }

   void quitThroughEscape()
   {
      quitWith("Escape");
      EXPECT_EQ(mRun.status, 0);
   }
};

using DemoViewSmokeDisplayTest = SmokeViewTest;

/// The demo with the gate's smoke left out.
class DemoViewWithoutSmokeDisplayTest : public SmokeViewTest
{
protected:
   std::string extraScript() const override { return "$Demo::NoSmoke = true;\n"; }
};
} // namespace

TEST_F(DemoViewSmokeDisplayTest, SmokeRisesBesideTheGate)
{
   ASSERT_TRUE(playToTheView()) << log();
   EXPECT_TRUE(containsInOrder(log(), {"Demo mission loaded", "Demo effects: smoke at the gate"}));
   EXPECT_GT(smokeAboveTheGate(), 300);
   quitThroughEscape();
}

TEST_F(DemoViewWithoutSmokeDisplayTest, WithoutTheNodeNoSmokeRises)
{
   ASSERT_TRUE(playToTheView()) << log();
   EXPECT_EQ(log().find("Demo effects: smoke at the gate"), std::string::npos);
   EXPECT_EQ(smokeAboveTheGate(), 0);
   quitThroughEscape();
}

namespace
{
/// The demo with a watcher that K sets up: once the shot explodes, the player stands five
/// units short of the spot, facing along +y, so that the spot lies straight ahead of it.
class DemoViewScorchDisplayTest : public DemoWindowTest
{
protected:
   std::string extraScript() const override
   {
      return "GlobalActionMap.bind(keyboard, \"k\", watchTheShot);\n"
             "function watchTheShot(%down) { if (%down) activatePackage(WatchTheShot); }\n"
             "package WatchTheShot {\n"
             "   function DemoShot::onExplode(%this, %shot, %position, %fade)\n"
             "   {\n"
             "      Parent::onExplode(%this, %shot, %position, %fade);\n"
             "      %player = ClientGroup.getObject(0).player;\n"
             "      %player.setTransform(getWord(%position, 0) SPC getWord(%position, 1) - 5 SPC\n"
             "         getWord(%position, 2) + 0.3 SPC \"0 0 1 0\");\n"
             "   }\n"
             "};\n";
   }
};
} // namespace

// On the terrain mission (the floor of the other is a shape, which takes no decals) the player
// fires ahead at the ground: where the shot explodes, the scorch's own colour (its texture's,
// unlit) shows a second later, straight ahead a quarter radian down; none showed before.
TEST_F(DemoViewScorchDisplayTest, AShotAtTheGroundLeavesItsScorchWhereItExploded)
{
   ASSERT_TRUE(waitForLog({"Start screen shown"})) << log();
   xdo("mousemove --window %1 540 490 click 1");
   ASSERT_TRUE(waitForLog({"Demo mission loaded: terrain, sky, water, room, house, car, flyer.", "Player joined as player "}))
      << log();
   std::this_thread::sleep_for(std::chrono::milliseconds(1500));
   const Rgb scorch = readPng(mDir + "/QMV/data", "scorch.png").at(4, 4);
   const auto middle = [&](const Picture& picture) { return patchOf(picture, 250, 150, 550, 450, scorch); };
   xdo("key k");
   const Picture before = capture();
   ASSERT_EQ(before.width, 800);
   EXPECT_EQ(middle(before).count, 0);

   xdo("mousedown 1");
   std::this_thread::sleep_for(std::chrono::milliseconds(100));
   xdo("mouseup 1");
   ASSERT_TRUE(waitForLog({"Demo: shot exploded at "})) << log();
   xdo("mousemove_relative -- 0 50");
   std::this_thread::sleep_for(std::chrono::milliseconds(1000));
   const Picture after = capture();
   ASSERT_EQ(after.width, 800);
   const Patch mark = middle(after);
   EXPECT_GT(mark.count, 1500) << "the scorch, 1.2 units across, some 5.5 units away";
   // Straight ahead, below the crosshair: the eye stands some 2.3 units over the spot.
   EXPECT_NEAR(mark.x, 400, 30);
   EXPECT_GT(mark.y, 320);
   EXPECT_LT(mark.y, 430);

   xdo("key Escape");
   mProgram.join();
   EXPECT_EQ(mRun.status, 0);
   EXPECT_EQ(mRun.log.find("Unable to find function"), std::string::npos) << mRun.log;
}

namespace
{
/// The mean of r + g + b over the floor 5 to 7.4 units ahead of the player, between the chat box
/// and the gun, above the cast bar (the sparks and the dust of a cast stay nearer the caster).
double floorBrightness(const Picture& picture)
{
   double sum = 0;
   int count = 0;
   for (int y = 425; y < 485; y++)
      for (int x = 290; x < 490; x++, count++)
      {
         const Rgb p = picture.at(x, y);
         sum += p.r + p.g + p.b;
      }
   return sum / count;
}

using DemoViewCastDisplayTest = SmokeViewTest;
} // namespace

// While the bolt is cast, the kit's warm light over the caster brightens the floor around it for
// about 0.6 s of the second's cast (the mean there rises from some 235 by 55); after the cast the
// floor is as before. Captures follow one another from the key on until the cast is over,
// however fast the machine draws.
TEST_F(DemoViewCastDisplayTest, TheCastLightsTheFloorAroundTheCaster)
{
   ASSERT_TRUE(playToTheView()) << log();
   const Picture before = capture();
   ASSERT_EQ(before.width, 800);
   const double unlit = floorBrightness(before);

   xdo("key g");
   double brightest = 0;
   for (int i = 0; i < 200 && log().find("Casting done") == std::string::npos; i++)
   {
      const Picture casting = capture();
      if (casting.width == 800)
         brightest = std::max(brightest, floorBrightness(casting));
   }
   ASSERT_TRUE(waitForLog({"Casting started", "Casting done"})) << log();
   EXPECT_GT(brightest, unlit + 30) << "before the cast " << unlit;

   std::this_thread::sleep_for(std::chrono::milliseconds(1000));
   const Picture after = capture();
   ASSERT_EQ(after.width, 800);
   EXPECT_NEAR(floorBrightness(after), unlit, 6);
   quitThroughEscape();
}
