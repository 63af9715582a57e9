// Helpers for tests that drive the program's phases in-process.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "runtime/console.h"
#include "runtime/run_state.h"
#include "support/reference_model.h"
#include "system/matrix.h"
#include "system/reader.h"

// Gives every test a fresh run state and a captured console.
class ProgramStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        forgetSystem(0);
        iterationCount = 0;
        console.str("");
        setConsoleOutput(&console);
    }
    void TearDown() override { setConsoleOutput(nullptr); }

    std::ostringstream console;
};

// Reads the text as the system file `name`, as the program reads a file.
inline bool readSystemText(const std::string& text, const std::string& name = "test.gf") {
    std::istringstream stream(text);
    return readSystem(stream, name);
}

// Builds the program's matrix for the system as the reader would, without its accounting.
inline void loadSystem(const model::ModelSystem& system) {
    unknownCount = static_cast<std::int32_t>(system.size());
    createRows();
    for (std::size_t row = 0; row < system.size(); ++row) {
        for (const model::ModelEntry& modelEntry : system[row]) {
            MatrixEntry* entry = allocateEntry();
            entry->row = static_cast<std::int32_t>(row + 1);
            entry->column = modelEntry.column;
            entry->polynomial = buildPolynomial(modelEntry.polynomial);
            entry->sourceLine = 0;
            insertEntry(entry);
        }
    }
    usedMemory = 0;
}

// A list built by inserting the values in order.
inline Polynomial listOf(const std::vector<TermValue>& values) {
    Polynomial list = nullptr;
    for (const TermValue& value : values) {
        list = insertTerm(&list, value.exponent, value.coefficient);
    }
    return list;
}
