// The condition of ?: is a scalar bool.
void main()
{
   vec2 c = vec2(1.0) ? vec2(0.0) : vec2(1.0); // deliberate error: a vector condition
   gl_FragColor = vec4(1.0);
}
