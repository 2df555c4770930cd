#include <malloc.h>

#include "app/runner.h"
int main(int argc, char** argv) {
    // One malloc arena for every thread: the threads that allocate (font and sound loading, the
    // rasteriser's) do so at start-up, when a pool of their own would only keep their freed scratch
    // resident; steady frames allocate nothing, so nothing contends for the one arena.
    mallopt(M_ARENA_MAX, 1);
    return bexo::RunMain(argc, argv);
}
