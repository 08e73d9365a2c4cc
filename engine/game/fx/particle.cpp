// ParticleData: fields, validation, textures and frame lists, the wire form and the motion
// values of a new particle.
#include "game/fx/particle.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "math/mMathFn.h"
#include "math/mRandom.h"
#include "math/mathTypes.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include <cmath>
#include <cstdio>

// Particle settings reach an object from script through the registered fields or from the wire
// through unpackData. In both cases onAdd refuses a bad packet and then has validateFields repair
// or reject the values, which also decides animateCycling. loadTextures, called from preload on a
// client and from onPerformSubstitutions and reload, relies on that decision when it turns names
// and frame text into textures, a frame list and a corner table. getTileCorners reads that table,
// while initParticle draws each new particle's lifetime and spin from the validated values.
IMPLEMENT_CO_DATABLOCK(ParticleData);

namespace
{
const F32 SpinLimit = 10000.0f;     // degrees per second, either way
const U32 NameCountBits = 6;        // texture names on the wire
const S32 SpinBoundOffset = 1000;   // the spin bounds travel as value + 1000 in 11 bits
const U32 SpinBoundBits = 11;
// The three scales map a value to the unit range for the fixed-point writers, and unpackData
// multiplies by the same number. A drag of 2.5 travels as 0.5, so changing a scale on one side
// alone would change the value received.
const F32 DragScale = 5.0f;
const F32 GravityScale = 10.0f;
const F32 SizeScale = 200.0f;

// The corners go around the quad: 0 to 1 is one side and 3 to 2 the opposite one. buildCornerTable
// depends on this order.
const Point2F DefaultTextureCoords[4] = {Point2F(0.0f, 0.0f), Point2F(0.0f, 1.0f), Point2F(1.0f, 1.0f),
                                         Point2F(1.0f, 0.0f)};

bool isFinitePoint(const Point2F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y);
}

/// A non-finite value takes the default.
void finiteOr(F32& value, F32 defaultValue)
{
   if (!std::isfinite(value))
      value = defaultValue;
}

/// The integer at the start of text as atoi reads it (blanks, a sign, digits), saturated to
/// the S32 range; 0 for none.
S64 readInteger(const char* text, const char* end)
{
   while (text < end && (*text == ' ' || *text == '\t'))
      text++;
   bool negative = false;
   // Either sign is consumed, but only a minus sets the flag.
   if (text < end && (*text == '-' || *text == '+'))
      negative = *text++ == '-';
   S64 value = 0;
   // The value stops growing at 2^31, so a long run of digits cannot overflow. It is one above
   // S32_MAX to let -2147483648 through; the clamp below brings the positive case down to
   // 2147483647.
   for (; text < end && *text >= '0' && *text <= '9'; text++)
      value = getMin<S64>(value * 10 + (*text - '0'), S64(S32_MAX) + 1);
   value = negative ? -value : value;
   return mClamp<S64>(value, S32_MIN, S32_MAX);
}

U8 wrapFrame(S64 value, U32 tiles)
{
   const S64 n = S64(tiles);
   // The remainder of a negative number is negative in C++, hence the second step: -1 with 16
   // tiles gives -1, then 15, and 15 stays 15.
   return U8(((value % n) + n) % n);
}
} // namespace

// ---- Construction --------------------------------------------------------------------------------

ParticleData::ParticleData()
{
   for (U32 i = 0; i < 4; i++)
      textureCoords[i] = DefaultTextureCoords[i];
   for (U32 i = 0; i < KeyCount; i++)
   {
      colors[i].set(1.0f, 1.0f, 1.0f, 1.0f);
      sizes[i] = 1.0f;
      // Key 0 is at 0, key 1 at 1 and the others at -1, which repairKeyTimes reads as the end of
      // the keys in use.
      times[i] = i == 0 ? 0.0f : (i == 1 ? 1.0f : -1.0f);
   }
}

