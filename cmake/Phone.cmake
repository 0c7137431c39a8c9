# The deliverables built for the phone from the same sources as the simulated build, and their
# package:
#
#   cmake --preset phone && cmake --build --preset phone --target package
#     ->  build/phone/com.velmaro.corbelle_<version>_iphoneos-arm.deb
#
# Objects are compiled by CMake; the two binaries are linked by ld64.lld against the text stubs in
# shim/phone/stubs, ad-hoc signed, since CMake knows no Mach-O linking without an SDK.

# Only the arm64 slice: A12 and later run the home screen as arm64e, whose pointer
# authentication this compiler does not emit.
set(CORBELLE_PHONE_ARCH arm64 CACHE STRING "The phone's architecture (only arm64 can be built)")
if(NOT CORBELLE_PHONE_ARCH STREQUAL "arm64")
  message(FATAL_ERROR "CORBELLE_PHONE_ARCH=${CORBELLE_PHONE_ARCH}: only arm64 (A7–A11, iOS 13–14) can be built; arm64e needs pointer authentication, which Debian's clang does not emit")
endif()

find_program(CORBELLE_LD64 NAMES ld64.lld-14 ld64.lld REQUIRED)
find_path(CORBELLE_LIBCXX_HEADERS type_traits PATHS /usr/lib/llvm-14/include/c++/v1 NO_DEFAULT_PATH REQUIRED)

set(CORBELLE_PHONE_MIN_OS 13.0)
set(CORBELLE_PHONE_SDK_OS 14.5)
set(CORBELLE_PACKAGE_ID com.velmaro.corbelle)
set(CORBELLE_BUGREPORT_MAIL "bugs@velmaro.example" CACHE STRING "Bug-report address handed to the debug client")
set(CORBELLE_MAKER "Velmaro <${CORBELLE_BUGREPORT_MAIL}>")

# The deliverables' own code, as the phone's developers build it: freestanding (no C or C++
# library headers beyond the compiler's), no RTTI, blocks, nothing visible but the initialiser,
# and no path of this machine inside the binaries.
add_compile_options(-ffreestanding -nostdlibinc -nostdinc++ -isystem ${CORBELLE_LIBCXX_HEADERS}
    -fno-rtti -fblocks -fvisibility=hidden -fvisibility-inlines-hidden -O2
    -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
    -Wall -Wextra -Wno-unused-parameter)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

set(_shim ${CMAKE_SOURCE_DIR}/shim)
set(_shimSources ${_shim}/rt/Ownership.cpp ${_shim}/phone/Runtime.cpp ${_shim}/phone/BlockContext.cpp)
set(_shimIncludes ${_shim} ${_shim}/phone ${_shim}/phone/apple)

include(${CMAKE_SOURCE_DIR}/library/Sources.cmake)
include(${CMAKE_SOURCE_DIR}/settings/Sources.cmake)
set(_librarySources ${CORBELLE_LIBRARY_SOURCES} ${CORBELLE_LIBRARY_INITIALISER})
set(_prefsSources ${CORBELLE_PREFS_SOURCES} ${CORBELLE_PREFS_INITIALISER})
if(CORBELLE_LIBRARY_PHONE_PENDING OR CORBELLE_PREFS_PHONE_PENDING)
  message(STATUS "Not yet in the shim's terms, left out of the phone's binaries: "
                 "library/{${CORBELLE_LIBRARY_PHONE_PENDING}} settings/{${CORBELLE_PREFS_PHONE_PENDING}}")
  list(REMOVE_ITEM _librarySources ${CORBELLE_LIBRARY_PHONE_PENDING})
  list(REMOVE_ITEM _prefsSources ${CORBELLE_PREFS_PHONE_PENDING})
endif()
list(TRANSFORM _librarySources PREPEND ${CMAKE_SOURCE_DIR}/library/)
list(TRANSFORM _prefsSources PREPEND ${CMAKE_SOURCE_DIR}/settings/)

add_library(corbelle_phone_objects OBJECT ${_librarySources} ${_shimSources})
target_include_directories(corbelle_phone_objects PRIVATE ${CMAKE_SOURCE_DIR}/library ${_shimIncludes})
target_compile_definitions(corbelle_phone_objects PRIVATE CORBELLE_BUGREPORT_MAIL="${CORBELLE_BUGREPORT_MAIL}")
add_library(corbelleprefs_phone_objects OBJECT ${_prefsSources} ${_shimSources})
target_include_directories(corbelleprefs_phone_objects PRIVATE ${CMAKE_SOURCE_DIR}/settings ${_shimIncludes})

# What each binary links, as on the phone: the library the runtime, Foundation, UIKit, the
# loader's framework and the settings package; the bundle the runtime, Foundation, UIKit, the
# Preferences framework and the settings package with its interface part.
set(_stubs ${_shim}/phone/stubs)
set(_common ${_stubs}/libSystem.B.tbd ${_stubs}/libc++abi.tbd ${_stubs}/libobjc.A.tbd ${_stubs}/Foundation.tbd ${_stubs}/CoreFoundation.tbd
    ${_stubs}/UIKit.tbd ${_stubs}/CoreGraphics.tbd ${_stubs}/Cephei.tbd)
