// The client-side adapters over a local connection (the datablocks pass through their network
// form in place, so what the client plays is what arrived): the GUI controller's progress text,
// a kit progress bar's fraction and its errors, its control deleted while it runs; the camera
// puppet's release of a kit camera; a server alone keeping none of the client-side adapters;
// and the camera shake's and the clip's numbers.
#include "kitTest.h"

#include "zph/ce/zphGuiData.h"
#include "zph/ce/zphPhraseEffectData.h"
#include "zph/ea/zphEA_Anim.h"
#include "zph/ea/zphEA_Camera.h"
#include "zph/ea/zphEA_Gui.h"
#include "zph/zphCamera.h"
#include "zph/zphEffectVector.h"
#include "zph/zphEffectron.h"
#include "zph/zphProgressBars.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Each test declares its datablocks in script, starts an effectron on the server and steps the
// returned ghost by hand with advanceTime, so effect time moves by exactly the amounts given and
// not by a clock.
class ClientAdapterTest : public KitTest
{
protected:
   /// Starts the effectron on the server of a zoned-in local client and returns its ghost.
   zphEffectron* startOnClient(const char* effectron) { return startOnLocalClient(effectron, mStarted); }
   void TearDown() override
   {
      // The pointer clears itself when its object is deleted, so a test that has already deleted
      // its effectron is not followed by a second delete. The effectron goes before the base
      // fixture takes down its own part.
      if (mStarted)
         mStarted->deleteObject();
      KitTest::TearDown();
   }
   // The server's effectron; startOnClient fills it through the reference it passes on. The ghost
   // that the tests hold is a different object.
   SimObjectPtr<zphEffectron> mStarted;
};

TEST_F(ClientAdapterTest, TheGuiControllerShowsProgressAndHidesAtTheEnd)
{
   run(R"(
new GuiControlProfile(ProgProfile) { fontType = "Arial"; };
new GuiTextCtrl(ProgText) { profile = ProgProfile; visible = false; };
datablock zphGuiControllerData(Prog) { controlName = "ProgText"; };
datablock zphEffectWrapperData(WProg) { effect = Prog; lifetime = 4; };
datablock zphEffectronData(ProgFx) { duration = 4; addEffect = WProg; };
)");
   zphEffectron* ghost = startOnClient("ProgFx");
   ASSERT_NE(ghost, nullptr);
   // A step of zero seconds is enough to start the effect: the control was declared hidden and is
   // visible after it.
   ghost->advanceTime(0.0f);
   EXPECT_EQ(eval("ProgText.isVisible()"), "1");
   ghost->advanceTime(1.0f);
   // One second of a lifetime of 4 gives 1 / 4 = 0.25, written as the control's text.
   EXPECT_EQ(eval("ProgText.getValue()"), "0.25");
   // Twelve half seconds bring the total to 7, well past the lifetime. The text has to end at 1
   // and not run on to 7 / 4 = 1.75.
   for (int step = 0; step < 12; step++)
      ghost->advanceTime(0.5f);
   EXPECT_EQ(eval("ProgText.getValue()"), "1");
   EXPECT_EQ(eval("ProgText.isVisible()"), "0");
}

TEST_F(ClientAdapterTest, TheGuiControllerDrivesAKitProgressBarByItsFraction)
{
   run(R"(
new zphSpellCastBar(ProgBar) { visible = false; };
datablock zphGuiControllerData(ProgB) { controlName = "ProgBar"; };
datablock zphEffectWrapperData(WProgB) { effect = ProgB; lifetime = 4; };
datablock zphEffectronData(ProgBFx) { duration = 4; addEffect = WProgB; };
)");
   zphSpellCastBar* bar = dynamic_cast<zphSpellCastBar*>(Sim::findObject("ProgBar"));
   // The bar is read through its C++ type, so the test checks the fraction the controller handed
   // over and not a printed text.
   ASSERT_NE(bar, nullptr);
   zphEffectron* ghost = startOnClient("ProgBFx");
   ASSERT_NE(ghost, nullptr);
   ghost->advanceTime(0.0f);
   EXPECT_FLOAT_EQ(bar->getProgress(), 0.0f);
   ghost->advanceTime(1.0f);
   EXPECT_FLOAT_EQ(bar->getProgress(), 0.25f);
   // The bar's fraction also ends at 1 after 7 seconds, and the controller hides the bar as it
   // does a text control.
   for (int step = 0; step < 12; step++)
      ghost->advanceTime(0.5f);
   EXPECT_FLOAT_EQ(bar->getProgress(), 1.0f);
   EXPECT_EQ(eval("ProgBar.isVisible()"), "0");
   run("ProgBar.delete();");
}

