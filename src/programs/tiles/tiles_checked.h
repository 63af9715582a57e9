// How kelvorant-tiles tells, at the end of a run, that every count passed its check
// by one prime more.
#pragma once

#include <string>

// "SUBJECT, every count checked: rebuilt from the primes its bound needs, it has its
// residue modulo one prime more", the subject the tile file (and the board).
inline std::string everyCountChecked(const std::string& subject) {
    return subject +
           ", every count checked: rebuilt from the primes its bound needs, it has its residue "
           "modulo one prime more";
}
