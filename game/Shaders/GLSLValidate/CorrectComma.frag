// The comma operator evaluates left to right and yields its right operand.
void main()
{
   float a = 0.0;
   float b = (a = 0.5, a + 0.25);
   gl_FragColor = vec4(a, b, 0.0, 1.0);
}
