// Varyings are declared at global scope.
void main()
{
   varying vec4 local; // deliberate error: a varying inside a function
   gl_FragColor = vec4(1.0);
}