ParticleData::ParticleData(const ParticleData& source, bool clone)
   : SimDataBlock(source, clone), dragCoefficient(source.dragCoefficient), windCoefficient(source.windCoefficient),
     gravityCoefficient(source.gravityCoefficient), inheritedVelFactor(source.inheritedVelFactor),
     constantAcceleration(source.constantAcceleration), lifetimeMS(source.lifetimeMS),
     lifetimeVarianceMS(source.lifetimeVarianceMS), spinSpeed(source.spinSpeed), spinRandomMin(source.spinRandomMin),
     spinRandomMax(source.spinRandomMax), spinBias(source.spinBias), randomizeSpinDir(source.randomizeSpinDir),
     useInvAlpha(source.useInvAlpha), animateTexture(source.animateTexture), framesPerSec(source.framesPerSec),
     animTexTiling(source.animTexTiling), animTexFramesString(source.animTexFramesString),
     textureExtName(source.textureExtName), allowLighting(source.allowLighting), constrainPos(source.constrainPos),
     spinAngle(source.spinAngle), angleVariance(source.angleVariance), sizeBias(source.sizeBias),
     numFrames(source.numFrames), animateCycling(source.animateCycling), animTexFrames(source.animTexFrames),
     textureExt(source.textureExt), mBadPacket(source.mBadPacket)
{
   for (U32 i = 0; i < 4; i++)
      textureCoords[i] = source.textureCoords[i];
   for (U32 i = 0; i < MaxTextures; i++)
   {
      animTexName[i] = source.animTexName[i];
      textures[i] = source.textures[i];
   }
   for (U32 i = 0; i < KeyCount; i++)
   {
      colors[i] = source.colors[i];
      sizes[i] = source.sizes[i];
      times[i] = source.times[i];
   }
   // The copy gets its own table because each destructor frees the one it holds. The tiling tested
   // here is this object's, already copied by the initializer list; 4 x 2 tiles need 5 x 3 = 15
   // corners.
   if (source.animTexUVs && hasUsableTiling())
   {
      const U32 count = U32(animTexTiling.x + 1) * U32(animTexTiling.y + 1);
      animTexUVs = new Point2F[count];
      for (U32 i = 0; i < count; i++)
         animTexUVs[i] = source.animTexUVs[i];
   }
}

ParticleData::~ParticleData()
{
   delete[] animTexUVs;
}

void ParticleData::registerFields()
{
   Parent::registerFields();
   addField("dragCoefficient", TypeF32, Offset(dragCoefficient, ParticleData));
   addField("windCoefficient", TypeF32, Offset(windCoefficient, ParticleData));
   addField("gravityCoefficient", TypeF32, Offset(gravityCoefficient, ParticleData));
   addField("inheritedVelFactor", TypeF32, Offset(inheritedVelFactor, ParticleData));
   addField("constantAcceleration", TypeF32, Offset(constantAcceleration, ParticleData));
   addField("lifetimeMS", TypeS32, Offset(lifetimeMS, ParticleData));
   addField("lifetimeVarianceMS", TypeS32, Offset(lifetimeVarianceMS, ParticleData));
   addField("spinSpeed", TypeF32, Offset(spinSpeed, ParticleData));
   addField("spinRandomMin", TypeF32, Offset(spinRandomMin, ParticleData));
   addField("spinRandomMax", TypeF32, Offset(spinRandomMax, ParticleData));
   addField("spinBias", TypeF32, Offset(spinBias, ParticleData));
   addField("randomizeSpinDir", TypeBool, Offset(randomizeSpinDir, ParticleData));
   addField("useInvAlpha", TypeBool, Offset(useInvAlpha, ParticleData));
   addField("animateTexture", TypeBool, Offset(animateTexture, ParticleData));
   addField("framesPerSec", TypeS32, Offset(framesPerSec, ParticleData));
   addField("textureCoords", TypePoint2F, Offset(textureCoords, ParticleData), 4);
   addField("animTexTiling", TypePoint2I, Offset(animTexTiling, ParticleData));
   // The script field of this name sets the text; the member animTexFrames is the list that
   // loadTextures parses from it.
   addField("animTexFrames", TypeString, Offset(animTexFramesString, ParticleData));
   // This shares its storage with slot 0 of animTexName below, so the one assigned last wins.
   addField("textureName", TypeFilename, Offset(animTexName, ParticleData));
   addField("textureExtName", TypeFilename, Offset(textureExtName, ParticleData));
   addField("animTexName", TypeFilename, Offset(animTexName, ParticleData), MaxTextures);
   addField("colors", TypeColorF, Offset(colors, ParticleData), KeyCount);
   addField("sizes", TypeF32, Offset(sizes, ParticleData), KeyCount);
   addField("times", TypeF32, Offset(times, ParticleData), KeyCount);
   addField("allowLighting", TypeBool, Offset(allowLighting, ParticleData));
   addField("constrainPos", TypeBool, Offset(constrainPos, ParticleData));
   addField("angle", TypeF32, Offset(spinAngle, ParticleData));
   addField("angleVariance", TypeF32, Offset(angleVariance, ParticleData));
   addField("sizeBias", TypeF32, Offset(sizeBias, ParticleData));
}

