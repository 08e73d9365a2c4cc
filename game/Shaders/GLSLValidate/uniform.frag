#version 110
// Uniforms take no initialiser in this version.

uniform float strength = 1.0; // deliberate error: an initialised uniform

void main()
{
   gl_FragColor = vec4(1.0);
}
