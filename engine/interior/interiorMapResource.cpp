/*
 * Reads a map in two stages: parsing collects entities, brushes and texture names, then
 * processBrushes builds the geometry. Control goes down from parseMap through parseEntity and
 * parseBrush to parseFace, all sharing one tokenizer whose current token each level leaves for the
 * next. mTexGenFormat is shared too: a face sets it, and the callers test it to stop at brush
 * primitives. That form and a file that cannot be opened are the two cases that fail the load; a
 * bad face only marks its brush, which stays in the list with its message.
 */
#include "interior/interiorMapResource.h"

#include "console/console.h"
#include "core/stream.h"
#include "core/tokenizer.h"
#include "math/mMathFn.h"
#include "platform/platform.h"

#include <cmath>
#include <cstdlib>

namespace
{
const char* const Quake3Message =
   "The latest Quake 3 format is incompatible with this version of Kelbrand. Please use an older format.";
const char* const BadPointsMessage =
   "This brush was exported improperly with badly formed plane points. Please validate the brushes in your "
   "modelling tool before export.";
const char* const NotFiniteMessage = "This brush holds a number that is not finite.";
const char* const BadFaceMessage = "This brush has a face that could not be read.";
const char* const TooManyPlanesMessage = "This brush has more than 256 planes.";

/// Reads the next token; true when one was read (an empty quoted token counts).
bool nextToken(Tokenizer& toker, bool crossLines)
{
   // The token text is tested first, so a last token that ends right at the end of the file still
   // counts as read.
   toker.advanceToken(crossLines);
   return toker.getToken()[0] != 0 || !toker.endOfFile();
}

bool isToken(const Tokenizer& toker, const char* text)
{
   return Platform::strcmp(toker.getToken(), text) == 0;
}

/// The brush type of an entity class; -1 for classes that hold no brushes.
S32 brushTypeOf(const char* className)
{
   // The position in this list is the brush type, so the order matters: "detail" gives 1 and
   // "trigger" gives 4. InteriorMap::renderObject compares these numbers with
   // ConvexBrush::Collision.
   static const char* const Names[] = {"worldspawn", "detail", "collision", "portal", "trigger"};
   for (U32 i = 0; i < sizeof(Names) / sizeof(Names[0]); i++)
      if (!Platform::stricmp(className, Names[i]))
         return S32(i);
   return -1;
}

/// Marks a brush that cannot be built, keeping the first reason found.
void refuseBrush(ConvexBrush* brush, U32 status, const char* message)
{
   if (brush->mStatus != ConvexBrush::Unprocessed)
      return;
   brush->mStatus = status;
   brush->mStatusText = StringTable->insert(message);
}

/// The tokens of one face in order. A token out of place (a brace is put back for the brush
/// to count) or a number that does not read as a finite value spoils the face.
struct FaceReader
{
   Tokenizer& toker;
   bool wellFormed = true;
   bool finite = true;

   bool next()
   {
      if (!nextToken(toker, true))
      {
         wellFormed = false;
         return false;
      }
      if (isToken(toker, "{") || isToken(toker, "}"))
      {
         toker.regressToken();
         wellFormed = false;
         return false;
      }
      return true;
   }

   void expect(const char* text)
   {
      // Once the face is spoilt, expect and number read nothing more. parseFace can therefore run
      // on without testing each step, and a brace that was put back stays there for parseBrush.
      if (wellFormed && next() && !isToken(toker, text))
         wellFormed = false;
   }

   F32 number()
   {
      if (!wellFormed || !next())
         return 0.0f;
      char* end = nullptr;
      const F32 value = std::strtof(toker.getToken(), &end);
      // The whole token must be a number: "12abc" stops at the "a" and spoils the face. "1e99"
      // reads fully but overflows to infinity, so it clears finite instead and yields 0.
      if (end == toker.getToken() || *end)
         wellFormed = false;
      else if (!std::isfinite(value))
         finite = false;
      return std::isfinite(value) ? value : 0.0f;
   }

   /// "( x y z )"; the opening token is current when first is set.
   Point3F point(bool first)
   {
      if (!first)
         expect("(");
      Point3F p;
      p.x = number();
      p.y = number();
      p.z = number();
      expect(")");
      return p;
   }

