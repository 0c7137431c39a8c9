# The settings bundle's sources (relative to settings/), shared by the simulated build and the
# phone's (cmake/Phone.cmake); CORBELLE_PREFS_PHONE_PENDING as in library/Sources.cmake.
set(CORBELLE_PREFS_SOURCES CRBBasePreferences.cpp CRBPrefsListController.cpp CRBSubPrefsListController.cpp Classes.cpp host/Host.cpp)
set(CORBELLE_PREFS_INITIALISER Initialiser.cpp)
set(CORBELLE_PREFS_PHONE_PENDING)
