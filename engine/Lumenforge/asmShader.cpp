// Assembly shaders: ARB vertex programs with ARB fragment programs or ATI text fragment shaders.
#include "Lumenforge/asmShader.h"

#include "console/console.h"
#include "platform/glApi.h"
#include "platform/platform.h"

#include <climits>

namespace
{
/// The target of ATI text fragment shaders (absent from the system headers).
const GLenum TextFragmentShaderTarget = 0x8200;
// An array rather than a pointer, so that sizeof gives its length; users subtract 1 for the
// terminator.
const char EnvironmentMark[] = "program.env";

/// The decimal number between begin and end (leading blanks and a sign allowed), stopping at the
/// first other character and clamped to S32; 0 when no digit comes first.
S32 parseIndex(const char* begin, const char* end)
{
   const char* p = begin;
   while (p < end && (*p == ' ' || *p == '\t'))
      p++;
   bool negative = false;
   if (p < end && (*p == '-' || *p == '+'))
      negative = *p++ == '-';
   // Wider than the result, so one more digit can be added to a clamped value without overflow.
   S64 value = 0;
   for (; p < end && *p >= '0' && *p <= '9'; p++)
   {
      value = value * 10 + (*p - '0');
      // The clamp stops one above INT_MAX so that the lowest negative number survives:
      // "-2147483648" gathers 2147483648 and is negated to INT_MIN, while "99999999999" stays at
      // 2147483648 and is returned as INT_MAX.
      if (value > S64(INT_MAX) + 1)
         value = S64(INT_MAX) + 1;
   }
   if (negative)
      value = -value;
   return value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : S32(value));
}

/// Whether the mark occurs in [begin, end) as a whole.
bool occursBetween(const char* begin, const char* end, const char* mark, size_t markLength)
{
   // The bound keeps the whole comparison inside the range, so a mark that runs past end does not
   // count, and a range shorter than the mark gives false without a comparison.
   for (const char* p = begin; p + markLength <= end; p++)
      if (Platform::strncmp(p, mark, markLength) == 0)
         return true;
   return false;
}

// A driver query with the line that prints it; the format must take exactly one integer.
struct ProgramStat
{
   GLenum query;
   const char* format;
};

const ProgramStat sCommonStats[] = {
   {GL_PROGRAM_INSTRUCTIONS_ARB, "%i instructions"},
   {GL_PROGRAM_NATIVE_INSTRUCTIONS_ARB, "%i native instructions"},
   {GL_PROGRAM_TEMPORARIES_ARB, "%i temporaries"},
   {GL_PROGRAM_NATIVE_TEMPORARIES_ARB, "%i native temporaries"},
   {GL_PROGRAM_PARAMETERS_ARB, "%i parameters"},
   {GL_PROGRAM_NATIVE_PARAMETERS_ARB, "%i native parameters"},
   {GL_PROGRAM_ATTRIBS_ARB, "%i attribs"},
   {GL_PROGRAM_NATIVE_ATTRIBS_ARB, "%i native attribs"},
   {GL_PROGRAM_ADDRESS_REGISTERS_ARB, "%i address registers"},
   {GL_PROGRAM_NATIVE_ADDRESS_REGISTERS_ARB, "%i native address registers"},
};

const ProgramStat sFragmentStats[] = {
   {GL_PROGRAM_ALU_INSTRUCTIONS_ARB, "%i ALU instructions"},
   {GL_PROGRAM_NATIVE_ALU_INSTRUCTIONS_ARB, "%i native ALU instructions"},
   {GL_PROGRAM_TEX_INSTRUCTIONS_ARB, "%i TEX instructions"},
   {GL_PROGRAM_NATIVE_TEX_INSTRUCTIONS_ARB, "%i native TEX instructions"},
   {GL_PROGRAM_TEX_INDIRECTIONS_ARB, "%i TEX indirections"},
   {GL_PROGRAM_NATIVE_TEX_INDIRECTIONS_ARB, "%i native TEX indirections"},
};

