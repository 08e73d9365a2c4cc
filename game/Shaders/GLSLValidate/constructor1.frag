// A constructor takes no more arguments than it needs.
void main()
{
   vec4 v = vec4(1.0, 2.0, 3.0, 4.0, 5.0); // deliberate error: five arguments for four components
   gl_FragColor = vec4(1.0);
}
