// Eight taps along one direction (xOffsets or yOffsets, the other all 0), weighted by a bell,
// kept inside the used part of the half-size target (MaxExtents).
uniform sampler2D Source;
uniform vec4 xOffsets;
uniform vec4 yOffsets;
uniform vec2 MaxExtents;

vec4 tap(vec2 at)
{
   return texture2D(Source, clamp(at, vec2(0.0), MaxExtents));
}

void main()
{
   vec2 at = gl_TexCoord[0].xy;
   const vec4 weights = vec4(0.2, 0.15, 0.1, 0.05);
   vec4 sum = vec4(0.0);
   for (int i = 0; i < 4; i++)
   {
      vec2 step = vec2(xOffsets[i], yOffsets[i]);
      sum += weights[i] * (tap(at + step) + tap(at - step));
   }
   gl_FragColor = sum;
}
