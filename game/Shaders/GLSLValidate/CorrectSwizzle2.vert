// A single component of a vector is a scalar in every expression.
void main()
{
   vec4 p = ftransform();
   float x = p.x;
   p.w += x * 0.0;
   gl_Position = p;
}
