// A bool is not a number.
void main()
{
   float f = true; // deliberate error: a bool initialises a float
   gl_FragColor = vec4(1.0);
}
