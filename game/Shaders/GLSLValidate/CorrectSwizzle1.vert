// A swizzle with distinct components may be written to.
void main()
{
   vec4 p = ftransform();
   p.xy = p.yx;
   p.zw = vec2(1.0, 1.0);
   gl_Position = p;
}
