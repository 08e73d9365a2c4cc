// The frame with its bloom added, exposed by the current intensity: the scale less 1 and the
// negated bias that the exposure update keeps in the intensity target's red and green (so
// that an intensity of 0 leaves the frame as it is).
uniform sampler2D Screen;
uniform sampler2D Bloom;
uniform sampler2D Intensity;
uniform float BloomMultiplier;
uniform float SubtractiveTerm;

void main()
{
   vec3 colour = texture2D(Screen, gl_TexCoord[0].xy).rgb;
   vec3 bloom = texture2D(Bloom, gl_TexCoord[0].xy * 0.5).rgb;
   vec4 exposure = texture2D(Intensity, vec2(0.5));
   float scale = 1.0 + exposure.r;
   float bias = -exposure.g;
   gl_FragColor = vec4(max(colour * scale + vec3(bias), vec3(0.0)) + bloom * BloomMultiplier, 1.0);
}
