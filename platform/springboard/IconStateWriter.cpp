#include "IconStateWriter.h"

#include "IconState.h"

namespace springboard {

IconStateWriter::IconStateWriter() = default;
IconStateWriter::~IconStateWriter() = default;

std::string IconStateWriter::write(const RootFolder& root, std::string& error) {
    // A save then touches no fresh pages, and the lists unchanged since are written from their
    // pieces. An encoder grown very large (a layout of many folders replaced by a small one) is
    // let go, and the records with it: their pieces are its own.
    constexpr size_t keptAtMost = size_t(64) << 20;
    if (!encoder_) encoder_ = std::make_unique<ns::BinaryPropertyListEncoder>();
    encoder_->clear();
    std::string bytes = IconState::encodeBinary(root, *encoder_, written_, error);
    if (encoder_->memoryHeld() > keptAtMost) {
        encoder_.reset();
        written_ = {};
    }
    return bytes;
}

void IconStateWriter::forget() { written_ = {}; }

} // namespace springboard
