// The other shading language's half-precision types are reserved here.
void main()
{
   half4 colour = half4(1.0); // deliberate error: half4 is a reserved word
   gl_FragColor = vec4(1.0);
}
