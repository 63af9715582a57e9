#include <new>

#include "driver/accounting.h"
#include "driver/run.h"

int main() {
    try {
        return runProgram();
    } catch (const std::bad_alloc&) {
        outOfMemory();  // an allocation that failed without the new-handler
    }
}
