// The predefined macros are there and #line changes the line numbers.
#line 100
#if __VERSION__ >= 110 && defined(GL_ES) == 0
const float Line = float(__LINE__);
#endif

void main()
{
   gl_FragColor = vec4(Line / 1000.0);
}
