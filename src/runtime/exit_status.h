// The exit status that every program gives a usage error of its command line.
#pragma once

// EX_USAGE of sysexits.h: nothing was read or created.
inline constexpr int usageErrorStatus = 64;
