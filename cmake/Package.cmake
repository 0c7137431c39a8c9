# The deliverables as a Debian package with the platform's layout, and what goes onto a device:
# every executable and library installed on a device is a stripped copy (see StripForDevice.cmake),
# its debug information kept in the build. Included before the folders (for the paths and
# corbelle_device_file), corbelle_add_packages() after them, once every target exists.
#
#   cmake --build --preset default --target package    ->  build/default/com.velmaro.corbelle_<version>_<arch>.deb

set(CORBELLE_PACKAGE_ID com.velmaro.corbelle)
set(CORBELLE_MAKER "Velmaro <${CORBELLE_BUGREPORT_MAIL}>")
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE CORBELLE_PACKAGE_ARCH
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _rc ERROR_QUIET)
if(NOT _rc EQUAL 0 OR CORBELLE_PACKAGE_ARCH STREQUAL "")
  message(FATAL_ERROR "dpkg --print-architecture failed: the package needs Debian's dpkg (scripts/install-deps.sh)")
endif()
set(CORBELLE_PACKAGE_FILE ${CMAKE_BINARY_DIR}/${CORBELLE_PACKAGE_ID}_${PROJECT_VERSION}_${CORBELLE_PACKAGE_ARCH}.deb)
# The platform's own packages that the deliverables depend on, which every device has installed.
set(CORBELLE_BASE_PACKAGES_DIR ${CMAKE_BINARY_DIR}/device-packages)
# Stripped copies of what goes onto a device, and their debug information.
set(CORBELLE_DEVICE_FILES_DIR ${CMAKE_BINARY_DIR}/device-files)
set(CORBELLE_DEBUG_DIR ${CMAKE_BINARY_DIR}/debug)

# corbelle_device_file(target...): the targets' files go onto devices, stripped.
function(corbelle_device_file)
  set_property(GLOBAL APPEND PROPERTY CORBELLE_DEVICE_TARGETS ${ARGN})
endfunction()

# corbelle_device_dir(target dir): the device folder a device file is installed in. Its stripped
# copy's RUNPATH is the way from there to the device's /usr/lib, relative to $ORIGIN, so a device
# runs on its own libraries whatever becomes of the build (see DeviceLayout::systemLibraries()).
function(corbelle_device_dir target dir)
  set_property(TARGET ${target} PROPERTY CORBELLE_DEVICE_DIR ${dir})
endfunction()

# The platform's shared libraries a device carries in its /usr/lib (DeviceLayout::systemLibraries()).
set(CORBELLE_DEVICE_LIBRARIES objcrt foundation loader cfprefs settingskit uikit springboard preferences settingskitui
    simcore screencore screenserver)

# _corbelle_deb(name output manifest-text depends...): a package built from a manifest (see BuildPackage.cmake).
function(_corbelle_deb name output manifest)
  set(manifestFile ${CMAKE_BINARY_DIR}/packaging/${name}.manifest)
  file(GENERATE OUTPUT ${manifestFile} CONTENT "${manifest}")
  add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifestFile} -DSTAGE=${CMAKE_BINARY_DIR}/packaging/${name}
              -DOUT=${output} -P ${CMAKE_SOURCE_DIR}/cmake/BuildPackage.cmake
      DEPENDS ${manifestFile} ${CMAKE_SOURCE_DIR}/cmake/BuildPackage.cmake ${ARGN}
      COMMENT "Packaging ${name}"
      VERBATIM)
endfunction()

# The file name a target builds (OUTPUT of a custom command takes no target expressions).
function(_corbelle_file_name target out)
  get_target_property(type ${target} TYPE)
  get_target_property(name ${target} OUTPUT_NAME)
  get_target_property(prefix ${target} PREFIX)
  get_target_property(suffix ${target} SUFFIX)
  if(NOT name)
    set(name ${target})
  endif()
  if(prefix STREQUAL "prefix-NOTFOUND")
    set(prefix "")
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      set(prefix "lib")
    endif()
  endif()
  if(suffix STREQUAL "suffix-NOTFOUND")
    set(suffix "")
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      set(suffix ".so")
    endif()
  endif()
  set(${out} "${prefix}${name}${suffix}" PARENT_SCOPE)
