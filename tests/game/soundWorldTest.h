// The fixture of the tests that hear a client world: the client scene graph, the shape reader,
// the player's variables, the sound tests' tone in the scratch folder (as "tone440.wav") and the
// null output device, which plays sounds, so that a played sound leaves a source behind.
#pragma once

#include "../audioConfig.h"
#include "shapeWorldTest.h"
#include "audio/audio.h"
#include "game/player.h"
#include "sceneGraph/sceneGraph.h"
#include "ts/tsShape.h"
#include <cstdlib>
#include <filesystem>

class SoundWorldTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      SceneGraphWorld::create();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      Player::bindVariables();
      // The sound first: copying a shape makes the scratch folder the mod path, which the
      // resource manager reads then.
      std::filesystem::copy_file(std::string(VELMAR_TEST_DATA) + "/sounds/tone440.wav", at("tone440.wav"),
                                 std::filesystem::copy_options::overwrite_existing);
      useAudioConfig("alsoft-null.conf");
      ASSERT_TRUE(Audio::initDriver());
   }

   /// The end of a test: the connections go, then the objects the script deletes and every
   /// object left outside a group (the emitters ghosts leave to die out), all before the scene
   /// graphs they are in; then the audio.
   void endWorld(const std::string& deletions)
   {
      closeLocalGame(mClient, mServer);
      run(deletions);
      deleteGrouplessObjects();
      SceneGraphWorld::destroy();
      ShapeWorldTest::TearDown();
      Audio::shutdownDriver();
   }
};
