// The base texture shifted along the view by its height (parallax), shaded by the map's normal
// against the surface's, times the light map at twice the product (as the fixed-function units
// combine them), then the fog: its colour over the surface by its amount (the fog texture's
// alpha), where a black fog texture adds nothing.
uniform sampler2D LightMap;
uniform sampler2D BaseTexture;
uniform sampler2D NormalMap;
uniform sampler2D FogTexture;
varying vec3 eyeInTangentSpace;

void main()
{
   vec3 view = normalize(eyeInTangentSpace + vec3(0.0, 0.0, 1e-4));
   vec2 baseAt = gl_TexCoord[0].zw;
   float height = texture2D(NormalMap, baseAt).a;
   baseAt += view.xy * (height * 0.04 - 0.02);
   vec3 normal = normalize(texture2D(NormalMap, baseAt).rgb * 2.0 - 1.0);
   vec4 light = texture2D(LightMap, gl_TexCoord[0].xy);
   vec4 colour = texture2D(BaseTexture, baseAt) * light * 2.0;
   colour.rgb *= clamp(normal.z, 0.0, 1.0);
   vec4 fog = texture2D(FogTexture, gl_TexCoord[3].xy);
   vec3 haze = fog.rgb * fog.a;
   gl_FragColor = vec4(colour.rgb + haze * (1.0 - colour.rgb), colour.a);
}
