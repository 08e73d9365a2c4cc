// Loops of the three kinds parse in a vertex shader.
void main()
{
   float sum = 0.0;
   for (int i = 0; i < 4; ++i)
      sum += float(i);
   int j = 0;
   while (j < 2)
      j++;
   do
   {
      sum -= 1.0;
   } while (sum > 10.0);
   gl_Position = ftransform() * sum;
}
