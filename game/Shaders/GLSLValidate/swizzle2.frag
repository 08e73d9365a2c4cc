// A swizzle takes its letters from one set.
void main()
{
   vec4 v = vec4(1.0);
   vec2 w = v.xg; // deliberate error: x and g mixed
   gl_FragColor = vec4(1.0);
}
