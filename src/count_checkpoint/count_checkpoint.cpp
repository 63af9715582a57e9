/*
 * Writes a count run's state as lines of words and reads it back. Writing appends the sections in
 * a fixed order and digests the finished text last; reading goes the other way, checking the
 * format line and the digest before it interprets the body. The section readers share one stream,
 * and each must consume exactly its own words, because the next one starts where it stopped. The
 * section of the width in sweep comes after those of the finished widths.
 */
#include "count_checkpoint/count_checkpoint.h"

#include <cstdio>
#include <sstream>

#include "runtime/digest.h"

namespace {

// parseCheckpoint drops the last character to recognize other formats, so the format number must
// stay one character long.
const std::string formatLine = "kelvorant-tiles checkpoint 1";

std::string hex(std::uint64_t value) {
    // Sixteen digits and the terminating zero. The zero padding matters: readHex and the length
    // check of the end line both count on 16 digits.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

bool readHex(std::istream& in, std::uint64_t* value) {
    std::string word;
    if (!(in >> word) || word.size() != 16) {
        return false;
    }
    // stoull stops quietly at the first character that is not a hex digit, so the count of
    // characters used must equal the word's length. It throws when the word does not begin with a
    // number.
    std::size_t used = 0;
    try {
        *value = std::stoull(word, &used, 16);
    } catch (const std::exception&) {
        return false;
    }
    return used == word.size();
}

// The word, which must be `expected`.
bool expect(std::istream& in, const char* expected) {
    std::string word;
    return in >> word && word == expected;
}

std::uint64_t digestOf(const std::string& text) {
    Digest digest;
    digest.mix(text);
    return digest.hash;
}

void writeSweeping(const CountCheckpoint& c, std::string* text) {
    std::vector<std::size_t> swept;
    for (std::size_t k = 0; k < c.sweeping.swept.size(); ++k) {
        if (c.sweeping.swept[k] != 0) {
            swept.push_back(k);
        }
    }
    *text += "sweeping " + std::to_string(c.sweepingWidth) + " plan " + hex(c.sweepingPlan) +
             " terms " + std::to_string(c.sweepingTerms) + " primes " +
             std::to_string(c.sweeping.swept.size()) + " swept";
    for (std::size_t k : swept) {
        *text += ' ';
        *text += std::to_string(k);
    }
    *text += "\n";
    // Residues lie term by term, with one slot for each prime, swept or not. With 3 primes of
    // which 0 and 2 are swept, term 1 writes slots 3 and 5.
    const std::size_t primes = c.sweeping.swept.size();
    for (std::size_t n = 0; n < c.sweepingTerms; ++n) {
        for (std::size_t i = 0; i < swept.size(); ++i) {
            if (i != 0) {
                *text += ' ';
            }
            *text += std::to_string(c.sweeping.residues[n * primes + swept[i]]);
        }
        *text += "\n";
    }
}

bool readWidth(std::istream& in, CountCheckpoint* c) {
    SweptWidth width;
    std::size_t terms = 0;
    if (!(in >> width.width) || !expect(in, "plan") || !readHex(in, &width.plan) ||
        !expect(in, "terms") || !(in >> terms) || terms > (std::size_t{1} << 24)) {
        return false;
    }
    for (std::size_t n = 0; n < terms; ++n) {
        std::string digits;
        if (!(in >> digits) || width.counts.emplace_back().set_str(digits, 10) != 0) {
            return false;
        }
    }
    c->widths.push_back(std::move(width));
    return true;
}

bool readSweeping(std::istream& in, CountCheckpoint* c) {
    std::size_t primes = 0;
    if (!(in >> c->sweepingWidth) || !expect(in, "plan") || !readHex(in, &c->sweepingPlan) ||
        !expect(in, "terms") || !(in >> c->sweepingTerms) || !expect(in, "primes") ||
        !(in >> primes) || !expect(in, "swept") || primes > 65536 ||
        c->sweepingTerms > (std::size_t{1} << 24)) {
        return false;
    }
    // Sized only after the limits above have passed. Slots of primes not swept keep the residue 0.
    c->sweeping.swept.assign(primes, 0);
    c->sweeping.residues.assign(c->sweepingTerms * primes, 0);
    // The list of swept primes carries no count, so the end of its line bounds it; read from the
    // main stream, it would swallow the first residues.
    std::string rest;
    std::getline(in, rest);
    std::istringstream listed(rest);
    std::vector<std::size_t> swept;
    for (std::size_t k = 0; listed >> k;) {
        // An index beyond the primes would write outside the flags, and a repeated one would claim
        // an extra residue in every row.
        if (k >= primes || c->sweeping.swept[k] != 0) {
            return false;
        }
        c->sweeping.swept[k] = 1;
        swept.push_back(k);
    }
    for (std::size_t n = 0; n < c->sweepingTerms; ++n) {
        for (std::size_t k : swept) {
            if (!(in >> c->sweeping.residues[n * primes + k])) {
                return false;
            }
        }
    }
    return true;
}

// The lines between the run line and the end line.
bool readBody(std::istream& in, CountCheckpoint* c) {
    // Once a nonzero width in sweep has been read, any further section is refused. Running out of
    // words is the normal end, even with no section at all.
    for (std::string word; in >> word;) {
        if (word == "width" && c->sweepingWidth == 0) {
            if (!readWidth(in, c)) {
                return false;
            }
        } else if (word == "sweeping" && c->sweepingWidth == 0) {
            if (!readSweeping(in, c)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string checkpointText(const CountCheckpoint& c) {
    std::string text = formatLine + "\nprogram " + c.program + "\nrun " + hex(c.run) + "\n";
    for (const SweptWidth& width : c.widths) {
        text += "width " + std::to_string(width.width) + " plan " + hex(width.plan) + " terms " +
                std::to_string(width.counts.size()) + "\n";
        for (std::size_t n = 0; n < width.counts.size(); ++n) {
            if (n != 0) {
                text += ' ';
            }
            text += width.counts[n].get_str();
        }
        text += "\n";
    }
    if (c.sweepingWidth != 0) {
        writeSweeping(c, &text);
    }
    // The digest covers the text up to and including the newline before "end".
    return text + "end " + hex(digestOf(text)) + "\n";
}

// Resets *checkpoint first; after a malformed body it may be left partly filled, so use it only on
// true.
bool parseCheckpoint(const std::string& text, CountCheckpoint* checkpoint, std::string* problem) {
    *checkpoint = CountCheckpoint();
    if (!text.starts_with(formatLine.substr(0, formatLine.size() - 1))) {
        *problem = "it is not a checkpoint of kelvorant-tiles";
        return false;
    }
    if (!text.starts_with(formatLine + "\n")) {
        *problem = "it is a checkpoint of another format than this version's";
        return false;
    }
    // The last line, "end " and the digest of every line before it.
    const std::size_t end = text.rfind("\nend ");
    std::uint64_t digest = 0;
    std::istringstream endLine(end == std::string::npos ? std::string() : text.substr(end + 5));
    // 5 characters for the newline and "end ", 16 digits, and the final newline: nothing may
    // follow the digest.
    if (end == std::string::npos || text.size() != end + 5 + 16 + 1 || !text.ends_with("\n") ||
        !readHex(endLine, &digest) || digest != digestOf(text.substr(0, end + 1))) {
        *problem = "it is cut short or damaged (its contents do not match its digest)";
        return false;
    }
    // Starts after the format line's newline and keeps the newline at `end`. Without a body, `end`
    // is the format line's own newline and the length is 0.
    std::istringstream in(text.substr(formatLine.size() + 1, end - formatLine.size()));
    std::string programLine;
    if (!expect(in, "program") || !std::getline(in, programLine) || !expect(in, "run") ||
        !readHex(in, &checkpoint->run) || !readBody(in, checkpoint)) {
        *problem = "it is malformed";
        return false;
    }
    // getline kept the space after "program"; the name itself may contain spaces.
    checkpoint->program = programLine.empty() ? "" : programLine.substr(1);
    return true;
}
