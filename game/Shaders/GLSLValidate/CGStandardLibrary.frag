// The other shading language's library functions do not exist here.
void main()
{
   float x = saturate(1.5); // deliberate error: saturate is not a built-in function
   gl_FragColor = vec4(1.0);
}
