// A vertex's built-in attributes are read-only.
void main()
{
   gl_Vertex = vec4(0.0); // deliberate error: gl_Vertex assigned
   gl_Position = ftransform();
}
