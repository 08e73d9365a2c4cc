// #else needs an #if before it.
#else // deliberate error: #else without #if

void main()
{
   gl_FragColor = vec4(1.0);
}
