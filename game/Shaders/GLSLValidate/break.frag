// break belongs inside a loop.
void main()
{
   break; // deliberate error: break outside a loop
   gl_FragColor = vec4(1.0);
}
