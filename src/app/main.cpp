// Entry point of the lab program and of the command-line tools.
#include <cstdio>

int main(int argc, char **argv)
{
    (void)argc;
    (void)argv;
    std::printf("Usage: vornik [gui | <tool> -option value ...]\n");
    return 0;
}
