// The other language's vector names are no types here.
void main()
{
   float2 v = float2(1.0, 2.0); // deliberate error: float2 is no type
   gl_FragColor = vec4(1.0);
}
