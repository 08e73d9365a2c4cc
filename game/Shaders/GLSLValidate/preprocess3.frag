// #endif needs an #if before it.
#endif // deliberate error: #endif without #if

void main()
{
   gl_FragColor = vec4(1.0);
}
