// kelvorant-growth-figures RATIONAL.se...: the growth figures of each report's fraction
// P/Q, computed again from the fraction alone and timed: the step that follows the
// closed form's proof, on the thread that calls it. Prints the figures' text and the
// seconds they took, for each file.
#include <chrono>
#include <cstdio>
#include <string>

#include "closed_form/growth.h"
#include "report_fraction.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s RATIONAL.se...\n", argv[0]);
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::string line;
        RationalFunction form;
        if (!report_fraction::seriesLine(argv[i], line) ||
            !report_fraction::readFraction(line, form.numerator, form.denominator)) {
            std::fprintf(stderr, "%s: no readable fraction in %s\n", argv[0], argv[i]);
            status = 2;
            continue;
        }
        auto start = std::chrono::steady_clock::now();
        GrowthFigures figures;
        std::string problem;
        bool found = growthOfClosedForm(form, figures, &problem);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s (deg Q = %zu): %.2f s\n%s", argv[i], form.denominator.size() - 1, seconds,
                    found ? growthText(figures).c_str() : (problem + "\n").c_str());
    }
    return status;
}
