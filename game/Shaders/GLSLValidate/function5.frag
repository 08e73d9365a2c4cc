// A definition matches its prototype's return type.
float f(float x);
int f(float x) { return 1; } // deliberate error: the prototype returns float

void main()
{
   gl_FragColor = vec4(1.0);
}
