// Discard, break and continue parse inside loops and conditions.
uniform float limit;

void main()
{
   float sum = 0.0;
   for (int i = 0; i < 8; i++)
   {
      if (i == 2)
         continue;
      if (sum > limit)
         break;
      sum += 0.125;
   }
   if (sum < 0.0)
      discard;
   gl_FragColor = vec4(sum);
}
