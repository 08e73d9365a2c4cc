// Arrays have one dimension.
void main()
{
   float grid[2][2]; // deliberate error: an array of arrays
   gl_FragColor = vec4(1.0);
}
