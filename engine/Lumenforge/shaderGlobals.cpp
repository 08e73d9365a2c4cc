// The shader manager's global parameters: the four arrays, their export as script, and the
// script functions that set, read and delete them. Without the kit every function does nothing
// and answers "", 0 or "0 0 0 0".
#include "Lumenforge/shader.h"
#include "Lumenforge/shaderManager.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/stringEscape.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "platform/platformMemory.h"

namespace
{
const char DefaultExportFile[] = "QMV/client/globalParameters.cs";
/// The room of the name lists' return buffer.
const U32 NameListSize = 4096;

/// The zero values every component of a deleted global is set to.
const F32 Zeros[4] = {0.0f, 0.0f, 0.0f, 0.0f};

/// Writes the values into the shader with the setter of that width.
void setOnShader(Shader& shader, const char* name, U32 width, const F32* v)
{
   // The setters' results are dropped: a shader without the parameter just answers false. The
   // caller binds the shader first, and v must hold at least width values.
   switch (width)
   {
   case 1: shader.setParameter1f(name, v[0]); break;
   case 2: shader.setParameter2f(name, v[0], v[1]); break;
   case 3: shader.setParameter3f(name, v[0], v[1], v[2]); break;
   default: shader.setParameter4f(name, v[0], v[1], v[2], v[3]); break;
   }
}

void writeText(Stream& stream, const char* text)
{
   stream.write(U32(Platform::strlen(text)), text);
}

/// One exported call: the function, the escaped name as a string literal, the numbers with
/// "%f", the line ended by CR LF. Written piece by piece, so no name is ever cut.
void writeCall(Stream& stream, const char* function, const char* escapedName, const F32* numbers, U32 count)
{
   writeText(stream, function);
   writeText(stream, "(\"");
   writeText(stream, escapedName);
   writeText(stream, "\"");
   for (U32 i = 0; i < count; i++)
   {
      // The longest F32 fits: a sign, 39 digits, the point, six decimals and the leading ", " make
      // 49 characters, plus the NUL.
      char number[64];
      Platform::sprintf(number, sizeof(number), ", %f", F64(numbers[i]));
      writeText(stream, number);
   }
   writeText(stream, ");\r\n");
}

void writeGlobal(Stream& stream, const GlobalParameter& global)
{
   // Leaves room for four output characters per character of the name, plus the NUL.
   char* escaped = static_cast<char*>(Memory::malloc(Platform::strlen(global.spelling) * 4 + 1));
   expandEscape(escaped, global.spelling);
   // The value call has to come before the limits call: when the script is run, the first creates
   // the record, and setGlobalLimits ignores a name that has none of that width.
   writeCall(stream, "ShaderManager::setGlobalParameter", escaped, global.value, global.width);
   F32 limits[8];
   // Limits go out as min, max pairs per component, the order setGlobalLimits reads back. A global
   // of width 2 with the starting limits writes 0, 1, 0, 1, and those four numbers give width 2
   // again on reading.
   for (U32 i = 0; i < global.width; i++)
   {
      limits[i * 2] = global.min[i];
      limits[i * 2 + 1] = global.max[i];
   }
   writeCall(stream, "ShaderManager::setGlobalParameterLimits", escaped, limits, global.width * 2);
   Memory::free(escaped);
}
} // namespace

S32 ShaderManager::indexOfGlobal(U32 width, StringTableEntry name) const
{
   // The array index is the component count less one, so width must be 1 to 4. The name must be a
   // key interned without case, because entries are compared as pointers; a record's spelling may
   // be a different entry.
   const Vector<GlobalParameter>& globals = mGlobals[width - 1];
   for (U32 i = 0; i < globals.size(); i++)
      if (globals[i].name == name)
         return S32(i);
   return -1;
}

void ShaderManager::setGlobal(U32 width, const char* name, const F32* values, bool exportFlag)
{
   // The key ignores case, so "Glow" and "glow" are one global; the spelling kept for shaders and
   // export is that of the call which created the record.
   const StringTableEntry key = StringTable->insert(name);
   const S32 index = indexOfGlobal(width, key);
   if (index >= 0)
   {
      // Setting an existing global of the same width changes its value only. Limits, spelling and
      // export flag stay as they were, and the exportFlag passed here is not used.
      Platform::memcpy(mGlobals[width - 1][U32(index)].value, values, width * sizeof(F32));
      return;
   }
   // A name lives in one array at a time. Setting "a" with one number and later with two removes
   // it from mGlobals[0] and adds it to mGlobals[1], with its limits back at 0 and 1. findGlobal
   // and deleteGlobal stop at the first match and rely on this.
   for (U32 other = 1; other <= 4; other++)
   {
      const S32 found = other == width ? -1 : indexOfGlobal(other, key);
      if (found >= 0)
         mGlobals[other - 1].erase(U32(found));
   }
   GlobalParameter global = {key, StringTable->insert(name, true), width, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1},
                             exportFlag};
   Platform::memcpy(global.value, values, width * sizeof(F32));
   mGlobals[width - 1].push_back(global);
}

