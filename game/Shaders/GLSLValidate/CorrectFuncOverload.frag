// Functions of one name are told apart by their parameter types.
float scale(float x) { return x * 2.0; }
vec2 scale(vec2 x) { return x * 3.0; }
vec4 scale(vec4 x, float s) { return x * s; }

void main()
{
   gl_FragColor = scale(vec4(scale(1.0), scale(vec2(1.0)), 1.0), 0.5);
}
