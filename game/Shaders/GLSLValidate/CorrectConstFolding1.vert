// Constant expressions fold into array sizes.
const int Count = 2 * 3 - 1;
uniform vec4 weights[Count];

void main()
{
   gl_Position = ftransform() * weights[Count - 1].x;
}
