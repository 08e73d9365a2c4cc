// An array declared without a size takes its size from its constant indices.
uniform float weights[];

void main()
{
   gl_FragColor = vec4(weights[0], weights[1], weights[3], 1.0);
}
