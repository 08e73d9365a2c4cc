// Components are read by the xyzw, rgba and stpq sets, repeated and reordered.
void main()
{
   vec4 v = vec4(0.1, 0.2, 0.3, 0.4);
   gl_FragColor = vec4(v.wzyx.x, v.rr.y, v.stp.z, v.q);
}
