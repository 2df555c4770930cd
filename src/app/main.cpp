#include "app/runner.h"
int main(int argc, char** argv) {
    return bexo::RunMain(argc, argv);
}
