// An out parameter needs something to write to.
void store(out float x)
{
   x = 1.0;
}

void main()
{
   store(2.0); // deliberate error: a constant passed as an out parameter
   gl_Position = ftransform();
}
