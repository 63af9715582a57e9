/*
 * Probes whether a results file will accept appended text by opening and closing it, without
 * writing a byte.
 */
#include "programs/kelvorant/results_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool canAppendTo(const std::string& name, std::string* reason) {
    int descriptor = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    bool created = false;
    if (descriptor < 0 && errno == ENOENT) {
        // O_EXCL makes created true only when this call made the file, so one that appeared since
        // the first open is not unlinked.
        descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        created = descriptor >= 0;
    }
    if (descriptor < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    ::close(descriptor);
    if (created) {
        ::unlink(name.c_str());
    }
    return true;
}
