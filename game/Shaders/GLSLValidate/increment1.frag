// Only variables are incremented.
void main()
{
   float x = 1.0++; // deliberate error: a constant incremented
   gl_FragColor = vec4(1.0);
}