TEST_F(ClientAdapterTest, TheGuiControllerSurvivesItsControlDeletedMidEffect)
{
   run(R"(
new GuiControlProfile(ProgProfile) { fontType = "Arial"; };
new GuiTextCtrl(ProgText) { profile = ProgProfile; visible = false; };
datablock zphGuiControllerData(Prog) { controlName = "ProgText"; };
datablock zphEffectWrapperData(WProg) { effect = Prog; lifetime = 4; };
datablock zphEffectronData(ProgFx) { duration = 4; addEffect = WProg; };
)");
   zphEffectron* ghost = startOnClient("ProgFx");
   ASSERT_NE(ghost, nullptr);
   // The full second starts the controller and gives it one update, so it is already working on
   // the control when the script deletes it.
   ghost->advanceTime(1.0f);
   run("ProgText.delete();");
   // These steps cover the remaining updates and the effect's end, where the controller would set
   // the value and hide the control; neither may reach the freed object.
   for (int step = 0; step < 12; step++)
      ghost->advanceTime(0.5f);
   EXPECT_EQ(eval("isObject(ProgText)"), "0");
}

TEST_F(ClientAdapterTest, TheGuiControllerSaysWhatItLacks)
{
   // Both faulty controllers sit in one effectron, so the test also shows that the failed start of
   // the first does not keep the second from starting and reporting its own error.
   run(R"(
new GuiTextCtrl(ProgText) {};
datablock zphGuiControllerData(NoName) { controlName = ""; preservePosition = true; };
datablock zphGuiControllerData(Missing) { controlName = "NoSuchControl"; };
datablock zphEffectWrapperData(WNoName) { effect = NoName; lifetime = 1; };
datablock zphEffectWrapperData(WMissing) { effect = Missing; lifetime = 1; };
datablock zphEffectronData(BadFx) { duration = 1; addEffect = WNoName; addEffect = WMissing; };
)");
   zphEffectron* ghost = startOnClient("BadFx");
   ASSERT_NE(ghost, nullptr);
   // The errors come from ea_start, so a step has to run before anything is printed.
   ghost->advanceTime(0.1f);
   EXPECT_TRUE(printed("zphEA_GuiController::ea_start() -- empty control name."));
   EXPECT_TRUE(printed("zphEA_GuiController::ea_start() -- failed to find control \"NoSuchControl\"."));
}

struct ShakeCase
{
   F32 distance;
   F32 radius;
   F32 scale;
};

// The expected values fit 1 / (1 + 10 * distance / radius) squared. At 5 of 10 that is 1 / (1 +
// 5)^2 = 1 / 36, and 2.5 of 5 gives the same, since the ratio alone counts. At the radius itself
// the scale is still 1 / 121 and not zero.
TEST(CameraShakeScaleTest, FallsWithTheSquareOfTheDistanceWithinTheRadius)
{
   const ShakeCase cases[] = {{5, 10, 1.0f / 36}, {0, 10, 1}, {10, 10, 1.0f / 121}, {2.5f, 5, 1.0f / 36}};
   for (const ShakeCase& row : cases)
      EXPECT_FLOAT_EQ(zphEA_CameraShake::amplitudeScale(row.distance, row.radius), row.scale) << row.distance;
}

struct ClipCase
{
   const char* name;
   F32 lifeElapsed;
   F32 length;
   F32 offset;
   F32 rate;
   F32 position;
};

TEST(AnimClipPositionTest, StartsWhereTheOffsetAndTheLifeSay)
{
   // Forward, the start is the fraction left of offset + life / length: 0.5 + 1.5 / 2 = 1.25 gives
   // 0.25. Backward it is counted from the end: 1 - 0.25 = 0.75. A clip of zero length leaves the
   // life out, so nothing is divided by zero.
   const ClipCase cases[] = {
      {"HalfWayIntoTheClipsOwnLength", 0, 2, 0.5f, 1, 0.5f},
      {"BackwardFromTheEnd", 0, 2, 0.25f, -1, 0.75f},
      {"LifeWrapsAroundTheLength", 3, 2, 0, 1, 0.5f},
      {"ZeroLengthIsTheOffsetModOne", 5, 0, 1.25f, 1, 0.25f},
      {"OffsetAndLifePastTheEndWrap", 1.5f, 2, 0.5f, 1, 0.25f},
   };
   // The position is compared with a tolerance because the division and the wrap may round.
   for (const ClipCase& row : cases)
      EXPECT_NEAR(zphEA_AnimClip::clipPosition(row.lifeElapsed, row.length, row.offset, row.rate), row.position, 1e-6f)
         << row.name;
}
} // namespace

