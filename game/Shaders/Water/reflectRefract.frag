// Reflection and refraction: the mirrored scene (unit 0) and the screen copy (unit 4, used
// where the refraction mask left full alpha) mixed by the view's angle (Fresnel), disturbed by
// the normal map (unit 1), with the surface texture (unit 3) and the specular light.
uniform sampler2D Reflection;
uniform sampler2D NormalMap;
uniform sampler2D Surface;
uniform sampler2D ScreenCopy;
uniform float ReflectTexSize;
uniform vec2 RefractTexSize;
uniform vec2 TexRatio;
uniform vec4 SpecularColor;
uniform float SpecularPower;
uniform vec3 LightDirection;
varying vec4 screen;
varying vec3 toEye;

void main()
{
   vec3 normal = normalize(texture2D(NormalMap, gl_TexCoord[0].xy).rgb * 2.0 - 1.0);
   vec2 at = screen.xy / screen.w * 0.5 + 0.5;
   vec3 reflection = texture2D(Reflection, at + normal.xy * (8.0 / max(ReflectTexSize, 1.0))).rgb;
   vec2 refractAt = (at + normal.xy * (4.0 / max(RefractTexSize.x, 1.0))) * TexRatio;
   vec4 refraction = texture2D(ScreenCopy, refractAt);
   // Outside the water's mask the copy shows what stands in front: take the undisturbed pixel.
   if (refraction.a < 0.5)
      refraction = texture2D(ScreenCopy, at * TexRatio);
   vec3 view = normalize(toEye);
   float fresnel = clamp(1.0 - abs(view.z), 0.1, 0.9);
   vec4 surface = texture2D(Surface, gl_TexCoord[0].zw);
   vec3 halfway = normalize(view - LightDirection);
   float specular = pow(max(dot(normal, halfway), 0.0), max(SpecularPower, 1.0));
   vec3 water = mix(refraction.rgb, reflection, fresnel);
   gl_FragColor = vec4(mix(water, surface.rgb, 0.2) + SpecularColor.rgb * specular, 1.0);
}
