// A uniform is read-only.
uniform float strength;

void main()
{
   strength = 1.0; // deliberate error: a uniform assigned
   gl_FragColor = vec4(1.0);
}
