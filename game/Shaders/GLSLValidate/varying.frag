// A varying is read-only in a fragment shader.
varying vec4 colour;

void main()
{
   colour = vec4(1.0); // deliberate error: a varying assigned in a fragment shader
   gl_FragColor = vec4(1.0);
}
