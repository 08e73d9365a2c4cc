// TerrainEditor's whole-block operations (mirroring, empty squares under interiors, the
// material-info stack, material names) and its console methods.
#include "editor/terrainEditor.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "editor/terrainActions.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "platform/platform.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "terrain/terrData.h"

#include <cstdio>

namespace
{
/// Where mode's copy puts the source square (x, y).
Point2I mirrorDestination(U32 mode, S32 x, S32 y)
{
   // Modes 4 to 7 reuse the reflections of 0 to 3 with the opposite half as source. Each
   // reflection undoes itself: mode 0 sends (10, 200) to (10, 55), and mode 4 sends (10, 55) back
   // to (10, 200).
   switch (mode & 3)
   {
   case 0:
      return Point2I(x, 255 - y);
   case 1:
      return Point2I(y, x);
   case 2:
      return Point2I(255 - x, y);
   default:
      return Point2I(255 - y, 255 - x);
   }
}

/// Whether square (x, y) is a source of the mode's copy.
bool mirrorSource(U32 mode, S32 x, S32 y)
{
   // The source half and its image share no square except those on a diagonal (modes 1, 3, 5 and
   // 7), and these map to themselves. This is why mirrorTerrain can copy in place: it never reads
   // a square it has already overwritten. A changed bound here must keep that property.
   switch (mode)
   {
   case 0:
      return y >= 128;
   case 1:
      return y >= x;
   case 2:
      return x <= 127;
   case 3:
      return x + y <= 255;
   case 4:
      return y <= 127;
   case 5:
      return x >= y;
   case 6:
      return x >= 128;
   default:
      return x + y >= 255;
   }
}

// Callback for the container search. The key is the caller's vector, and objects that turn out not
// to be an InteriorInstance are passed over.
void collectInterior(SceneObject* object, void* key)
{
   if (InteriorInstance* interior = dynamic_cast<InteriorInstance*>(object))
      static_cast<Vector<InteriorInstance*>*>(key)->push_back(interior);
}
} // namespace

void TerrainEditor::pushMaterialInfo()
{
   TerrainBlock* block = requireBlock("pushMaterialInfo");
   if (!block)
      return;
   const TerrainFile* file = block->getTerrainFile();
   // The entry belongs to the stack until popMaterialInfo copies it back and deletes it.
   MaterialInfo* info = new MaterialInfo;
   for (U32 i = 0; i < TerrainFile::MaterialGroups; i++)
      info->names[i] = file->mMaterialFileName[i];
   Platform::memcpy(info->baseMaterials, file->mBaseMaterialMap, sizeof(info->baseMaterials));
   mMaterialInfos.push_front(info);
}

void TerrainEditor::popMaterialInfo()
{
   TerrainBlock* block = requireBlock("popMaterialInfo");
   if (!block || mMaterialInfos.empty())
      return;
   // Index 0 is the latest push, because pushMaterialInfo adds at the front.
   MaterialInfo* info = mMaterialInfos[0];
   mMaterialInfos.pop_front();
   TerrainFile* file = block->getTerrainFile();
   for (U32 i = 0; i < TerrainFile::MaterialGroups; i++)
      file->mMaterialFileName[i] = info->names[i];
   Platform::memcpy(file->mBaseMaterialMap, info->baseMaterials, sizeof(info->baseMaterials));
   delete info;
   // The grid map is rebuilt once the restored base-material map is in place.
   block->buildGridMap();
}