// Asks about the program currently bound to the target, so the caller has to leave the wanted one
// bound.
void printStatLines(GLenum target, const ProgramStat* stats, U32 count)
{
   for (U32 i = 0; i < count; i++)
   {
      // A query the driver rejects leaves the variable untouched and so prints 0.
      GLint value = 0;
      glGetProgramivARB(target, stats[i].query, &value);
      Con::printf(stats[i].format, value);
   }
}

/// An integer as the float of the same bits read unsigned: -1 becomes 4294967296.
F32 unsignedToFloat(S32 value)
{
   // Large values round to what a float can hold: 16777217 becomes 16777216.
   return F32(U32(value));
}
} // namespace

ASMShader::ASMShader() : ASMShader(GL_FRAGMENT_PROGRAM_ARB, ErrorPixelFile, true) {}

ASMShader::ASMShader(U32 pixelTarget, const char* errorPixelFile, bool pixelStats)
   : mPixelTarget(pixelTarget), mErrorPixelFile(errorPixelFile), mPixelStats(pixelStats)
{
}

// Inside this class ErrorPixelFile names its own constant, which hides the base's. The false turns
// off statistics for the pixel part only; the vertex part can still print them.
ATITShader::ATITShader() : ASMShader(TextFragmentShaderTarget, ErrorPixelFile, false) {}

ASMShader::~ASMShader()
{
   deletePrograms();
}

void ASMShader::bind()
{
   // Only the targets of parts that exist are enabled: an enabled target with program 0 makes
   // every draw fail.
   if (mVertexProgram)
   {
      glEnable(GL_VERTEX_PROGRAM_ARB);
      glBindProgramARB(GL_VERTEX_PROGRAM_ARB, mVertexProgram);
   }
   if (mFragmentProgram)
   {
      glEnable(mPixelTarget);
      glBindProgramARB(mPixelTarget, mFragmentProgram);
   }
}

// Tests the same parts as bind(), so a target this shader never enabled is left alone. The
// programs stay bound but have no effect while their targets are disabled.
void ASMShader::unbind()
{
   if (mVertexProgram)
      glDisable(GL_VERTEX_PROGRAM_ARB);
   if (mFragmentProgram)
      glDisable(mPixelTarget);
}

// Takes the text after the name as its declaration. For the name "tint" in "PARAM tint =
// program.env[5];" the index is 5 and env is true; with "program.local[5]" env is false. The
// result tells whether the name occurs, so it can be true while the index is still -1.
bool ASMShader::findParameterIndex(const char* text, const char* name, S32& index, bool& env)
{
   // Set before any return, so a missing text or name leaves defined outputs; getParameter()
   // relies on this when the shader has only one part.
   index = -1;
   env = false;
   if (!text || !name || !*name)
      return false;
   const char* found = Platform::strstr(text, name);
   if (!found)
      return false;
   const char* after = found + Platform::strlen(name);
   const char* open = Platform::strchr(after, '[');
   const char* close = Platform::strchr(after, ']');
   if (open && close && open < close)
   {
      index = parseIndex(open + 1, close);
      env = occursBetween(after, open, EnvironmentMark, sizeof(EnvironmentMark) - 1);
   }
   return true;
}

// Returns the cached record for a name, searching the texts on its first use. A name found in
// neither text still gets a record, with inText false, so that later calls answer null without
// another search.
ShaderParameter* ASMShader::getParameter(const char* name)
{
   const StringTableEntry key = StringTable->insert(name);
   ShaderParameter* parameter = findCachedParameter(key);
   if (!parameter)
   {
      // The texts are searched with the caller's spelling, once per name.
      parameter = cacheParameter(key, name);
      // Two separate statements, not one || expression: the pixel text has to be searched even
      // when the vertex text holds the name, or the pixel index would not be filled in.
      const bool inVertex = findParameterIndex(mVertexSource, name, parameter->vertexIndex, parameter->vertexEnv);
      const bool inPixel = findParameterIndex(mPixelSource, name, parameter->pixelIndex, parameter->pixelEnv);
      parameter->inText = inVertex || inPixel;
   }
   return parameter->inText ? parameter : nullptr;
}

