# The phone: 64-bit ARM iOS 13–14 (arm64, A7–A11), with Debian's clang and lld. There is no SDK:
# the compiler gives only its freestanding headers and libc++'s header-only freestanding ones, and
# the linker (driven by cmake/Phone.cmake, not by CMake) reads the project's own text stubs.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm64)
find_program(CMAKE_C_COMPILER NAMES clang-14 REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES clang++-14 REQUIRED)
find_program(CMAKE_AR NAMES llvm-ar-14 REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib-14 REQUIRED)
set(CMAKE_C_COMPILER_TARGET arm64-apple-ios13.0)
set(CMAKE_CXX_COMPILER_TARGET arm64-apple-ios13.0)
# Nothing can be linked by CMake's own checks: there is no C library for the phone here.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CORBELLE_PHONE ON CACHE BOOL "Build the deliverables for the phone" FORCE)
