# The library's sources (relative to library/), shared by the simulated build and the phone's
# (cmake/Phone.cmake). The phone builds every one of them except those still written against the
# stand-in's C++ interfaces rather than the shim (rt/Runtime.h), listed in
# CORBELLE_LIBRARY_PHONE_PENDING (none now).
set(CORBELLE_LIBRARY_SOURCES
    CorbelleManager.cpp Startup.cpp ShortcutItemInjection.cpp FolderPicker.cpp IconOperations.cpp
    ContextMenuImage.cpp FolderActionDispatch.cpp util/VelmaroTweakUtils.cpp util/AlertOverlay.cpp host/Host.cpp host/HostClass.cpp
    util/BundleHelper.cpp util/LocalizationHelper.cpp util/PageNumberReader.cpp util/Text.cpp HookSlots.cpp)
set(CORBELLE_LIBRARY_INITIALISER Initialiser.cpp)
set(CORBELLE_LIBRARY_PHONE_PENDING)
