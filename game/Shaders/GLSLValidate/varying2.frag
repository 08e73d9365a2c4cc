// Varyings are of floating-point types.
varying bool flag; // deliberate error: a bool varying

void main()
{
   gl_FragColor = vec4(1.0);
}
