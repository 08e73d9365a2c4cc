// Functions may return structures and take arrays.
struct Pair
{
   float first;
   float second;
};

Pair makePair(float values[2])
{
   return Pair(values[0], values[1]);
}

void main()
{
   float values[2];
   values[0] = 1.0;
   values[1] = 2.0;
   Pair p = makePair(values);
   gl_Position = ftransform() * (p.first + p.second);
}
