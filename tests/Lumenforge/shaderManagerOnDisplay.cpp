// The shader kit's parameters against the driver: a linked program made current through the
// manager takes named parameters of one to four floats, a name it lacks is dropped, nothing is
// set without a current program, and the screen copy holds the frame drawn before it.
#include "../platform/glWindowTest.h"
#include "Lumenforge/shaderKitRenderState.h"
#include "Lumenforge/shaderManager.h"

namespace
{
using ShaderManagerOnDisplayTest = GLWindowTest;

/// A program whose fragment colour is the sum of its four parameters.
GLhandleARB linkProgram()
{
   const char* source = "uniform float One; uniform vec2 Two; uniform vec3 Three; uniform vec4 Four;\n"
                        "void main() { gl_FragColor = vec4(One) + vec4(Two, 0, 0) + vec4(Three, 0) + Four; }\n";
   const GLhandleARB shader = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
   glShaderSourceARB(shader, 1, &source, nullptr);
   glCompileShaderARB(shader);
   const GLhandleARB program = glCreateProgramObjectARB();
   glAttachObjectARB(program, shader);
   glLinkProgramARB(program);
   GLint linked = 0;
   glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
   return linked ? program : 0;
}

F32 uniform(GLhandleARB program, const char* name, U32 component)
{
   GLfloat values[4] = {};
   glGetUniformfvARB(program, glGetUniformLocationARB(program, name), values);
   return values[component];
}
} // namespace

TEST_F(ShaderManagerOnDisplayTest, TheCurrentProgramTakesNamedParameters)
{
   ASSERT_TRUE(gGLCaps.shaderObjects && gGLCaps.fragmentShader);
   const GLhandleARB program = linkProgram();
   ASSERT_NE(program, 0u);

   // Without a current program the values go nowhere.
   ShaderManager::setParameter1f("One", 9.0f);
   EXPECT_EQ(uniform(program, "One", 0), 0.0f);

   ShaderManager::bindShader(program);
   EXPECT_EQ(ShaderManager::getCurrentShader(), program);
   ShaderManager::setParameter1f("One", 0.25f);
   ShaderManager::setParameter2f("Two", 0.5f, 0.75f);
   ShaderManager::setParameter3f("Three", 1, 2, 3);
   ShaderManager::setParameter4f("Four", 4, 5, 6, 7);
   ShaderManager::setParameter1f("Missing", 1.0f);
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
   EXPECT_EQ(uniform(program, "One", 0), 0.25f);
   EXPECT_EQ(uniform(program, "Two", 1), 0.75f);
   EXPECT_EQ(uniform(program, "Three", 2), 3.0f);
   EXPECT_EQ(uniform(program, "Four", 3), 7.0f);
   ShaderManager::unbindShader();
   EXPECT_EQ(ShaderManager::getCurrentShader(), 0u);
   glDeleteObjectARB(program);
}

TEST_F(ShaderManagerOnDisplayTest, TheScreenCopyHoldsTheFrameDrawnBeforeIt)
{
   glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
   glClear(GL_COLOR_BUFFER_BIT);
   ShaderKitRenderState::copyScreen();
   ShaderKitRenderState::bindScreenCopy(0);
   GLint width = 0;
   glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
   EXPECT_EQ(width, Size);
   std::vector<U8> texels(Size * Size * 4);
   glPixelStorei(GL_PACK_ALIGNMENT, 1);
   glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
   EXPECT_EQ(texels[1], 255);
   EXPECT_EQ(texels[0], 0);
   glBindTexture(GL_TEXTURE_2D, 0);
   ShaderKitRenderState::releaseScreenCopy();
}
