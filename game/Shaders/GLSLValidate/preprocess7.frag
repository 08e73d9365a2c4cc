// #elif does not follow #else.
#if 0
#else
#elif 1 // deliberate error: #elif after #else
#endif

void main()
{
   gl_FragColor = vec4(1.0);
}
