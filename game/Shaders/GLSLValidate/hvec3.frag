// Half-precision vectors are reserved.
void main()
{
   hvec3 v; // deliberate error: hvec3 is a reserved word
   gl_FragColor = vec4(1.0);
}
