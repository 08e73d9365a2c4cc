// A constructor gets enough components.
void main()
{
   vec4 v = vec4(vec2(1.0), 1.0); // deliberate error: three components for four
   gl_FragColor = vec4(1.0);
}
