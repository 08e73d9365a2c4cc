// Fragment outputs do not exist in vertex shaders.
void main()
{
   gl_FragColor = vec4(1.0); // deliberate error: gl_FragColor in a vertex shader
   gl_Position = ftransform();
}
