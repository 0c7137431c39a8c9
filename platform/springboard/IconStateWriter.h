#pragma once
// The writer of the home screen's saves: the layout as a binary property list (see
// IconState::encodeBinary), each page and the dock written again as the last save wrote them
// while nothing of them has changed. It owns all that this takes: the encoder, kept from save to
// save (its scalars and the pieces recorded with it), and its records of what it wrote of each
// page and of the dock. The model keeps only its folders' versions.
//
// One writer per home screen, used on its main thread. Records hold the icons they were made of
// (so that an icon compared by address is never a new one where a freed one was); forget() lets
// them go, as the home screen does when it reads its layout again.
#include "RootFolder.h"

#include "foundation/BinaryPropertyListEncoder.h"

#include <memory>
#include <string>
#include <vector>

namespace springboard {

class IconStateWriter {
public:
    // What one save wrote of a page or of the dock: what it was made of, and its objects, to be
    // written again while those are the same. An icon's own part of the file never changes, a
    // folder's only with its version.
    struct WrittenList {
        std::vector<Ref<Icon>> icons;
        std::vector<std::pair<const Folder*, uint64_t>> folders; // with their versions then
        std::vector<Folder::KeptItem> kept;
        std::shared_ptr<const ns::BinaryPropertyListEncoder::Piece> piece;
    };
    struct Written {
        std::vector<WrittenList> pages;
        WrittenList dock;
    };

    IconStateWriter();
    ~IconStateWriter();
    IconStateWriter(const IconStateWriter&) = delete;
    IconStateWriter& operator=(const IconStateWriter&) = delete;

    // The layout's bytes; empty, with a reason, when the property-list writer would refuse them.
    std::string write(const RootFolder& root, std::string& error);
    // Drops the records (the layout they were made of was replaced), keeping the encoder.
    void forget();

private:
    std::unique_ptr<ns::BinaryPropertyListEncoder> encoder_;
    Written written_; // pieces of encoder_ alone
};

} // namespace springboard
