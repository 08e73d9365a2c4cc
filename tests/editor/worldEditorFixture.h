// The world editor's test fixture: the editor test world with the six cursors, three small
// handle pictures written into the scratch directory and an editor named "Editor" that echoes
// its selection callbacks.
#pragma once

#include "editorTestFixture.h"

#include "core/fileStream.h"
#include "dgl/gBitmap.h"
#include "editor/worldEditor.h"

#include <string>

class WorldEditorTest : public EditorTest
{
protected:
   void SetUp() override
   {
      EditorTest::SetUp();
      run("new GuiCursor(EditorHandCursor); new GuiCursor(EditorRotateCursor); new GuiCursor(EditorMoveCursor);"
          "new GuiCursor(EditorArrowCursor); new GuiCursor(DefaultCursor);");
      for (const char* name : {"select", "default", "locked"})
         writeHandle(at(std::string(name) + ".png"));
   }

   /// A 4 x 4 picture of one colour.
   static void writeHandle(const std::string& path)
   {
      GBitmap bitmap(4, 4, false, GBitmap::RGBA);
      for (U32 i = 0; i < 16; i++)
      {
         U8* pixel = bitmap.getWritableBits() + i * 4;
         pixel[0] = 10, pixel[1] = 200, pixel[2] = 30, pixel[3] = 255;
      }
      FileStream stream;
      ASSERT_TRUE(stream.open(path.c_str(), FileStream::Write));
      ASSERT_TRUE(bitmap.writePNG(stream));
      stream.close();
      ResourceManager->addCreatedPath(path.c_str());
   }

   /// The editor's declaration with its handle pictures in the scratch directory.
   std::string editorDeclaration(const std::string& name = "Editor", const std::string& extra = "") const
   {
      return "new WorldEditor(" + name + ") { profile = GuiDefaultProfile; extent = \"800 600\"; selectHandle = \"" +
             at("select.png") + "\"; defaultHandle = \"" + at("default.png") + "\"; lockedHandle = \"" +
             at("locked.png") + "\"; " + extra + " };";
   }

   /// The editor, with callbacks that echo "event name size".
   WorldEditor* makeEditor()
   {
      run(editorDeclaration() +
          "function Editor::onSelect(%this, %id) { echo(\"select \" @ %id.getName() SPC %this.getSelectionSize()); }"
          "function Editor::onUnSelect(%this, %id) { echo(\"unselect \" @ %id.getName() SPC %this.getSelectionSize()); }"
          "function Editor::onClearSelection(%this) { echo(\"clear \" @ %this.getSelectionSize()); }");
      return find<WorldEditor>("Editor");
   }

   /// A scene object at a position, registered under the name.
   static SceneObject* makeObject(const char* name, const char* position)
   {
      return find<SceneObject>(
         eval(std::string("new SceneObject(") + name + ") { position = \"" + position + "\"; }").c_str());
   }
};
