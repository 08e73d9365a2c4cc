// main takes no parameters.
void main(float scale) // deliberate error: main with a parameter
{
   gl_Position = ftransform() * scale;
}
