// The kit's targeting view and spell button in a real window under a virtual X server. A local
// client and server share the process: the client controls the ghost of a TestShape at the
// origin (its eye looks along +y) and sees the ghost of a second TestShape, a box 4.5 units
// ahead, in the middle of the view. Frames are drawn at once and read back from the back buffer.
//
// The view: a text HUD child still shows an effect text while the scene has water (its
// reflection pass draws no children, which would use up the frame's texts before the box is
// drawn over them); the targeting ray from the middle of the view runs along +y and finds the
// box (free point and rollover, the rollover only with the cursor on); a real click on the view
// reaches a left-button binding. The spell button: its icon fills it awake, a placeholder shows
// the inactive image, an empty icon name the unknown-spell icon, a cooling book its cooldown
// frame, its highlighted image under the mouse with "onMouseEnter" and "onMouseLeave" called.
// A status bar on a disabled kit camera is empty, on an enabled shape full.
#include "../game/testShape.h"
#include "../game/testShapeData.h"
#include "../gui/guiDisplayFixture.h"
#include "game/gameCameraFov.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/actionMap.h"
#include "sim/container.h"
#include "sim/netStringTable.h"
#include "sim/objectTypes.h"
#include "zph/zephrane.h"
#include "zph/zphGuiTextHud.h"
#include "zph/zphSpellBook.h"
#include "zph/zphSpellButton.h"
#include "zph/zphTSCtrl.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
/// What the water renderer's blocks are to the scene graph: an object of the water type.
class WaterStandIn : public SceneObject
{
public:
   WaterStandIn() { mTypeMask = 1 << 4; }
};

/// A shape-typed unit box in the client container that rays hit on its faces (a TestShape has
/// no collision shape to hit).
class RayBox : public SceneObject
{
   typedef SceneObject Parent;

public:
   DECLARE_CONOBJECT(RayBox);
   RayBox()
   {
      mTypeMask = ShapeBaseObjectType;
      mObjectBox = Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f));
   }
   bool castRay(const Point3F& start, const Point3F& end, RayInfo* info) override
   {
      F32 t = 0.0f;
      Point3F normal;
      if (!mObjectBox.collideLine(start, end, &t, &normal))
         return false;
      info->t = t;
      info->normal = normal;
      info->object = this;
      return true;
   }
};
IMPLEMENT_CONOBJECT(RayBox);

const ColorI BoxFront(160, 80, 40); // (200, 100, 50) at 80%
const ColorI Backdrop(10, 20, 30);
const ColorI TextGreen(0, 255, 0);
const ColorI IconRed(255, 0, 0);
const ColorI IconGrey(128, 128, 128);
const ColorI UnknownBlue(0, 0, 255);
const ColorI BarFill(255, 0, 0);

/// The colour of cooldown frame n (the test bitmaps' rule).
ColorI cooldownColour(S32 n)
{
   return ColorI(U8(10 + 6 * n), 120, U8(250 - 6 * n));
}

class KitViewOnDisplay : public GuiDisplayTest
{
protected:
   static constexpr S32 ViewX = 40, ViewY = 30;   // the view's corner; it is 400 by 300
   static constexpr S32 BoxX = 240, BoxY = 180;   // the middle of the view, on the box
   static constexpr S32 ButtonX = 500, ButtonY = 100; // the first spell button; the others 40 below