// ---- Validation ------------------------------------------------------------------------------------

bool ParticleData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // unpackData has no way to report failure, so it leaves this flag for onAdd and preload to act
   // on.
   if (mBadPacket)
   {
      Con::errorf("Invalid packet ParticleData::unpackData()");
      return false;
   }
   return validateFields();
}

// Must run before any range test or arithmetic on these fields, since comparisons with NaN are
// false and would let it slip past tests such as times[i] < 0. For the optional wire fields the
// defaults equal those that unpackData assumes when a flag is off.
void ParticleData::replaceNonFiniteValues()
{
   finiteOr(dragCoefficient, 0.0f);
   finiteOr(windCoefficient, 1.0f);
   finiteOr(gravityCoefficient, 0.0f);
   finiteOr(inheritedVelFactor, 0.0f);
   finiteOr(constantAcceleration, 0.0f);
   finiteOr(spinSpeed, 0.0f);
   finiteOr(spinRandomMin, 0.0f);
   finiteOr(spinRandomMax, 0.0f);
   finiteOr(spinBias, 1.0f);
   finiteOr(spinAngle, 0.0f);
   finiteOr(angleVariance, 0.0f);
   finiteOr(sizeBias, 1.0f);
   for (U32 i = 0; i < 4; i++)
      if (!isFinitePoint(textureCoords[i]))
         textureCoords[i] = DefaultTextureCoords[i];
   for (U32 i = 0; i < KeyCount; i++)
   {
      finiteOr(colors[i].red, 1.0f);
      finiteOr(colors[i].green, 1.0f);
      finiteOr(colors[i].blue, 1.0f);
      finiteOr(colors[i].alpha, 1.0f);
      finiteOr(sizes[i], 1.0f);
      finiteOr(times[i], i == 0 ? 0.0f : (i == 1 ? 1.0f : -1.0f));
   }
}

// Makes the key times start at 0 and never decrease, then fills the unused keys. Times of 0, 0.5,
// 0.3, -1 become 0, 0.5, 0.5, and every later key repeats key 2. A second run changes nothing, as
// no negative time is left.
void ParticleData::repairKeyTimes()
{
   const char* name = getName() ? getName() : "";
   // Fixing key 0 first gives the loop a valid predecessor to compare with and means that last
   // cannot drop below 0.
   times[0] = 0.0f;
   U32 last = KeyCount - 1;
   for (U32 i = 1; i < KeyCount; i++)
   {
      if (times[i] < 0.0f)
      {
         last = i - 1;
         break;
      }
      if (times[i] < times[i - 1])
      {
         Con::warnf("ParticleData(%s) times[%d] < times[%d]", name, S32(i), S32(i - 1));
         times[i] = times[i - 1];
      }
   }
   // Unused keys become copies of the last real one, so code that walks all the keys finds valid
   // times and a constant colour and size after it.
   for (U32 i = last + 1; i < KeyCount; i++)
   {
      times[i] = times[last];
      colors[i] = colors[last];
      sizes[i] = sizes[last];
   }
}

// Tells whether the tiling can be used for division and allocation. The product is formed in 64
// bits, and only after both sides have passed their own limits.
bool ParticleData::hasUsableTiling() const
{
   const S32 x = animTexTiling.x;
   const S32 y = animTexTiling.y;
   return x >= 1 && y >= 1 && x <= MaxTiles && y <= MaxTiles && S64(x) * S64(y) <= MaxTiles;
}

