// Feeds arbitrary pictures to the terraformer's loadGreyscale through the resource manager, as a
// script names a file: the first byte picks the format (PNG, JPEG, GIF, BMP, DBM or BM8 by its
// extension), the rest are the file's bytes. A picture that loads must give every cell of the
// register a luminance in 0..1; any other must be refused.
#include "fuzzScratch.h"

#include "console/simManager.h"
#include "dgl/gBitmap.h"
#include "editor/terraformer.h"

#include <cmath>

namespace
{
const char* const Names[] = {"fuzzPictures/p.png", "fuzzPictures/p.jpg", "fuzzPictures/p.gif",
                             "fuzzPictures/p.bmp", "fuzzPictures/p.dbm", "fuzzPictures/p.bm8"};
constexpr U32 NameCount = sizeof(Names) / sizeof(Names[0]);

Terraformer* setUp()
{
   fuzzSimSetup();
   ResourceManager->registerExtension(".png", constructBitmapPNG);
   ResourceManager->registerExtension(".jpg", constructBitmapJPEG);
   ResourceManager->registerExtension(".gif", constructBitmapGIF);
   ResourceManager->registerExtension(".bmp", constructBitmapBMP);
   ResourceManager->registerExtension(".dbm", constructBitmapDBM);
   ResourceManager->registerExtension(".bm8", constructBitmapBM8);
   std::filesystem::create_directories("fuzzPictures");
   for (const char* name : Names)
   {
      fuzzWriteFile(name, nullptr, 0);
      ResourceManager->addCreatedPath(name);
   }
   Terraformer* terraformer = new Terraformer;
   terraformer->registerObject();
   // A small block: the picture's top-left 16 x 16 pixels are read.
   terraformer->setTerrainInfo(16, 8, 100, 300, 0);
   return terraformer;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static Terraformer* sTerraformer = setUp();
   if (size < 1)
      return 0;
   const char* name = Names[data[0] % NameCount];
   fuzzWriteFile(name, data + 1, size - 1);
   HeightRegister& reg = *sTerraformer->getRegister(0);
   reg.clear();
   if (!sTerraformer->loadGreyscale(0, name))
      return 0;
   for (U32 i = 0; i < reg.getCellCount(); i++)
      if (!(reg.values()[i] >= 0.0f && reg.values()[i] < 1.0f))
         __builtin_trap();
   return 0;
}
