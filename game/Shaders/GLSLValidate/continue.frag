// continue belongs inside a loop.
void main()
{
   continue; // deliberate error: continue outside a loop
   gl_FragColor = vec4(1.0);
}
