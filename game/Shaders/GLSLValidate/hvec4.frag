// Half-precision vectors are reserved.
void main()
{
   hvec4 v; // deliberate error: hvec4 is a reserved word
   gl_FragColor = vec4(1.0);
}
