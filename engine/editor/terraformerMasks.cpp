// The terraformer's texture masks (registers of weights, normally 0..1, made from noise, height,
// slope or water and shaped by a curve) and the painting of the terrain's materials from them.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "console/stringUnit.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "dgl/materialList.h"
#include "editor/filterCurve.h"
#include "editor/terraformer.h"
#include "editor/terraformerScript.h"
#include "math/mMathFn.h"
#include "platform/platform.h"
#include "terrain/terrData.h"

namespace
{
// Sizes the per-square arrays in setMaterials, so the number of different names is checked against
// it before a name is stored.
constexpr U32 MaterialSlots = TerrainFile::MaterialGroups;
/// A material whose weight is below this share of its square's total is dropped there.
constexpr F32 MaterialCut = 0.15f;
/// The test picture: this many pixels per register cell, 2,048 pixels a side.
constexpr U32 PicturePixelsPerCell = 8;
// 2,048 pixels at 8 a cell cover cells 0 to 255. Change the two constants together, or the picture
// covers a different part of the masks.
constexpr U32 PictureSide = 2048;

void applyCurve(HeightRegister& reg, const FilterCurve& curve)
{
   F32* values = reg.values();
   for (U32 i = 0; i < reg.getCellCount(); i++)
      values[i] = curve.getValue(values[i]);
}

/// The material's picture: the first texture of the material list of that name, or (as the
/// terrain's blender reads its material names) the picture of that name. Null when there is none.
GBitmap* loadMaterialBitmap(const char* name)
{
   // The name is tried as a material list first. A resource of another kind, or none, fails the
   // cast and the name is then used as a picture name.
   const ResourceHandle<ResourceInstance> resource(name);
   if (MaterialList* list = dynamic_cast<MaterialList*>(resource.getObject()))
   {
      // A list without a first name ends the search; the list's own name is not tried as a
      // picture.
      const char* first = list->getMaterialName(0);
      if (!first)
         return nullptr;
      char path[1024];
      // Texture names in a list are relative to the list's directory: directory "a/b" and texture
      // "grass" give "a/b/grass". Without a directory the bare name is used.
      const char* dir = resource.getFilePath();
      Platform::sprintf(path, sizeof(path), "%s%s%s", dir ? dir : "", dir ? "/" : "", first);
      return TextureManager::loadBitmapInstance(path);
   }
   return TextureManager::loadBitmapInstance(name);
}

/// The colour of a material picture at a pixel, repeated over its size; black without one.
ColorI materialColor(const GBitmap* bitmap, U32 x, U32 y)
{
   // Opaque black is the answer when the picture is missing, so callers may pass null.
   ColorI color(0, 0, 0, 255);
   // The size test also keeps the remainders below from dividing by zero.
   if (bitmap && bitmap->getWidth() && bitmap->getHeight())
      bitmap->getColor(x % bitmap->getWidth(), y % bitmap->getHeight(), color);
   return color;
}
} // namespace

// Multiplies the mask cell by cell by another register, so a 0 there removes the material and a 1
// leaves it. It runs last in each mask method, after the curve, so the second register's values
// are used as they are. With distort off that register is not even looked up.
void Terraformer::distortMask(HeightRegister& mask, bool distort, S32 distortion)
{
   if (!distort)
      return;
   const HeightRegister& by = *getRegister(distortion);
   for (U32 i = 0; i < mask.getCellCount(); i++)
      mask.values()[i] *= by.values()[i];
}

void Terraformer::maskFBm(S32 dst, F32 frequency, F32 roughness, S32 seed, const FilterCurve& curve, bool distort,
                          S32 distortion)
{
   // Three octaves of noise. The sum can be negative and has no fixed range, so it is scaled to
   // 0..1 in place before the curve sees it.
   fBm(dst, frequency, roughness, 3, seed);
   scale(dst, dst, 0.0f, 1.0f);
   HeightRegister& mask = *getRegister(dst);
   applyCurve(mask, curve);
   distortMask(mask, distort, distortion);
}

