// The terraformer's exchange with the world: registers read from and written into the mission's
// terrain block, height files, pictures, the previews shown in a GuiTerrPreviewCtrl, and the
// local client's camera placed over the result.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "editor/guiTerrPreviewCtrl.h"
#include "editor/terraformer.h"
#include "editor/terraformerScript.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "math/mMathFn.h"
#include "platform/platform.h"
#include "terrain/terrData.h"

namespace
{
// Room for an expanded file name, including its closing zero.
constexpr U32 MaxFileNameLength = 1024;
/// Heights in the terrain's grid are U16 in 1/32 units.
constexpr F32 HeightScale = 32.0f;

/// The control object of the server's connection to the local client.
ShapeBase* localCamera()
{
   // The cast also covers a missing connection. The result is null then, or when nothing is
   // controlled, so callers must test it.
   GameConnection* connection = dynamic_cast<GameConnection*>(NetConnection::getLocalClientConnection());
   return connection ? connection->getControlObject() : nullptr;
}

U16 toGridHeight(F32 height) { return U16(mClamp(mF32ToS32(height * HeightScale), 0, 65535)); }

/// t = (v - min) / (max - min), 0 for a flat range.
F32 normalised(F32 v, F32 min, F32 max) { return max > min ? (v - min) / (max - min) : 0.0f; }

// Adding a half rounds the mix to the nearest step: halfway from 0 to 255 gives 128. The clamp
// comes before the narrowing to a byte.
U8 blendByte(F32 from, F32 to, F32 t) { return U8(mClamp(mF32ToS32(from * (1.0f - t) + to * t + 0.5f), 0, 255)); }

/// Opens a script-named file for writing through the resource manager, so that a later read in
/// the same run finds it; the name is expanded first. False, with an error naming the method,
/// when it cannot be opened.
bool openForWrite(FileStream& stream, const char* method, const char* name)
{
   // A name that cannot be expanded is never opened. The message shows the name as the script gave
   // it, and on success the caller closes the stream.
   char path[MaxFileNameLength];
   if (!Con::expandScriptFilename(path, sizeof(path), name) || !ResourceManager->openFileForWrite(stream, path))
   {
      Con::errorf("Terraformer::%s - unable to open '%s' for writing.", method, name);
      return false;
   }
   return true;
}
} // namespace

// Finds the mission's terrain. A block without a terrain file counts as missing, so callers may
// use getTerrainFile() without testing it. A null caller name keeps the failure silent.
TerrainBlock* terraformerTerrain(const char* warnCaller)
{
   TerrainBlock* block = nullptr;
   if (Sim::findObject("Terrain", block) && block->getTerrainFile())
      return block;
   if (warnCaller)
      Con::warnf("Terraformer::%s - TerrainBlock 'terrain' not found.", warnCaller);
   return nullptr;
}

// Goes from the server's object to the local client's copy of it: the server side of the
// connection knows the object's ghost index, and the client side resolves that index to its own
// object. Null without a local client, or when the terrain is not ghosted to it.
TerrainBlock* terraformerClientCopy(TerrainBlock* serverBlock)
{
   NetConnection* local = NetConnection::getLocalClientConnection();
   NetConnection* client = local ? local->getRemoteConnection() : nullptr;
   if (!client)
      return nullptr;
   const S32 index = local->getGhostIndex(serverBlock);
   return index < 0 ? nullptr : dynamic_cast<TerrainBlock*>(client->resolveGhost(index));
}

// ---- Terrain --------------------------------------------------------------------------------------

bool Terraformer::terrainData(S32 dst)
{
   // Cleared before the checks, so after a failure the register holds zeros and not an earlier
   // picture.
   HeightRegister& reg = *getRegister(dst);
   reg.clear();
   // The copy is square for square, so the register must have the terrain's side exactly.
   if (mBlockSize != TerrainSide)
   {
      Con::errorf("Terraformer::terrainData - invalid blocksize.");
      return false;
   }
   TerrainBlock* block = terraformerTerrain("terrainData");
   if (!block)
      return false;
   // The stored heights are in 1/32 units, hence the factor 0.03125: 3,216 reads as 100.5.
   const TerrainFile& file = *block->getTerrainFile();
   for (S32 y = 0; y < S32(TerrainSide); y++)
      for (S32 x = 0; x < S32(TerrainSide); x++)
         reg.at(x, y) = F32(file.getHeight(x, y)) * 0.03125f;
   return true;
}