// Checks everything that loadTextures needs to build a sheet and changes no field. The tests are
// ordered so that the frame text is parsed only when the tiling and the text length have been
// accepted.
bool ParticleData::validateSheet()
{
   const char* name = getName() ? getName() : "";
   const S32 x = animTexTiling.x;
   const S32 y = animTexTiling.y;
   if (x <= 0 || y <= 0)
   {
      Con::warnf("ParticleData(%s) bad value(s) for animTexTiling [%d or %d <= 0], invalid datablock", name, x, y);
      return false;
   }
   // Each side first: the product of two large sides would not fit 32 bits.
   if (!hasUsableTiling())
   {
      Con::warnf("ParticleData(%s) bad values for animTexTiling [%d*%d > %d], invalid datablock", name, x, y,
                 S32(MaxTiles));
      return false;
   }
   if (!animTexFramesString || !animTexFramesString[0])
   {
      Con::warnf("ParticleData(%s) no animTexFrames, invalid datablock", name);
      return false;
   }
   if (Platform::strlen(animTexFramesString) > MaxFrameText)
   {
      Con::errorf("ParticleData(%s) animTexFrames string too long [> 255 chars]", name);
      return false;
   }
   // This list is thrown away; parsing here only shows whether the text fits. The product x * y
   // cannot overflow after the tiling test.
   Vector<U8> frames;
   if (!buildFrameList(animTexFramesString, U32(x * y), frames))
   {
      Con::errorf("ParticleData(%s) animTexFrames expands to more than %d frames, invalid datablock", name,
                  S32(MaxFrames));
      return false;
   }
   return true;
}

// Some bad values are repaired and the checks go on, while others end in a refusal. Several
// refusals still store a usable value first, because reload ignores the result and carries on with
// the fields as they are.
bool ParticleData::validateFields()
{
   replaceNonFiniteValues();
   const char* name = getName() ? getName() : "";
   if (!(dragCoefficient >= 0.0f))
   {
      Con::warnf("ParticleData(%s) drag coeff less than 0", name);
      dragCoefficient = 0.0f;
   }
   // The lifetime has to be settled before the variance, whose limit is derived from it.
   if (lifetimeMS < 1)
   {
      Con::warnf("ParticleData(%s) lifetime < 1 ms", name);
      lifetimeMS = 1;
   }
   if (lifetimeVarianceMS >= lifetimeMS)
   {
      Con::warnf("ParticleData(%s) lifetimeVariance >= lifetime", name);
      // Staying below the lifetime keeps the shortest life at 1 ms or more: a lifetime of 1000
      // with a variance of 1200 gets 999, and 1000 - 999 = 1.
      lifetimeVarianceMS = lifetimeMS - 1;
   }
   // A negative variance would turn the spread's modulus around.
   if (lifetimeVarianceMS < 0)
   {
      Con::warnf("ParticleData(%s) lifetimeVariance < 0", name);
      lifetimeVarianceMS = 0;
   }
   if (!(spinSpeed >= -SpinLimit && spinSpeed <= SpinLimit))
   {
      Con::warnf("ParticleData(%s) spinSpeed invalid", name);
      return false;
   }
   if (!(spinRandomMin >= -SpinLimit && spinRandomMin <= SpinLimit))
   {
      Con::warnf("ParticleData(%s) spinRandomMin invalid", name);
      spinRandomMin = -360.0f;
      return false;
   }
   if (spinRandomMin > spinRandomMax)
   {
      Con::warnf("ParticleData(%s) spinRandomMin greater than spinRandomMax", name);
      // Mirrors the lower bound about the upper one and so keeps the width of the range: 50 and 20
      // become -10 and 20.
      spinRandomMin = 2.0f * spinRandomMax - spinRandomMin;
      return false;
   }
   if (!(spinRandomMax >= -SpinLimit && spinRandomMax <= SpinLimit))
   {
      Con::warnf("ParticleData(%s) spinRandomMax invalid", name);
      spinRandomMax = 360.0f;
      return false;
   }
   // The unsigned cast catches negative rates too, since -1 turns into 4294967295.
   if (U32(framesPerSec) > MaxFramesPerSec)
   {
      Con::warnf("ParticleData(%s) framesPerSec > 255, too high", name);
      framesPerSec = MaxFramesPerSec;
      return false;
   }
   repairKeyTimes();

   animateCycling = false;
   // Animation with neither tiling nor frame text means one whole texture per frame. The text
   // pointer has to be null: with any text object present, a zero tiling goes to validateSheet and
   // is refused.
   if (animateTexture && animTexTiling.x == 0 && animTexTiling.y == 0 && !animTexFramesString)
   {
      animateCycling = true;
      return true;
   }
   if (animateTexture && !validateSheet())
      return false;

   // fmod keeps the sign of its input, so negative results are moved up by a full turn: 725
   // becomes 5 and -90 becomes 270. packData divides by 360 and needs this range for its fraction.
   spinAngle = std::fmod(spinAngle, 360.0f);
   if (spinAngle < 0.0f)
      spinAngle += 360.0f;
   // The wire carries the variance as a fraction of 0 to 180 degrees: its sign plays no part.
   angleVariance = mClampF(mFabs(angleVariance), -180.0f, 180.0f);
   return true;
}

