// main returns nothing.
float main() // deliberate error: main returns a float
{
   gl_Position = ftransform();
   return 1.0;
}
