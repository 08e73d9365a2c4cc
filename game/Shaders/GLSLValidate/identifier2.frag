// A keyword is not a name.
void main()
{
   float uniform = 1.0; // deliberate error: uniform used as a name
   gl_FragColor = vec4(1.0);
}
