// A declaration names a type before its variable.
void main()
{
   x float = 1.0; // deliberate error: the name before the type
   gl_FragColor = vec4(1.0);
}
