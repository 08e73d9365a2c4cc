// The fixed transform exists only in vertex shaders.
void main()
{
   vec4 p = ftransform(); // deliberate error: ftransform in a fragment shader
   gl_FragColor = vec4(1.0);
}