set(CORBELLE_PHONE_LIBRARY_STUBS ${_common} ${_stubs}/CydiaSubstrate.tbd)
set(CORBELLE_PHONE_PREFS_STUBS ${_common} ${_stubs}/Preferences.tbd ${_stubs}/CepheiPrefs.tbd)

set(_out ${CMAKE_BINARY_DIR}/phone-files)
set(_ld ${CORBELLE_LD64} -arch arm64 -platform_version ios ${CORBELLE_PHONE_MIN_OS} ${CORBELLE_PHONE_SDK_OS}
    -adhoc_codesign)
add_custom_command(OUTPUT ${_out}/Corbelle.dylib
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}
    COMMAND ${_ld} -dylib -install_name /Library/MobileSubstrate/DynamicLibraries/Corbelle.dylib
            -o ${_out}/Corbelle.dylib $<TARGET_OBJECTS:corbelle_phone_objects> ${CORBELLE_PHONE_LIBRARY_STUBS}
    DEPENDS corbelle_phone_objects $<TARGET_OBJECTS:corbelle_phone_objects> ${CORBELLE_PHONE_LIBRARY_STUBS}
    COMMENT "Linking Corbelle.dylib for the phone"
    COMMAND_EXPAND_LISTS VERBATIM)
add_custom_command(OUTPUT ${_out}/CorbellePrefs
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}
    COMMAND ${_ld} -bundle -o ${_out}/CorbellePrefs $<TARGET_OBJECTS:corbelleprefs_phone_objects> ${CORBELLE_PHONE_PREFS_STUBS}
    DEPENDS corbelleprefs_phone_objects $<TARGET_OBJECTS:corbelleprefs_phone_objects> ${CORBELLE_PHONE_PREFS_STUBS}
    COMMENT "Linking CorbellePrefs.bundle/CorbellePrefs for the phone"
    COMMAND_EXPAND_LISTS VERBATIM)
add_custom_target(phone_binaries ALL DEPENDS ${_out}/Corbelle.dylib ${_out}/CorbellePrefs)

# The package: the layout of the simulated one, for the phone's architecture and with the
# phone's packages as dependencies.
set(res ${CMAKE_SOURCE_DIR}/resources)
set(CORBELLE_PHONE_PACKAGE_FILE ${CMAKE_BINARY_DIR}/${CORBELLE_PACKAGE_ID}_${PROJECT_VERSION}_iphoneos-arm.deb)
file(GLOB_RECURSE _resources CONFIGURE_DEPENDS ${res}/CorbelleBundle.bundle/* ${res}/CorbellePrefs.bundle/*)
set(m "control\tPackage\t${CORBELLE_PACKAGE_ID}\ncontrol\tName\tCorbelle\ncontrol\tVersion\t${PROJECT_VERSION}\n")
string(APPEND m "control\tArchitecture\tiphoneos-arm\n")
string(APPEND m "control\tDescription\tMove an app into a folder from its icon's menu\\n A long-press on an app icon offers one more entry, which lists the home\\n screen's folders and moves the app into the one you pick. A pane in Settings\\n switches it on and off, places the entry and names it.\n")
string(APPEND m "control\tMaintainer\t${CORBELLE_MAKER}\ncontrol\tAuthor\t${CORBELLE_MAKER}\ncontrol\tSection\tTweaks\n")
string(APPEND m "control\tDepends\tmobilesubstrate, preferenceloader, ws.hbang.common, firmware (>= ${CORBELLE_PHONE_MIN_OS})\n")
set(dylib /Library/MobileSubstrate/DynamicLibraries)
string(APPEND m "file\t${_out}/Corbelle.dylib\t${dylib}/Corbelle.dylib\t0755\n")
string(APPEND m "file\t${res}/Corbelle.plist\t${dylib}/Corbelle.plist\t0644\n")
string(APPEND m "tree\t${res}/CorbellePrefs.bundle\t/Library/PreferenceBundles/CorbellePrefs.bundle\n")
string(APPEND m "file\t${_out}/CorbellePrefs\t/Library/PreferenceBundles/CorbellePrefs.bundle/CorbellePrefs\t0755\n")
string(APPEND m "file\t${res}/CorbellePrefsEntry.plist\t/Library/PreferenceLoader/Preferences/CorbellePrefs.plist\t0644\n")
string(APPEND m "tree\t${res}/CorbelleBundle.bundle\t/Library/Application Support/CorbelleBundle.bundle\n")
set(_manifest ${CMAKE_BINARY_DIR}/packaging/phone.manifest)
file(GENERATE OUTPUT ${_manifest} CONTENT "${m}")
add_custom_command(OUTPUT ${CORBELLE_PHONE_PACKAGE_FILE}
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${_manifest} -DSTAGE=${CMAKE_BINARY_DIR}/packaging/phone
            -DOUT=${CORBELLE_PHONE_PACKAGE_FILE} -P ${CMAKE_SOURCE_DIR}/cmake/BuildPackage.cmake
    DEPENDS ${_manifest} ${CMAKE_SOURCE_DIR}/cmake/BuildPackage.cmake ${_out}/Corbelle.dylib ${_out}/CorbellePrefs
            ${res}/Corbelle.plist ${res}/CorbellePrefsEntry.plist ${_resources}
    COMMENT "Packaging ${CORBELLE_PACKAGE_ID} for the phone"
    VERBATIM)
add_custom_target(package DEPENDS ${CORBELLE_PHONE_PACKAGE_FILE})
