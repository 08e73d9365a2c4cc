// Fixture of the control tests: a windowless canvas showing a screen the test builds from
// script, a language table for a mod, images registered under file names so that controls
// load them without files, and silent sounds on OpenAL's null output.
#pragma once

#include "../audioConfig.h"
#include "guiTestFixture.h"
#include "../printedLines.h"
#include "audio/audio.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/gFont.h"
#include "i18n/lang.h"

#include <fstream>
#include <memory>
#include <vector>

class GuiControlsTest : public GuiTest
{
protected:
   void TearDown() override
   {
      if (mAudioOpen)
         Audio::shutdownDriver();
      mImages.clear();
      GuiTest::TearDown();
   }

   /// Opens the audio layer on OpenAL's null output (once per test) and defines an audio
   /// profile of that name: half a second of 16-bit mono silence at 8000 Hz. Each sound that
   /// starts then adds one to Audio::getSourceCount.
   void makeSilentSound(const std::string& profileName)
   {
      if (!mAudioOpen)
      {
         useAudioConfig("alsoft-null.conf");
         const U32 dataBytes = 8000;
         auto u32 = [](U32 v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
         auto u16 = [](U16 v) { return std::string{char(v), char(v >> 8)}; };
         std::ofstream(mScratch + "/silence.wav", std::ios::binary)
            << "RIFF" + u32(36 + dataBytes) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(8000) + u32(16000) +
                  u16(2) + u16(16) + "data" + u32(dataBytes) + std::string(dataBytes, '\0');
         ResourceManager->setModPathsFromText(mScratch.c_str());
         ASSERT_TRUE(Audio::initDriver());
         ASSERT_TRUE(Audio::isActive());
         mAudioOpen = true;
         run("datablock AudioDescription(SilenceDescription) { volume = 1; };");
      }
      run("datablock AudioProfile(" + profileName + ") { filename = \"" + mScratch +
          "/silence.wav\"; description = SilenceDescription; preload = true; };");
   }

   /// Runs the script, then shows the control named "Screen" on a new canvas.
   GuiCanvas* show(const std::string& script)
   {
      run(script);
      GuiCanvas* canvas = makeCanvas();
      canvas->setContent(find("Screen"));
      return canvas;
   }

   /// A language table for the mod whose strings are the texts, ids from 0.
   static void makeLangTable(const char* mod, std::initializer_list<const char*> texts)
   {
      LangFile* file = new LangFile("test");
      for (const char* text : texts)
         file->addString(text);
      LangTable* table = new LangTable;
      table->registerObject();
      table->setCurrentLanguage(table->addLanguage(file));
      char name[256];
      Lang::buildModVariableName(name, sizeof(name), mod);
      Con::setIntVariable(name, S32(table->getId()));
   }

   /// An image that loads under the name for the rest of the test, when asked for with the
   /// same texture type and clamping (the cache keeps them apart).
   void registerImage(const char* name, U32 width, U32 height, TextureHandleType type, bool clamp = true)
   {
      GBitmap* bitmap = new GBitmap(width, height, false, GBitmap::RGBA);
      mImages.push_back(std::make_unique<TextureHandle>(name, bitmap, type, clamp));
   }

   /// A left press at the first point, moves to the others with the button held, the release
   /// at the last.
   static void pressMoveRelease(GuiCanvas* canvas, const std::vector<Point2I>& path)
   {
      moveTo(canvas, path.front().x, path.front().y);
      const InputEvent down = buttonEvent(0, MakeAction);
      canvas->processInputEvent(&down);
      for (size_t i = 1; i < path.size(); i++)
         moveTo(canvas, path[i].x, path[i].y);
      const InputEvent up = buttonEvent(0, BreakAction);
      canvas->processInputEvent(&up);
   }

   static void rightClick(GuiCanvas* canvas)
   {
      const InputEvent down = buttonEvent(1, MakeAction);
      const InputEvent up = buttonEvent(1, BreakAction);
      canvas->processInputEvent(&down);
      canvas->processInputEvent(&up);
   }

   /// A profile bitmap of `count` pieces of the size in one row below a separator row, each
   /// followed by a separator column.
   void registerPieces(const char* name, U32 count, U32 pieceWidth, U32 pieceHeight)
   {
      const U32 width = count * (pieceWidth + 1);
      GBitmap* bitmap = new GBitmap(width, pieceHeight + 2, false, GBitmap::RGBA);
      for (U32 y = 0; y < pieceHeight + 2; y++)
         for (U32 x = 0; x < width; x++)
         {
            const bool separator = y == 0 || y == pieceHeight + 1 || x % (pieceWidth + 1) == pieceWidth;
            U8* p = bitmap->getAddress(S32(x), S32(y));
            p[0] = separator ? 255 : 0;
            p[1] = separator ? 0 : 200;
            p[2] = 0;
            p[3] = 255;
         }
      mImages.push_back(std::make_unique<TextureHandle>(name, bitmap, TexBitmapKeep));
   }

   static GFont* fontOf(GuiControl* control)
   {
      GuiControlProfile* profile = control->getControlProfile();
      return profile ? profile->mFont.getObject() : nullptr;
   }

private:
   std::vector<std::unique_ptr<TextureHandle>> mImages;
   bool mAudioOpen = false;
};

/// The control tests that also read what the console printed.
class GuiControlsPrintTest : public GuiControlsTest, protected PrintedLines
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      start();
   }

   void TearDown() override
   {
      stop();
      GuiControlsTest::TearDown();
   }
};
