/*
 * Passes registration on to each settings pane class in turn, so a single call makes them all
 * available.
 */
#include "Classes.h"

#include "CRBBasePreferences.h"
#include "CRBPrefsListController.h"
#include "CRBSubPrefsListController.h"

namespace corbelleprefs {

void registerClasses() {
    CRBBasePreferences::registerClass();
    CRBPrefsListController::registerClass();
    CRBSubPrefsListController::registerClass();
}

} // namespace corbelleprefs
