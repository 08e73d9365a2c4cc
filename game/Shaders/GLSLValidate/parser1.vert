// Parentheses must balance.
void main()
{
   float x = (1.0 + 2.0; // deliberate error: a parenthesis is never closed
   gl_Position = ftransform();
}