// ---- Textures and frames ---------------------------------------------------------------------------

bool ParticleData::buildFrameList(const char* text, U32 tiles, Vector<U8>& out)
{
   // Expands numbers and inclusive ranges separated by blanks, in either direction: "0-3 7 5-4"
   // with 8 tiles gives 0, 1, 2, 3, 7, 5, 4. On overflow it returns false and leaves the first
   // MaxFrames entries in out. Null text or zero tiles give an empty list and count as success.
   out.clear();
   if (!text || tiles == 0)
      return true;
   const char* p = text;
   while (*p)
   {
      while (*p == ' ' || *p == '\t')
         p++;
      const char* start = p;
      while (*p && *p != ' ' && *p != '\t')
         p++;
      // An empty word means that only trailing blanks were left.
      if (p == start)
         break;
      // The first dash splits the word even at its start, so "-3" has an empty first number, read
      // as 0, and expands to 0, 1, 2, 3. In "4--2" the second dash is the sign of the last number.
      const char* dash = start;
      while (dash < p && *dash != '-')
         dash++;
      S64 first = readInteger(start, dash);
      S64 last = first;
      if (dash < p)
         last = readInteger(dash + 1, p);
      // Both ends are S32 values held in S64, so the inclusive count of even the widest range does
      // not overflow.
      const S64 count = (last >= first ? last - first : first - last) + 1;
      const S64 room = S64(MaxFrames) - S64(out.size());
      const S64 step = last >= first ? 1 : -1;
      // Stopping at room bounds the work as well as the list: a range of two billion frames ends
      // as soon as the list is full.
      for (S64 i = 0, v = first; i < count && i < room; i++, v += step)
         out.push_back(wrapFrame(v, tiles));
      if (count > room)
         return false;
   }
   return true;
}

// Precomputes the texture coordinates of every tile corner by interpolating between the four
// textureCoords, row by row with x + 1 corners to a row. Both tiling sides must be at least 1,
// because they size the array and divide below; loadTextures tests that first.
void ParticleData::buildCornerTable()
{
   delete[] animTexUVs;
   animTexUVs = nullptr;
   const S32 x = animTexTiling.x;
   const S32 y = animTexTiling.y;
   animTexUVs = new Point2F[U32(x + 1) * U32(y + 1)];
   const Point2F& a = textureCoords[0];
   const Point2F& b = textureCoords[1];
   const Point2F& c = textureCoords[2];
   const Point2F& d = textureCoords[3];
   for (S32 j = 0; j <= y; j++)
   {
      const F32 v = F32(j) / F32(y);
      // Corners 0 to 1 give the start of each row and 3 to 2 its end. With the default corners and
      // 4 x 2 tiles, j = 1 and i = 1 give (0.25, 0.5), stored at index 1 * 5 + 1 = 6.
      const Point2F rowStart = a + (b - a) * v;
      const Point2F rowEnd = d + (c - d) * v;
      for (S32 i = 0; i <= x; i++)
         animTexUVs[j * (x + 1) + i] = rowStart + (rowEnd - rowStart) * (F32(i) / F32(x));
   }
}

void ParticleData::getTileCorners(U32 frame, Point2F corners[4]) const
{
   const S32 x = animTexTiling.x;
   // Without a sheet the particle uses the whole texture; the test on x also protects the division
   // below.
   if (!animTexUVs || x <= 0)
   {
      corners[0] = textureCoords[1];
      corners[1] = textureCoords[2];
      corners[2] = textureCoords[3];
      corners[3] = textureCoords[0];
      return;
   }
   // A row has one corner more than it has tiles, so one is added for each full row passed. With 4
   // tiles across, frame 5 starts at 5 + 1 = 6, and its other corners are 11, 12 and 7. The frame
   // must be below the tile count, which wrapFrame ensures for listed frames.
   const U32 first = frame + frame / U32(x);
   corners[0] = animTexUVs[first];
   corners[1] = animTexUVs[first + U32(x) + 1];
   corners[2] = animTexUVs[first + U32(x) + 2];
   corners[3] = animTexUVs[first + 1];
}

