// An array size is a constant expression.
void main()
{
   int n = 3;
   float values[n]; // deliberate error: a variable array size
   gl_FragColor = vec4(1.0);
}