// Weights by relative height: the source's lowest cell becomes 0 and its highest 1, and the curve
// turns that into a weight. In a source from 100 to 300, a cell at 150 reaches the curve as 0.25.
// The source keeps its values unless it is also the destination.
void Terraformer::maskHeight(S32 src, S32 dst, const FilterCurve& curve, bool distort, S32 distortion)
{
   scale(src, dst, 0.0f, 1.0f);
   HeightRegister& mask = *getRegister(dst);
   applyCurve(mask, curve);
   distortMask(mask, distort, distortion);
}

// A hard mask, 1 under water and 0 above it. The water level is a fraction of the source's height
// range, which is why the source is normalised first: with level 0.25 and heights 100 to 300,
// cells up to 150 get 1.
void Terraformer::maskWater(S32 src, S32 dst, bool distort, S32 distortion)
{
   scale(src, dst, 0.0f, 1.0f);
   HeightRegister& mask = *getRegister(dst);
   // A cell exactly at the water level counts as water.
   for (U32 i = 0; i < mask.getCellCount(); i++)
      mask.values()[i] = mask.values()[i] <= mWaterLevel ? 1.0f : 0.0f;
   distortMask(mask, distort, distortion);
}

// Weights by steepness. Each cell takes its largest height difference to a neighbour, turns it
// into an angle as a share of 90 degrees, raises that to the power 1.5 and passes it through the
// curve.
void Terraformer::maskSlope(S32 src, S32 dst, const FilterCurve& curve, bool distort, S32 distortion)
{
   const HeightRegister& source = *getRegister(src);
   F32 min, max;
   source.getMinMax(&min, &max);
   // World units per register unit; a flat source has no slope.
   const F32 c = max > min ? mHeightRange / (max - min) : 0.0f;
   // The result is built in scratch and copied at the end. If source and destination are the same
   // register, writing directly would feed finished slopes into the neighbourhoods of later cells.
   HeightRegister& slopes = *getScratch(0);
   const U32 side = source.getSide();
   for (U32 y = 0; y < side; y++)
      for (U32 x = 0; x < side; x++)
      {
         F32 n[9];
         mNeighbours.read(source, x, y, n);
         F32 e = 0.0f;
         for (U32 k = 0; k < 9; k++)
         {
            // Corner neighbours are √2 times as far away, so their difference is divided by √2 to
            // compare with the others: 14.14 across a corner counts as about 10. The cell itself
            // (k = 4) gives 0 and cannot win.
            const bool corner = k == 0 || k == 2 || k == 6 || k == 8;
            const F32 difference = corner ? mFabs(n[k] - n[4]) * 0.70711f : mFabs(n[k] - n[4]);
            e = getMax(e, difference);
         }
         // Rise over run, with both in world units. The factor is 2/π, so a quarter turn becomes
         // 1: a rise equal to the square's width is 45 degrees and gives 0.5, which the power on
         // the next line lowers to about 0.354.
         const F32 angle = mAtan(e * c, mMetresPerSquare) * 0.6366197723675814f;
         slopes.at(S32(x), S32(y)) = curve.getValue(mPow(angle, 1.5f));
      }
   HeightRegister& mask = *getRegister(dst);
   mask.copyFrom(slopes);
   distortMask(mask, distort, distortion);
}

// Multiplies the listed masks cell by cell, so a cell keeps weight only where each of them has
// some: 0.5 and 0.8 give 0.4, and a single 0 gives 0. An empty list gives a register of zeros.
void Terraformer::mergeMasks(const Vector<S32>& masks, S32 dst)
{
   // The product grows in scratch, so the destination may be one of the masks in the list.
   HeightRegister& product = *getScratch(0);
   if (masks.empty())
      product.clear();
   else
      product.copyFrom(*getRegister(masks[0]));
   // Starts at the second mask, the first being copied in already.
   for (U32 m = 1; m < masks.size(); m++)
   {
      const HeightRegister& factor = *getRegister(masks[m]);
      for (U32 i = 0; i < product.getCellCount(); i++)
         product.values()[i] *= factor.values()[i];
   }
   getRegister(dst)->copyFrom(product);
}

