#include "FolderMoveTiming.h"

#include "FolderActionDispatch.h"
#include "foundation/RunLoop.h"
#include "foundation/String.h"
#include "host/Host.h"
#include "rt/Bridge.h"
#include "springboard/HomeScreen.h"

#include <chrono>

namespace bench {

std::vector<double> timeMovesBetweenFolders(benchmark::State& state, const char* folderA, const char* folderB) {
    auto& home = *springboard::HomeScreen::instance();
    int saves = 0;
    auto save = home.manager().saveIconState;
    home.manager().saveIconState = [&saves, save] {
        ++saves;
        return save();
    };
    objc::Id maps = home.findIcon("com.apple.Maps");
    objc::Id folders;
    {
        rt::AutoreleasePool pool;
        folders = rt::standin::reference(corbelle::host::allFolders());
    }
    const char* targets[] = {folderA, folderB};
    std::vector<double> samples;
    size_t turn = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        int before = saves;
        corbelle::dispatchFolderAction(rt::standin::borrowed(ns::str(targets[turn++ % 2])), rt::standin::borrowed(maps),
                                       rt::standin::borrowed(folders));
        while (saves == before) ns::RunLoop::main().drain();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
    }
    home.manager().saveIconState = save;
    return samples;
}

} // namespace bench
