// Varyings are of floating-point types.
varying int count; // deliberate error: an integer varying

void main()
{
   gl_FragColor = vec4(1.0);
}
