// A comma expression yields its last operand, a float here.
void main()
{
   vec2 v = (1.0, 2.0); // deliberate error: a float assigned to a vec2
   gl_Position = ftransform();
}
