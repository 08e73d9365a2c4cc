// Shared by the tests that draw: a hidden 64x64 SDL window made once per suite under Xvfb (the
// software rasteriser), and per test the GL binding loaded, a fresh context made current and the
// extensions detected. Pixels are read from the back buffer before any swap.
#pragma once

#include "glTestConsole.h"
#include "platform/glApi.h"
#include <SDL.h>

class GLWindowTest : public GLConsoleTest
{
protected:
   static constexpr int Size = 64; // window width and height in pixels

   static void SetUpTestSuite()
   {
      ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
      SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      sWindow = SDL_CreateWindow("gl test", 0, 0, Size, Size, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
      ASSERT_NE(sWindow, nullptr) << SDL_GetError();
   }

   static void TearDownTestSuite()
   {
      SDL_DestroyWindow(sWindow);
      SDL_Quit();
   }

   void SetUp() override
   {
      GLConsoleTest::SetUp();
      ASSERT_TRUE(GLBinding::loadLibraries(GLBinding::GLLibraryName, GLBinding::GLULibraryName));
      mContext = wglCreateContext(sWindow);
      ASSERT_NE(mContext, nullptr) << SDL_GetError();
      ASSERT_TRUE(wglMakeCurrent(sWindow, mContext));
      ASSERT_TRUE(GLBinding::detectExtensions());
      glViewport(0, 0, Size, Size);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
   }

   void TearDown() override
   {
      wglMakeCurrent(sWindow, nullptr);
      wglDeleteContext(mContext);
      GLConsoleTest::TearDown();
   }

   static inline SDL_Window* sWindow = nullptr;
   GLContextHandle mContext = nullptr;
};
