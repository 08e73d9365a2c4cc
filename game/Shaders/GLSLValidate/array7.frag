// An array has at least one element.
void main()
{
   float values[0]; // deliberate error: an array of size 0
   gl_FragColor = vec4(1.0);
}
