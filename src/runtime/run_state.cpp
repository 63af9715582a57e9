/*
 * Holds the single definitions of the shared run variables with their starting values; the order
 * starts at -1 because 0 is itself a valid order.
 */
#include "runtime/run_state.h"

char seriesKind = 0;
std::int32_t wExponentFactor = 0;
std::int32_t unknownCount = 0;
MatrixRow* rowList = nullptr;
std::int32_t iterationCount = 0;
std::string resultsFileName;
VectorSlot* currentVector = nullptr;
VectorSlot* nextVector = nullptr;
std::int32_t startTicks = 0;
std::int32_t endTicks = 0;
std::int64_t usedMemory = 0;
std::FILE* resultsFile = nullptr;
std::int32_t threadCount = 1;
bool exactMode = false;
std::int64_t truncationOrder = -1;
bool rationalMode = false;
bool autoIterations = false;
bool scriptedRun = false;
