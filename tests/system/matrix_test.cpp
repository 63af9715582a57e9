// The rows of the matrix and the filing of entries in column order.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "support/program_state.h"

namespace {

// Fixture that files entries one by one and reads the rows back. A test sets unknownCount before
// createRows, which takes the number of rows from it, and calls createRows before file.
class MatrixTest : public ProgramStateTest {
  protected:
    MatrixEntry* file(std::int32_t row, std::int32_t column) {
        MatrixEntry* entry = allocateEntry();
        *entry = MatrixEntry{row, column, nullptr, nullptr, 0};
        // twin keeps only the latest answer of insertEntry: null for a column new to the row,
        // otherwise an entry already there with that column. Check it before the next call to
        // file.
        twin = insertEntry(entry);
        return entry;
    }
    std::vector<std::int32_t> columnsOf(std::int32_t row) {
        std::vector<std::int32_t> columns;
        for (MatrixEntry* entry = rowByNumber(row)->firstEntry; entry; entry = entry->next) {
            columns.push_back(entry->column);
        }
        return columns;
    }
    MatrixEntry* twin = nullptr;
};

TEST_F(MatrixTest, BuildsMaxOfOneAndTheUnknownCountRows) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {{1, 1}, {0, 1}, {-7, 1}, {5, 5}};
    for (auto [unknowns, rows] : cases) {
        // The exact memory figure below counts from zero, so each case needs a fresh state.
        SetUp();
        unknownCount = unknowns;
        createRows();
        std::int32_t chained = 0;
        for (MatrixRow* row = rowList; row != nullptr; row = row->next) {
            EXPECT_EQ(row->firstEntry, nullptr);
            EXPECT_EQ(row, rowByNumber(chained + 1));
            ++chained;
        }
        EXPECT_EQ(chained, rows);
        EXPECT_EQ(usedMemory, 8 * rows);
    }
}

TEST_F(MatrixTest, FilesEntriesInAscendingColumnOrder) {
    unknownCount = 4;
    createRows();
    // Columns 3, 1, 2, 4 in turn meet an empty row, then the front, the middle and the end of the
    // list.
    file(3, 3);
    file(3, 1);
    file(3, 2);
    file(3, 4);
    file(1, 2);
    EXPECT_EQ(columnsOf(3), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(columnsOf(1), (std::vector<std::int32_t>{2}));
    EXPECT_TRUE(columnsOf(2).empty());
    EXPECT_EQ(twin, nullptr);
}

TEST_F(MatrixTest, AnEqualColumnGoesInFrontAndIsReported) {
    unknownCount = 3;
    createRows();
    file(1, 1);
    MatrixEntry* first = file(1, 2);
    file(1, 3);
    // Row 1 now reads 1, 2 (second), 2 (first), 3: the newcomer stands before its equal.
    MatrixEntry* second = file(1, 2);
    EXPECT_EQ(twin, first);
    EXPECT_EQ(rowList->firstEntry->next, second);
    EXPECT_EQ(second->next, first);
    MatrixEntry* last = file(1, 3);
    EXPECT_NE(twin, nullptr);
    EXPECT_EQ(last->next->column, 3);
}

TEST_F(MatrixTest, RecordsGivenBackOnAnotherThreadHandOnEveryTermAsOneChain) {
    unknownCount = 3;
    createRows();
    std::set<const Term*> terms;
    auto fileWith = [&](std::int32_t row, std::int32_t column, std::vector<TermValue> values) {
        MatrixEntry* entry = file(row, column);
        // The Terms' addresses are collected here because the records that lead to them are given
        // up later.
        entry->polynomial = buildPolynomial(values);
        for (const Term* term = entry->polynomial; term != nullptr; term = term->next) {
            terms.insert(term);
        }
    };
    fileWith(1, 2, {{1, 1.0}, {3, 2.0}});
    fileWith(1, 3, {});  // a zero coefficient holds no Term
    fileWith(2, 1, {{0, 4.0}});
    fileWith(3, 3, {{2, 1.0}, {5, 1.0}, {7, 3.0}});
    std::int64_t memory = usedMemory;
    MatrixRecords records = detachMatrix();
    EXPECT_EQ(rowList, nullptr);
    EXPECT_EQ(rowCount(), 0);
    TermChain chain;
    // The join comes before any use of chain, which the other thread writes.
    std::thread([&]() { chain = disposeRecords(std::move(records)); }).join();
    std::set<const Term*> chained;
    for (const Term* term = chain.first; term != nullptr; term = term->next) {
        // A failed insertion would mean that one Term is linked twice.
        EXPECT_TRUE(chained.insert(term).second);
        if (term->next == nullptr) {
            EXPECT_EQ(term, chain.last);
        }
    }
    // Six Terms are expected: two, none, one and three from the four entries.
    EXPECT_EQ(chained, terms);
    discardChain(chain);
    EXPECT_EQ(usedMemory, memory);
    // Given back on this thread, the Terms are the next ones it hands out.
    Term* reused = newTerm(0, 1.0);
    // The set is searched by address only; its Terms have been given back and must not be read
    // through it.
    EXPECT_EQ(terms.count(reused), 1U);
    releaseTerms(reused);
}

}  // namespace