bool Terraformer::terrainFile(S32 dst, const char* fileName)
{
   HeightRegister& reg = *getRegister(dst);
   reg.clear();
   if (mBlockSize != TerrainSide)
   {
      Con::errorf("Terraformer::terrainFile - invalid blocksize.");
      return false;
   }
   // The handle must live until the copy is done, since the terrain file is only borrowed from it.
   const ResourceHandle<ResourceInstance> resource(fileName);
   const TerrainFile* file = dynamic_cast<const TerrainFile*>(resource.getObject());
   if (!file)
   {
      Con::errorf("Terraformer::terrainFile - invalid terrain file '%s'.", fileName);
      return false;
   }
   for (S32 y = 0; y < S32(TerrainSide); y++)
      for (S32 x = 0; x < S32(TerrainSide); x++)
         reg.at(x, y) = F32(file->getHeight(x, y)) * 0.03125f;
   return true;
}

// Writes the register into the mission's terrain, its lowest cell at mBaseHeight and its highest
// at mHeightRange above that. Afterwards the grid is rebuilt, the client's view is refreshed and
// the camera is moved clear of the new ground.
bool Terraformer::setTerrain(S32 src)
{
   TerrainBlock* block = terraformerTerrain("setTerrain");
   if (!block)
      return false;
   const HeightRegister& reg = *getRegister(src);
   F32 min, max;
   reg.getMinMax(&min, &max);
   // Register values from 0.2 to 0.7 with a height range of 100 give 200, so 0.45 ends up 50 above
   // the base. A flat register puts the whole terrain at the base height.
   const F32 g = max > min ? mHeightRange / (max - min) : 0.0f;
   // Here the shift is in world units, turned into squares of the block.
   const F32 squareSize = F32(block->getSquareSize());
   // A shift of 64 with squares of 8 reads the register 8 cells further on; what runs over the
   // edge comes in from the other side.
   const F32 sx = mShift.x / squareSize;
   const F32 sy = mShift.y / squareSize;
   TerrainFile& file = *block->getTerrainFile();
   for (S32 y = 0; y < S32(TerrainSide); y++)
      for (S32 x = 0; x < S32(TerrainSide); x++)
      {
         const F32 v = reg.at(mF32ToS32(F32(x) + sx), mF32ToS32(F32(y) + sy));
         file.mHeightMap[TerrainFile::squareIndex(x, y)] = toGridHeight((v - min) * g + mBaseHeight);
      }
   block->buildGridMap();
   // The server's block has no light map: the local client's copy, which shares the heights,
   // is relit, and its derived lighting and the renderer's textures made again from it.
   if (TerrainBlock* client = terraformerClientCopy(block))
   {
      client->relight(ColorF(0.8f, 0.8f, 0.8f, 1.0f), ColorF(0.35f, 0.35f, 0.35f, 1.0f), Point3F(0.5f, 0.5f, -0.5f));
      client->releaseBlendedLighting();
      client->flushTextureCache();
   }
   // The camera keeps its place over the map. A z of 0 is below the clearance setCameraPosition
   // asks for, so it is lifted to 10 above the ground there.
   const ShapeBase* camera = localCamera();
   const Point3F position = camera ? camera->getPosition() : Point3F(0.0f, 0.0f, 0.0f);
   setCameraPosition(position.x, position.y, 0.0f);
   return true;
}

// ---- Files --------------------------------------------------------------------------------------

bool Terraformer::saveHeightField(S32 src, const char* fileName)
{
   // Opened before any work, so a bad name costs nothing.
   FileStream stream;
   if (!openForWrite(stream, "saveHeightField", fileName))
      return false;
   const HeightRegister& reg = *getRegister(src);
   F32 min, max;
   reg.getMinMax(&min, &max);
   // Spreads the heights over 0..mBlockSize, whatever the register's own range. With a block size
   // of 256 the highest cell is stored as 256 * 32 = 8,192, written low byte first as 00 20 in
   // hexadecimal.
   const F32 k = max > min ? F32(mBlockSize) / (max - min) : 0.0f;
   const U32 side = reg.getSide();
   // Here the shift is in squares of the register.
   Vector<U8> bytes(side * side * 2);
   bytes.setSize(side * side * 2);
   U8* out = bytes.address();
   for (U32 i = 0; i < side; i++)
      for (U32 j = 0; j < side; j++)
      {
         const F32 v = reg.at(mF32ToS32(F32(j) + mShift.x), mF32ToS32(F32(i) + mShift.y));
         const U16 height = U16(mClamp(mF32ToS32((v - min) * k * HeightScale), 0, 65535));
         *out++ = U8(height & 0xFF);
         *out++ = U8(height >> 8);
      }
   // The file has no header, only two bytes per cell, row after row. It is closed before the
   // result is reported, so a failed write does not leave it open.
   const bool written = stream.write(bytes.size(), bytes.address());
   stream.close();
   if (!written)
      Con::errorf("Terraformer::saveHeightField - unable to write '%s'.", fileName);
   return written;
}

