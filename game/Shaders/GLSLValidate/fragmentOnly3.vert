// Derivatives exist only in fragment shaders.
void main()
{
   float d = dFdx(1.0); // deliberate error: dFdx in a vertex shader
   gl_Position = ftransform();
}