void ShaderManager::setGlobal1f(const char* name, F32 x, bool exportFlag)
{
   const F32 values[1] = {x};
   setGlobal(1, name, values, exportFlag);
}

void ShaderManager::setGlobal2f(const char* name, F32 x, F32 y, bool exportFlag)
{
   const F32 values[2] = {x, y};
   setGlobal(2, name, values, exportFlag);
}

void ShaderManager::setGlobal3f(const char* name, F32 x, F32 y, F32 z, bool exportFlag)
{
   const F32 values[3] = {x, y, z};
   setGlobal(3, name, values, exportFlag);
}

void ShaderManager::setGlobal4f(const char* name, F32 x, F32 y, F32 z, F32 w, bool exportFlag)
{
   const F32 values[4] = {x, y, z, w};
   setGlobal(4, name, values, exportFlag);
}

void ShaderManager::setGlobalLimits(U32 width, const char* name, const F32* limits)
{
   // The width must be the one the global was set with: limits for two components do nothing to a
   // global of width 3. A name not yet set is ignored as well, so limits come after the value. The
   // stored value is not changed by new limits.
   const S32 index = indexOfGlobal(width, StringTable->insert(name));
   if (index < 0)
      return;
   GlobalParameter& global = mGlobals[width - 1][U32(index)];
   for (U32 i = 0; i < width; i++)
   {
      global.min[i] = limits[i * 2];
      global.max[i] = limits[i * 2 + 1];
   }
}

const GlobalParameter* ShaderManager::findGlobal(const char* name) const
{
   // The result points into one of the arrays, so it must not be kept across a later set or
   // delete, which can move or remove the record.
   const StringTableEntry key = StringTable->insert(name);
   for (U32 width = 1; width <= 4; width++)
   {
      const S32 index = indexOfGlobal(width, key);
      if (index >= 0)
         return &mGlobals[width - 1][U32(index)];
   }
   return nullptr;
}

void ShaderManager::deleteGlobal(const char* name)
{
   const StringTableEntry key = StringTable->insert(name);
   for (U32 width = 1; width <= 4; width++)
   {
      const S32 index = indexOfGlobal(width, key);
      if (index < 0)
         continue;
      // The spelling is taken out before the erase because the record is gone afterwards and the
      // shaders still have to be asked with it.
      const StringTableEntry spelling = mGlobals[width - 1][U32(index)].spelling;
      mGlobals[width - 1].erase(U32(index));
      // Shaders keep the last value they were given, so removing the record alone would leave it
      // in effect. Each shader is bound in turn, as the setters act on the bound program, and gets
      // zeros of the global's own width.
      for (Shader* shader : mShaders)
      {
         shader->bind();
         setOnShader(*shader, spelling, width, Zeros);
         shader->unbind();
      }
      // Every shader was unbound: none is current now.
      mCurrent = nullptr;
      // No other width needs searching, since setGlobal keeps a name in one array only.
      return;
   }
}

void ShaderManager::exportGlobalParameters()
{
   const char* path = Con::getVariable("$pref::shaderManager::exportFile");
   // An empty preference is filled with the default, so scripts can see afterwards which file was
   // written.
   if (!*path)
   {
      Con::setVariable("$pref::shaderManager::exportFile", DefaultExportFile);
      path = DefaultExportFile;
   }
   FileStream stream;
   // The path comes from a script variable, so it is checked before anything is opened; a refused
   // path leaves no file touched.
   if (!Platform::isSafePath(path))
   {
      Con::errorf("ShaderManager::exportGlobalParameters - refused \"%s\": %s.", path,
                  Platform::unsafePathReason(path));
      Con::errorf("Could not open global parameters file!");
      return;
   }
   if (!ResourceManager || !ResourceManager->openFileForWrite(stream, path))
   {
      Con::errorf("Could not open global parameters file!");
      return;
   }
   Con::printf("Exporting global parameters");
   // Globals go out by width, from one component to four, and only those created with the export
   // flag.
   for (const Vector<GlobalParameter>& globals : mGlobals)
      for (const GlobalParameter& global : globals)
         if (global.exported)
            writeGlobal(stream, global);
   stream.close();
}

