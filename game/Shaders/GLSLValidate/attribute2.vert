// Attributes are declared at global scope.
void main()
{
   attribute vec4 local; // deliberate error: an attribute inside a function
   gl_Position = ftransform();
}
