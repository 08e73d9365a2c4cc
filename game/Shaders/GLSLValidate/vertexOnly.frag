// Vertex attributes do not exist in fragment shaders.
void main()
{
   vec4 p = gl_Vertex; // deliberate error: gl_Vertex in a fragment shader
   gl_FragColor = vec4(1.0);
}
