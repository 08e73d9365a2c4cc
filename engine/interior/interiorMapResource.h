// InteriorMapResource: the resource of a ".map" brush file, the text format in which level
// editors save a building as entities (key/value pairs) holding convex brushes, each brush a
// list of faces given by three points on its plane, a texture name and the texture axes. The
// resource manager makes one with the ".map" create function; InteriorMap objects draw it.
//
// Faces come in two axis forms, chosen by the first face of the file: bracketed axes
// ("[ ux uy uz uo ] [ vx vy vz vo ] rotation scaleX scaleY") or shift, rotation and scale
// projected from the face's nearest base axis. Brush primitives, the form of later editors
// (a second parenthesised block after the points), refuse the whole file; patches are skipped.
//
// The file is outside input (servers hand maps out): a brush of more than MaxBrushPlanes faces,
// a number that is not finite, or a face that cannot be read makes its brush invalid (a
// message at load), and invalid brushes take no part in rays, convexes or drawing.
#pragma once

#include "collision/convexBrush.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "core/vector.h"

class Stream;
class Tokenizer;

class InteriorMapResource : public ResourceInstance
{
public:
   enum : U32
   {
      MaxBrushPlanes = 256,
   };

   /// The axis form of the file's faces, decided by its first face.
   enum TexGenFormat : U32
   {
      FormatUndecided = 0,
      FormatBracketed = 1,
      FormatShiftRotateScale = 2,
      FormatBrushPrimitives = 3, ///< refused
   };

   struct Entity
   {
      StringTableEntry className;
      Vector<StringTableEntry> keys;
      Vector<StringTableEntry> values;
   };

   InteriorMapResource();
   ~InteriorMapResource() override;
   InteriorMapResource(const InteriorMapResource&) = delete;
   InteriorMapResource& operator=(const InteriorMapResource&) = delete;

   /// The ".map" create function: the file parsed and its brushes built; null when refused.
   static ResourceInstance* create(Stream& stream);

   bool load(Stream& stream);
   /// One entity, the tokenizer on its "{"; afterwards the current token is its "}".
   bool parseEntity(Tokenizer& toker);
   /// The index of a texture name (ignoring case); -1 when not listed.
   S32 getTextureIndex(const char* name) const;
   /// The index of the name, appended when new.
   U32 addTexture(const char* name);
   /// The value of the entity's key (ignoring case); null when absent.
   static const char* getEntityValue(const Entity* entity, const char* key);

   Vector<Entity*> mEntities;
   Vector<StringTableEntry> mTextureNames;
   Vector<ConvexBrush*> mBrushes;
   U32 mTexGenFormat = FormatUndecided;
   F32 mGeometryScale = 1.0f;
   bool mTextureCoordsFixed = false; ///< set once an InteriorMap turned the planes into texels
   bool mBrushesScaled = false;      ///< set once an InteriorMap applied the geometry scale
   U32 mNextBrushId = 0;
   Entity* mWorldSpawn = nullptr;

private:
   bool parseMap(Tokenizer& toker);
   bool parseBrush(Tokenizer& toker, U32 type);
   /// One face, the tokenizer on its first "("; false only for brush primitives.
   bool parseFace(Tokenizer& toker, ConvexBrush* brush);
   void addDefaultWorldSpawn();
   /// Builds every brush, numbers them and prints the message of each that did not build.
   void processBrushes();
};
