// Conditional sections with defined(), #elif and #else choose one branch.
#define QUALITY 2

#if defined(QUALITY) && QUALITY > 1
#define COLOUR vec4(1.0)
#elif QUALITY == 1
#define COLOUR vec4(0.5)
#else
#define COLOUR vec4(0.0)
#endif

void main()
{
   gl_FragColor = COLOUR;
}
