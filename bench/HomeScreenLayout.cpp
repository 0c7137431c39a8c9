/*
 * Builds a benchmark layout as nested arrays and dictionaries, the same for the same settings. One
 * app counter runs through folders and page filling, so generated app ids do not repeat. Pages are
 * either composed one by one or cut from a single flat list of icons.
 */
#include "HomeScreenLayout.h"

#include "foundation/Array.h"
#include "foundation/Dictionary.h"
#include "foundation/String.h"

#include <algorithm>
#include <cstdint>

namespace bench {

std::string HomeScreenLayout::peopleFolderName(size_t seedIndex) {
    static const char* words[] = {"Work", "apps", "Games", "\u00e9clair", "Beta", "beta", "Travel", "Z\u00fcrich",
                                  "Photos", "\U0001F3AE Play", "Finance", "news", "Kids", "Tools", "Music", "Reading"};
    // splitmix64 of the index: the same names on every run, each drawn alone.
    uint64_t z = seedIndex * 0x9E3779B97F4A7C15ULL + 42;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // The low four bits pick one of 16 words and the number comes from bit 8 up, so the two share
    // no bits.
    return std::string(words[z % std::size(words)]) + " " + std::to_string((z >> 8) % 1000000);
}

Id HomeScreenLayout::plist() const {
    size_t app = 0;
    auto nextApp = [&] { return ns::str("com.example.app" + std::to_string(app++)); };
    auto folder = [&](size_t n) {
        std::vector<Id> apps;
        for (size_t k = 0; k < appsPerFolder; ++k) apps.push_back(nextApp());
        // A folder nests its apps one level deeper, as a single inner page.
        return Id(ns::dictionary({{"listType", ns::str("folder")},
                                  {"displayName", ns::str(folderName ? folderName(n) : "Folder " + std::to_string(n))},
                                  {"iconLists", ns::array({ns::array(std::move(apps))})}}));
    };
    std::vector<Id> leading;
    for (const std::string& id : leadingApps) leading.push_back(ns::str(id));

    auto lists = ns::mutableArray();
    // Needs both values; if either is zero, the folder count decides instead.
    if (pages && foldersPerPage) {
        size_t n = 0;
        for (size_t p = 0; p < pages; ++p) {
            // One leading app and two folders leave room for 21 apps here, 22 on later pages.
            std::vector<Id> page = p == 0 ? leading : std::vector<Id>();
            for (size_t f = 0; f < foldersPerPage; ++f) page.push_back(folder(n++));
            while (page.size() < iconsPerPage) page.push_back(nextApp());
            lists->add(ns::array(std::move(page)));
        }
    } else {
        std::vector<Id> items = leading;
        items.reserve(leading.size() + folders);
        for (size_t n = 0; n < folders; ++n) items.push_back(folder(n));
        // Rounds up: 8,001 icons on 15 pages make 534 a page, the last holding 525. Few icons can
        // fill fewer pages than asked: 5 on 4 pages go 2, 2, 1.
        const size_t perPage = pages ? std::max<size_t>(1, (items.size() + pages - 1) / pages) : iconsPerPage;
        for (size_t at = 0; at < items.size(); at += perPage)
            lists->add(ns::array(std::vector<Id>(items.begin() + static_cast<long>(at),
                                                  items.begin() + static_cast<long>(std::min(items.size(), at + perPage)))));
    }
    std::vector<Id> bar;
    for (const std::string& id : dock) bar.push_back(ns::str(id));
    return ns::dictionary({{"iconLists", lists}, {"buttonBar", ns::array(std::move(bar))}});
}

} // namespace bench
