// Brackets must balance.
void main()
{
   float values[2];
   values[0 = 1.0; // deliberate error: a bracket is never closed
   gl_FragColor = vec4(1.0);
}
