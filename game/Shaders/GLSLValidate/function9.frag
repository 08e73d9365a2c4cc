// Functions are not defined inside functions.
void main()
{
   float inner() { return 1.0; } // deliberate error: a function inside main
   gl_FragColor = vec4(1.0);
}
