# `cmake --install build/<preset> --prefix P`: simdevice with everything it installs on devices,
# as a tree that works wherever it is moved (every RUNPATH is relative to $ORIGIN; simdevice finds
# its files beside it, see sim/simdevice/ToolFiles.h):
#
#   P/bin/simdevice
#   P/lib/                                 the platform's libraries, simdevice's system-files module
#   P/share/corbelle/device-files/         the stripped device executables and libraries
#   P/share/corbelle/device-packages/      the platform's packages every device has
#   P/share/corbelle/<package>.deb         the deliverables' package
#   P/share/corbelle/Screenshot.mjs        and node_modules/playwright-core, when this checkout has it
#   P/share/screen/web/                    the screen's page
install(TARGETS simdevice RUNTIME DESTINATION bin)
install(TARGETS simsystemfiles ${CORBELLE_DEVICE_LIBRARIES} LIBRARY DESTINATION lib)
install(DIRECTORY ${CORBELLE_DEVICE_FILES_DIR}/ DESTINATION share/corbelle/device-files USE_SOURCE_PERMISSIONS)
install(DIRECTORY ${CORBELLE_BASE_PACKAGES_DIR}/ DESTINATION share/corbelle/device-packages)
install(FILES ${CORBELLE_PACKAGE_FILE} DESTINATION share/corbelle)
install(FILES ${CMAKE_SOURCE_DIR}/sim/simdevice/Screenshot.mjs DESTINATION share/corbelle)
install(DIRECTORY ${CMAKE_BINARY_DIR}/share/screen/web/ DESTINATION share/screen/web)
# The screenshot's browser driver (pinned in package-lock.json; scripts/install-deps.sh runs npm ci).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/node_modules/playwright-core DESTINATION share/corbelle/node_modules OPTIONAL
        USE_SOURCE_PERMISSIONS)