void TerrainEditor::mirrorTerrain(S32 index)
{
   TerrainBlock* block = requireBlock("mirrorTerrain");
   // A negative index names no mode.
   if (!block || index < 0)
      return;
   mIsDirty = true;
   // Larger numbers wrap round, so 9 acts as mode 1. The negative check has to come first, since
   // the cast would turn -1 into a large number that wraps to mode 7.
   const U32 mode = U32(index) % 8;
   TerrainFile* file = block->getTerrainFile();
   Selection* undo = new Selection;
   for (S32 y = 0; y < 256; y++)
      for (S32 x = 0; x < 256; x++)
      {
         if (!mirrorSource(mode, x, y))
            continue;
         const Point2I to = mirrorDestination(mode, x, y);
         // Squares on the mirror diagonal would be copied onto themselves. Skipping them keeps
         // unchanged points out of the undo set: mode 1 has 32896 source squares but records
         // 32640.
         if (to.x == x && to.y == y)
            continue;
         // The destination's old state has to be read before the three writes below, or undo would
         // restore the mirrored values.
         GridInfo before;
         readGridInfo(to, before);
         undo->insertIfAbsent(before);
         const U32 from = TerrainFile::squareIndex(x, y), dest = TerrainFile::squareIndex(to.x, to.y);
         file->mHeightMap[dest] = file->mHeightMap[from];
         file->mBaseMaterialMap[dest] = file->mBaseMaterialMap[from];
         file->mMaterialMap[dest] = file->mMaterialMap[from];
      }
   // Heights, base materials and flags were written straight into the file's arrays, so the
   // block's derived data is brought up to date once, after the whole copy.
   block->buildGridMap();
   block->updateGridEmptyFlags();
   block->packEmptySquares();
   // The list takes over the set. Redo is emptied because its states were taken from terrain that
   // the mirroring has just replaced.
   pushUndo(mUndoList, undo);
   clearList(mRedoList);
}

// Recomputes the empty flag of all 65536 squares by testing each one's box against the zones of
// each interior's first detail level until one matches. Earlier empty marks are lost wherever no
// interior matches, and no undo set is recorded.
void TerrainEditor::markEmptySquares()
{
   TerrainBlock* block = requireBlock("markEmptySquares");
   if (!block)
      return;
   Vector<InteriorInstance*> interiors;
   // A box this large stands for the whole world, so the search is limited by object type alone.
   const F32 far = 1e9f;
   gServerContainer.findObjectsInBox(Box3F(-far, -far, -far, far, far, far), InteriorObjectType, collectInterior,
                                     &interiors);
   TerrainFile* file = block->getTerrainFile();
   Vector<U16> zones;
   for (S32 x = 0; x < 256; x++)
      for (S32 y = 0; y < 256; y++)
      {
         // A reference into the file's map, so both the clearing and the later marking take effect
         // there directly.
         TerrainFile::Material& material = file->mMaterialMap[TerrainFile::squareIndex(x, y)];
         material.flags = U8(material.flags & ~TerrainFile::EmptySquare);
         Point3F a, b;
         gridPointToWorld(Point2I(x, y), a);
         gridPointToWorld(Point2I(x + 1, y + 1), b);
         block->getWorldTransform().mulP(a);
         block->getWorldTransform().mulP(b);
         // The second corner can be lower than the first, so each axis is sorted: heights 12 and 9
         // give a box from 9 to 12.
         const Box3F box(Point3F(getMin(a.x, b.x), getMin(a.y, b.y), getMin(a.z, b.z)),
                         Point3F(getMax(a.x, b.x), getMax(a.y, b.y), getMax(a.z, b.z)));
         for (InteriorInstance* interior : interiors)
         {
            Interior* detail = interior->getNumDetailLevels() ? interior->getDetailInterior(0) : nullptr;
            if (!detail || detail->getNumZones() == 0)
               continue;
            const Point3F& s = interior->getScale();
            // A zero scale has no inverse, and the divisions below would not give a usable matrix.
            if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f)
               continue;
            // The box is in the block's own space. The combined matrix takes it from there to the
            // world, then into the interior's space, and finally divides out the interior's scale,
            // so a scale of 2 becomes a factor of 0.5.
            MatrixF unscale(true);
            unscale.scale(Point3F(1.0f / s.x, 1.0f / s.y, 1.0f / s.z));
            MatrixF toInterior;
            toInterior.mul(interior->getWorldTransform(), block->getTransform());
            MatrixF matrix;
            matrix.mul(unscale, toInterior);
            // Sized anew for each interior, because findBoxZones receives only a bare address to
            // write to.
            zones.setSize(detail->getNumZones() + 1);
            U32 count = 0;
            detail->findBoxZones(box, matrix, zones.address(), &count);
            if (count == 0)
               continue;
            Con::printf("%d %d", x, y);
            material.flags = U8(material.flags | TerrainFile::EmptySquare);
            // One matching interior is enough, and stopping here prints the square once even where
            // interiors overlap.
            break;
         }
      }
   block->buildGridMap();
   block->updateGridEmptyFlags();
   block->packEmptySquares();
}

// ---- Console methods ------------------------------------------------------------------------------

