// The other language's vector names are no types here.
void main()
{
   float4 v; // deliberate error: float4 is no type
   gl_FragColor = vec4(1.0);
}
