// A constant index must lie inside the array.
void main()
{
   float values[2];
   values[2] = 1.0; // deliberate error: index 2 of an array of 2
   gl_FragColor = vec4(1.0);
}