// Paints the client's terrain from pairs of mask and material name, matched by position. The
// refusals come before the first change to the terrain, so a false return leaves the old painting
// in place.
bool Terraformer::setMaterials(const Vector<S32>& masks, const Vector<const char*>& names)
{
   if (masks.size() != names.size())
   {
      Con::errorf("Terraformer::setMaterials - %u masks and %u material names: one name is needed per mask.",
                  masks.size(), names.size());
      return false;
   }
   // A smaller block is accepted, and its masks repeat over the terrain because register
   // coordinates wrap around.
   if (mBlockSize > TerrainSide)
   {
      Con::errorf("Terraformer::setMaterials - the block size %u is above the terrain's %u.", mBlockSize, TerrainSide);
      return false;
   }
   // The server's block serves to find the client's copy, which is the one painted. The lookup
   // prints its own warning when there is no terrain.
   TerrainBlock* server = terraformerTerrain("setMaterials");
   if (!server)
      return false;
   TerrainBlock* client = terraformerClientCopy(server);
   if (!client)
   {
      Con::errorf("Terraformer::setMaterials - the terrain has no copy on a local client.");
      return false;
   }

   // Equal names, without case, share a slot; slots in order of first appearance.
   const char* slotNames[MaterialSlots];
   U32 slotCount = 0;
   // The size given here only reserves room; entries arrive by push_back, one per name, so
   // slotOf[i] is the slot of masks[i]. The names "Grass Rock grass" give slots 0, 1, 0.
   Vector<U32> slotOf(masks.size());
   for (const char* name : names)
   {
      U32 slot = 0;
      // stricmp returns 0 for equal names, which ends the search at the matching slot.
      while (slot < slotCount && Platform::stricmp(slotNames[slot], name))
         slot++;
      if (slot == slotCount)
      {
         // Tested before the store below, which would otherwise run past the end of slotNames.
         if (slotCount == MaterialSlots)
         {
            Con::errorf("maximum number of DML Material Exceeded");
            return false;
         }
         slotNames[slotCount++] = name;
      }
      slotOf.push_back(slot);
   }

   client->setMaterialNames(slotCount, slotNames);
   TerrainFile& file = *client->getTerrainFile();
   // The maps of unused slots are fetched too: the loop below writes 0 into them, which clears
   // what an earlier painting left there.
   U8* alphaMaps[MaterialSlots];
   for (U32 k = 0; k < MaterialSlots; k++)
      alphaMaps[k] = file.getMaterialAlphaMap(k);
   // Looked up once here instead of once per mask in each square.
   Vector<const HeightRegister*> maskRegisters(masks.size());
   for (S32 number : masks)
      maskRegisters.push_back(getRegister(number));

   for (S32 y = 0; y < S32(TerrainSide); y++)
      for (S32 x = 0; x < S32(TerrainSide); x++)
      {
         // Weights are gathered per slot, so masks that share a material name add up.
         F32 weights[MaterialSlots] = {};
         F32 total = 0.0f;
         F32 largest = 0.0f;
         U8 baseSlot = 0;
         for (U32 i = 0; i < maskRegisters.size(); i++)
         {
            const F32 value = maskRegisters[i]->at(x, y);
            // Negative (and undefined) weights add nothing.
            const F32 weight = value > 0.0f ? value : 0.0f;
            weights[slotOf[i]] += weight;
            total += weight;
            // The base material follows the largest single mask, not the largest slot sum. The
            // comparison is strict, so the earlier mask wins a tie, and slot 0 stays when no mask
            // is positive.
            if (value > largest)
            {
               largest = value;
               baseSlot = U8(slotOf[i]);
            }
         }
         // A square no mask claims is given wholly to slot 0. This also keeps the sum that is
         // divided by below from being 0.
         if (maskRegisters.empty() || total == 0.0f)
         {
            weights[0] = 1.0f;
            total = 1.0f;
         }
         // Drops the faint materials and shares their part among the rest. Weights 0.6, 0.3 and
         // 0.1 total 1; the last is below 0.15 and goes, and the others are divided by 0.9, giving
         // about 170 and 85 of 255. A share of exactly the cut stays.
         F32 kept[MaterialSlots];
         F32 keptTotal = 0.0f;
         for (U32 k = 0; k < MaterialSlots; k++)
         {
            kept[k] = weights[k] < total * MaterialCut ? 0.0f : weights[k];
            keptTotal += kept[k];
         }
         // When every material falls below the cut (seven or more equal shares) the weights
         // stay as they were.
         const F32* use = keptTotal > 0.0f ? kept : weights;
         const F32 sum = keptTotal > 0.0f ? keptTotal : total;
         const U32 index = TerrainFile::squareIndex(x, y);
         for (U32 k = 0; k < MaterialSlots; k++)
            alphaMaps[k][index] = U8(mClamp(mF32ToS32(use[k] * 255.0f / sum), 0, 255));
         file.mBaseMaterialMap[index] = baseSlot;
      }
   client->buildGridMap();
   client->refreshMaterials();
   // The picture is an optional extra: a failure to write it is printed but does not change the
   // result of this method.
   if (Con::getBoolVariable("$terrainTestBmp", false))
      writeMaterialPicture(masks, names);
   return true;
}

