// Height from a base texture: its luminance, in every channel.
uniform sampler2D Texture;
uniform vec2 TextureSize;

void main()
{
   vec3 colour = texture2D(Texture, gl_TexCoord[0].xy).rgb;
   float height = dot(colour, vec3(0.299, 0.587, 0.114));
   gl_FragColor = vec4(height, height, height, height);
}
