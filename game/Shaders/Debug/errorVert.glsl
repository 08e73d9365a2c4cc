// The error vertex shader: the fixed-function transform, and nothing else. A shader whose
// program file cannot be opened is drawn with this pair.
void main()
{
   gl_Position = ftransform();
}