endfunction()

function(_corbelle_control out)
  cmake_parse_arguments(C "" "Package;Name;Description;Section;Depends;Maintainer;Architecture;Extra" "" ${ARGN})
  if(NOT C_Architecture)
    set(C_Architecture ${CORBELLE_PACKAGE_ARCH})
  endif()
  set(text "control\tPackage\t${C_Package}\ncontrol\tName\t${C_Name}\ncontrol\tVersion\t${PROJECT_VERSION}\n")
  string(APPEND text "control\tArchitecture\t${C_Architecture}\ncontrol\tDescription\t${C_Description}\n")
  string(APPEND text "control\tMaintainer\t${C_Maintainer}\ncontrol\tAuthor\t${C_Maintainer}\ncontrol\tSection\t${C_Section}\n")
  if(C_Depends)
    string(APPEND text "control\tDepends\t${C_Depends}\n")
  endif()
  if(C_Extra)
    string(APPEND text "${C_Extra}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(corbelle_add_packages)
  # The stripped copies: the device's executables (registered by sim/), the deliverables and the
  # maker's debug client.
  corbelle_device_file(Corbelle CorbellePrefs VLDebugClient ${CORBELLE_DEVICE_LIBRARIES})
  corbelle_device_dir(Corbelle /Library/MobileSubstrate/DynamicLibraries)
  corbelle_device_dir(CorbellePrefs /Library/PreferenceBundles/CorbellePrefs.bundle)
  foreach(t VLDebugClient ${CORBELLE_DEVICE_LIBRARIES})
    corbelle_device_dir(${t} /usr/lib)
  endforeach()
  get_property(targets GLOBAL PROPERTY CORBELLE_DEVICE_TARGETS)
  set(stripped "")
  foreach(t IN LISTS targets)
    _corbelle_file_name(${t} fileName)
    get_target_property(deviceDir ${t} CORBELLE_DEVICE_DIR)
    if(NOT deviceDir)
      message(FATAL_ERROR "${t} goes onto devices but has no corbelle_device_dir()")
    endif()
    file(RELATIVE_PATH toLibraries ${deviceDir} /usr/lib)
    if(toLibraries STREQUAL "")
      set(runpath "$ORIGIN")
    else()
      set(runpath "$ORIGIN/${toLibraries}")
    endif()
    set(out ${CORBELLE_DEVICE_FILES_DIR}/${fileName})
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -DIN=$<TARGET_FILE:${t}> -DOUT=${out} -DDEBUG_DIR=${CORBELLE_DEBUG_DIR}
                -DRUNPATH=${runpath} -P ${CMAKE_SOURCE_DIR}/cmake/StripForDevice.cmake
        DEPENDS ${t} $<TARGET_FILE:${t}> ${CMAKE_SOURCE_DIR}/cmake/StripForDevice.cmake
        COMMENT "Stripping ${t} for the device"
        VERBATIM)
    list(APPEND stripped ${out})
  endforeach()
  add_custom_target(device_files DEPENDS ${stripped})

  # The platform's packages every device starts with. Their code is built into the device's
  # processes and libraries; the packages record them in the device's dpkg database and own the
  # directories the deliverables install into.
  set(base "")
  set(maker "Corbelle developers <${CORBELLE_BUGREPORT_MAIL}>")
  # They are the phone's packages (Architecture iphoneos-arm), and Multi-Arch foreign so that
  # packages of every architecture the device takes may depend on them.
  set(phone Architecture iphoneos-arm Extra "control\tMulti-Arch\tforeign\n")
  _corbelle_control(substrate Package mobilesubstrate Name Substrate Section System Maintainer "${maker}" ${phone}
      Description "The device's method-hooking loader\\n It injects the libraries of /Library/MobileSubstrate/DynamicLibraries into\\n the processes their filters match.")
  string(APPEND substrate "dir\t/Library/MobileSubstrate/DynamicLibraries\n")
  _corbelle_control(loader Package preferenceloader Name PreferenceLoader Section System Maintainer "${maker}" ${phone}
      Depends mobilesubstrate
      Description "Settings entries for extensions\\n The Settings app lists the entries of /Library/PreferenceLoader/Preferences and\\n loads their bundles from /Library/PreferenceBundles.")
  string(APPEND loader "dir\t/Library/PreferenceLoader/Preferences\ndir\t/Library/PreferenceBundles\n")
  _corbelle_control(settingskit Package ws.hbang.common Name Cephei Section System Maintainer "${maker}" ${phone}
      Depends mobilesubstrate
      Description "The settings package extensions build on\\n Its preferences store (HBPreferences) and root list controller.")
  foreach(p substrate:mobilesubstrate loader:preferenceloader settingskit:ws.hbang.common)
    string(REPLACE ":" ";" fields ${p})
    list(GET fields 0 var)
    list(GET fields 1 id)
    set(file ${CORBELLE_BASE_PACKAGES_DIR}/${id}_${PROJECT_VERSION}_iphoneos-arm.deb)
    _corbelle_deb(${id} ${file} "${${var}}")
    list(APPEND base ${file})
  endforeach()
  add_custom_target(device_base_packages DEPENDS ${base})

  # The deliverables' package.
  set(res ${CMAKE_SOURCE_DIR}/resources)
  file(GLOB_RECURSE resourceFiles CONFIGURE_DEPENDS ${res}/CorbelleBundle.bundle/* ${res}/CorbellePrefs.bundle/*)
  # The simulated build: binaries of this machine, so its Architecture is this machine's (a phone
  # refuses it; a device takes it), and it says so in a field of its own, "Simulator: yes".
  # Its firmware bound is the oldest release a device runs: the library keeps its behaviour
  # below 13.0, and devices of 12.x run it.
  _corbelle_control(m Package ${CORBELLE_PACKAGE_ID} Name Corbelle Section Tweaks Maintainer "${CORBELLE_MAKER}"
      Depends "mobilesubstrate, preferenceloader, ws.hbang.common, firmware (>= 12.0)"
      Extra "control\tSimulator\tyes\n"
      Description "Move an app into a folder from its icon's menu\\n A long-press on an app icon offers one more entry, which lists the home\\n screen's folders and moves the app into the one you pick. A pane in Settings\\n switches it on and off, places the entry and names it.")
  set(dylib /Library/MobileSubstrate/DynamicLibraries)
  string(APPEND m "file\t${CORBELLE_DEVICE_FILES_DIR}/Corbelle.dylib\t${dylib}/Corbelle.dylib\t0755\n")
  string(APPEND m "file\t${res}/Corbelle.plist\t${dylib}/Corbelle.plist\t0644\n")
  string(APPEND m "tree\t${res}/CorbellePrefs.bundle\t/Library/PreferenceBundles/CorbellePrefs.bundle\n")
  string(APPEND m "file\t${CORBELLE_DEVICE_FILES_DIR}/CorbellePrefs\t/Library/PreferenceBundles/CorbellePrefs.bundle/CorbellePrefs\t0755\n")
  string(APPEND m "file\t${res}/CorbellePrefsEntry.plist\t/Library/PreferenceLoader/Preferences/CorbellePrefs.plist\t0644\n")
  string(APPEND m "tree\t${res}/CorbelleBundle.bundle\t/Library/Application Support/CorbelleBundle.bundle\n")
  _corbelle_deb(${CORBELLE_PACKAGE_ID} ${CORBELLE_PACKAGE_FILE} "${m}"
      ${CORBELLE_DEVICE_FILES_DIR}/Corbelle.dylib ${CORBELLE_DEVICE_FILES_DIR}/CorbellePrefs
      ${res}/Corbelle.plist ${res}/CorbellePrefsEntry.plist ${resourceFiles})
  add_custom_target(package DEPENDS ${CORBELLE_PACKAGE_FILE})
  add_dependencies(package device_files)

  # Building simdevice builds everything it installs.
  add_dependencies(simdevice device_files device_base_packages package)
endfunction()
