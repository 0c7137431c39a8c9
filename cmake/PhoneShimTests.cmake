# The phone's shim tested on a real Objective-C runtime on this machine: GNU libobjc with GNUstep
# Base. Its tests need clang (blocks), so they are a project of their own, built with clang beside
# the main build and run by CTest under the label `phone`.
include(ExternalProject)
find_program(CORBELLE_PHONE_CLANGXX NAMES clang++-14 clang++ REQUIRED)
set(_shimTests ${CMAKE_BINARY_DIR}/phone-shim-tests)
ExternalProject_Add(phone_shim_tests
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/shim/phone/testing
    BINARY_DIR ${_shimTests}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${CORBELLE_PHONE_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo -G Ninja
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${_shimTests}/phone_shim_test)
add_test(NAME phone_shim_gnu_runtime COMMAND ${_shimTests}/phone_shim_test)
set_tests_properties(phone_shim_gnu_runtime PROPERTIES LABELS phone TIMEOUT 120)
