/* A float32 model of the terraformer's gradient noise, fractal noise and canyon generator and of
 * its height-file writer, kept apart from the engine's code so that the tests compare the
 * engine's files with an independent reading. Built as C with -ffp-contract=off, every step in
 * F32 in the engine's order, so the files it writes must match the engine's exactly where no
 * library function is called per cell (lattice cells, a canyon without turbulence) and within 1
 * everywhere else.
 *
 *    terraformerReference canyon FREQUENCY TURBULENCE SEED OUT
 *    terraformerReference fbm FREQUENCY ROUGHNESS OCTAVES SEED OUT
 *
 * writes the 256 x 256 height file the terraformer's saveHeightField writes of the register. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { Side = 256, Cells = Side * Side };

/* Park-Miller, 16807 modulo 2^31 - 1, by Schrage's method; a state of at most 127773 takes the
 * product in 32-bit wrapping arithmetic. */
static int32_t lcgState;

static int32_t lcgNext(void)
{
   if (lcgState <= 127773)
   {
      lcgState = (int32_t)((uint32_t)lcgState * 16807u) % 2147483647;
      return lcgState;
   }
   int32_t q = lcgState / 127773, r = lcgState % 127773;
   lcgState = r * 16807 - q * 2836;
   if (lcgState <= 0)
      lcgState += 2147483647;
   return lcgState;
}

static float lcgUnit(void) { return (float)(uint32_t)lcgNext() * (1.0f / 2147483648.0f); }

static int32_t perm[514];
static float gradX[514], gradY[514];

static void seedNoise(int32_t seed)
{
   lcgState = seed;
   for (int i = 0; i < 256; i++)
   {
      perm[i] = i;
      float u = lcgUnit(), v = lcgUnit();
      float x = 2.0f * u - 1.0f, y = 2.0f * v - 1.0f;
      float length = sqrtf(x * x + y * y);
      gradX[i] = length == 0.0f ? 1.0f : x / length;
      gradY[i] = length == 0.0f ? 0.0f : y / length;
   }
   for (int i = 255; i > 0; i--)
   {
      int j = lcgNext() & 255, t = perm[i];
      perm[i] = perm[j];
      perm[j] = t;
   }
   for (int k = 0; k < 258; k++)
   {
      perm[256 + k] = perm[k];
      gradX[256 + k] = gradX[k];
      gradY[256 + k] = gradY[k];
   }
}

static float noise(float x, float y, int period)
{
   int ix = (int)x, iy = (int)y;
   float rx = x - (float)ix, ry = y - (float)iy;
   int i = perm[(ix & 255) % period], j = perm[((ix + 1) & 255) % period];
   int c0 = (iy & 255) % period, c1 = ((iy + 1) & 255) % period;
   int g00 = perm[i + c0], g10 = perm[j + c0], g01 = perm[i + c1], g11 = perm[j + c1];
   float sx = rx * rx * (3.0f - 2.0f * rx), sy = ry * ry * (3.0f - 2.0f * ry);
   float u = gradX[g00] * rx + gradY[g00] * ry;
   float v = gradX[g10] * (rx - 1.0f) + gradY[g10] * ry;
   float a = u + sx * (v - u);
   u = gradX[g01] * rx + gradY[g01] * (ry - 1.0f);
   v = gradX[g11] * (rx - 1.0f) + gradY[g11] * (ry - 1.0f);
   float b = u + sx * (v - u);
   return a + sy * (b - a);
}

static float turbulenceSum(float x, float y)
{
   float sum = 0.0f;
   for (float s = 32.0f; s >= 3.0f; s = s / 2.0f)
      sum += fabsf(noise(x * s, y * s, (int)s)) / s;
   return sum;
}

static float cells[Cells];

static void canyon(float frequency, float turbulence, int32_t seed)
{
   seedNoise(seed);
   float b = turbulence * 40.0f;
   for (int y = 0; y < Side; y++)
      for (int x = 0; x < Side; x++)
      {
         float u = (float)x / (float)Side, w = (float)y / (float)Side;
         cells[x + y * Side] = cosf(b * turbulenceSum(u, w) + u * 6.2831855f * frequency);
      }
}

static float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

static void fbm(float frequency, float roughness, int octaves, int32_t seed)
{
   seedNoise(seed);
   float p = clampf(frequency, 1.0f, 128.0f);
   float h = 1.0f - clampf(roughness, 0.0f, 1.0f);
   float weights[6];
   for (int o = 0; o <= octaves; o++)
      weights[o] = powf(powf(2.0f, (float)o), -h);
   memset(cells, 0, sizeof(cells));
   float f = p / (float)Side;
   for (int o = 0; o < octaves; o++)
   {
      int period = (int)p;
      for (int y = 0; y < Side; y++)
         for (int x = 0; x < Side; x++)
            cells[x + y * Side] += noise((float)x * f, (float)y * f, period) * weights[o];
      f = 2.0f * f;
      p = (float)(int)(2.0f * p);
   }
}

static int writeHeightFile(const char* name)
{
   float min = cells[0], max = cells[0];
   for (int i = 1; i < Cells; i++)
   {
      if (cells[i] < min)
         min = cells[i];
      if (cells[i] > max)
         max = cells[i];
   }
   float k = max > min ? (float)Side / (max - min) : 0.0f;
   static unsigned char bytes[Cells * 2];
   for (int i = 0; i < Cells; i++)
   {
      long height = (long)((cells[i] - min) * k * 32.0f);
      height = height < 0 ? 0 : (height > 65535 ? 65535 : height);
      bytes[2 * i] = (unsigned char)(height & 0xFF);
      bytes[2 * i + 1] = (unsigned char)(height >> 8);
   }
   FILE* out = fopen(name, "wb");
   if (!out || fwrite(bytes, 1, sizeof(bytes), out) != sizeof(bytes))
      return 1;
   return fclose(out) != 0;
}

int main(int argc, char** argv)
{
   if (argc == 6 && !strcmp(argv[1], "canyon"))
      canyon(strtof(argv[2], 0), strtof(argv[3], 0), atoi(argv[4]));
   else if (argc == 7 && !strcmp(argv[1], "fbm"))
      fbm(strtof(argv[2], 0), strtof(argv[3], 0), atoi(argv[4]), atoi(argv[5]));
   else
   {
      fprintf(stderr, "usage: %s canyon F T SEED OUT | fbm F R OCTAVES SEED OUT\n", argv[0]);
      return 2;
   }
   return writeHeightFile(argv[argc - 1]);
}