namespace
{
/// The numbers of argv from index first on.
void readNumbers(const char** argv, S32 first, S32 count, F32* out)
{
   for (S32 i = 0; i < count; i++)
      out[i] = F32(Platform::atof(argv[first + i]));
}

/// Four components of a global as "%g %g %g %g", fill for the components it lacks.
const char* formatComponents(const F32* values, U32 width, F32 fill)
{
   F32 all[4] = {fill, fill, fill, fill};
   for (U32 i = 0; i < width; i++)
      all[i] = values[i];
   // 64 characters are enough: "%g" of an F32 takes at most 12, as in -3.40282e+38, so four
   // numbers, three spaces and the NUL need 52.
   char* text = Con::getReturnBuffer(64);
   Platform::sprintf(text, 64, "%g %g %g %g", F64(all[0]), F64(all[1]), F64(all[2]), F64(all[3]));
   return text;
}

/// The names of one array, each followed by a space, stopping at the last whole name that
/// fits in the return buffer.
const char* listNames(U32 width)
{
   if (!gShaderManager)
      return "";
   char* text = Con::getReturnBuffer(NameListSize);
   U32 used = 0;
   text[0] = 0;
   for (const GlobalParameter& global : gShaderManager->getGlobals(width))
   {
      const U32 length = U32(Platform::strlen(global.spelling));
      // The 2 covers the space and the NUL. With 4090 characters used, a name of 4 still fits
      // exactly (4096), while one of 5 ends the list, even if a shorter name follows.
      if (used + length + 2 > NameListSize)
         break;
      Platform::memcpy(text + used, global.spelling, length);
      used += length;
      text[used++] = ' ';
      text[used] = 0;
   }
   return text;
}

S32 countGlobals(U32 width)
{
   return gShaderManager ? S32(gShaderManager->getGlobals(width).size()) : 0;
}
} // namespace

