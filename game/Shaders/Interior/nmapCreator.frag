// A normal map from a height map: the slopes to the neighbouring texels (TextureSize gives one
// texel's step), the normal packed into 0..1 in RGB and the height kept in alpha for the
// parallax offset.
uniform sampler2D Height;
uniform vec2 TextureSize;

void main()
{
   vec2 texel = 1.0 / max(TextureSize, vec2(1.0));
   vec2 at = gl_TexCoord[0].xy;
   float left = texture2D(Height, at - vec2(texel.x, 0.0)).r;
   float right = texture2D(Height, at + vec2(texel.x, 0.0)).r;
   float down = texture2D(Height, at - vec2(0.0, texel.y)).r;
   float up = texture2D(Height, at + vec2(0.0, texel.y)).r;
   vec3 normal = normalize(vec3(left - right, down - up, 0.5));
   gl_FragColor = vec4(normal * 0.5 + 0.5, texture2D(Height, at).r);
}