ConsoleMethod(TerrainEditor, attachTerrain, void, 2, 3) { object->attachTerrain(argc > 2 ? argv[2] : ""); }

ConsoleMethod(TerrainEditor, setBrushType, void, 3, 3) { object->setBrushType(argv[2]); }

ConsoleMethod(TerrainEditor, setBrushSize, void, 4, 4)
{
   object->setBrushSize(Platform::atoi(argv[2]), Platform::atoi(argv[3]));
}

ConsoleMethod(TerrainEditor, getBrushPos, const char*, 2, 2)
{
   // Two 32-bit numbers need at most 11 characters each, so with the space and terminator 24 of
   // the 32 bytes are used.
   char* text = Con::getReturnBuffer(32);
   const Point2I& pos = object->getBrush().getPosition();
   std::snprintf(text, 32, "%d %d", pos.x, pos.y);
   return text;
}

ConsoleMethod(TerrainEditor, setBrushPos, void, 3, 4)
{
   // A script may pass one "x y" string or two arguments. The zeros matter for the first form:
   // "12" alone gives (12, 0).
   Point2I pos(0, 0);
   if (argc == 3)
      std::sscanf(argv[2], "%d %d", &pos.x, &pos.y);
   else
      pos.set(Platform::atoi(argv[2]), Platform::atoi(argv[3]));
   object->getBrush().setGridPosition(pos);
}

ConsoleMethod(TerrainEditor, setAction, void, 3, 3) { object->setCurrentAction(object->findAction(argv[2])); }

ConsoleMethod(TerrainEditor, getActionName, const char*, 3, 3)
{
   const S32 index = Platform::atoi(argv[2]);
   TerrainAction* action = index >= 0 ? object->getAction(U32(index)) : nullptr;
   return action ? action->getName() : "";
}

ConsoleMethod(TerrainEditor, getNumActions, S32, 2, 2) { return S32(TerrainEditor::getActionCount()); }

ConsoleMethod(TerrainEditor, getCurrentAction, const char*, 2, 2) { return object->getCurrentAction()->getName(); }

ConsoleMethod(TerrainEditor, resetSelWeights, void, 3, 3)
{
   Selection& selection = object->getSelection();
   const bool primaryOnly = Platform::atob(argv[2]);
   // The survivors are gathered in a second set because the selection can't be emptied while it is
   // being walked. With the argument true, non-primary points are dropped and the rest stay
   // primary; with false, all points stay and lose their primary mark.
   Selection kept;
   for (const GridInfo& info : selection)
   {
      if (primaryOnly && !info.primarySelect)
         continue;
      GridInfo copy = info;
      copy.weight = 1.0f;
      copy.primarySelect = primaryOnly;
      kept.insert(copy);
   }
   selection.clear();
   for (const GridInfo& info : kept)
      selection.insert(info);
}

ConsoleMethod(TerrainEditor, undo, void, 2, 2) { object->undo(); }

ConsoleMethod(TerrainEditor, redo, void, 2, 2) { object->redo(); }

ConsoleMethod(TerrainEditor, clearSelection, void, 2, 2) { object->getSelection().clear(); }

ConsoleMethod(TerrainEditor, processAction, void, 2, 3)
{
   TerrainAction* action = nullptr;
   if (argc > 2)
   {
      action = object->findAction(argv[2]);
      // An unknown name must stop here, since passing null on would run the current action
      // instead.
      if (!action)
      {
         Con::errorf("TerrainEditor::cProcessAction: invalid action name '%s'.", argv[2]);
         return;
      }
   }
   object->processAction(action);
}

ConsoleMethod(TerrainEditor, buildMaterialMap, void, 2, 2)
{
   if (TerrainBlock* block = object->requireBlock("buildMaterialMap"))
      block->refreshMaterials();
}

ConsoleMethod(TerrainEditor, getNumTextures, S32, 2, 2)
{
   TerrainBlock* block = object->requireBlock("getNumTextures");
   if (!block)
      return 0;
   S32 count = 0;
   // Adds 1 for a slot with a name and 0 for a null or empty one.
   for (StringTableEntry name : block->getTerrainFile()->mMaterialFileName)
      count += name && *name;
   return count;
}

