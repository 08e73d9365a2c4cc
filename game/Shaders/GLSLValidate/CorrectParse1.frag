// Declarations, statements and blocks of every kind parse.
void main()
{
   float a = 1.0, b, c = 2.0;
   b = a;
   {
      float d = b + c;
      a = d;
   }
   if (a > b)
      c = a;
   else
   {
      c = b;
   }
   gl_FragColor = vec4(a, b, c, 1.0);
}
