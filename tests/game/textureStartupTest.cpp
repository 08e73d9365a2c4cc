// The program's start-up makes the texture manager and the material property map: headless, the
// texture functions run without a GL call, and addMaterialMapping finds its map object.
#include "programRun.h"
#include <gtest/gtest.h>

TEST(TextureStartup, MaterialMapExistsAndTextureFunctionsRunWithoutAWindow)
{
   const ProgramRun run = runProgram({{"QMV/main.cs",
                                       "echo(\"map \" @ isObject(MaterialPropertyMap));\n"
                                       "echo(\"mapped \" @ addMaterialMapping(\"stone\", \"sound: 3\"));\n"
                                       "setOpenGLMipReduction(9);\n"
                                       "setOpenGLAnisotropy(0.5);\n"
                                       "setOpenGLTextureCompressionHint(\"GL_NICEST\");\n"
                                       "flushTextureCache();\n"
                                       "echo(\"holds \" @ clearTextureHolds());\n"
                                       "quit();\n"}});
   EXPECT_EQ(run.status, 0);
   EXPECT_TRUE(containsInOrder(run.log, {"map 1\n", "mapped 1\n", "holds 0\n"})) << run.log;
   EXPECT_EQ(run.log.find("Could not load this GL function"), std::string::npos) << run.log;
}