namespace
{
/// Loads a particle texture into the handle; false, with the message, when it is missing. A
/// texture loaded before any GL context exists keeps its picture until its upload, so it
/// counts as found without a GL name then.
bool loadParticleTexture(TextureHandle& handle, const char* name, char errorBuffer[256])
{
   // A rejected path empties the handle, so it is reported below just like a file that does not
   // exist.
   if (Platform::isSafePath(name))
      handle = TextureHandle(name, TexMesh, false);
   else
      handle = TextureHandle();
   if (handle && (handle.getGLName() != 0 || !TextureManager::uploadsAllowed()))
      return true;
   std::snprintf(errorBuffer, 256, "Missing particle texture: %s", name);
   return false;
}
} // namespace

// Can run repeatedly on one object: it counts the frames anew and frees the old corner table
// before building another. A missing texture makes the result false but does not stop the loading.
bool ParticleData::loadTextures(char errorBuffer[256])
{
   bool found = true;
   numFrames = 0;
   for (U32 i = 0; i < MaxTextures; i++)
   {
      if (!animTexName[i] || !animTexName[i][0])
         continue;
      // The &= operator does not short-circuit, so the remaining textures are still loaded after a
      // failure. Each failure overwrites the message, and the last missing name is the one
      // reported.
      found &= loadParticleTexture(textures[i], animTexName[i], errorBuffer);
      numFrames++;
   }
   if (textureExtName && textureExtName[0])
      found &= loadParticleTexture(textureExt, textureExtName, errorBuffer);
   // Here numFrames is the number of named textures, which is right for a still image or cycling.
   // A sheet replaces it below with the length of its frame list.
   if (!animateTexture || animateCycling)
      return found;

   // A sheet that validation would refuse gets no frames and no corners.
   animTexFrames.clear();
   delete[] animTexUVs;
   animTexUVs = nullptr;
   if (hasUsableTiling())
   {
      buildFrameList(animTexFramesString, U32(animTexTiling.x * animTexTiling.y), animTexFrames);
      buildCornerTable();
   }
   numFrames = S32(animTexFrames.size());
   return found;
}

bool ParticleData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet ParticleData::unpackData()");
      return false;
   }
   // A server needs no pictures, so missing textures cannot fail its preload.
   if (server)
      return true;
   return loadTextures(errorBuffer);
}

// Loads again from the names as they now stand. There is no return value, so the error text goes
// into a local buffer and is dropped.
void ParticleData::onPerformSubstitutions()
{
   char discarded[256];
   loadTextures(discarded);
}

void ParticleData::reload()
{
   // Validation comes first because it sets animateCycling, which loadTextures reads. Even if it
   // refuses the fields, loadTextures tests the tiling itself before building a sheet.
   validateFields();
   char discarded[256];
   loadTextures(discarded);
}

// The argument limits count the method name and the object, so script passes nothing else.
ConsoleMethod(ParticleData, reload, void, 2, 2)
{
   object->reload();
}

// ---- A new particle ----------------------------------------------------------------------------------

void ParticleData::initParticle(Particle& particle, const Point3F& inheritedVelocity) const
{
   MRandomLCG& random = MRandom::scriptGenerator();
   particle.dataBlock = const_cast<ParticleData*>(this);
   // Adds to the velocity already in the particle, so the caller must set that beforehand.
   particle.velocity += inheritedVelocity * inheritedVelFactor;
   // Taken after the inherited part is in: a velocity of 10 plus 4 at a factor of 0.5 is 12, and a
   // constantAcceleration of -0.5 then gives -6.
   particle.acceleration = particle.velocity * constantAcceleration;
   particle.lifetime = U32(lifetimeMS);
   if (lifetimeVarianceMS != 0)
   {
      // The spread in unsigned arithmetic: (randI mod (2v + 1)) - v.
      const U32 v = U32(lifetimeVarianceMS);
      // With a lifetime of 1000 and v = 200 the remainder is 0 to 400, so the result is 800 to
      // 1200. A step that goes below zero wraps and wraps back in the sum, which stays positive
      // because validateFields keeps the variance under the lifetime.
      particle.lifetime += U32(random.randI()) % (2u * v + 1u) - v;
   }
   // A spinSpeed of 100 with bounds of -30 and 30 gives 70 to 130 before the bias. The random
   // number is drawn even when the bounds are equal.
   particle.spinSpeed = (spinSpeed + spinRandomMin + random.randF() * (spinRandomMax - spinRandomMin)) * spinBias;
   // The extra draw happens only with the option set, so switching it shifts the sequence of the
   // shared generator.
   if (randomizeSpinDir && (random.randI() & 1))
      particle.spinSpeed = -particle.spinSpeed;
}

