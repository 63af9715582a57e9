/*
 * Keeps one line of a terminal up to date while a loop runs. The loop counts down with
 * progressCheckDue and calls updateProgress when a check is due, which adjusts the stride,
 * restarts the countdown and redraws if the interval has passed. A descriptor of -1 turns updating
 * and clearing into no-ops.
 */
#include "runtime/progress.h"

#include <unistd.h>

#include "runtime/console.h"

namespace {

constexpr std::int32_t largestStride = 1 << 20;

}  // namespace

std::string progressText(std::int32_t done, std::int32_t total, std::chrono::milliseconds elapsed,
                         const std::string& label) {
    // Cuts rather than rounds: 12399 ms gives 123 tenths, shown as "12.3 s".
    auto tenths = elapsed.count() / 100;
    std::string text = label + " ";
    text.append(std::to_string(done)).append(" of ").append(std::to_string(total));
    text.append(", ").append(std::to_string(tenths / 10)).append(".");
    text.append(std::to_string(tenths % 10)).append(" s");
    return text;
}

ProgressLine progressOn(int descriptor, ProgressClock::time_point now) {
    ProgressLine line;
    line.descriptor = descriptor;
    line.start = now;
    line.nextShow = now + progressInterval;
    line.lastCheck = now;
    return line;
}

ProgressLine startProgress(int descriptor, ProgressClock::time_point now) {
    if (::isatty(descriptor) != 1) {
        return ProgressLine{};
    }
    return progressOn(descriptor, now);
}

void updateProgress(ProgressLine& line, std::int32_t done, std::int32_t total,
                    ProgressClock::time_point now, const std::string& label) {
    if (line.descriptor < 0) {
        return;
    }
    auto sinceCheck = now - line.lastCheck;
    line.lastCheck = now;
    // Between 1 and 4 ms the stride stays as it is. Doubling and halving keep it a power of two
    // from 1 to 1048576.
    if (sinceCheck < std::chrono::milliseconds(1) && line.stride < largestStride) {
        line.stride *= 2;
    } else if (sinceCheck > std::chrono::milliseconds(4) && line.stride > 1) {
        line.stride /= 2;
    }
    line.untilCheck = line.stride;
    if (now < line.nextShow) {
        return;
    }
    line.nextShow = now + progressInterval;
    std::string text(1, '\r');
    text.append(progressText(
        done, total, std::chrono::duration_cast<std::chrono::milliseconds>(now - line.start),
        label));
    // The carriage return takes no column, so it is not counted.
    std::size_t width = text.size() - 1;
    if (width < line.shownWidth) {
        text.append(line.shownWidth - width, ' ');  // covers the end of the longer text
        width = line.shownWidth;
    }
    writeToDescriptor(line.descriptor, text);  // a failing terminal just loses the line
    line.shownWidth = width;
}

void clearProgress(ProgressLine& line) {
    if (line.descriptor < 0 || line.shownWidth == 0) {
        return;
    }
    // Spaces overwrite the shown text, and the second carriage return brings the cursor back.
    std::string blank(1, '\r');
    blank.append(line.shownWidth, ' ').append(1, '\r');
    writeToDescriptor(line.descriptor, blank);
    line.shownWidth = 0;
}
