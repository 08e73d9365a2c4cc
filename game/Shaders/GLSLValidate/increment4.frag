// The result of an expression is not incremented.
void main()
{
   float a = 1.0;
   float b = 2.0;
   (a + b)++; // deliberate error: a sum incremented
   gl_FragColor = vec4(1.0);
}