// ---- Wire form ----------------------------------------------------------------------------------------

namespace
{
/// The number of keys sent: up to and with the first of keys 0 to 6 whose time reaches 1, or
/// all eight.
U32 sentKeyCount(const F32* times)
{
   // Keys after the one at time 1 add nothing, so the default times 0, 1 send two keys. Key 7
   // needs no test, as reaching it means sending them all.
   for (U32 i = 0; i < ParticleData::KeyCount - 1; i++)
      if (times[i] >= 1.0f)
         return i + 1;
   return ParticleData::KeyCount;
}

U32 spinBoundOnWire(F32 value)
{
   // The limits are -1000 and 1047 degrees in whole numbers: -360 travels as 640, and 2000 is cut
   // to 1047.
   return U32(mClamp(mF32ToS32(value + F32(SpinBoundOffset)), 0, S32((1u << SpinBoundBits) - 1)));
}

bool isSet(StringTableEntry text)
{
   return text && text[0];
}
} // namespace

// The stream carries no field names, so order, flags and bit widths must match unpackData exactly.
// Most optional values cost one bit while they hold their default.
void ParticleData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writeFloat(dragCoefficient / DragScale, 10);
   if (stream->writeFlag(windCoefficient != 1.0f))
      stream->write(windCoefficient);
   if (stream->writeFlag(gravityCoefficient != 0.0f))
      stream->writeSignedFloat(gravityCoefficient / GravityScale, 12);
   stream->writeFloat(inheritedVelFactor, 9);
   if (stream->writeFlag(constantAcceleration != 0.0f))
      stream->write(constantAcceleration);
   stream->write(lifetimeMS);
   stream->write(lifetimeVarianceMS);
   if (stream->writeFlag(spinSpeed != 0.0f))
      stream->write(spinSpeed);
   // One flag covers both bounds; if either is set, both are sent.
   if (stream->writeFlag(spinRandomMin != 0.0f || spinRandomMax != 0.0f))
   {
      stream->writeInt(spinBoundOnWire(spinRandomMin), SpinBoundBits);
      stream->writeInt(spinBoundOnWire(spinRandomMax), SpinBoundBits);
   }
   if (stream->writeFlag(spinBias != 1.0f))
      stream->write(spinBias);
   stream->writeFlag(randomizeSpinDir);
   stream->writeFlag(useInvAlpha);

   const U32 keys = sentKeyCount(times);
   // At least one key is always sent, so storing the count less one lets three bits cover 1 to 8.
   stream->writeInt(keys - 1, 3);
   for (U32 i = 0; i < keys; i++)
   {
      stream->writeFloat(colors[i].red, 7);
      stream->writeFloat(colors[i].green, 7);
      stream->writeFloat(colors[i].blue, 7);
      stream->writeFloat(colors[i].alpha, 7);
      stream->writeFloat(sizes[i] / SizeScale, 16);
      stream->writeFloat(times[i], 8);
   }

   U32 names = 0;
   // Only the unbroken run from slot 0 is sent; names behind an empty slot stay local.
   while (names < MaxTextures && isSet(animTexName[names]))
      names++;
   stream->writeInt(names, NameCountBits);
   for (U32 i = 0; i < names; i++)
      stream->writeString(animTexName[i]);

   for (const Point2F& corner : textureCoords)
   {
      stream->write(corner.x);
      stream->write(corner.y);
   }
   if (stream->writeFlag(animateTexture))
   {
      // Missing text arrives as a null pointer, which validateFields on the receiving side needs
      // to recognise cycling.
      if (stream->writeFlag(isSet(animTexFramesString)))
         stream->writeString(animTexFramesString);
      stream->write(animTexTiling.x);
      stream->write(animTexTiling.y);
      stream->writeInt(U32(mClamp(framesPerSec, 0, S32(MaxFramesPerSec))), 8);
   }
   stream->writeFlag(allowLighting);
   if (stream->writeFlag(isSet(textureExtName)))
      stream->writeString(textureExtName);
   stream->writeFlag(constrainPos);
   // Both angles are sent as fractions, of 360 and of 180 degrees, and come back slightly rounded.
   stream->writeFloat(spinAngle / 360.0f, 11);
   stream->writeFloat(angleVariance / 180.0f, 10);
   if (stream->writeFlag(sizeBias != 1.0f))
      stream->write(sizeBias);
}

