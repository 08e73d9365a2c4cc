// The GLSL conformance check: the test programs of "Shaders/GLSLValidate/" compiled one by one
// on two shader objects of the manager's, each against whether it is meant to compile (the
// names beginning with "Correct" are), and the report with its score.
#include "Lumenforge/shaderManager.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "platform/platformMemory.h"

namespace
{
// The trailing slash belongs to the value: readValidationFile joins directory and name with
// nothing in between.
const char ValidationDirectory[] = "Shaders/GLSLValidate/";
/// Room of a test file's path.
const U32 ValidationPathSize = 512;
/// Columns of the report: the expectation starts at 40, the result at 53, the verdict at 65.
const U32 ExpectedColumn = 40;
const U32 ActualColumn = 53;
// A column constant is passed along with the text that stands before it, so "success" written at
// 53 ends at 60 and is padded to 65, where the verdict begins.
const U32 VerdictColumn = 65;

/// The test programs in report order.
const char* const sValidationFiles[] = {
   "CorrectBuiltInOveride.frag", "CorrectComma.frag", "CorrectConstFolding1.vert", "CorrectConstFolding2.vert",
   "CorrectConstruct.vert", "CorrectExtension1.V110.frag", "CorrectExtension4.V110.frag",
   "CorrectExtension10.V110.frag", "CorrectFull.frag", "CorrectFull.vert", "CorrectFuncOverload.frag",
   "CorrectFuncOverload.vert", "CorrectFunction.vert", "CorrectFunction1.vert", "CorrectModule.frag",
   "CorrectMatComma.frag", "CorrectMatComma2.frag", "CorrectParse1.frag", "CorrectParse2.frag",
   "CorrectParse2.vert", "CorrectParseTest.frag", "CorrectParseTest1.frag", "CorrectPreprocess5.frag",
   "CorrectPreprocess8.frag", "CorrectPreprocess9.frag", "CorrectPreprocess11.frag", "CorrectSwizzle1.frag",
   "CorrectSwizzle1.vert", "CorrectSwizzle2.frag", "CorrectSwizzle2.vert", "CorrectSwizzle3.frag",
   "CorrectUnsizedArray.frag", "CorrectVersion.V110.frag", "CorrectVersion1.V110.frag", "CorrectReservedWords.frag",
   "CorrectScalarVectorExpressions.frag", "CGDataTypes.frag", "CGStandardLibrary.frag", "IncludeDirective.frag",
   "MainParameters.vert", "ConstantConversions.frag", "TextureRectangleSamplers.frag", "FunctionParam.vert",
   "ParseTest3.frag", "ParseTest4.frag", "array1.frag", "array10.frag", "array11.frag", "array2.frag", "array3.frag",
   "array4.frag", "array5.frag", "array6.frag", "array7.frag", "array8.frag", "array9.frag", "attribute.frag",
   "attribute.vert", "attribute1.vert", "attribute2.vert", "break.frag", "comma1.vert", "comma2.frag", "comma2.vert",
   "comma3.vert", "comment.frag", "conditional1.frag", "conditional2.frag", "conditional3.frag", "constFunc.frag",
   "constructor1.frag", "constructor2.frag", "constructor3.V110.frag", "continue.frag", "dataType1.frag",
   "dataType10.frag", "dataType11.frag", "dataType12.frag", "dataType13.frag", "dataType19.frag", "dataType2.frag",
   "dataType3.frag", "dataType4.frag", "dataType5.frag", "dataType6.frag", "dataType7.frag", "dataType8.frag",
   "dataType9.frag", "dowhile.frag", "dvec2.frag", "dvec3.frag", "dvec4.frag", "extension2.V110.frag",
   "extension3.V110.frag", "extension5.V110.frag", "extension6.V110.frag", "extension7.V110.frag",
   "extension8.V110.frag", "extension9.V110.frag", "float2.frag", "float3.frag", "float4.frag", "fragmentOnly.vert",
   "fragmentOnly1.vert", "fragmentOnly2.vert", "fragmentOnly3.vert", "fragmentOnly4.vert", "function1.frag",
   "function10.frag", "function2.V110.frag", "function3.frag", "function4.frag", "function5.frag", "function6.frag",
   "function7.frag", "function8.frag", "function9.frag", "hvec2.frag", "hvec3.frag", "hvec4.frag",
   "identifier1.frag", "identifier2.frag", "identifier3.frag", "if1.frag", "if2.frag", "increment1.frag",
   "increment2.frag", "increment3.frag", "increment4.frag", "increment6.frag", "main1.vert", "main2.vert",
   "main3.vert", "matrix.V110.frag", "normal.vert", "parser1.vert", "parser10.frag", "parser3.frag", "parser4.frag",
   "parser5.frag", "parser6.frag", "parser7.frag", "parser8.frag", "parser9.frag", "preprocess0.frag",
   "preprocess1.frag", "preprocess10.frag", "preprocess2.frag", "preprocess3.frag", "preprocess4.frag",
   "preprocess6.frag", "preprocess7.frag", "scoping1.frag", "scoping2.frag", "struct1.frag", "struct10.frag",
   "struct11.frag", "struct2.frag", "struct3.frag", "struct4.frag", "struct5.frag", "struct6.frag", "struct7.frag",
   "struct8.frag", "struct9.frag", "swizzle1.frag", "swizzle2.frag", "swizzle3.frag", "typecast.frag",
   "uniform.frag", "uniform1.frag", "varying.frag", "varying1.frag", "varying2.frag", "varying3.frag",
   "vector.frag", "version2.V110.frag", "version3.V110.frag", "vertex.vert", "vertexOnly.frag", "vertexOnly1.frag",
   "vertexOnly2.frag", "while.frag", "while1.frag", "while2.frag", "TernaryOp.frag",
};
// Adding or removing a program means changing this number too. The table not being empty is also
// what keeps the divisor of the score in runGLSLValidation above zero.
static_assert(sizeof(sValidationFiles) / sizeof(sValidationFiles[0]) == 186, "the test table holds 186 programs");

// Compares the tail of the text. The length test comes first because the pointer would otherwise
// start before the text: "a.vert" (6) against ".vert" (5) compares from index 1, while "vert" (4)
// is answered false without a comparison.
bool endsWith(const char* text, const char* suffix)
{
   const size_t length = Platform::strlen(text);
   const size_t suffixLength = Platform::strlen(suffix);
   return length >= suffixLength && Platform::strcmp(text + length - suffixLength, suffix) == 0;
}

/// Appends text to the line and blanks up to the column (none when the line is already past it).
void appendPadded(char* line, U32 size, const char* text, U32 column)
{
   // The line must be NUL-terminated on entry, as its current length decides where the text goes.
   // It is measured again after the write, so the padding counts what really stands in the line.
   U32 length = U32(Platform::strlen(line));
   Platform::sprintf(line + length, size - length, "%s", text);
   length = U32(Platform::strlen(line));
   // Stops one short of the size to keep a byte for the terminator: in a line of 256 bytes the
   // last blank can land on index 254 and the NUL on 255.
   while (length < column && length + 1 < size)
      line[length++] = ' ';
   // The first blank overwrote the old terminator, so the line needs a new one.
   line[length] = 0;
}

/// A test program's text, NUL-terminated (Memory::free); null when it cannot be read.
char* readValidationFile(const char* fileName)
{
   char path[ValidationPathSize];
   Platform::sprintf(path, sizeof(path), "%s%s", ValidationDirectory, fileName);
   Stream* stream = ResourceManager ? ResourceManager->openStream(path) : nullptr;
   if (!stream)
      return nullptr;
   const U32 size = stream->getStreamSize();
   // One byte more than the file for the NUL. A size of 2 GB or more allocates nothing and leaves
   // through the same failure path as a failed read, with the stream closed.
   char* text = size < 0x80000000u ? static_cast<char*>(Memory::malloc(size_t(size) + 1)) : nullptr;
   // An empty file counts as read without asking the stream, and gives "" rather than null.
   const bool read = text && (size == 0 || stream->read(size, text));
   // Closed before the outcome is looked at, so success and failure both give the stream back.
   ResourceManager->closeStream(stream);
   if (!read)
   {
      Memory::free(text);
      return nullptr;
   }
   text[size] = 0;
   return text;
}
} // namespace

