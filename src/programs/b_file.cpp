/*
 * Builds the b-file's text in memory, then puts it on disk through a temporary file beside the
 * target that is renamed over it once complete. The early check and the real write both start from
 * createTemporary, so a folder that takes no new file is refused by either. The descriptor and the
 * temporary file belong to the function that asked for them, which closes the one and renames or
 * removes the other.
 */
#include "programs/b_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The pattern stays in the target's folder because rename cannot move a file across file systems:
// out/b.txt gives out/.b.txt.XXXXXX, and a bare b.txt gives .b.txt.XXXXXX.
std::string temporaryPattern(const std::string& name) {
    std::size_t slash = name.rfind('/');
    std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    return folder + "." + base + ".XXXXXX";
}

// mkstemp's file, or -1 with *reason; *path receives its name.
int createTemporary(const std::string& name, std::string& path, std::string* reason) {
    std::string pattern = temporaryPattern(name);
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int descriptor = ::mkstemp(buffer.data());
    if (descriptor < 0) {
        *reason = std::strerror(errno);
        return -1;
    }
    path = buffer.data();
    return descriptor;
}

// write may take only part of the text or be interrupted by a signal, so the loop goes on from the
// count reached so far. A count of zero is turned into EIO, so that errno names a cause whenever
// the result is false.
bool writeAll(int descriptor, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            errno = count == 0 ? EIO : errno;
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// mkstemp makes the file private; a b-file gets the mode a new file would get.
void giveNewFileMode(int descriptor) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, 0666 & ~mask);
}

}  // namespace

BFileText bFileText(const ExactSeries& series, std::int64_t order) {
    BFileText result;
    auto term = series.begin();
    // The iterator moves forward together with n, which relies on ascending exponents; terms below
    // exponent 0 are passed over in the first round.
    for (std::int64_t n = 0; n <= order; ++n) {
        while (term != series.end() && term->exponent < n) {
            ++term;
        }
        std::string value =
            term != series.end() && term->exponent == n ? term->coefficient.get_str() : "0";
        std::size_t digits = value.size() - (value[0] == '-' ? 1 : 0);
        if (digits > bFileDigitLimit) {
            result.cut = true;
            result.cutIndex = n;
            result.cutDigits = digits;
            break;
        }
        result.text += std::to_string(n) + ' ' + value + '\n';
    }
    return result;
}

bool canWriteBFile(const std::string& name, std::string* reason) {
    std::string path;
    int descriptor = createTemporary(name, path, reason);
    if (descriptor < 0) {
        return false;
    }
    ::close(descriptor);
    ::unlink(path.c_str());
    return true;
}

bool writeBFile(const std::string& name, const std::string& text, std::string* reason) {
    std::string path;
    int descriptor = createTemporary(name, path, reason);
    if (descriptor < 0) {
        return false;
    }
    giveNewFileMode(descriptor);
    // The sync comes before the rename, so that the text is on disk before the name refers to it.
    // The error is saved at once because close can change errno.
    bool written = writeAll(descriptor, text) && ::fsync(descriptor) == 0;
    int error = written ? 0 : errno;
    if (::close(descriptor) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(path.c_str(), name.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        *reason = std::strerror(error);
        ::unlink(path.c_str());
    }
    return written;
}
