// Braces must balance.
void main()
{
   if (true)
   {
      gl_FragColor = vec4(1.0);
} // deliberate error: the if block's brace is never closed