// Appends to mValidationTests without clearing it, so it may run only while the list is empty, as
// runGLSLValidation makes sure; a second run would double the tests.
void ShaderManager::buildGLSLValidationTable()
{
   for (const char* name : sValidationFiles)
   {
      // This one program goes to the fragment object despite its suffix. "fragmentOnly3.vert", by
      // contrast, follows its suffix to the vertex object and is expected to fail there.
      const bool fragmentText = Platform::strcmp(name, "fragmentOnly4.vert") == 0;
      mValidationTests.push_back({StringTable->insert(name, true), endsWith(name, ".vert") && !fragmentText,
                                  Platform::strncmp(name, "Correct", 7) == 0});
   }
}

// Answers false for a program that does not compile and equally for a file that cannot be read;
// the caller cannot tell the two apart.
bool ShaderManager::compileValidationTest(const char* fileName, bool asVertex)
{
   // Both objects are made on first use and kept in the manager. Later tests reuse them, since
   // setting a new source replaces the previous one.
   if (!mValidationVertexObject)
      mValidationVertexObject = glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
   if (!mValidationFragmentObject)
      mValidationFragmentObject = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
   char* text = readValidationFile(fileName);
   if (!text)
      return false;
   const GLhandleARB object = asVertex ? mValidationVertexObject : mValidationFragmentObject;
   const GLcharARB* source = text;
   // One string with no length array: GL then reads up to the NUL, which is why readValidationFile
   // terminates the text.
   glShaderSourceARB(object, 1, &source, nullptr);
   glCompileShaderARB(object);
   // GL took its own copy of the source in glShaderSourceARB, so the text can go before the status
   // is asked.
   Memory::free(text);
   // Starts at 0 so that a query which writes nothing counts as not compiled.
   GLint compiled = 0;
   glGetObjectParameterivARB(object, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
   return compiled == 1;
}

// Builds the table on the first run and reuses it afterwards, then compiles and reports the tests
// in table order. Without fragment shader support it stops before any shader object is created.
void ShaderManager::runGLSLValidation()
{
   if (!gGLCaps.fragmentShader)
   {
      Con::errorf("GLSL not supported!");
      return;
   }
   if (mValidationTests.empty())
      buildGLSLValidationTable();
   Con::printf("Validating GLSL implementation...");
   Con::printf("");
   char line[256] = "";
   appendPadded(line, sizeof(line), "Shader", ExpectedColumn);
   appendPadded(line, sizeof(line), "Expected", ActualColumn);
   // Column 0 asks for no padding, as nothing follows on the line.
   appendPadded(line, sizeof(line), "Actual", 0);
   Con::printf("%s", line);

   S32 passed = 0;
   S32 failed = 0;
   for (const ValidationTest& test : mValidationTests)
   {
      const bool compiled = compileValidationTest(test.fileName, test.asVertex);
      // Emptying the first byte is enough to start a new row, because appendPadded continues from
      // the line's string length.
      line[0] = 0;
      appendPadded(line, sizeof(line), test.fileName, ExpectedColumn);
      appendPadded(line, sizeof(line), test.expected ? "success" : "error", ActualColumn);
      appendPadded(line, sizeof(line), compiled ? "success" : "error", VerdictColumn);
      // A pass means that result and expectation agree, not that the program compiled:
      // "break.frag" is expected to fail, so a row of "error" and "error" passes.
      if (compiled == test.expected)
      {
         appendPadded(line, sizeof(line), "pass", 0);
         Con::printf("%s", line);
         passed++;
      }
      else
      {
         appendPadded(line, sizeof(line), "fail", 0);
         Con::errorf("%s", line);
         failed++;
      }
   }
   // The score is the share of agreeing tests: 93 passed and 93 failed give 93 / 186 * 100 = 50.
   // The conversion to F64 avoids an integer division, which would give 0 for any run with a
   // failure.
   Con::printf("Completed validation.  %i passed, %i failed, score is %g percent", passed, failed,
               F64(passed) / F64(passed + failed) * 100.0);
   Con::printf("");
}

// Does nothing, and prints nothing, while there is no shader manager.
ConsoleFunction(validateGLSL, void, 1, 1)
{
   if (gShaderManager)
      gShaderManager->runGLSLValidation();
}
