/*
 * Hands the whole program to runFoliarium and returns its exit status.
 */
#include "app/startup.h"

int main(int argc, char** argv) {
    return runFoliarium(argc, argv);
}
