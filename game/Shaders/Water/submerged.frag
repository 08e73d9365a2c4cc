// Seen from below: the screen copy (unit 4) through the disturbed surface, tinted by the
// surface texture (unit 3).
uniform sampler2D NormalMap;
uniform sampler2D Surface;
uniform sampler2D ScreenCopy;
uniform vec2 RefractTexSize;
uniform vec2 TexRatio;
varying vec4 screen;
varying vec3 toEye;

void main()
{
   vec3 normal = normalize(texture2D(NormalMap, gl_TexCoord[0].xy).rgb * 2.0 - 1.0);
   vec2 at = screen.xy / screen.w * 0.5 + 0.5;
   vec4 refraction = texture2D(ScreenCopy, (at + normal.xy * (4.0 / max(RefractTexSize.x, 1.0))) * TexRatio);
   vec4 surface = texture2D(Surface, gl_TexCoord[0].zw);
   gl_FragColor = vec4(mix(refraction.rgb, surface.rgb, 0.3), 1.0);
}
