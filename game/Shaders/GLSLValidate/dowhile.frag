// A do loop ends with a semicolon after its condition.
void main()
{
   float x = 0.0;
   do { x += 1.0; } while (x < 2.0) // deliberate error: the semicolon after while is missing
   gl_FragColor = vec4(1.0);
}