bool Terraformer::saveGreyscale(S32 src, const char* fileName)
{
   FileStream stream;
   if (!openForWrite(stream, "saveGreyscale", fileName))
      return false;
   GBitmap* bitmap = makePreview(src, true);
   const bool written = bitmap->writePNG(stream);
   // The preview belongs to the caller of makePreview, so it is deleted here whether or not the
   // write worked.
   delete bitmap;
   stream.close();
   if (!written)
      Con::errorf("Terraformer::saveGreyscale - unable to write '%s'.", fileName);
   return written;
}

bool Terraformer::loadGreyscale(S32 dst, const char* fileName)
{
   char path[MaxFileNameLength];
   // A name that cannot be expanded takes the same way out as a file that cannot be loaded.
   ResourceInstance* instance =
      Con::expandScriptFilename(path, sizeof(path), fileName) ? ResourceManager->loadInstance(path) : nullptr;
   GBitmap* bitmap = dynamic_cast<GBitmap*>(instance);
   if (!bitmap)
   {
      // A resource that loaded but is not a picture still has to be freed; deleting null does
      // nothing.
      delete instance;
      Con::errorf("Terraformer::loadGreyscale - unable to load image '%s'.", fileName);
      return false;
   }
   const U32 side = mBlockSize;
   // Refused before the register is touched. From a larger picture only the top left corner of
   // side by side pixels is read.
   if (bitmap->getWidth() < side || bitmap->getHeight() < side)
   {
      delete bitmap;
      Con::errorf("Terraformer::loadGreyscale - image '%s' is smaller than the block size.", fileName);
      return false;
   }
   HeightRegister& reg = *getRegister(dst);
   for (U32 i = 0; i < side; i++)
      for (U32 j = 0; j < side; j++)
      {
         // The bitmap's own colour access reads grey, palette and colour pictures alike; the
         // picture's top row is the register's last.
         ColorI color(0, 0, 0, 255);
         bitmap->getColor(j, side - 1 - i, color);
         // Brightness, with green counting most. The three factors add up to 1/256, so a grey of
         // 128 gives 0.5 and white about 0.996.
         reg.at(S32(j), S32(i)) =
            0.0011679687f * F32(color.red) + 0.0022929688f * F32(color.green) + 0.0004453125f * F32(color.blue);
      }
   delete bitmap;
   return true;
}

// ---- Previews -----------------------------------------------------------------------------------

GBitmap* Terraformer::makePreview(S32 src, bool coloured)
{
   const HeightRegister& reg = *getRegister(src);
   const U32 side = reg.getSide();
   GBitmap* bitmap = new GBitmap(side, side, false, GBitmap::RGB);
   F32 min, max;
   reg.getMinMax(&min, &max);
   for (U32 row = 0; row < side; row++)
      for (U32 x = 0; x < side; x++)
      {
         const F32 v = reg.at(S32(x), S32(side - 1 - row));
         U8* pixel = bitmap->getAddress(S32(x), S32(row));
         if (!coloured)
         {
            // Plain grey shows the values as they are: 0 is black, 1 is white and anything outside
            // is clamped. The coloured form below stretches the register's own range instead.
            pixel[0] = pixel[1] = pixel[2] = U8(mClamp(mF32ToS32(v * 255.0f), 0, 255));
            continue;
         }
         const F32 t = normalised(v, min, max);
         // Above the water the colour runs from black to green with height.
         if (t > mWaterLevel)
         {
            pixel[0] = blendByte(0.0f, 20.0f, t);
            pixel[1] = blendByte(0.0f, 255.0f, t);
            pixel[2] = blendByte(0.0f, 20.0f, t);
         }
         else if (mWaterLevel > 0.0f)
         {
            // Below it the colour runs from black at the bottom to blue at the surface: with water
            // at 0.4, a cell at 0.1 gets a quarter of the blue. The test above keeps a water level
            // of 0 out of this division.
            const F32 depth = t / mWaterLevel;
            pixel[0] = blendByte(0.0f, 20.0f, depth);
            pixel[1] = blendByte(0.0f, 20.0f, depth);
            pixel[2] = blendByte(0.0f, 255.0f, depth);
         }
         else
            pixel[0] = pixel[1] = pixel[2] = 255;
      }
   return bitmap;
}

