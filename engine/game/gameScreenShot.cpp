// Screenshots and panoramas of the canvas. A picture is read from the back buffer after the
// canvas has drawn its frame and before the swap (the front buffer of a virtual display reads
// black), one RGB byte triple per pixel with no row padding, and the rows are reversed since
// GL gives the bottom row first. Names come from script: they pass the path check, and a
// panorama's "%s-%d.png" names are refused when they do not fit.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/vector.h"
#include "dgl/gBitmap.h"
#include "game/game.h"
#include "gui/core/guiCanvas.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "sim/sceneObject.h"

namespace
{
const U32 MaxFileName = 1024;

/// The back buffer's picture at the canvas's extent, top row first.
GBitmap* readBackBuffer()
{
   const Point2I extent = Canvas->getExtent();
   const U32 width = U32(getMax(extent.x, 1));
   const U32 height = U32(getMax(extent.y, 1));
   GBitmap* bitmap = new GBitmap(width, height, false, GBitmap::RGB);
   U8* bits = bitmap->getWritableBits();
   glPixelStorei(GL_PACK_ALIGNMENT, 1);
   glReadBuffer(GL_BACK);
   glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGB, GL_UNSIGNED_BYTE, bits);
   const U32 rowBytes = width * 3;
   Vector<U8> row(rowBytes);
   row.setSize(rowBytes);
   for (U32 top = 0, bottom = height - 1; top < bottom; top++, bottom--)
   {
      U8* a = bits + top * rowBytes;
      U8* b = bits + bottom * rowBytes;
      Platform::memcpy(row.address(), a, rowBytes);
      Platform::memcpy(a, b, rowBytes);
      Platform::memcpy(b, row.address(), rowBytes);
   }
   return bitmap;
}

/// Opens the file for the picture (and the directories it lies in); false with the console
/// line when it cannot.
bool openPicture(FileStream& file, const char* fileName)
{
   if (!Platform::isSafePath(fileName) || !Platform::createPath(fileName) || !file.open(fileName, FileStream::Write))
   {
      Con::printf("Failed to open file '%s'.", fileName);
      return false;
   }
   return true;
}
} // namespace

bool GameWriteFrame(const char* fileName, const char* format)
{
   if (!Canvas)
   {
      Con::errorf("screenShot - there is no canvas to capture");
      return false;
   }
   FileStream file;
   if (!openPicture(file, fileName))
      return false;
   GBitmap* bitmap = readBackBuffer();
   const bool written = Platform::strcmp(format, "JPEG") == 0 ? bitmap->writeJPEG(file) : bitmap->writePNG(file);
   delete bitmap;
   file.close();
   if (ResourceManager)
      ResourceManager->addCreatedPath(fileName);
   return written;
}

ConsoleFunction(screenShot, void, 3, 3)
{
   if (!Canvas)
   {
      Con::errorf("screenShot - there is no canvas to capture");
      return;
   }
   Canvas->renderFrame(false, false);
   GameWriteFrame(argv[1], argv[2]);
}

ConsoleFunction(panoramaScreenShot, void, 3, 3)
{
   if (!Canvas)
   {
      Con::errorf("panoramaScreenShot - there is no canvas to capture");
      return;
   }
   const S32 count = Platform::atoi(argv[2]);
   CameraQuery query;
   if (!GameProcessCameraQuery(&query))
      return;
   SimObjectPtr<SceneObject> camera = dynamic_cast<SceneObject*>(query.object);
   if (camera.isNull())
      return;
   const F32 step = query.fov * 0.75f;
   const S32 first = -(count / 2);
   for (S32 i = 0; i < count && !camera.isNull(); i++)
   {
      char name[MaxFileName];
      const S32 length = Platform::sprintf(name, sizeof(name), "%s-%d.png", argv[1], i);
      if (length < 0 || U32(length) >= sizeof(name))
      {
         Con::errorf("panoramaScreenShot - the name %s is too long", argv[1]);
         return;
      }
      MatrixF transform = query.cameraMatrix;
      transform.mul(MatrixF(Point3F(0.0f, 0.0f, F32(first + i) * step)));
      camera->setTransform(transform);
      Canvas->renderFrame(false, false);
      if (!GameWriteFrame(name, "PNG"))
         return;
      Canvas->swapBuffers();
   }
}
