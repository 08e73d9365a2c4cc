// What the video layer tells the game about its textures: the first activation (and the first
// after Video::destroy) ends with a resurrect, so textures made before any window reach the new
// context; a context torn down by a mode change is preceded by a kill and followed by a
// resurrect; Video::destroy kills before the device goes.
#include "platform/gameInterface.h"
#include "videoTestConsole.h"

namespace
{
/// A game object that records the texture calls in order; it stops being the game object when
/// it goes.
class TextureCallGame : public GameInterface
{
public:
   ~TextureCallGame() override { Game = nullptr; }
   void textureKill() override { calls.push_back("kill"); }
   void textureResurrect() override { calls.push_back("resurrect"); }
   std::vector<std::string> calls;
};

using TextureHookTest = VideoTest;
} // namespace

TEST_F(TextureHookTest, FirstActivationResurrectsAndDestroyKills)
{
   TextureCallGame game;
   useModes({{800, 600, 32}, {1024, 768, 32}, {1024, 768, 16}});
   startWindowed(800, 600);
   EXPECT_EQ(game.calls, std::vector<std::string>{"resurrect"});

   // A new depth in full screen rebuilds the window and its context.
   game.calls.clear();
   ASSERT_TRUE(Video::setScreenMode(1024, 768, 32, true));
   ASSERT_TRUE(Video::setScreenMode(1024, 768, 16, true));
   EXPECT_EQ(game.calls, (std::vector<std::string>{"kill", "resurrect"}));

   game.calls.clear();
   Video::destroy();
   EXPECT_EQ(game.calls, std::vector<std::string>{"kill"});

   // After destroy the next activation is a first one again.
   game.calls.clear();
   startWindowed(800, 600);
   EXPECT_EQ(game.calls, std::vector<std::string>{"resurrect"});
}
