// Qualifiers, constants and nested function calls parse.
const float Half = 0.5;
uniform float strength;
varying vec4 colour;

void main()
{
   gl_FragColor = mix(colour, vec4(Half), clamp(abs(sin(strength)) * 2.0, 0.0, 1.0));
}
