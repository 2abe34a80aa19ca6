/* A small Windows console program for the tests of place_stub: it says
   what it got and ends with a code of its own. */
#include <stdio.h>

int main(int argc, char** argv) {
    printf("sample ran with %d arguments, last %s\n", argc, argv[argc - 1]);
    return 7;
}
