// The program entry: hands the arguments to the game object. Until the game's start-up is in
// place the program starts and exits 0.
int main(int argc, char** argv)
{
   (void)argc;
   (void)argv;
   return 0;
}
