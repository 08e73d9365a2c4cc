// A function is defined once.
float f() { return 1.0; }
float f() { return 2.0; } // deliberate error: f defined twice

void main()
{
   gl_FragColor = vec4(f());
}