ConsoleMethod(TerrainEditor, getTextureName, const char*, 3, 3)
{
   if (!object->requireBlock("getTextureName"))
      return "";
   TerrainBlock* client = object->clientGhostBlock();
   const S32 index = Platform::atoi(argv[2]);
   if (!client || !client->getTerrainFile() || index < 0 || index > 7)
      return "";
   S32 present = 0;
   // The index counts named slots, not slot numbers: with slots "a", null, "b", index 1 returns
   // "b". The counter advances only on a named slot because the tests before it short-circuit.
   for (StringTableEntry name : client->getTerrainFile()->mMaterialFileName)
      if (name && *name && present++ == index)
         return name;
   return "";
}

ConsoleMethod(TerrainEditor, markEmptySquares, void, 2, 2) { object->markEmptySquares(); }

ConsoleMethod(TerrainEditor, clearModifiedFlags, void, 2, 2)
{
   TerrainBlock* block = object->requireBlock("clearModifiedFlags");
   if (!block)
      return;
   for (TerrainFile::Material& material : block->getTerrainFile()->mMaterialMap)
      material.flags = U8(material.flags & ~TerrainFile::Modified);
}

ConsoleMethod(TerrainEditor, mirrorTerrain, void, 3, 3) { object->mirrorTerrain(Platform::atoi(argv[2])); }

ConsoleMethod(TerrainEditor, pushBaseMaterialInfo, void, 2, 2) { object->pushMaterialInfo(); }

ConsoleMethod(TerrainEditor, popBaseMaterialInfo, void, 2, 2) { object->popMaterialInfo(); }

ConsoleMethod(TerrainEditor, setLoneBaseMaterial, void, 3, 3)
{
   TerrainBlock* block = object->requireBlock("setLoneBaseMaterial");
   if (!block)
      return;
   TerrainFile* file = block->getTerrainFile();
   // Only the first slot's name changes; the other seven stay, while the base-material map is
   // zeroed for every square.
   file->mMaterialFileName[0] = StringTable->insert(argv[2]);
   Platform::memset(file->mBaseMaterialMap, 0, sizeof(file->mBaseMaterialMap));
   block->buildGridMap();
}

ConsoleMethod(TerrainEditor, setTerraformOverlay, void, 3, 3) {}

ConsoleMethod(TerrainEditor, setTerrainMaterials, void, 3, 3)
{
   TerrainBlock* block = object->getTerrainBlock();
   if (!block)
      return;
   // The file is held while its names change.
   const ResourceHandle<TerrainFile> file = block->getFile();
   const char* text = argv[2];
   for (U32 slot = 0; slot < TerrainFile::MaterialGroups; slot++)
   {
      // Each line fills one slot, and an empty line clears it. "a\n\nb" sets slot 0 to "a", slot 1
      // to null, slot 2 to "b" and the remaining five to null.
      const char* end = text;
      while (*end && *end != '\n')
         end++;
      char name[256];
      // Names longer than 255 characters are cut to leave room for the terminator.
      const U32 length = getMin(U32(end - text), U32(sizeof(name) - 1));
      Platform::memcpy(name, text, length);
      name[length] = 0;
      file.getObject()->mMaterialFileName[slot] = length ? StringTable->insert(name, true) : nullptr;
      // Steps over a newline but stays on the terminator, so the remaining slots read empty text
      // rather than memory past the end.
      text = *end ? end + 1 : end;
   }
   if (TerrainBlock* client = object->clientGhostBlock())
      client->refreshMaterials();
}

ConsoleMethod(TerrainEditor, getTerrainMaterials, const char*, 2, 2)
{
   TerrainBlock* block = object->getTerrainBlock();
   if (!block)
      return "";
   // Eight lines of at most 255 characters plus newline take 2048 bytes, and the terminator makes
   // 2049 of the 2056. The offset therefore never passes the end, and size - at can't wrap.
   const U32 size = 8 * 257;
   char* text = Con::getReturnBuffer(size);
   text[0] = 0;
   U32 at = 0;
   for (StringTableEntry name : block->getTerrainFile()->mMaterialFileName)
   {
      // A null name still yields its empty line, which keeps the slot positions when the text is
      // handed back to setTerrainMaterials.
      const S32 written = std::snprintf(text + at, size - at, "%.255s\n", name ? name : "");
      at += written > 0 ? U32(written) : 0;
   }
   return text;
}
