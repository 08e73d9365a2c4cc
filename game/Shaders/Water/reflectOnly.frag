// Reflection only: the mirrored scene (unit 0) looked up at the pixel's screen position,
// disturbed by the normal map (unit 1), blended with the surface texture (unit 3) and lit by
// the specular colour; drawn blended by its alpha.
uniform sampler2D Reflection;
uniform sampler2D NormalMap;
uniform sampler2D Surface;
uniform float ReflectTexSize;
uniform vec4 SpecularColor;
uniform float SpecularPower;
uniform vec3 LightDirection;
varying vec4 screen;
varying vec3 toEye;

void main()
{
   vec3 normal = normalize(texture2D(NormalMap, gl_TexCoord[0].xy).rgb * 2.0 - 1.0);
   vec2 at = screen.xy / screen.w * 0.5 + 0.5 + normal.xy * (8.0 / max(ReflectTexSize, 1.0));
   vec3 reflection = texture2D(Reflection, at).rgb;
   vec4 surface = texture2D(Surface, gl_TexCoord[0].zw);
   vec3 halfway = normalize(normalize(toEye) - LightDirection);
   float specular = pow(max(dot(normal, halfway), 0.0), max(SpecularPower, 1.0));
   gl_FragColor = vec4(mix(surface.rgb, reflection, 0.6) + SpecularColor.rgb * specular, 0.8);
}
