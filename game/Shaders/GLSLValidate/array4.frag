// An array index is an integer.
void main()
{
   float values[2];
   values[true] = 1.0; // deliberate error: a bool index
   gl_FragColor = vec4(1.0);
}