namespace
{
TEST_F(ClientAdapterTest, APeersTriggerCommandOnlyReadsOnTheClient)
{
   run(R"X(
datablock zphConsoleMessageData(Quiet) { message = ""; };
datablock zphEffectWrapperData(WQuiet) { effect = Quiet; lifetime = 1; };
datablock zphPhraseEffectData(Cmd) { triggerMask = 1; onTriggerCommand = "$ran = $ran + 1"; addEffect = WQuiet; };
datablock zphEffectWrapperData(WCmd) { effect = Cmd; lifetime = 10; };
datablock zphEffectronData(CmdFx) { duration = 10; addEffect = WCmd; };
$ran = 0;
)X");
   // The datablock as a remote client holds it: read from its network form.
   zphPhraseEffectData* data = dynamic_cast<zphPhraseEffectData*>(Sim::findObject("Cmd"));
   ASSERT_NE(data, nullptr);
   std::vector<U8> bytes(4096);
   BitStream out(bytes.data(), S32(bytes.size()));
   data->packData(&out);
   BitStream in(bytes.data(), S32(bytes.size()));
   // The datablock is read back into itself, so the name "Cmd" still finds it and the effectron
   // started below uses the form that came from a peer.
   data->unpackData(&in);
   char error[256] = "";
   ASSERT_TRUE(data->preload(false, error)) << error;
   ASSERT_TRUE(data->isCommandFromPeer());

   zphEffectron* ghost = startOnClient("CmdFx");
   ASSERT_NE(ghost, nullptr);
   // Client frames and server ticks alternate so that the phrase effect is running on both sides
   // before the trigger comes.
   for (int frame = 0; frame < 3; frame++)
   {
      ghost->advanceTime(0.032f);
      mStarted->processTick(nullptr);
   }
   // Bit 0 is the one that triggerMask = 1 selects.
   mStarted->setTriggerBit(0);
   for (int tick = 0; tick < 3; tick++)
      mStarted->processTick(nullptr);
   // The server has already seen the bit in its own ticks; the packets now take it to the ghost,
   // and the frames after them let the client's side react.
   exchange(4);
   for (int frame = 0; frame < 3; frame++)
      ghost->advanceTime(0.032f);
   // Server and client share one script interpreter here, so both would count in the same
   // variable. 1 means that the server ran the command once and the client did not; 2 would mean
   // that both did.
   EXPECT_EQ(eval("$ran"), "1");
   // The refusal is printed once although the client runs three frames after the bit arrived.
   EXPECT_EQ(countPrinted("onTriggerCommand \"$ran = $ran + 1\" -- refused: only reads, arithmetic and listed "
                          "functions run on a client"),
             1u);
}
} // namespace

namespace
{
TEST(GuiControllerPlacementTest, CentresOnThePointInIntegerHalves)
{
   struct Row
   {
      Point3F point;
      Point2I extent;
      Point2I position;
   };
   // Point and half extent are both cut to integers before subtracting: 100 - 15 = 85 and 50 - 10
   // = 40. The last row tells the order apart: 3 - 3 / 2 is 2 in integers, while 3 - 1.5 cut
   // afterwards would be 1. The z value has no part in it.
   const Row rows[] = {
      {Point3F(100.7f, 50.2f, 0.5f), Point2I(31, 20), Point2I(85, 40)}, // halves 15 and 10
      {Point3F(320, 240, 0.1f), Point2I(64, 64), Point2I(288, 208)},
      {Point3F(5.9f, 3, 0), Point2I(1, 3), Point2I(5, 2)},
   };
   for (const Row& row : rows)
      EXPECT_EQ(zphEA_GuiController::centredAt(row.point, row.extent), row.position) << row.point.x;
}
} // namespace

