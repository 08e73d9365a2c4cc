// discard belongs to fragment shaders.
void main()
{
   discard; // deliberate error: discard in a vertex shader
   gl_Position = ftransform();
}
