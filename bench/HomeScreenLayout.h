#pragma once
// The large home-screen layouts of the benchmarks, in IconState.plist's own shape, made one way
// for all of them: apps first on the first page, folders of apps (com.example.appN, numbered
// in the order they stand), on pages of 24 icons, as many pages as they need, on a given number
// of overfull pages, or a given number of full pages with a few folders each.
#include "objc/objc.h"

#include <functional>
#include <string>
#include <vector>

namespace bench {

using objc::Id;

struct HomeScreenLayout {
    static constexpr size_t iconsPerPage = 24;

    std::vector<std::string> leadingApps; // first on the first page
    size_t folders = 0;                   // ignored when foldersPerPage is set
    size_t appsPerFolder = 2;
    // The n-th folder's name (from 0); "Folder n" unless given.
    std::function<std::string(size_t)> folderName;
    // 0: pages of 24 icons, as many as needed. Otherwise that many pages: the icons spread evenly
    // over them (overfull when they are more than 24 a page), or with foldersPerPage, that many
    // folders on every page and the page filled up with apps to 24.
    size_t pages = 0;
    size_t foldersPerPage = 0;
    std::vector<std::string> dock;

    // The layout file's dictionary.
    Id plist() const;
    // Folder names as people give them: words, cases, accents, emoji, and a number.
    static std::string peopleFolderName(size_t seedIndex);
};

} // namespace bench