// Local parameters belong to the program currently bound to the target, so bind() has to come
// before any write. Environment parameters are shared by all programs of the target and keep their
// value when another shader is bound. The result is true once either text holds the name, even if
// no index was found and nothing was sent.
bool ASMShader::write(const char* name, F32 x, F32 y, F32 z, F32 w)
{
   const ShaderParameter* parameter = getParameter(name);
   if (!parameter)
      return false;
   if (parameter->vertexIndex != -1)
   {
      const GLuint index = GLuint(parameter->vertexIndex);
      if (parameter->vertexEnv)
         glProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, index, x, y, z, w);
      else
         glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, index, x, y, z, w);
   }
   if (parameter->pixelIndex != -1)
   {
      const GLuint index = GLuint(parameter->pixelIndex);
      if (parameter->pixelEnv)
         glProgramEnvParameter4fARB(mPixelTarget, index, x, y, z, w);
      else
         glProgramLocalParameter4fARB(mPixelTarget, index, x, y, z, w);
   }
   return true;
}

bool ASMShader::setParameter1f(const char* name, F32 x)
{
   return write(name, x, x, x, x);
}

bool ASMShader::setParameter2f(const char* name, F32 x, F32 y)
{
   return write(name, x, y, x, y);
}

bool ASMShader::setParameter3f(const char* name, F32 x, F32 y, F32 z)
{
   return write(name, x, y, z, x);
}

bool ASMShader::setParameter4f(const char* name, F32 x, F32 y, F32 z, F32 w)
{
   return write(name, x, y, z, w);
}

bool ASMShader::setParameter1i(const char* name, S32 x)
{
   return setParameter1f(name, unsignedToFloat(x));
}

bool ASMShader::setParameter2i(const char* name, S32 x, S32 y)
{
   return setParameter2f(name, unsignedToFloat(x), unsignedToFloat(y));
}

bool ASMShader::setParameter3i(const char* name, S32 x, S32 y, S32 z)
{
   return setParameter3f(name, unsignedToFloat(x), unsignedToFloat(y), unsignedToFloat(z));
}

bool ASMShader::setParameter4i(const char* name, S32 x, S32 y, S32 z, S32 w)
{
   return setParameter4f(name, unsignedToFloat(x), unsignedToFloat(y), unsignedToFloat(z), unsignedToFloat(w));
}

bool ASMShader::setParameterMatrix4(const char*, bool, const F32*)
{
   return false;
}

bool ASMShader::setSampler(const char*, S32)
{
   return true;
}

bool ASMShader::loadFromFiles(const char* vertexFile, const char* pixelFile)
{
   return load(vertexFile, pixelFile, false);
}

// Loads the requested parts, or the error programs if one cannot be read. The replacement has the
// same parts as the request: with a readable vertex file and an unreadable pixel file, both become
// error programs, while a request for a pixel part alone gets only the pixel error program.
// isFallback stops the recursion after one attempt, so unreadable error files give false. True can
// therefore mean that the error programs were loaded.
bool ASMShader::load(const char* vertexFile, const char* pixelFile, bool isFallback)
{
   // Programs, cached parameters and texts of an earlier load go first, as the indices found in
   // the old texts need not fit the new ones.
   unload();
   if (vertexFile && !loadPart(vertexFile, true))
   {
      unload();
      return !isFallback && load(ErrorVertexFile, pixelFile ? mErrorPixelFile : nullptr, true);
   }
   if (pixelFile && !loadPart(pixelFile, false))
   {
      // The vertex program just made goes with the missing pixel part.
      unload();
      return !isFallback && load(vertexFile ? ErrorVertexFile : nullptr, mErrorPixelFile, true);
   }
   return true;
}

