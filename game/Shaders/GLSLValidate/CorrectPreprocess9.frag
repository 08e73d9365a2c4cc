// #undef removes a macro and #ifndef sees it gone.
#define SCALE 2.0
#undef SCALE
#ifndef SCALE
#define SCALE 0.5
#endif

void main()
{
   gl_FragColor = vec4(SCALE);
}
