// A uniform is read-only.
uniform float limit;

void main()
{
   limit++; // deliberate error: a uniform incremented
   gl_FragColor = vec4(1.0);
}
