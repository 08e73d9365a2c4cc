// #if needs its #endif.
#if 1 // deliberate error: the #if is never closed

void main()
{
   gl_FragColor = vec4(1.0);
}
