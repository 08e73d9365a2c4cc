// Expressions with every operator and precedence level parse.
void main()
{
   float a = 2.0;
   float b = -a * 3.0 + 4.0 / a - (a - 1.0);
   bool c = a < b && b >= 0.0 || !(a == b) ^^ a != 0.0;
   a += 1.0;
   a -= b;
   a *= 2.0;
   a /= 4.0;
   gl_FragColor = vec4(c ? a : b);
}
