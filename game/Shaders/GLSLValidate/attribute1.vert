// Attributes are of floating-point types.
attribute int index; // deliberate error: an integer attribute

void main()
{
   gl_Position = ftransform();
}
