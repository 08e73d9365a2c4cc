/*
 * Runs the polynomial solvers on equations with known roots, through one helper that picks the
 * solver from the number of coefficients. The solvers return how many real roots they found and
 * write them in ascending order.
 */
#include "math/mSolver.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
struct Case
{
   std::vector<F32> coefficients; // highest degree first
   std::vector<F32> roots;        // ascending
};

// Three coefficients mean quadratic, four cubic, and five quartic. The result is cut to the count
// returned, so unused slots are not compared.
std::vector<F32> solve(const std::vector<F32>& c)
{
   F32 roots[4] = {};
   U32 n = 0;
   if (c.size() == 3)
      n = solveQuadratic(c[0], c[1], c[2], roots);
   else if (c.size() == 4)
      n = solveCubic(c[0], c[1], c[2], c[3], roots);
   else
      n = solveQuartic(c[0], c[1], c[2], c[3], c[4], roots);
   return std::vector<F32>(roots, roots + n);
}
} // namespace

// A repeated root is listed once: x^2 - 4x + 4 gives just 2.
TEST(Solver, RootsInAscendingOrder)
{
   const Case cases[] = {
      {{1, -2, -3}, {-1, 3}},
      {{1, -4, 4}, {2}},
      {{0, 2, 4}, {-2}},
      {{1, 0, 1}, {}},
      {{0, 0, 1}, {}},
      {{1, -6, 11, -6}, {1, 2, 3}},
      {{1, 0, -3, 2}, {-2, 1}},           // (x - 1)^2 (x + 2)
      {{0, 1, -2, -3}, {-1, 3}},          // a cubic with a = 0 is the quadratic
      {{1, -3, 3, -1}, {1}},              // (x - 1)^3
      {{1, -11, 41, -61, 30}, {1, 2, 3, 5}},
      {{1, 11, 41, 61, 30}, {-5, -3, -2, -1}},
      {{1, 0, -5, 4, 0}, {-2.5615528f, 0, 1, 1.5615528f}}, // r = 0: the cubic's roots and 0
      {{1, 0, 0, 0, 1}, {}},              // x^4 + 1
      {{1, 0, -5, 0, 4}, {-2, -1, 1, 2}}, // the smallest resolvent root rounds to v < 0
   };
   for (const Case& c : cases)
   {
      const std::vector<F32> roots = solve(c.coefficients);
      // Stops here on a wrong count, before the loop indexes the expected roots.
      ASSERT_EQ(roots.size(), c.roots.size()) << "degree " << c.coefficients.size() - 1;
      for (size_t i = 0; i < roots.size(); i++)
         EXPECT_NEAR(roots[i], c.roots[i], 2e-3f) << "root " << i;
   }
}

TEST(Solver, CubeRootKeepsSign)
{
   // std::pow gives NaN for a negative base and a fractional exponent, so negative input needs its
   // sign handled apart.
   EXPECT_NEAR(cubeRoot(27.0f), 3.0f, 1e-5f);
   EXPECT_NEAR(cubeRoot(-8.0f), -2.0f, 1e-5f);
   EXPECT_EQ(cubeRoot(0.0f), 0.0f);
}
