// A shader may define its own version of a built-in function.
float clamp(float x, float low, float high)
{
   return x < low ? low : (x > high ? high : x);
}

void main()
{
   gl_FragColor = vec4(clamp(1.5, 0.0, 1.0));
}
