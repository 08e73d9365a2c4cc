// A swizzle writes part of an output.
void main()
{
   gl_FragColor.rgb = vec3(0.25);
   gl_FragColor.a = 1.0;
}
