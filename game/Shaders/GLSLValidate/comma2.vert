// Function arguments are separated by single commas.
void main()
{
   vec2 v = vec2(1.0,, 2.0); // deliberate error: two commas in a row
   gl_Position = ftransform();
}
