// A while condition stands in parentheses.
void main()
{
   float x = 0.0;
   while x < 1.0 { x += 1.0; } // deliberate error: the parentheses are missing
   gl_FragColor = vec4(1.0);
}
