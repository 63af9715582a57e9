/*
 * Iterates x = e + A·x on linked lists of Terms kept in ascending exponent order, one list per
 * component. iterateSystem builds the coefficient lists once, then in each pass multiplies
 * components of the old vector by a row's coefficients and adds the products to a running sum.
 * multiply, add and fromValues obtain their Terms through insert, which raises the memory figure,
 * while release only lowers it. The lists point into the storage of one Model and die with it, so
 * results leave as plain values through valuesOf.
 */
#include "support/reference_model.h"

#include <cstring>

namespace model {

// The walk stops at the first exponent that is not smaller, so a new Term goes in front of its
// equals: (1,1) and then (1,2) gives (1,2)(1,1). Zero coefficients and the degree limit are left
// to the callers.
ModelTerm* Model::insert(ModelTerm* list, std::int32_t exponent, double coefficient) {
    // A deque that grows at its end leaves its elements in place, so pointers already linked into
    // lists stay valid.
    ModelTerm* term = &storage.emplace_back(ModelTerm{exponent, coefficient, nullptr});
    memory += 24;
    ModelTerm* before = nullptr;
    ModelTerm* current = list;
    while (current != nullptr && current->exponent < exponent) {
        before = current;
        current = current->next;
    }
    term->next = current;
    if (before == nullptr) {
        return term;
    }
    before->next = term;
    return list;
}

// NaN fails both comparisons and so counts as zero, as -0.0 does.
static bool isZero(double c) {
    return !(c < 0.0 || c > 0.0);
}

// Merges two ascending lists into a new one and leaves both inputs unchanged. Equal exponents are
// paired one to one, so with (1,a)(1,b) and (1,c) the sum a + c is formed and b stays a Term of
// its own, placed in front of it.
ModelTerm* Model::add(ModelTerm* first, ModelTerm* second) {
    ModelTerm* result = nullptr;
    auto keeps = [this](std::int32_t exponent, double coefficient) {
        return !isZero(coefficient) && exponent <= maxDegree;
    };
    while (first != nullptr && second != nullptr) {
        if (first->exponent < second->exponent) {
            if (keeps(first->exponent, first->coefficient)) {
                result = insert(result, first->exponent, first->coefficient);
            }
            first = first->next;
        } else if (first->exponent == second->exponent) {
            double sum = first->coefficient + second->coefficient;
            if (keeps(first->exponent, sum)) {
                result = insert(result, first->exponent, sum);
            }
            first = first->next;
            second = second->next;
        } else {
            if (keeps(second->exponent, second->coefficient)) {
                result = insert(result, second->exponent, second->coefficient);
            }
            second = second->next;
        }
    }
    for (; first != nullptr; first = first->next) {
        if (keeps(first->exponent, first->coefficient)) {
            result = insert(result, first->exponent, first->coefficient);
        }
    }
    for (; second != nullptr; second = second->next) {
        if (keeps(second->exponent, second->coefficient)) {
            result = insert(result, second->exponent, second->coefficient);
        }
    }
    return result;
}

ModelTerm* Model::multiply(ModelTerm* first, ModelTerm* second) {
    ModelTerm* result = nullptr;
    for (ModelTerm* a = first; a != nullptr; a = a->next) {
        for (ModelTerm* b = second; b != nullptr; b = b->next) {
            // The sum is taken in 64 bits so that the limit is compared with the exact exponent,
            // before the wrap below.
            if (std::int64_t{a->exponent} + b->exponent > maxDegree) {
                continue;
            }
            double product = a->coefficient * b->coefficient;
            // Unsigned addition wraps where signed addition would be undefined: 2147483647 + 1
            // becomes -2147483648.
            auto exponent = static_cast<std::int32_t>(static_cast<std::uint32_t>(a->exponent) +
                                                      static_cast<std::uint32_t>(b->exponent));
            ModelTerm* before = nullptr;
            ModelTerm* current = result;
            while (current != nullptr && current->exponent < exponent) {
                before = current;
                current = current->next;
            }
            if (current != nullptr && current->exponent == exponent) {
                current->coefficient = product + current->coefficient;
                // A cancelled Term is unlinked but stays counted: (1 + x)(1 - x) inserts three
                // Terms, 72 bytes, and returns the two of 1 - x². A product that is zero by itself
                // is still inserted below, and add drops it later.
                if (isZero(current->coefficient)) {
                    (before == nullptr ? result : before->next) = current->next;
                }
            } else {
                result = insert(result, exponent, product);
            }
        }
    }
    return result;
}

ModelTerm* Model::fromValues(const std::vector<TermValue>& values) {
    ModelTerm* list = nullptr;
    for (const TermValue& value : values) {
        list = insert(list, value.exponent, value.coefficient);
    }
    return list;
}

void Model::release(ModelTerm* list) {
    for (; list != nullptr; list = list->next) {
        memory -= 24;
    }
}

std::vector<TermValue> valuesOf(const ModelTerm* list) {
    std::vector<TermValue> values;
    for (; list != nullptr; list = list->next) {
        values.push_back({list->exponent, list->coefficient});
    }
    return values;
}

std::vector<TermValue> valuesOf(Polynomial list) {
    std::vector<TermValue> values;
    for (; list != nullptr; list = list->next) {
        values.push_back({list->exponent, list->coefficient});
    }
    return values;
}

ModelRun iterateSystem(const ModelSystem& system, std::int32_t iterations, std::int64_t maxDegree) {
    Model m;
    m.maxDegree = maxDegree;
    // An empty system still has one component, so that index 0 exists for e.
    std::size_t slots = system.empty() ? 1 : system.size();
    std::vector<ModelTerm*> current(slots, nullptr);
    std::vector<ModelTerm*> next(slots, nullptr);
    // Each vector accounts for 8 bytes per slot and one Term of 24; with 3 slots both together
    // come to 96.
    m.memory += 2 * (8 * static_cast<std::int64_t>(slots) + 24);
    current[0] = &m.storage.emplace_back(ModelTerm{0, 1.0, nullptr});
    next[0] = &m.storage.emplace_back(ModelTerm{0, 1.0, nullptr});
    ModelTerm* constant = &m.storage.emplace_back(ModelTerm{0, 1.0, nullptr});
    m.memory += 24;
    std::vector<std::vector<ModelTerm*>> coefficients(system.size());
    for (std::size_t row = 0; row < system.size(); ++row) {
        for (const ModelEntry& entry : system[row]) {
            std::int64_t before = m.memory;
            coefficients[row].push_back(m.fromValues(entry.polynomial));
            m.memory = before;  // the matrix is the reader's to account for
        }
    }
    for (std::int32_t k = 0; k < iterations; ++k) {
        for (std::size_t row = 0; row < slots; ++row) {
            ModelTerm* sum = row == 0 ? constant : nullptr;
            if (row >= system.size() || system[row].empty()) {
                // Adding nothing makes a copy, so the shared constant never enters a vector whose
                // Terms are released later.
                next[row] = m.add(sum, nullptr);
                continue;
            }
            for (std::size_t index = 0; index < system[row].size(); ++index) {
                auto column = static_cast<std::size_t>(system[row][index].column - 1);
                // Products read only the old vector, so the order of the rows has no effect on the
                // result.
                ModelTerm* product = m.multiply(current[column], coefficients[row][index]);
                sum = m.add(sum, product);
            }
            next[row] = sum;
        }
        // The released lists move to next by the swap, where the following pass overwrites each
        // slot before anything reads it.
        for (ModelTerm* component : current) {
            m.release(component);
        }
        std::swap(current, next);
    }
    ModelRun run{{}, m.memory};
    for (ModelTerm* component : current) {
        run.components.push_back(valuesOf(component));
    }
    return run;
}

bool sameTerms(const std::vector<TermValue>& a, const std::vector<TermValue>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t index = 0; index < a.size(); ++index) {
        // Comparing bytes tells 0.0 from -0.0, which == would call equal.
        if (a[index].exponent != b[index].exponent ||
            std::memcmp(&a[index].coefficient, &b[index].coefficient, sizeof(double)) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace model
