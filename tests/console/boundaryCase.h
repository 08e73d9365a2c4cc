// A case of the script tables that run each script twice, compiled in memory and through a
// compiled file, and compare what it echoed with the expected lines.
#pragma once

#include <gtest/gtest.h>
#include <ostream>
#include <string>

struct BoundaryCase
{
   const char* name;
   const char* script;
   const char* expected; // echo output, one line per echo
};

inline void PrintTo(const BoundaryCase& c, std::ostream* out)
{
   *out << c.name;
}

/// The name generator of the value-parameterised suites over a table of cases.
inline std::string boundaryCaseName(const ::testing::TestParamInfo<BoundaryCase>& info)
{
   return info.param.name;
}
