// A function declared before its definition, with in, out and inout parameters.
void blend(in float a, out float b, inout float c);

void main()
{
   float b;
   float c = 1.0;
   blend(0.5, b, c);
   gl_Position = ftransform() * (b + c);
}

void blend(in float a, out float b, inout float c)
{
   b = a * 2.0;
   c += a;
}