// Draws the blended materials into terrain.png. It works from the masks directly, without the
// slots and the cut of setMaterials, and relies on that method's check that there is one name per
// mask.
void Terraformer::writeMaterialPicture(const Vector<S32>& masks, const Vector<const char*>& names)
{
   const U32 count = masks.size();
   Vector<GBitmap*> pictures(count);
   Vector<const HeightRegister*> maskRegisters(count);
   for (U32 i = 0; i < count; i++)
   {
      // The pictures belong to this method and are deleted below. A missing one stays in the list
      // as null, so the indices keep matching the masks, and is drawn black.
      pictures.push_back(loadMaterialBitmap(names[i]));
      maskRegisters.push_back(getRegister(masks[i]));
   }
   GBitmap picture(PictureSide, PictureSide, false, GBitmap::RGB);
   // Reserving is not enough here: the weights are assigned by index, so the size must be set too.
   Vector<F32> weights(count);
   weights.setSize(count);
   for (U32 py = 0; py < PictureSide; py++)
      for (U32 px = 0; px < PictureSide; px++)
      {
         // Splits a pixel into its cell and the position inside it: pixel 13 is in cell 1 at 5/8,
         // so fx is 0.625. The 7 and the 0.125 below hold only for 8 pixels per cell.
         const S32 cx = S32(px / PicturePixelsPerCell), cy = S32(py / PicturePixelsPerCell);
         const F32 fx = F32(px & 7) * 0.125f, fy = F32(py & 7) * 0.125f;
         F32 total = 0.0f;
         for (U32 i = 0; i < count; i++)
         {
            // The cell beyond the last row and column is the first again.
            const HeightRegister& mask = *maskRegisters[i];
            const F32 top = mask.at(cx, cy) + (mask.at(cx + 1, cy) - mask.at(cx, cy)) * fx;
            const F32 bottom = mask.at(cx, cy + 1) + (mask.at(cx + 1, cy + 1) - mask.at(cx, cy + 1)) * fx;
            const F32 b = top + (bottom - top) * fy;
            // Squaring sharpens the borders between materials: 0.75 and 0.25 become 0.5625 and
            // 0.0625, which are shares of 0.9 and 0.1.
            weights[i] = b * b;
            total += weights[i];
         }
         U8* pixel = picture.getAddress(S32(px), S32(py));
         // Written as a negation so that an undefined total ends up here as well as 0, and neither
         // reaches the division below. Such a pixel shows the first material, or black when there
         // is none.
         if (!(total > 0.0f))
         {
            const ColorI color = materialColor(count ? pictures[0] : nullptr, px, py);
            pixel[0] = color.red;
            pixel[1] = color.green;
            pixel[2] = color.blue;
            continue;
         }
         S32 sum[3] = {0, 0, 0};
         for (U32 i = 0; i < count; i++)
         {
            const F32 k = weights[i] / total;
            const ColorI color = materialColor(pictures[i], px, py);
            sum[0] += mF32ToS32(F32(color.red) * k + 0.5f);
            sum[1] += mF32ToS32(F32(color.green) * k + 0.5f);
            sum[2] += mF32ToS32(F32(color.blue) * k + 0.5f);
         }
         // The rounded shares may add up to one above 255.
         for (U32 c = 0; c < 3; c++)
            pixel[c] = U8(mClamp(sum[c], 0, 255));
      }
   for (GBitmap* bitmap : pictures)
      delete bitmap;
   FileStream stream;
   // The picture is encoded only if the file opened; either failure gives the same message.
   if (!stream.open("terrain.png", FileStream::Write) || !picture.writePNG(stream))
      Con::errorf("Terraformer::setMaterials - unable to write the test picture terrain.png.");
}

