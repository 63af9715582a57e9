/*
 * Moves a system between the run state's variables and a value: a view borrows the installed rows,
 * while installing hands the records over.
 */
#include "system/system_value.h"

#include <utility>

#include "runtime/run_state.h"

SystemView installedSystem() {
    return {seriesKind, wExponentFactor, unknownCount, rowList};
}

void installSystem(LoadedSystem system) {
    seriesKind = system.view.seriesKind;
    wExponentFactor = system.view.wExponentFactor;
    unknownCount = system.view.unknownCount;
    installMatrix(std::move(system.records));
    system.view.rows = nullptr;
}
