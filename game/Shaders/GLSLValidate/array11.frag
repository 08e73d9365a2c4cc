// An array size is an integer.
void main()
{
   float values[2.0]; // deliberate error: a float array size
   gl_FragColor = vec4(1.0);
}
