# The Debian package, built by CPack: `cpack --preset deb` or
# `cmake --workflow --preset package`.

set(KELVORANT_PACKAGE_MAINTAINER "Kelvorant maintainers <kelvorant@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvorant)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kelvorant")
set(CPACK_PACKAGE_CONTACT "${KELVORANT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "kelvorant reads a linear system x = e + A(t)x, written as a .gf file, and
runs the fixed-point iteration x <- e + A(t)x with exact sparse polynomial
arithmetic, then prints the first unknown as a series in t. For a
strip-tiling problem its coefficient of t^n counts the tilings of size n.
The package also holds kelvorant-domino, which writes the system of the
domino tilings of a strip, kelvorant-tiles, the Python 3 module kelvorant,
manual pages and example systems.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELVORANT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the linked libraries (libc6, libstdc++6, libgmp10,
# libflint17 and libflint-arb2 for the closed form); scripts/ci-package.sh checks them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Python module's extension is built for one minor version of Python 3.
if(KELVORANT_PYTHON_MINOR_VERSION MATCHES "^([0-9]+)\\.([0-9]+)$")
  math(EXPR kelvorant_next_minor "${CMAKE_MATCH_2} + 1")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3 (>= ${KELVORANT_PYTHON_MINOR_VERSION}), \
python3 (<< ${CMAKE_MATCH_1}.${kelvorant_next_minor})")
endif()

include(CPack)
