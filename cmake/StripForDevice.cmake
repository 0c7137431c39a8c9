# cmake -DIN=<built file> -DOUT=<stripped copy> -DDEBUG_DIR=<dir> -DRUNPATH=<runpath> -P StripForDevice.cmake
#
# What goes onto a device is the built file stripped of its debug information and its symbol
# table, as a package ships (the dynamic symbols, which the dynamic loader needs, stay). Both are
# kept in the build at
# DEBUG_DIR/<name>.debug and under DEBUG_DIR/.build-id/xx/yyyy.debug, where gdb and elfutils look
# for it (`set debug-file-directory DEBUG_DIR`), and the stripped copy links to it by name. The
# copy's RUNPATH becomes RUNPATH ($ORIGIN-relative: the device's own libraries), never the build's.
cmake_minimum_required(VERSION 3.25)
foreach(v IN ITEMS IN OUT DEBUG_DIR RUNPATH)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "StripForDevice.cmake needs -D${v}=…")
  endif()
endforeach()
find_program(OBJCOPY NAMES objcopy REQUIRED)
find_program(PATCHELF NAMES patchelf REQUIRED)
get_filename_component(name "${IN}" NAME)
get_filename_component(outDir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${outDir}" "${DEBUG_DIR}")
set(debugFile "${DEBUG_DIR}/${name}.debug")

execute_process(COMMAND ${OBJCOPY} --only-keep-debug "${IN}" "${debugFile}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objcopy could not extract the debug information of ${IN}")
endif()
# Written beside the target and renamed over it, so a device being refreshed never sees half a file.
execute_process(COMMAND ${OBJCOPY} --strip-all "--add-gnu-debuglink=${debugFile}" "${IN}" "${OUT}.tmp" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}.tmp")
  message(FATAL_ERROR "objcopy could not strip ${IN}")
endif()
execute_process(COMMAND ${PATCHELF} --set-rpath "${RUNPATH}" "${OUT}.tmp" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}.tmp")
  message(FATAL_ERROR "patchelf could not set the RUNPATH of ${OUT}")
endif()
file(RENAME "${OUT}.tmp" "${OUT}")

# The build id, from the note section, names the second copy of the debug file.
find_program(READELF NAMES readelf)
if(READELF)
  execute_process(COMMAND ${READELF} -n "${IN}" OUTPUT_VARIABLE notes RESULT_VARIABLE rc ERROR_QUIET)
  if(rc EQUAL 0 AND notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    file(MAKE_DIRECTORY "${DEBUG_DIR}/.build-id/${CMAKE_MATCH_1}")
    file(CREATE_LINK "../../${name}.debug" "${DEBUG_DIR}/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug" SYMBOLIC)
  endif()
endif()
