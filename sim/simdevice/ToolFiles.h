#pragma once
// The files simdevice installs on a device and the ones it runs with, found beside its own
// executable: in the build tree (build/<preset>/bin/simdevice) or in a tree installed with
// `cmake --install build/<preset> --prefix P` (P/bin/simdevice, P/share/corbelle, P/lib), wherever
// either tree has been moved. Nothing here names an absolute path of the build.
//
//   what                     build tree (from bin/)                installed tree (from bin/)
//   device files (stripped)  ../device-files                       ../share/corbelle/device-files
//   the platform's packages  ../device-packages                    ../share/corbelle/device-packages
//   the deliverables' .deb   ../<package file>                     ../share/corbelle/<package file>
//   system files module      ../lib/libsimsystemfiles.so           ../lib/libsimsystemfiles.so
//   screenshot script        source sim/simdevice/Screenshot.mjs   ../share/corbelle/Screenshot.mjs
//   the screen's page        ../share/screen/web                   ../share/screen/web
#include <string>

namespace sim {

class ToolFiles {
public:
    static std::string deviceFilesDir();
    static std::string basePackagesDir();
    static std::string package();
    static std::string debugClient();
    static std::string systemFilesModule();
    static std::string screenshotScript();
    static std::string screenAssetsDir();

    // The directory of the running executable; empty when /proc/self/exe cannot be read.
    static std::string executableDir();
    // Whether this executable runs from an installed tree.
    static bool installed();
};

} // namespace sim
