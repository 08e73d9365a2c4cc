// An initialiser is one assignment expression, not a list.
void main()
{
   float f = 1.0, 2.0; // deliberate error: a number where a declarator belongs
   gl_Position = ftransform();
}