   static void SetUpTestSuite()
   {
      setUpWithCanvas("createCanvas");
      // Labels are drawn in the GUI tests' pinned faces (fontconfig reads its file at the first text).
      setenv("FONTCONFIG_FILE", VELMAR_TEST_DATA "/../../gui/data/fonts.conf", 1);
      NetStringTable::create();
      MoveManager::init();
      SceneGraphWorld::create();
      GameBindCameraFov();
      initEffectsKit();
      ActionMap::createGlobalActionMap();
      // The test bitmaps in a mod directory of this process, where the resource manager finds them.
      sMod = "kitViewMod_" + std::to_string(::getpid());
      std::filesystem::create_directories(sMod);
      std::filesystem::copy(VELMAR_TEST_DATA "/spellButton", sMod + "/icons",
                            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
      ResourceManager->setModPathsFromText(sMod.c_str());
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      const std::string icons = sMod + "/icons/";
      Con::evaluate(("new GuiControlProfile(BackProfile) { opaque = true; fillColor = \"10 20 30 255\"; };"
                    "new GuiControlProfile(ClearProfile) { modal = true; };"
                    "new GuiControlProfile(LabelProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; modal = false; };"
                    "datablock zphRPGMagicSpellData(QuarryBoltLore) { spellName = \"Emberlash\"; iconBitmap = \"" + icons + "icon\"; };"
                    "datablock zphRPGMagicSpellData(QuarryWardLore) { spellName = \"Hearthward\";"
                    "  iconBitmap = \"" + icons + "icon\"; isPlaceholder = 1; };"
                    "datablock zphRPGMagicSpellData(QuarryMistLore) { spellName = \"Mistveil\"; };"
                    "datablock zphSpellBookData(QuarryBookData) { spellsPerPage = 4; rpgSpells[0] = QuarryBoltLore;"
                    "  rpgSpells[1] = QuarryWardLore; rpgSpells[2] = QuarryMistLore; };"
                    "datablock zphCameraData(QuarryCamData) { category = \"kit\"; };"
                    "$pref::zphSpellButton::unknownSpellBitmap = \"" + icons + "unknown\";"
                    "$pref::zphSpellButton::spellCooldownBitmaps = \"" + icons + "cd\";").c_str());
      connectToScene();
   }

   static void TearDownTestSuite()
   {
      if (GameConnection* client = sClient)
         client->deleteObject();
      NetObject::collectDirtyMasks();
      Zephrane::clearLists();
      Sim::shutdown();
      SceneGraphWorld::destroy();
      NetStringTable::destroy();
      delete sGame;
      sGame = nullptr;
      TextureManager::destroy();
      ResourceManagerImpl::destroy();
      Platform::shutdown();
      stop();
      Con::shutdown();
      std::filesystem::remove_all(sMod);
   }

   static void connectToScene()
   {
      GameConnection* client = new GameConnection;
      ASSERT_TRUE(client->registerObject());
      sClient = client;
      ASSERT_STREQ(client->connectLocal(), "");
      GameConnection* server = static_cast<GameConnection*>(client->getRemoteConnection());
      sServer = server;
      TestShape* eye = addShape(Point3F(0, 0, 0));
      TestShape* box = addShape(Point3F(0, 5, -0.5f)); // 4.5 to 5.5 ahead, its middle at eye height
      box->setColor(ColorI(200, 100, 50));
      box->assignName("QuarryBox");
      Con::evaluate("new zphSpellBook(QuarryBook) { dataBlock = QuarryBookData; };");
      server->setControlObject(eye);
      server->activateGhosting();
      exchange(8);
   }

   static TestShape* addShape(const Point3F& position)
   {
      TestShape* shape = newTestShape();
      shape->setPosition(position);
      EXPECT_TRUE(shape->registerObject());
      Sim::getRootGroup()->addObject(shape);
      return shape;
   }

   static void exchange(int count)
   {
      for (int i = 0; i < count; i++)
      {
         NetObject::collectDirtyMasks();
         sServer->checkPacketSend(true);
         sClient->checkPacketSend(true);
      }
   }

   /// The client's ghost of a server object.
   template <class T> static T* ghostOf(const char* name)
   {
      NetObject* object = dynamic_cast<NetObject*>(Sim::findObject(name));
      const S32 index = object ? sServer->getGhostIndex(object) : -1;
      return index < 0 ? nullptr : dynamic_cast<T*>(sClient->resolveGhost(index));
   }

   void SetUp() override
   {
      ASSERT_TRUE(sCreated);
      ASSERT_NE(sClient.getObject(), nullptr);
      Con::evaluate("if (isObject(Screen)) Screen.delete();"
                    "new GuiControl(Screen) { profile = BackProfile; extent = \"800 600\";"
                    "  new zphTSCtrl(View) { profile = ClearProfile; position = \"40 30\"; extent = \"400 300\";"
                    "    new zphGuiTextHud(Labels) { profile = LabelProfile; extent = \"400 300\"; showFrame = 0; }; };"
                    "};"
                    "Canvas.setContent(Screen); Canvas.hideCursor(); Canvas.cursorOff();");
      mView = dynamic_cast<zphTSCtrl*>(Sim::findObject("View"));
      ASSERT_NE(mView, nullptr);
   }

   static void drawFrame() { Canvas->renderFrame(false, false); }
   static void run(const std::string& text) { Con::evaluate(text.c_str()); }

   /// How many pixels of the rectangle are within 2 of the colour in every channel.
   static S32 countColour(const RectI& area, const ColorI& colour)
   {
      std::vector<U8> rgba(size_t(area.extent.x * area.extent.y * 4));
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(area.point.x, Platform::getWindowSize().y - area.point.y - area.extent.y, area.extent.x,
                   area.extent.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
      S32 count = 0;
      for (size_t i = 0; i < rgba.size(); i += 4)
         if (std::abs(rgba[i] - colour.red) <= 2 && std::abs(rgba[i + 1] - colour.green) <= 2 &&
             std::abs(rgba[i + 2] - colour.blue) <= 2)
            count++;
      return count;
   }

   /// The colour of a pixel of the frame drawn last.
   static ColorI lastPixel(S32 x, S32 y)
   {
      U8 rgba[4] = {};
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(x, Platform::getWindowSize().y - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
      return ColorI(rgba[0], rgba[1], rgba[2], rgba[3]);
   }

   zphTSCtrl* mView = nullptr;
   static inline SimObjectPtr<GameConnection> sClient;
   static inline SimObjectPtr<GameConnection> sServer;
   static inline std::string sMod;
};

TEST_F(KitViewOnDisplay, ATextHudChildShowsAnEffectTextWhileTheSceneHasWater)
{
   const RectI aroundBox(Point2I(BoxX - 60, BoxY - 30), Point2I(120, 40));
   WaterStandIn water;
   ASSERT_TRUE(gClientSceneGraph->addObjectToScene(&water));
   zphGuiTextHud::addText(Point3F(0.0f, 4.4f, 0.0f), "QUARRYMARK", ColorF(0.0f, 1.0f, 0.0f, 1.0f));
   drawFrame();
   gClientSceneGraph->removeObjectFromScene(&water);
   EXPECT_GT(countColour(aroundBox, TextGreen), 20);
   EXPECT_TRUE(nearColour(lastPixel(BoxX, BoxY + 15), BoxFront, 1));
   EXPECT_EQ(zphGuiTextHud::getTextCount(), 0u);
}

TEST_F(KitViewOnDisplay, TheTargetingRayFromTheMiddleOfTheViewFindsTheBox)
{
   RayBox* box = new RayBox;
   box->setTransform(MatrixF(true));
   box->setPosition(Point3F(0.0f, 5.0f, 0.0f)); // its face towards the camera 4.5 ahead
   ASSERT_TRUE(box->registerObject());
   ASSERT_TRUE(gClientContainer.addObject(box));
   Con::setIntVariable("$pref::ZPH::freeTargetSelectionMask", S32(ShapeBaseObjectType));
   Con::setIntVariable("$pref::ZPH::targetSelectionMask", S32(ShapeBaseObjectType));
   GuiEvent move;
   move.mousePoint = Point2I(BoxX, BoxY);

   // Before the view has drawn nothing is cast; with the cursor off, rollover casts nothing.
   run("View.pushTargetingMode(2, 1);");
   mView->onMouseMove(move);
   EXPECT_EQ(eval("View.getMouse3DVec()"), "0 0 0");
   drawFrame();
   run("View.pushTargetingMode(1, 1);");
   mView->onMouseMove(move);
   EXPECT_EQ(eval("View.getMouse3DVec()"), "0 0 0");
   EXPECT_EQ(sClient->getRolloverObj(), nullptr);

   // Free targeting casts with the cursor off.
   run("View.popTargetingMode();");
   mView->onMouseMove(move);
   F32 x = 9, y = 9, z = 9;
   ASSERT_EQ(std::sscanf(eval("View.getMouse3DVec()").c_str(), "%f %f %f", &x, &y, &z), 3);
   EXPECT_NEAR(x, 0.0f, 0.01f);
   EXPECT_NEAR(y, 1.0f, 0.001f);
   EXPECT_NEAR(z, 0.0f, 0.01f);
   ASSERT_EQ(std::sscanf(eval("getFreeTargetPosition()").c_str(), "%f %f %f", &x, &y, &z), 3);
   EXPECT_NEAR(y, 4.5f, 0.01f);

   // Rollover checked every frame reads where the cursor was drawn.
   run("View.popTargetingMode(); View.pushTargetingMode(1, 0);");
   run("Canvas.cursorOn(); Canvas.showCursor(); Canvas.setCursorPos(\"" + std::to_string(BoxX) + " " +
       std::to_string(BoxY) + "\");");
   mView->advanceTime(0.032f);
   EXPECT_EQ(sClient->getRolloverObj(), nullptr); // no frame drew the cursor yet
   drawFrame();
   mView->advanceTime(0.032f);
   EXPECT_EQ(sClient->getRolloverObj(), box);
   EXPECT_TRUE(box->isUnderCursor());
   run("View.popTargetingMode();");
   gClientContainer.removeObject(box);
   box->deleteObject();
}

TEST_F(KitViewOnDisplay, AClickOnTheViewReachesALeftButtonBinding)
{
   run("$quarryPresses = 0; function onQuarryPress(%down) { if (%down) $quarryPresses++; }"
       "new ActionMap(QuarryMap); QuarryMap.bind(mouse0, button0, onQuarryPress); QuarryMap.push();"
       "Canvas.cursorOn(); Canvas.showCursor();");
   pump(300);
   xdo(windowRelative(BoxX, BoxY) + " click 1");
   const U32 start = Platform::getRealMilliseconds();
   while (eval("$quarryPresses") == "0" && Platform::getRealMilliseconds() - start < 20000)
      pump(50);
   EXPECT_EQ(eval("$quarryPresses"), "1");
   run("QuarryMap.pop(); QuarryMap.delete();");
}

TEST_F(KitViewOnDisplay, SpellButtonsShowTheirSlotsIconsAndTheCooldownFrame)
{
   zphSpellBook* book = ghostOf<zphSpellBook>("QuarryBook");
   ASSERT_NE(book, nullptr);
   const std::string id = std::to_string(book->getId());
   run("Screen.add(new zphSpellButton(QuarryBolt) { profile = ClearProfile; position = \"500 100\"; book_slot = \"0 0\"; });"
       "Screen.add(new zphSpellButton(QuarryWard) { profile = ClearProfile; position = \"500 140\"; book_slot = \"0 1\"; });"
       "Screen.add(new zphSpellButton(QuarryMist) { profile = ClearProfile; position = \"500 180\"; book_slot = \"0 2\"; });"
       "QuarryBolt.onSpellbookChange(" + id + ", 0); QuarryWard.onSpellbookChange(" + id + ", 0);"
       "QuarryMist.onSpellbookChange(" + id + ", 0);");
   drawFrame();
   const struct
   {
      S32 y;
      ColorI colour;
   } buttons[] = {{ButtonY, IconRed}, {ButtonY + 40, IconGrey}, {ButtonY + 80, UnknownBlue}};
   for (const auto& button : buttons)
   {
      EXPECT_EQ(countColour(RectI(Point2I(ButtonX, button.y), Point2I(140, 30)), button.colour), 140 * 30) << button.y;
      EXPECT_EQ(countColour(RectI(Point2I(ButtonX + 140, button.y), Point2I(1, 30)), button.colour), 0) << button.y;
   }
   EXPECT_EQ(eval("QuarryWard.isActive()"), "0");
   EXPECT_EQ(eval("QuarryBolt.isActive()"), "1");

   run("QuarryBook.startAllSpellCooldown();");
   exchange(4);
   book->advanceTime(1.0f);
   drawFrame();
   const ColorI shown = lastPixel(ButtonX + 70, ButtonY + 15);
   S32 frame = -1;
   for (S32 n = 0; n < zphSpellButton::CooldownFrames; n++)
      if (nearColour(shown, cooldownColour(n), 1))
         frame = n;
   EXPECT_GE(frame, 17);
   EXPECT_LE(frame, 19);
   book->advanceTime(1.0f);
   drawFrame();
   EXPECT_TRUE(nearColour(lastPixel(ButtonX + 70, ButtonY + 15), IconRed, 1));
   run("QuarryBolt.delete(); QuarryWard.delete(); QuarryMist.delete();");
}

TEST_F(KitViewOnDisplay, ASpellButtonTellsScriptWhenTheMouseEntersAndLeavesIt)
{
   zphSpellBook* book = ghostOf<zphSpellBook>("QuarryBook");
   ASSERT_NE(book, nullptr);
   run("$quarryHover = \"\";"
       "function QuarryHover::onMouseEnter(%this) { $quarryHover = $quarryHover @ \"enter \" @ %this.isActive() @ \";\"; }"
       "function QuarryHover::onMouseLeave(%this) { $quarryHover = $quarryHover @ \"leave;\"; }"
       "Screen.add(new zphSpellButton(QuarryHover) { profile = ClearProfile; position = \"500 100\"; book_slot = \"0 0\"; });"
       "QuarryHover.onSpellbookChange(" + std::to_string(book->getId()) + ", 0);"
       "Canvas.cursorOn(); Canvas.showCursor();");
   pump(300);
   xdo(windowRelative(ButtonX + 70, ButtonY + 15));
   const U32 start = Platform::getRealMilliseconds();
   while (eval("$quarryHover") == "" && Platform::getRealMilliseconds() - start < 20000)
      pump(50);
   // Highlighted under the mouse: the icon's "_h" image (away from the cursor's own mark).
   drawFrame();
   EXPECT_TRUE(nearColour(lastPixel(ButtonX + 20, ButtonY + 5), ColorI(0, 255, 0), 1));
   xdo(windowRelative(ButtonX - 100, ButtonY + 200));
   while (eval("$quarryHover") == "enter 1;" && Platform::getRealMilliseconds() - start < 20000)
      pump(50);
   EXPECT_EQ(eval("$quarryHover"), "enter 1;leave;");
   run("QuarryHover.delete();");
}

TEST_F(KitViewOnDisplay, AStatusBarOnADisabledKitCameraIsEmpty)
{
   run("new zphCamera(QuarryCam) { dataBlock = QuarryCamData; };"
       "Screen.add(new zphStatusBar(QuarryHealth) { position = \"500 300\"; extent = \"200 20\"; fillColor = \"1 0 0 1\"; });");
   const RectI bar(Point2I(500, 300), Point2I(200, 20));
   run("QuarryHealth.setShape(QuarryBox);");
   drawFrame();
   EXPECT_EQ(countColour(bar, BarFill), 200 * 20);
   run("QuarryHealth.setShape(QuarryCam);");
   drawFrame();
   EXPECT_EQ(eval("QuarryCam.getDamageState()"), "Disabled");
   EXPECT_EQ(countColour(bar, BarFill), 0);
   run("QuarryHealth.delete(); QuarryCam.delete();");
}
} // namespace
