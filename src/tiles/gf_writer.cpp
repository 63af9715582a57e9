#include "tiles/gf_writer.h"

#include <charconv>
#include <limits>
#include <sstream>
#include <vector>

namespace tiles {

namespace {

constexpr std::int64_t largestGroup = std::numeric_limits<std::int32_t>::max();

// Text gathered in a buffer and handed to the stream in large pieces.
class BufferedText {
  public:
    explicit BufferedText(std::ostream& out) : out_(out) { buffer_.reserve(capacity + 64); }
    ~BufferedText() { flush(); }

    void add(std::string_view text) {
        buffer_.append(text);
        if (buffer_.size() >= capacity)
            flush();
    }
    void add(std::uint64_t value) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        add(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
    void flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

  private:
    static constexpr std::size_t capacity = 1 << 16;
    std::ostream& out_;
    std::string buffer_;
};

void addToken(BufferedText& text, std::int64_t coefficient) {
    if (coefficient >= -largestGroup && coefficient <= largestGroup) {
        text.add("(1,");
        if (coefficient < 0)
            text.add("-");
        text.add(static_cast<std::uint64_t>(coefficient < 0 ? -coefficient : coefficient));
        text.add(")");
        return;
    }
    const std::string_view sign = coefficient < 0 ? "-" : "";
    std::uint64_t rest = static_cast<std::uint64_t>(coefficient < 0 ? -coefficient : coefficient);
    while (rest > 0) {
        const std::uint64_t group = std::min<std::uint64_t>(rest, largestGroup);
        text.add("(1,");
        text.add(sign);
        text.add(group);
        text.add(")");
        rest -= group;
    }
}

}  // namespace

std::string coefficientToken(std::int64_t coefficient) {
    std::ostringstream out;
    {
        BufferedText text(out);
        addToken(text, coefficient);
    }
    return out.str();
}

void writeGf(std::ostream& out, const TransferSystem& system) {
    BufferedText text(out);
    text.add("d 0 ");
    text.add(system.states.size());
    text.add("\n");
    for (std::size_t i = 0; i < system.states.size(); ++i) {
        const std::size_t begin = system.rowStart[i], end = system.rowStart[i + 1];
        if (begin == end) {
            text.add(i + 1);
            text.add(" ");
            text.add(i + 1);
            text.add(" (1,0)\n");
        }
        for (std::size_t k = begin; k < end; ++k) {
            text.add(i + 1);
            text.add(" ");
            text.add(std::uint64_t{system.columns[k]} + 1);
            text.add(" ");
            addToken(text, system.coefficients[k]);
            text.add("\n");
        }
    }
}

}  // namespace tiles
