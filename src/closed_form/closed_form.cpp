#include "closed_form/closed_form.h"

RationalFunction rationalResult;

bool prepareRationalRun(std::string* problem) {
    *problem = "the closed form is not built yet";
    return false;
}

bool findRationalFunction(std::string* problem) {
    *problem = "the closed form is not built yet";
    return false;
}

std::string rationalReportText() { return "\n"; }
