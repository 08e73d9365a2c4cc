// Below bloom quality 2: the frame as it is, brightened by twice its overbright part (what the
// light maps' doubling would give), without a bloom target.
uniform sampler2D Screen;
uniform float BloomMultiplier;
uniform float SubtractiveTerm;

void main()
{
   vec3 colour = texture2D(Screen, gl_TexCoord[0].xy).rgb;
   vec3 bright = max(colour - vec3(SubtractiveTerm), vec3(0.0));
   gl_FragColor = vec4(colour + bright * BloomMultiplier * 0.25, 1.0);
}