void Terraformer::preview(const char* controlName, S32 src, bool coloured)
{
   GuiTerrPreviewCtrl* control = nullptr;
   // Without the control no picture is made.
   if (!Sim::findObject(controlName, control))
      return;
   // The picture goes to the texture manager and is not deleted here. The name is the same for
   // each preview.
   TextureObject* texture = TextureManager::registerTexture("tfImage", makePreview(src, coloured), false);
   control->setBitmap(TextureHandle(texture));
}

// ---- Camera -------------------------------------------------------------------------------------

bool Terraformer::getCameraPosition(Point3F* position) const
{
   const ShapeBase* camera = localCamera();
   if (!camera)
   {
      Con::warnf("Terraformer::getCameraPosition: could not get camera.");
      // The position is set even on failure, so the script method can print it without looking at
      // the result.
      position->set(0.0f, 0.0f, 0.0f);
      return false;
   }
   *position = camera->getPosition();
   return true;
}

// Moves the camera without turning it, and lifts it when it would be less than 2 above the
// terrain. Over ground at 50, a z of 51 becomes 60 while 55 stays.
void Terraformer::setCameraPosition(F32 x, F32 y, F32 z)
{
   ShapeBase* camera = localCamera();
   if (!camera)
   {
      Con::warnf("Terraformer::setCameraPosition: could not get camera.");
      return;
   }
   // Heights are asked in block space; over an empty square z stays as given.
   if (TerrainBlock* block = terraformerTerrain())
   {
      // The terrain is asked relative to its own origin, so the world position is shifted first.
      const Point3F origin = block->getPosition();
      F32 height = 0.0f;
      if (block->getHeight(Point2F(x - origin.x, y - origin.y), &height) && z < height + 2.0f)
         z = height + 10.0f;
   }
   // Starts from the present transform and replaces only the position column, which keeps the
   // direction of view.
   MatrixF transform = camera->getTransform();
   transform.setColumn(3, Point3F(x, y, z));
   camera->setTransform(transform);
}

// ---- Script ------------------------------------------------------------------------------------

using TerraformerScript::readFloats;
using TerraformerScript::registerNumber;

ConsoleMethod(Terraformer, terrainData, bool, 3, 3) { return object->terrainData(registerNumber(argv[2])); }

ConsoleMethod(Terraformer, terrainFile, bool, 4, 4) { return object->terrainFile(registerNumber(argv[2]), argv[3]); }

ConsoleMethod(Terraformer, setTerrain, bool, 3, 3) { return object->setTerrain(registerNumber(argv[2])); }

ConsoleMethod(Terraformer, saveHeightField, bool, 4, 4)
{
   return object->saveHeightField(registerNumber(argv[2]), argv[3]);
}

ConsoleMethod(Terraformer, saveGreyscale, bool, 4, 4) { return object->saveGreyscale(registerNumber(argv[2]), argv[3]); }

ConsoleMethod(Terraformer, loadGreyscale, bool, 4, 4) { return object->loadGreyscale(registerNumber(argv[2]), argv[3]); }

// Shows the raw values, so the register should already be within 0..1.
ConsoleMethod(Terraformer, preview, void, 4, 4) { object->preview(argv[2], registerNumber(argv[3]), false); }

// Shows the register stretched to its own range and coloured by the water level.
ConsoleMethod(Terraformer, previewScaled, void, 4, 4) { object->preview(argv[2], registerNumber(argv[3]), true); }

ConsoleMethod(Terraformer, getCameraPosition, const char*, 2, 2)
{
   Point3F position;
   object->getCameraPosition(&position);
   // The text outlives this call in the console's return buffer; a local array would not.
   char* buffer = Con::getReturnBuffer(100);
   Platform::sprintf(buffer, 100, "%g %g %g", position.x, position.y, position.z);
   return buffer;
}

ConsoleMethod(Terraformer, setCameraPosition, void, 4, 5)
{
   // z may be left out. It is then 0, and the camera is lifted to 10 above the terrain where there
   // is any.
   F32 position[3] = {0.0f, 0.0f, 0.0f};
   if (readFloats("setCameraPosition", argv + 2, U32(argc - 2), position))
      object->setCameraPosition(position[0], position[1], position[2]);
}
