// Overloads differ in parameter count and qualifiers.
void store(out float x) { x = 1.0; }
void store(out vec2 x) { x = vec2(2.0); }
float store(float a, float b) { return a + b; }

void main()
{
   float f;
   vec2 v;
   store(f);
   store(v);
   gl_Position = ftransform() * store(f, v.x);
}
