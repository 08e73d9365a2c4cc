// #error stops the compile.
#error this shader is not meant to compile // deliberate error: an #error directive

void main()
{
   gl_FragColor = vec4(1.0);
}
