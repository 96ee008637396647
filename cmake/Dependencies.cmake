# Every outside library comes from a Debian package (scripts/install-deps).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
# The X server's input extension, to turn off the pointer events SDL asks for and never uses.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xi)
# The X pointer flood of the tests and bench/xflood drives the server through XTest; the
# game itself does not need it, so a build without the tests (./play's) makes bench/xflood
# only where the library is installed (scripts/install-deps --test brings it).
if(CORVELLA_BUILD_TESTS)
  pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)
else()
  pkg_check_modules(XTST IMPORTED_TARGET xtst)
endif()
find_package(box2d REQUIRED)
# The replays' records are compressed with zlib.
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
# The leaderboard server's: HTTP, the two databases, signatures, JSON.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# cpp-httplib's header calls OpenSSL itself (its Cflags turn that on); Debian 13's 0.18 calls
# functions of libcrypto that only the program's own link brings in.
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET openssl)
target_link_libraries(PkgConfig::HTTPLIB INTERFACE PkgConfig::OPENSSL)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
find_package(nlohmann_json REQUIRED)
if(CORVELLA_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
# The benchmarks are small programs that print their figures and need no library of their
# own. (AUTO, which a build folder made earlier may still hold, builds them too.)
if(CORVELLA_BUILD_BENCH STREQUAL "AUTO" OR CORVELLA_BUILD_BENCH)
  set(CORVELLA_WITH_BENCH ON)
else()
  set(CORVELLA_WITH_BENCH OFF)
endif()
