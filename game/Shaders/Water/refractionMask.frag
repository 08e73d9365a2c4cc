// The refraction mask: full alpha over the water (only alpha is written).
void main()
{
   gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
}