// Leaves the target enabled and the new program bound. printStats() needs that binding, and the
// caller has to disable the target afterwards.
U32 ASMShader::makeProgram(U32 target, const char* text, U32 length)
{
   GLuint program = 0;
   glEnable(target);
   glGenProgramsARB(1, &program);
   glBindProgramARB(target, program);
   glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(length), text);
   return program;
}

bool ASMShader::loadPart(const char* fileName, bool vertex)
{
   U32 length = 0;
   StringTableEntry expanded = nullptr;
   char* text = readProgramFile(fileName, length, expanded);
   if (!text)
      return false;
   const U32 target = vertex ? GL_VERTEX_PROGRAM_ARB : mPixelTarget;
   const U32 program = makeProgram(target, text, length);
   // Runs while the new program is still bound, since the statistics are read through the target.
   if ((vertex || mPixelStats) && Con::getBoolVariable("$pref::shaderManager::showASMStats"))
      printStats(target, !vertex, expanded);
   // Undoes the enable in makeProgram(), so that drawing is unaffected until bind().
   glDisable(target);
   if (vertex)
   {
      // The text is kept after loading because getParameter() searches it and recreate() builds
      // the program from it again.
      keepSource(mVertexSource, mVertexLength, text, length);
      mVertexProgram = program;
      mVertexFile = expanded;
   }
   else
   {
      keepSource(mPixelSource, mPixelLength, text, length);
      mFragmentProgram = program;
      mPixelFile = expanded;
   }
   return true;
}

void ASMShader::printStats(U32 target, bool fragment, const char* fileName) const
{
   if (fragment)
      Con::printf("");
   Con::printf("Stats for %s", fileName);
   printStatLines(target, sCommonStats, sizeof(sCommonStats) / sizeof(sCommonStats[0]));
   if (fragment)
      printStatLines(target, sFragmentStats, sizeof(sFragmentStats) / sizeof(sFragmentStats[0]));
   GLint underLimits = 0;
   glGetProgramivARB(target, GL_PROGRAM_UNDER_NATIVE_LIMITS_ARB, &underLimits);
   Con::printf(underLimits ? "Program is under native limits!" : "Program exceeds native limits!");
   if (fragment)
      Con::printf("");
}

bool ASMShader::loadFromSource(const char*, const char*, const char*, bool)
{
   return false;
}

// Zeroing each name makes a repeated call do nothing and lets bind() and unbind() pass over the
// part.
void ASMShader::deletePrograms()
{
   for (U32* program : {&mVertexProgram, &mFragmentProgram})
   {
      if (*program)
         glDeleteProgramsARB(1, program);
      *program = 0;
   }
}

// Drops only the driver's programs. Texts and cached parameters stay, which is what recreate()
// needs; unload() drops those too.
void ASMShader::release()
{
   deletePrograms();
}

// Builds the programs again from the kept texts without reading files. Cached indices stay valid
// because the texts are the same, but new programs start with local parameters of zero, so their
// values have to be written again.
void ASMShader::recreate()
{
   deletePrograms();
   if (mVertexSource)
   {
      mVertexProgram = makeProgram(GL_VERTEX_PROGRAM_ARB, mVertexSource, mVertexLength);
      glDisable(GL_VERTEX_PROGRAM_ARB);
   }
   if (mPixelSource)
   {
      mFragmentProgram = makeProgram(mPixelTarget, mPixelSource, mPixelLength);
      glDisable(mPixelTarget);
   }
}

void ASMShader::unload()
{
   deletePrograms();
   freeParameters();
   freeSources();
}

const char* ASMShader::getProgramLog()
{
   return "";
}

const char* ASMShader::getVertexLog()
{
   return "";
}

const char* ASMShader::getPixelLog()
{
   return "";
}
