// The window position of a fragment is not known to a vertex shader.
void main()
{
   vec4 p = gl_FragCoord; // deliberate error: gl_FragCoord in a vertex shader
   gl_Position = ftransform();
}
