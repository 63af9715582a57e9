#include "iteration/packed.h"

#include "driver/accounting.h"
#include "driver/run_state.h"

void setConstantOne(PackedPolynomial& component) {
    clearComponent(component);
    component.dense.assign(1, 1.0);
    component.termCount = 1;
}

void clearComponent(PackedPolynomial& component) {
    discardTerms(component.list);
    component.list = nullptr;
    component.dense.clear();
    component.termCount = 0;
    component.lowExponent = 0;
    component.highExponent = 0;
}

void storeList(PackedPolynomial& component, Polynomial list) {
    clearComponent(component);
    if (list == nullptr) {
        return;
    }
    std::int64_t count = 0;
    Term* last = list;
    for (Term* term = list; term != nullptr; term = term->next) {
        last = term;
        ++count;
    }
    component.termCount = count;
    component.lowExponent = list->exponent;
    component.highExponent = last->exponent;
    std::int64_t span = std::int64_t{last->exponent} - list->exponent + 1;
    if (!isCompact(span, count)) {
        component.list = list;
        return;
    }
    component.dense.assign(static_cast<std::size_t>(span), 0.0);
    for (Term* term = list; term != nullptr; term = term->next) {
        component.dense[static_cast<std::size_t>(std::int64_t{term->exponent} - list->exponent)] =
            term->coefficient;
    }
    discardTerms(list);
}

void storeDense(PackedPolynomial& component, std::int32_t low, const double* coefficients,
                std::size_t size, std::int64_t termCount) {
    clearComponent(component);
    if (termCount == 0) {
        return;
    }
    std::size_t first = 0;
    while (coefficients[first] == 0.0) {
        ++first;
    }
    std::size_t last = size - 1;
    while (coefficients[last] == 0.0) {
        --last;
    }
    component.termCount = termCount;
    component.lowExponent = static_cast<std::int32_t>(low + static_cast<std::int64_t>(first));
    component.highExponent = static_cast<std::int32_t>(low + static_cast<std::int64_t>(last));
    if (isCompact(static_cast<std::int64_t>(last - first + 1), termCount)) {
        component.dense.assign(coefficients + first, coefficients + last + 1);
        return;
    }
    TermAppender list;
    for (std::size_t index = first; index <= last; ++index) {
        if (coefficients[index] != 0.0) {
            list.append(static_cast<std::int32_t>(low + static_cast<std::int64_t>(index)),
                        coefficients[index]);
        }
    }
    usedMemory -= termWeight * termCount;  // these Terms were counted when the sum was formed
    component.list = list.first;
}

Polynomial componentAsList(const PackedPolynomial& component, bool* temporary) {
    *temporary = component.isDense();
    if (!component.isDense()) {
        return component.list;
    }
    TermAppender list;
    for (std::size_t index = 0; index < component.dense.size(); ++index) {
        if (component.dense[index] != 0.0) {
            list.append(
                static_cast<std::int32_t>(component.lowExponent + static_cast<std::int64_t>(index)),
                component.dense[index]);
        }
    }
    return list.first;
}

std::vector<TermValue> componentTerms(const PackedPolynomial& component) {
    std::vector<TermValue> terms;
    if (!component.isDense()) {
        for (Term* term = component.list; term != nullptr; term = term->next) {
            terms.push_back({term->exponent, term->coefficient});
        }
        return terms;
    }
    for (std::size_t index = 0; index < component.dense.size(); ++index) {
        if (component.dense[index] != 0.0) {
            terms.push_back(
                {static_cast<std::int32_t>(component.lowExponent + static_cast<std::int64_t>(index)),
                 component.dense[index]});
        }
    }
    return terms;
}
