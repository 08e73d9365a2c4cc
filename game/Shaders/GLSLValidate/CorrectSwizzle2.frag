// Swizzles of swizzles and of function results.
void main()
{
   vec3 v = vec3(0.5, 0.25, 0.125);
   gl_FragColor = vec4(v.zyx.yx, normalize(v).xy);
}
