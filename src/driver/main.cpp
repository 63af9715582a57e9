#include "driver/run.h"

int main() {
    return runProgram();
}