// ---- Script ------------------------------------------------------------------------------------

using TerraformerScript::readFloats;
using TerraformerScript::registerNumber;

namespace
{
// Reads register numbers from one space-separated argument. Empty words are skipped, so doubled
// separators add no entry; nameList skips them in the same way, which keeps masks and names
// paired.
Vector<S32> registerList(const char* text)
{
   Vector<S32> numbers;
   const S32 count = StringUnit::getUnitCount(text, StringUnit::WordSeparators);
   for (S32 i = 0; i < count; i++)
   {
      const char* word = StringUnit::getUnit(text, i, StringUnit::WordSeparators);
      if (*word)
         numbers.push_back(registerNumber(word));
   }
   return numbers;
}

Vector<const char*> nameList(const char* text)
{
   Vector<const char*> names;
   const S32 count = StringUnit::getUnitCount(text, StringUnit::WordSeparators);
   for (S32 i = 0; i < count; i++)
   {
      const char* word = StringUnit::getUnit(text, i, StringUnit::WordSeparators);
      // The string table's pointer is stored instead of the word's own, so that a name stays valid
      // after the next word is read.
      if (*word)
         names.push_back(StringTable->insert(word, true));
   }
   return names;
}
} // namespace

// Script arguments start at argv[2]. Frequency and roughness are checked first, and when either is
// not finite the register is left untouched.
ConsoleMethod(Terraformer, maskFBm, void, 9, 9)
{
   F32 values[2];
   if (readFloats("maskFBm", argv + 3, 2, values))
      object->maskFBm(registerNumber(argv[2]), values[0], values[1], Platform::atoi(argv[5]), FilterCurve(argv[6]),
                      Platform::atob(argv[7]), registerNumber(argv[8]));
}

ConsoleMethod(Terraformer, maskHeight, bool, 7, 7)
{
   object->maskHeight(registerNumber(argv[2]), registerNumber(argv[3]), FilterCurve(argv[4]), Platform::atob(argv[5]),
                      registerNumber(argv[6]));
   return true;
}

ConsoleMethod(Terraformer, maskSlope, bool, 7, 7)
{
   object->maskSlope(registerNumber(argv[2]), registerNumber(argv[3]), FilterCurve(argv[4]), Platform::atob(argv[5]),
                     registerNumber(argv[6]));
   return true;
}

// There is no curve argument, so the flag and its register come one place earlier than in the two
// methods above.
ConsoleMethod(Terraformer, maskWater, bool, 6, 6)
{
   object->maskWater(registerNumber(argv[2]), registerNumber(argv[3]), Platform::atob(argv[4]),
                     registerNumber(argv[5]));
   return true;
}

// The masks are a single argument, as in mergeMasks("1 2 3", 4).
ConsoleMethod(Terraformer, mergeMasks, bool, 4, 4)
{
   object->mergeMasks(registerList(argv[2]), registerNumber(argv[3]));
   return true;
}

// Both lists are single arguments paired by position, as in setMaterials("1 2", "grass rock").
ConsoleMethod(Terraformer, setMaterials, bool, 4, 4)
{
   return object->setMaterials(registerList(argv[2]), nameList(argv[3]));
}
