// Macros with parameters expand inside expressions.
#define SQUARE(x) ((x) * (x))
#define AVERAGE(a, b) (((a) + (b)) * 0.5)

void main()
{
   gl_FragColor = vec4(SQUARE(0.5), AVERAGE(0.25, 0.75), SQUARE(AVERAGE(1.0, 0.0)), 1.0);
}
