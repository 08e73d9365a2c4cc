// main is void.
int main() // deliberate error: main returns an int
{
   gl_Position = ftransform();
   return 0;
}