namespace
{
void setGlobalOfWidth(const char** argv, U32 width)
{
   if (!gShaderManager)
      return;
   // argv[0] is the function and argv[1] the global's name, so numbers start at index 2. Globals
   // created from script are marked for export.
   F32 values[4];
   readNumbers(argv, 2, S32(width), values);
   gShaderManager->setGlobal(width, argv[1], values, true);
}

void scriptSetGlobalParameter(SimObject*, S32 argc, const char** argv)
{
   // The width is the number of values passed: argc 5 means three values and a global of width 3.
   // The registered range of 3 to 6 arguments keeps it within 1 to 4, which the value buffer and
   // the arrays need.
   setGlobalOfWidth(argv, U32(argc - 2));
}
void scriptSetGlobalParameter1f(SimObject*, S32, const char** argv) { setGlobalOfWidth(argv, 1); }
void scriptSetGlobalParameter2f(SimObject*, S32, const char** argv) { setGlobalOfWidth(argv, 2); }
void scriptSetGlobalParameter3f(SimObject*, S32, const char** argv) { setGlobalOfWidth(argv, 3); }
void scriptSetGlobalParameter4f(SimObject*, S32, const char** argv) { setGlobalOfWidth(argv, 4); }

void scriptSetGlobalParameterLimits(SimObject*, S32 argc, const char** argv)
{
   // Limits come in min, max pairs, so an odd count is ignored as a whole. Six numbers set the
   // limits of a global of width 3.
   const S32 numbers = argc - 2;
   if (!gShaderManager || numbers % 2 != 0)
      return;
   F32 limits[8];
   readNumbers(argv, 2, numbers, limits);
   gShaderManager->setGlobalLimits(U32(numbers / 2), argv[1], limits);
}

const char* scriptGetGlobalParameterMinLimits(SimObject*, S32, const char** argv)
{
   const GlobalParameter* global = gShaderManager ? gShaderManager->findGlobal(argv[1]) : nullptr;
   return global ? formatComponents(global->min, global->width, 0.0f) : "0 0 0 0";
}

const char* scriptGetGlobalParameterMaxLimits(SimObject*, S32, const char** argv)
{
   if (!gShaderManager)
      return "0 0 0 0";
   // An unknown name answers the maximum a new global starts with, 1 for each component.
   const GlobalParameter* global = gShaderManager->findGlobal(argv[1]);
   return global ? formatComponents(global->max, global->width, 0.0f) : "1 1 1 1";
}

const char* scriptGetGlobalParameterValue(SimObject*, S32, const char** argv)
{
   const GlobalParameter* global = gShaderManager ? gShaderManager->findGlobal(argv[1]) : nullptr;
   return global ? formatComponents(global->value, global->width, 0.0f) : "0 0 0 0";
}

void scriptDeleteGlobalParameter(SimObject*, S32, const char** argv)
{
   if (gShaderManager)
      gShaderManager->deleteGlobal(argv[1]);
}

S32 scriptGetNumGlobal1f(SimObject*, S32, const char**) { return countGlobals(1); }
S32 scriptGetNumGlobal2f(SimObject*, S32, const char**) { return countGlobals(2); }
S32 scriptGetNumGlobal3f(SimObject*, S32, const char**) { return countGlobals(3); }
S32 scriptGetNumGlobal4f(SimObject*, S32, const char**) { return countGlobals(4); }
const char* scriptGetGlobal1f(SimObject*, S32, const char**) { return listNames(1); }
const char* scriptGetGlobal2f(SimObject*, S32, const char**) { return listNames(2); }
const char* scriptGetGlobal3f(SimObject*, S32, const char**) { return listNames(3); }
const char* scriptGetGlobal4f(SimObject*, S32, const char**) { return listNames(4); }

// The script functions of the namespace ShaderManager; counts include the name.
ConsoleFunctionRegistration gSetGlobalParameter("ShaderManager", "setGlobalParameter",
                                                scriptSetGlobalParameter, "", 3, 6);
ConsoleFunctionRegistration gSetGlobalParameter1f("ShaderManager", "setGlobalParameter1f",
                                                  scriptSetGlobalParameter1f, "", 3, 3);
ConsoleFunctionRegistration gSetGlobalParameter2f("ShaderManager", "setGlobalParameter2f",
                                                  scriptSetGlobalParameter2f, "", 4, 4);
ConsoleFunctionRegistration gSetGlobalParameter3f("ShaderManager", "setGlobalParameter3f",
                                                  scriptSetGlobalParameter3f, "", 5, 5);
ConsoleFunctionRegistration gSetGlobalParameter4f("ShaderManager", "setGlobalParameter4f",
                                                  scriptSetGlobalParameter4f, "", 6, 6);
// Four to ten arguments are the function, the name and one to four pairs; the upper bound keeps
// the numbers within the eight entries of the limits buffer.
ConsoleFunctionRegistration gSetGlobalParameterLimits("ShaderManager", "setGlobalParameterLimits",
                                                      scriptSetGlobalParameterLimits, "", 4, 10);
ConsoleFunctionRegistration gGetGlobalParameterMinLimits("ShaderManager", "getGlobalParameterMinLimits",
                                                         scriptGetGlobalParameterMinLimits, "", 2, 2);
ConsoleFunctionRegistration gGetGlobalParameterMaxLimits("ShaderManager", "getGlobalParameterMaxLimits",
                                                         scriptGetGlobalParameterMaxLimits, "", 2, 2);
ConsoleFunctionRegistration gGetGlobalParameterValue("ShaderManager", "getGlobalParameterValue",
                                                     scriptGetGlobalParameterValue, "", 2, 2);
ConsoleFunctionRegistration gDeleteGlobalParameter("ShaderManager", "deleteGlobalParameter",
                                                   scriptDeleteGlobalParameter, "", 2, 2);
ConsoleFunctionRegistration gGetNumGlobal1f("ShaderManager", "getNumGlobal1fParameters",
                                            scriptGetNumGlobal1f, "", 1, 1);
ConsoleFunctionRegistration gGetNumGlobal2f("ShaderManager", "getNumGlobal2fParameters",
                                            scriptGetNumGlobal2f, "", 1, 1);
ConsoleFunctionRegistration gGetNumGlobal3f("ShaderManager", "getNumGlobal3fParameters",
                                            scriptGetNumGlobal3f, "", 1, 1);
ConsoleFunctionRegistration gGetNumGlobal4f("ShaderManager", "getNumGlobal4fParameters",
                                            scriptGetNumGlobal4f, "", 1, 1);
ConsoleFunctionRegistration gGetGlobal1f("ShaderManager", "getGlobal1fParameters", scriptGetGlobal1f, "", 1, 1);
ConsoleFunctionRegistration gGetGlobal2f("ShaderManager", "getGlobal2fParameters", scriptGetGlobal2f, "", 1, 1);
ConsoleFunctionRegistration gGetGlobal3f("ShaderManager", "getGlobal3fParameters", scriptGetGlobal3f, "", 1, 1);
ConsoleFunctionRegistration gGetGlobal4f("ShaderManager", "getGlobal4fParameters", scriptGetGlobal4f, "", 1, 1);
} // namespace
