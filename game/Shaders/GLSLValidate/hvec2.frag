// Half-precision vectors are reserved.
void main()
{
   hvec2 v; // deliberate error: hvec2 is a reserved word
   gl_FragColor = vec4(1.0);
}
