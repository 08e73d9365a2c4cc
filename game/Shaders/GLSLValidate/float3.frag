// The other language's vector names are no types here.
void main()
{
   float3 v; // deliberate error: float3 is no type
   gl_FragColor = vec4(1.0);
}
