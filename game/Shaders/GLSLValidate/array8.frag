// An array index is not a float.
void main()
{
   float values[2];
   values[1.0] = 1.0; // deliberate error: a float index
   gl_FragColor = vec4(1.0);
}
