// main returns without a value.
void main()
{
   gl_Position = ftransform();
   return 1.0; // deliberate error: a value returned from main
}
