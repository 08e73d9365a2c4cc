// A float32 reference of the lighting arithmetic, written from the rules on its own plain
// records: the models' attenuation terms, intensity and reach, both surface contributions
// (stock and advanced) and an object-mode score. Every operation is one F32 operation in the
// rules' order (the build keeps F32 arithmetic unfused), so the engine must match it bit for bit.
#pragma once

#include <climits>
#include <cmath>

namespace lightingReference
{
struct Vec
{
   float x, y, z;
};
struct Colour
{
   float r, g, b, a;
};

inline Vec sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float lengthSquared(Vec v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
/// Unit length by the reciprocal of the length; a zero vector stays zero.
inline Vec unit(Vec v)
{
   const float l = std::sqrt(lengthSquared(v));
   if (l == 0.0f)
      return v;
   const float k = 1.0f / l;
   return {v.x * k, v.y * k, v.z * k};
}
inline float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }
inline Colour times(Colour c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }

enum Type
{
   Point = 0,
   Spot = 1,
   Vector = 2,
   Ambient = 3,
   StaticPoint = 4,
   StaticSpot = 5
};

struct Light
{
   int type = Point;
   Vec position{0, 0, 0};
   Vec direction{0, 0, 1};
   Colour colour{0, 0, 0, 1};
   Colour ambient{0, 0, 0, 1};
   float radius = 1.0f;
   float spotAngle = 90.0f;
   float localAmbientAmount = 0.0f;
   bool smoothSpotLight = false;
   bool doubleSidedAmbient = false;
   bool useNormals = true;
};

/// A model's row: constant, linear numerator (over r), quadratic numerator (over r^2).
struct Row
{
   float constant, linearScale, quadraticScale;
};
/// In registration order.
const Row Rows[6] = {{0, 0, 1}, {0, 6, 0}, {1, 0, 1}, {1, 0, 10}, {1, 1, 0}, {1, 10, 0}};

struct Terms
{
   float constant, linear, quadratic;
};
inline Terms terms(int model, float r)
{
   const Row& row = Rows[model];
   Terms t{row.constant, 0.0f, 0.0f};
   if (r > 0.0f)
   {
      if (row.linearScale != 0.0f)
         t.linear = row.linearScale / r;
      if (row.quadraticScale != 0.0f)
         t.quadratic = row.quadraticScale / (r * r);
   }
   return t;
}

inline float intensity(int model, const Light& light, Vec point)
{
   if (light.type == Vector || light.type == Ambient)
      return 0.5f;
   const Terms t = terms(model, light.radius);
   const float d2 = lengthSquared(sub(light.position, point));
   const float d = t.linear > 0.0f ? std::sqrt(d2) : 0.0f;
   const float divisor = t.linear * d + t.constant + t.quadratic * d2;
   const float i = 1.0f / (divisor > 0.000001f ? divisor : 0.000001f);
   return i < 0.0f ? 0.0f : i;
}

/// The stock reach rule (the advanced model's own answer is its radius).
inline float stockRadius(int model, const Light& light, bool tenth)
{
   if (light.type == Vector || light.type == Ambient)
      return 1000000.0f;
   const Terms t = terms(model, light.radius);
   const float v = (tenth ? 10.0f : 255.00447f) - t.constant;
   if (!(v > 0.0f))
      return 0.0f;
   if (t.linear > 0.0f)
      return v / t.linear;
   if (t.quadratic > 0.0f)
      return std::sqrt(v / t.quadratic);
   return t.constant > 0.0f ? 1000000.0f : 0.0f;
}

inline float coneCos(const Light& light) { return std::cos(light.spotAngle * 0.5f * 3.1415927f / 180.0f); }
inline float cone(const Light& light, float spot)
{
   const float c = coneCos(light);
   float s = (1.0f - c) < 1e-6f ? (spot >= c ? 1.0f : 0.0f) : clamp01((spot - c) / (1.0f - c));
   if (light.smoothSpotLight)
   {
      const float soft = 1.2f * s;
      s = s * (soft < 1.0f ? soft : 1.0f);
   }
   return s;
}

/// What a surface point receives; written says which outputs were set.
struct Lit
{
   Colour diffuse{-1, -1, -1, -1};
   Colour ambient{-1, -1, -1, -1};
   Vec direction{-1, -1, -1};
};

inline Lit stockPoint(int model, const Light& light, Vec p, Vec n)
{
   Lit out;
   const bool vector = light.type == Vector;
   Vec l = vector ? Vec{-light.direction.x, -light.direction.y, -light.direction.z} : sub(light.position, p);
   out.direction = l;
   float nl = dot(l, n);
   if (nl <= 0.0f && !(light.doubleSidedAmbient && (light.localAmbientAmount >= 0.00392f || vector)))
      return out;
   float atten = 1.0f, spot = 1.0f;
   if (!vector)
   {
      const Terms t = terms(model, light.radius);
      const float d2 = lengthSquared(l);
      const float d = std::sqrt(d2);
      const float divisor = t.linear * d + t.constant + t.quadratic * d2;
      if (divisor <= 0.0f)
         return out;
      atten = 1.0f / divisor;
      if (atten <= 0.00392f)
         return out;
      l = unit(l);
      out.direction = l;
      if (light.type == StaticSpot)
      {
         spot = dot(light.direction, l);
         if (spot < coneCos(light))
            return out;
      }
   }
   if (nl > 0.0f && light.useNormals)
      nl = dot(l, unit(n));
   nl = clamp01(nl);
   if (light.type == StaticSpot)
      spot = cone(light, spot);
   const float f = spot * atten;
   if (nl > 0.0f)
      out.diffuse = times(light.colour, clamp01((1.0f - light.localAmbientAmount) * (light.useNormals ? f * nl : f)));
   if (nl <= 0.0f && !light.doubleSidedAmbient)
      return out;
   out.ambient = vector ? light.ambient : times(light.colour, clamp01(f * light.localAmbientAmount));
   return out;
}

inline Lit advancedPoint(const Light& light, Vec p, Vec n)
{
   Lit out;
   const bool vector = light.type == Vector;
   const float r2 = light.radius * light.radius;
   Vec l;
   float d2 = 0.0f;
   if (vector)
      l = {-light.direction.x, -light.direction.y, -light.direction.z};
   else
   {
      l = sub(light.position, p);
      d2 = lengthSquared(l);
      if (r2 <= d2)
         return out;
      l = unit(l);
   }
   out.direction = l;
   float spot = 1.0f;
   if (light.type == StaticSpot)
   {
      spot = dot(light.direction, l);
      if (spot < coneCos(light))
         return out;
   }
   const float nl = dot(l, unit(n));
   float k = clamp01(light.useNormals ? nl : 1.0f);
   float atten = 1.0f;
   if (!vector)
   {
      const float fall = 1.0f - d2 / r2;
      atten = fall > 0.0f ? fall : 0.0f;
      if (light.type == StaticSpot)
         atten = atten * cone(light, spot);
   }
   k = clamp01((1.0f - light.localAmbientAmount) * (atten * k));
   out.diffuse = times(light.colour, k);
   if (!light.doubleSidedAmbient && nl <= 0.0f)
      return out;
   out.ambient = times(light.colour, clamp01(light.localAmbientAmount * atten));
   return out;
}

/// An F32 score as an integer with saturation.
inline int saturate(float v)
{
   if (std::isnan(v))
      return 0;
   if (v >= 2147483648.0f)
      return INT_MAX;
   if (v <= -2147483648.0f)
      return INT_MIN;
   return int(v);
}

/// The object-mode score of an unoccluded, unrestricted light at a sphere centre.
inline int objectScore(int model, const Light& light, Vec centre, bool linked, bool fromEmitter)
{
   float w, c, i;
   if (light.type == Vector || light.type == Ambient)
   {
      c = 0.346f * (light.colour.r + light.ambient.r) + 0.588f * (light.colour.g + light.ambient.g) +
          0.07f * (light.colour.b + light.ambient.b);
      i = 1.0f;
      w = 6.0f;
   }
   else
   {
      c = fromEmitter ? 0.5f : 0.3333f * (light.colour.r + light.colour.g + light.colour.b);
      i = intensity(model, light, centre);
      w = linked ? 6.0f : (light.type == StaticPoint || light.type == StaticSpot ? 4.0f : 1.0f);
   }
   float s = c * i;
   if (s < 0.0039215f)
      s = 0.0f;
   return saturate(w * s * 1024.0f);
}

/// The box-mode score of a light for a sphere: nearness within the light's reach plus the
/// sphere's own.
inline int boxScore(float reach, float sphereRadius, Vec centre, Vec lightPosition)
{
   const float r = sphereRadius + reach;
   float i = r <= 0.0f ? 0.0f : clamp01(1.0f - std::sqrt(lengthSquared(sub(centre, lightPosition))) / r);
   if (i < 0.0039215f)
      i = 0.0f;
   return saturate(1.0f * i * 1024.0f);
}
} // namespace lightingReference