void ParticleData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   char text[BitStream::StringBufferSize];
   dragCoefficient = stream->readFloat(10) * DragScale;
   // The default is stored before the flag is read, so an object that receives data again does not
   // keep an old value when the flag is off. The other optional fields follow the same pattern.
   windCoefficient = 1.0f;
   if (stream->readFlag())
      stream->read(&windCoefficient);
   gravityCoefficient = stream->readFlag() ? stream->readSignedFloat(12) * GravityScale : 0.0f;
   inheritedVelFactor = stream->readFloat(9);
   constantAcceleration = 0.0f;
   if (stream->readFlag())
      stream->read(&constantAcceleration);
   stream->read(&lifetimeMS);
   stream->read(&lifetimeVarianceMS);
   spinSpeed = 0.0f;
   if (stream->readFlag())
      stream->read(&spinSpeed);
   spinRandomMin = spinRandomMax = 0.0f;
   if (stream->readFlag())
   {
      spinRandomMin = F32(S32(stream->readInt(SpinBoundBits)) - SpinBoundOffset);
      spinRandomMax = F32(S32(stream->readInt(SpinBoundBits)) - SpinBoundOffset);
   }
   spinBias = 1.0f;
   if (stream->readFlag())
      stream->read(&spinBias);
   randomizeSpinDir = stream->readFlag();
   useInvAlpha = stream->readFlag();

   const U32 keys = stream->readInt(3) + 1;
   // Keys past the received count keep what they held. In a new object the times from key 2 on are
   // -1, so repairKeyTimes can fill them once onAdd validates.
   for (U32 i = 0; i < keys; i++)
   {
      colors[i].red = stream->readFloat(7);
      colors[i].green = stream->readFloat(7);
      colors[i].blue = stream->readFloat(7);
      colors[i].alpha = stream->readFloat(7);
      sizes[i] = stream->readFloat(16) * SizeScale;
      times[i] = stream->readFloat(8);
   }

   // Six bits can say 63: more names than slots is a corrupt datablock.
   const U32 names = stream->readInt(NameCountBits);
   mBadPacket = names > MaxTextures;
   // The second bound keeps writes inside the array. Surplus names stay unread and the fields
   // after them decode from the wrong bits, which does not matter because mBadPacket makes onAdd
   // and preload refuse the object.
   for (U32 i = 0; i < names && i < MaxTextures; i++)
   {
      stream->readString(text);
      // The string table keeps its own copy, so the one buffer can serve every string read here.
      animTexName[i] = StringTable->insert(text);
   }

   for (Point2F& corner : textureCoords)
   {
      stream->read(&corner.x);
      stream->read(&corner.y);
   }
   animTexFramesString = nullptr;
   animateTexture = stream->readFlag();
   if (animateTexture)
   {
      if (stream->readFlag())
      {
         stream->readString(text);
         animTexFramesString = StringTable->insert(text);
      }
      stream->read(&animTexTiling.x);
      stream->read(&animTexTiling.y);
      framesPerSec = S32(stream->readInt(8));
   }
   allowLighting = stream->readFlag();
   textureExtName = nullptr;
   if (stream->readFlag())
   {
      stream->readString(text);
      textureExtName = StringTable->insert(text);
   }
   constrainPos = stream->readFlag();
   spinAngle = stream->readFloat(11) * 360.0f;
   angleVariance = stream->readFloat(10) * 180.0f;
   sizeBias = 1.0f;
   if (stream->readFlag())
      stream->read(&sizeBias);
   // Raw floats from the wire: a non-finite one takes its default before anything uses it.
   replaceNonFiniteValues();
}