namespace
{
// A camera puppet that lets a client's kit camera go tells it so: a camera in third-person mode
// counts one more release (a snap to its subject at its next step); one that flies counts none.
TEST_F(ClientAdapterTest, ACameraPuppetsEndCountsAReleaseOnlyOnAThirdPersonKitCamera)
{
   run(R"(
datablock zphCameraData(PupCamData) { category = "kit"; };
new zphCamera(PupCam) { dataBlock = PupCamData; };
datablock zphCameraPuppetData(PupView) { cameraSpec = "caster"; };
datablock zphEffectWrapperData(WPupView) { effect = PupView; lifetime = 1; };
datablock zphEffectronData(PupViewFx) { duration = 1; addEffect = WPupView; };
)");
   zphCamera* camera = dynamic_cast<zphCamera*>(Sim::findObject("PupCam"));
   ASSERT_NE(camera, nullptr);
   // Kit cameras reach clients only while the editor is on; the test sends this one so.
   camera->onEditorEnable();
   // The camera has to be ghosted whatever the client sees, or the index lookup below finds
   // nothing.
   run("PupCam.setScopeAlways();");
   for (const bool thirdPerson : {true, false})
   {
      // The text goes into the script call as further arguments, binding PupCam to the name
      // "caster" that the puppet's cameraSpec asks for.
      zphEffectron* ghost = startOnClient("PupViewFx, PupCam, \"caster\"");
      ASSERT_NE(ghost, nullptr);
      // The server's index for the camera is resolved on the client's connection to reach the
      // client's copy. A negative index means that it was not ghosted and must not be resolved.
      const S32 index = mServer->getGhostIndex(camera);
      zphCamera* clientCamera = index < 0 ? nullptr : dynamic_cast<zphCamera*>(mClient->resolveGhost(index));
      ASSERT_NE(clientCamera, nullptr);
      // The mode is set on the client's copy before the effect's first step, so the puppet finds
      // the camera in that mode when it takes hold.
      if (thirdPerson)
         clientCamera->enterThirdPerson();
      else
         clientCamera->enterFly();
      ghost->advanceTime(0.1f);
      // The counter is read after the puppet has started, so the difference below belongs to its
      // end alone.
      const S32 before = clientCamera->getSnapCounter();
      // Three more seconds take the effect past its lifetime of 1 and through its end.
      for (int step = 0; step < 6; step++)
         ghost->advanceTime(0.5f);
      EXPECT_EQ(clientCamera->getSnapCounter(), before + (thirdPerson ? 1 : 0)) << thirdPerson;
      // The server's camera stays at 1 in both rounds: the release is counted on the client's copy
      // and does not reach the original.
      EXPECT_EQ(camera->getSnapCounter(), 1) << thirdPerson;
      // The next round starts a new effectron into the same pointer, so this one has to go first;
      // otherwise nothing would delete it.
      mStarted->deleteObject();
   }
}
} // namespace

namespace
{
// A server with no client keeps only the adapters that run on a server: of an effectron holding
// a two-second damage and four client-side kinds, its phrase holds the damage alone, and the GUI
// control the controller would show stays hidden.
TEST_F(ClientAdapterTest, AServerAloneKeepsNoClientAdapter)
{
   run(R"(
new GuiControl(QuarryPanel) { visible = false; };
datablock zphDamageData(AloneHit) { label = "alone"; directDamageRepeats = 3; };
datablock zphCameraShakeData(AloneShake) { radius = 20; };
datablock zphGuiControllerData(AlonePanel) { controlName = "QuarryPanel"; preservePosition = true; };
datablock zphGuiTextData(AloneWords) { text = "Quarry words"; };
datablock zphFootSwitchData(AloneSteps) { overrideSounds = true; };
datablock zphEffectWrapperData(WAloneHit) { effect = AloneHit; lifetime = 2; };
datablock zphEffectWrapperData(WAloneShake) { effect = AloneShake; lifetime = 2; };
datablock zphEffectWrapperData(WAlonePanel) { effect = AlonePanel; lifetime = 2; };
datablock zphEffectWrapperData(WAloneWords) { effect = AloneWords; lifetime = 2; };
datablock zphEffectWrapperData(WAloneSteps) { effect = AloneSteps; lifetime = 2; };
datablock zphEffectronData(AloneFx) { duration = 2; addEffect = WAloneHit; addEffect = WAloneShake;
   addEffect = WAlonePanel; addEffect = WAloneWords; addEffect = WAloneSteps; };
)");
   // startEffectron hands back the new object as script text, which findObject turns into the
   // object again. A failed start gives null and is caught by the assertion.
   mStarted = dynamic_cast<zphEffectron*>(Sim::findObject(eval("startEffectron(AloneFx)").c_str()));
   ASSERT_NE(mStarted.getObject(), nullptr);
   // Advancing by zero runs the events already due without moving simulation time.
   Sim::advanceTime(0);
   const Vector<zphEffectWrapper*>* wrappers = nullptr;
   // The phrase appears after some ticks, so the loop waits for it, at most 20 times. It stops at
   // once when the list is there, since the vector belongs to the phrase and must be read while
   // that lives.
   for (int tick = 0; tick < 20 && !wrappers; tick++)
   {
      mStarted->processTick(nullptr);
      if (zphPhrase* phrase = mStarted->getPhrase())
         wrappers = phrase->getCurrentEffects()->getWrappers();
   }
   ASSERT_NE(wrappers, nullptr);
   std::vector<std::string> classes;
   for (zphEffectWrapper* wrapper : *wrappers)
      classes.push_back(wrapper->getClassName());
   // Comparing the whole list catches a client adapter that was kept as well as a damage that is
   // missing.
   EXPECT_EQ(classes, std::vector<std::string>{"zphEA_Damage"});
   EXPECT_EQ(eval("QuarryPanel.isVisible()"), "0");
   run("QuarryPanel.delete();");
}
} // namespace