   /// A texture scale of 0 stands for the default scale 1.
   F32 scale()
   {
      // number() also gives 0 for a token it could not read, so the result is never 0 and the
      // divisions by scale in parseFace are never by zero.
      const F32 s = number();
      return s == 0.0f ? 1.0f : s;
   }
};

/// The base texture axes of the shift-rotate-scale form: the reference normal nearest the
/// face normal picks its U and V axes.
void baseAxes(const Point3F& normal, Point3F& u, Point3F& v)
{
   // Each row holds a reference normal, then its U axis, then its V axis. A face pointing along
   // (0, 0, 1) gets U (1, 0, 0) and V (0, -1, 0).
   static const Point3F Axes[6][3] = {
      {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
   };
   Point3F n = normal;
   n.normalize();
   U32 best = 0;
   F32 bestDot = 0.0f;
   for (U32 i = 0; i < 6; i++)
   {
      const F32 dot = mDot(n, Axes[i][0]);
      // The strict comparison keeps the earlier row on a tie, so a normal halfway between +z and
      // +x uses the +z row.
      if (dot > bestDot)
      {
         bestDot = dot;
         best = i;
      }
   }
   u = Axes[best][1];
   v = Axes[best][2];
}

/// The index of the first non-zero component.
U32 firstNonZero(const Point3F& a)
{
   return a.x != 0.0f ? 0 : a.y != 0.0f ? 1 : 2;
}

/// Rotates an axis within the plane of components s and r.
void rotateAxis(Point3F& a, U32 s, U32 r, F32 sine, F32 cosine)
{
   // Both components are copied first because the first assignment overwrites one that the second
   // still needs. With s 0, r 1 and a rotation of 90 degrees, (1, 0, 0) becomes (0, 1, 0), up to
   // rounding.
   const F32 as = a[s], ar = a[r];
   a[s] = cosine * as - sine * ar;
   a[r] = sine * as + cosine * ar;
}
} // namespace

InteriorMapResource::InteriorMapResource() {}

InteriorMapResource::~InteriorMapResource()
{
   // The resource owns its entities and brushes. mWorldSpawn and the mOwner of each brush point
   // into mEntities and are not deleted separately.
   for (Entity* entity : mEntities)
      delete entity;
   for (ConvexBrush* brush : mBrushes)
      delete brush;
}

ResourceInstance* InteriorMapResource::create(Stream& stream)
{
   InteriorMapResource* resource = new InteriorMapResource;
   if (resource->load(stream))
      return resource;
   // Entities and brushes parsed before the failure are freed by the destructor.
   delete resource;
   return nullptr;
}

bool InteriorMapResource::load(Stream& stream)
{
   Tokenizer toker;
   const char* name = ResourceManager ? ResourceManager->getLoadingFileName() : "";
   Platform::strncpy(toker.getFileName(), name, Tokenizer::MaxTokenSize - 1);
   // strncpy writes no terminator when the name fills the whole length, so the last byte is set
   // here.
   toker.getFileName()[Tokenizer::MaxTokenSize - 1] = 0;
   if (!toker.openFile(&stream))
   {
      Con::errorf("InteriorMapResource::load: the file could not be read");
      return false;
   }
   if (!parseMap(toker))
      return false;
   processBrushes();
   return true;
}

bool InteriorMapResource::parseMap(Tokenizer& toker)
{
   toker.reset();
   while (true)
   {
      bool found = false;
      // Anything between entities is skipped until the next opening brace; the end of the file
      // ends the loop.
      while (!found && nextToken(toker, true))
         found = isToken(toker, "{");
      if (!found)
         break;
      // The result is not used: a refused file shows in mTexGenFormat, tested next.
      parseEntity(toker);
      if (mTexGenFormat == FormatBrushPrimitives)
      {
         Con::errorf("%s", Quake3Message);
         return false;
      }
      while (!isToken(toker, "}") && nextToken(toker, true))
         ;
   }
   // A file without a worldspawn, even one with no entities at all, still loads, and mWorldSpawn
   // is set after a successful parse.
   if (!mWorldSpawn)
      addDefaultWorldSpawn();
   return true;
}

void InteriorMapResource::addDefaultWorldSpawn()
{
   static const char* const Pairs[][2] = {
      {"classname", "worldspawn"},  {"detail_number", "0"},          {"min_pixels", "250"},
      {"geometry_scale", "1.0"},     {"light_geometry_scale", "32.0"}, {"ambient_color", "0 0 0"},
      {"emergency_ambient_color", "0 0 0"}, {"mapversion", "220"},
   };
   Entity* entity = new Entity;
   entity->className = StringTable->insert("worldspawn");
   for (const auto& pair : Pairs)
   {
      entity->keys.push_back(StringTable->insert(pair[0]));
      entity->values.push_back(StringTable->insert(pair[1]));
   }
   mEntities.push_back(entity);
   mWorldSpawn = entity;
}

bool InteriorMapResource::parseEntity(Tokenizer& toker)
{
   if (!isToken(toker, "{"))
   {
      Con::errorf("InteriorMapResource::parseEntity() not at the beginning of an entity - token is %s line %d",
                  toker.getToken(), S32(toker.getCurrentLine()));
      return false;
   }
   Entity* entity = new Entity;
   entity->className = StringTable->insert("unknown");
   // Listed before its contents are read, because parseBrush takes the last entity in the list as
   // the owner of a new brush.
   mEntities.push_back(entity);

   U32 depth = 1;
   while (nextToken(toker, true))
   {
      if (isToken(toker, "}"))
      {
         if (--depth > 0)
            continue;
         // Tested at the closing brace, when all the keys are known, so geometry_scale may stand
         // before or after classname. If several entities are worldspawns, the last one stays in
         // mWorldSpawn.
         if (!Platform::stricmp(entity->className, "worldspawn"))
         {
            mWorldSpawn = entity;
            if (const char* scale = getEntityValue(entity, "geometry_scale"))
            {
               char* end = nullptr;
               const F32 value = std::strtof(scale, &end);
               // Text after the number is accepted here, so "32 units" gives 32, while "abc", "0"
               // and "-1" give the warning and 1.0.
               if (end != scale && std::isfinite(value) && value > 0.0f)
                  mGeometryScale = value;
               else
               {
                  Con::warnf("InteriorMapResource::parseEntity() geometry_scale \"%s\" is not a positive number; "
                             "1.0 is used",
                             scale);
                  mGeometryScale = 1.0f;
               }
            }
         }
         return true;
      }
      if (!isToken(toker, "{"))
      {
         if (depth == 1)
         {
            // The key goes into the string table before the next read replaces the token text.
            // Keys and values are appended in pairs, so one index serves both lists.
            const StringTableEntry key = StringTable->insert(toker.getToken());
            nextToken(toker, false);
            entity->keys.push_back(key);
            entity->values.push_back(StringTable->insert(toker.getToken()));
            if (!Platform::stricmp(key, "classname"))
               entity->className = entity->values.last();
         }
         continue;
      }
      if (++depth != 2)
         continue;

      // A sub-object: a brush or a patch.
      nextToken(toker, true);
      // The first token inside the braces tells the kind of sub-object. It is then put back, so
      // that the opening brace is current again for the code below. An unknown kind is reported
      // but still goes on to be read as a brush.
      const bool patch = isToken(toker, "patchDef2");
      if (!patch && !isToken(toker, "brushDef") && toker.getToken()[0] != '(')
         Con::errorf("InteriorMapResource::parseEntity() unknown brush entity - token is %s line %d", toker.getToken(),
                     S32(toker.getCurrentLine()));
      toker.regressToken();
      if (!isToken(toker, "{"))
         Con::errorf("InteriorMapResource::parseEntity() failed to return to the beginning of a subobject - token "
                     "is %s line %d",
                     toker.getToken(), S32(toker.getCurrentLine()));
      else if (patch)
      {
         // Adding U32(-1) wraps around and so subtracts 1. For "{ patchDef2 { ... } }" the count
         // goes 1, 2, 1, 0 and stops on the outer closing brace.
         for (U32 braces = 1; braces > 0 && nextToken(toker, true);)
            braces += isToken(toker, "{") ? 1 : isToken(toker, "}") ? U32(-1) : 0;
      }
      else
      {
         // The type comes from the class name read so far, so classname must precede the brushes.
         // Before it, the class is "unknown" and the brush is reported and not stored.
         const S32 type = brushTypeOf(entity->className);
         if (type < 0)
            Con::errorf("InteriorMapResource::parseEntity() unknown entity %s with brushes", entity->className);
         else
            parseBrush(toker, U32(type));
      }
      if (mTexGenFormat == FormatBrushPrimitives)
         return false;
      // After a patch or a fully read brush the closing brace is already current and the loop does
      // not run. A brush that was not parsed is still at its opening brace, and its tokens are
      // passed over here.
      bool closed = isToken(toker, "}");
      while (!closed && nextToken(toker, true))
         closed = isToken(toker, "}");
      if (!closed)
      {
         Con::errorf("InteriorMapResource::parseEntity() failure to parse to the end of a subobject");
         Con::errorf("InteriorMapResource::parseEntity() entity is %s token is %s line %d", entity->className,
                     toker.getToken(), S32(toker.getCurrentLine()));
         return true;
      }
      // The closing brace of the sub-object was consumed above, not by the outer loop, so the
      // depth is set back by hand.
      depth = 1;
   }
   return true;
}

bool InteriorMapResource::parseBrush(Tokenizer& toker, U32 type)
{
   ConvexBrush* brush = new ConvexBrush;
   brush->mType = type;
   brush->mOwner = mEntities.last();
   // Stored before its faces are read, so a brush that is refused or cut off by the end of the
   // file is still owned and freed by the resource.
   mBrushes.push_back(brush);

   // The count starts at 1 for the opening brace that is already current. Tokens other than braces
   // and "(" are ignored, which also passes over what is left of a spoilt face.
   for (U32 braces = 1; nextToken(toker, true);)
   {
      if (isToken(toker, "{"))
         braces++;
      else if (isToken(toker, "}"))
      {
         if (--braces == 0)
            return true;
      }
      else if (toker.getToken()[0] == '(' && !parseFace(toker, brush))
         return false;
   }
   return true;
}

bool InteriorMapResource::parseFace(Tokenizer& toker, ConvexBrush* brush)
{
   FaceReader reader{toker};
   if (!isToken(toker, "("))
      reader.wellFormed = false;
   const Point3F p1 = reader.point(true);
   const Point3F p2 = reader.point(false);
   const Point3F p3 = reader.point(false);

   PlaneF plane(1, 0, 0, 0);
   if (reader.wellFormed && reader.finite)
   {
      // The cross product is zero when points coincide or lie on one line, such as (0,0,0),
      // (1,0,0), (2,0,0). The brush is marked, but the rest of the face is still read to keep the
      // tokenizer in step.
      if (mCross(p1 - p2, p3 - p2).len() == 0.0f)
         refuseBrush(brush, ConvexBrush::Malformed, BadPointsMessage);
      else
         plane.set(p1, p2, p3);
   }

   // A second parenthesised block after the points is the brush-primitive form.
   if (reader.wellFormed && mTexGenFormat == FormatUndecided)
   {
      // Looks one token ahead and puts it back. This happens only while the form is undecided; a
      // face with spoilt points does not decide it and leaves the choice to a later face.
      nextToken(toker, true);
      const bool primitive = isToken(toker, "(");
      toker.regressToken();
      if (primitive)
      {
         mTexGenFormat = FormatBrushPrimitives;
         return false;
      }
   }

   U32 textureIndex = 0;
   StringTableEntry texture = StringTable->insert("");
   if (reader.wellFormed && reader.next())
   {
      texture = StringTable->insert(toker.getToken());
      textureIndex = addTexture(texture);
      if (mTexGenFormat == FormatUndecided)
      {
         // The token after the texture name decides the form for the whole file: "[" means
         // bracketed axes, anything else shift, rotation and scale.
         nextToken(toker, true);
         mTexGenFormat = isToken(toker, "[") ? FormatBracketed : FormatShiftRotateScale;
         toker.regressToken();
      }
   }

   Point4F u(1, 0, 0, 0), v(0, 0, 1, 0);
   F32 scaleX = 1.0f, scaleY = 1.0f;
   if (mTexGenFormat == FormatBracketed)
   {
      reader.expect("[");
      u.x = reader.number();
      u.y = reader.number();
      u.z = reader.number();
      u.w = reader.number();
      reader.expect("]");
      reader.expect("[");
      v.x = reader.number();
      v.y = reader.number();
      v.z = reader.number();
      v.w = reader.number();
      reader.expect("]");
      reader.number(); // the rotation is already in the axes
      scaleX = reader.scale();
      scaleY = reader.scale();
      // Only the direction part is divided; the offset in w stays as read. With a scale of 0.5 the
      // axis (1, 0, 0) becomes (2, 0, 0).
      u.x /= scaleX;
      u.y /= scaleX;
      u.z /= scaleX;
      v.x /= scaleY;
      v.y /= scaleY;
      v.z /= scaleY;
   }
   else
   {
      const F32 shiftX = reader.number();
      const F32 shiftY = reader.number();
      const F32 rotation = reader.number();
      scaleX = reader.scale();
      scaleY = reader.scale();
      Point3F axisU, axisV;
      baseAxes(plane.getNormal(), axisU, axisV);
      const F32 radians = rotation / 180.0f * 3.1415927f;
      const F32 sine = mSin(radians), cosine = mCos(radians);
      // Both indices are taken before either axis is turned, since rotation changes which
      // components are zero. For a +z face s is 0 and r is 1, and both axes turn in that same
      // plane.
      const U32 s = firstNonZero(axisU), r = firstNonZero(axisV);
      rotateAxis(axisU, s, r, sine, cosine);
      rotateAxis(axisV, s, r, sine, cosine);
      u.set(axisU.x / scaleX, axisU.y / scaleX, axisU.z / scaleX, shiftX);
      v.set(axisV.x / scaleY, axisV.y / scaleY, axisV.z / scaleY, shiftY);
   }

   // The sum catches axes that overflow in the division: a scale of 1e-40 is finite, but 1 divided
   // by it is not. One infinite or NaN component makes the whole sum non-finite. The offsets in w
   // need no such test, as number() has already checked them.
   if (!reader.wellFormed)
      refuseBrush(brush, ConvexBrush::Refused, BadFaceMessage);
   else if (!reader.finite || !std::isfinite(u.x + u.y + u.z + v.x + v.y + v.z))
      refuseBrush(brush, ConvexBrush::Refused, NotFiniteMessage);
   else if (brush->mFaceInfoList.size() >= MaxBrushPlanes)
      refuseBrush(brush, ConvexBrush::Refused, TooManyPlanesMessage);
   else
      brush->addPlane(plane, u, v, scaleX, scaleY, texture, textureIndex);
   // A spoilt face also returns true, so one bad brush does not stop the rest of the file from
   // being read.
   return true;
}

void InteriorMapResource::processBrushes()
{
   for (ConvexBrush* brush : mBrushes)
   {
      brush->processBrush();
      // Every brush takes a number in file order, even one that failed to build, so a failure does
      // not shift the numbers of later brushes.
      brush->mID = S32(mNextBrushId++);
      if (brush->mStatus != ConvexBrush::Good)
         Con::errorf("%s", brush->mStatusText);
   }
}

S32 InteriorMapResource::getTextureIndex(const char* name) const
{
   // Names are compared by their string table entry, not by text. A name the table does not know
   // gives a null entry, and the loop is not entered.
   const StringTableEntry entry = StringTable->lookup(name);
   for (U32 i = 0; entry && i < mTextureNames.size(); i++)
      if (mTextureNames[i] == entry)
         return S32(i);
   return -1;
}

U32 InteriorMapResource::addTexture(const char* name)
{
   const S32 index = getTextureIndex(name);
   if (index >= 0)
      return U32(index);
   // New names go at the end, so the indices already handed to brush faces stay valid. The first
   // name gets 0.
   mTextureNames.push_back(StringTable->insert(name));
   return mTextureNames.size() - 1;
}

const char* InteriorMapResource::getEntityValue(const Entity* entity, const char* key)
{
   // With a repeated key the first value is returned, whereas className takes the last classname
   // read. A null entity gives null.
   for (U32 i = 0; entity && i < entity->keys.size(); i++)
      if (!Platform::stricmp(entity->keys[i], key))
         return entity->values[i];
   return nullptr;
}
