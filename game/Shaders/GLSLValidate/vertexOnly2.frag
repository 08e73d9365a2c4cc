// The vertex position output does not exist in fragment shaders.
void main()
{
   gl_Position = vec4(1.0); // deliberate error: gl_Position in a fragment shader
   gl_FragColor = vec4(1.0);
}
