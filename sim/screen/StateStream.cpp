#include "StateStream.h"

namespace screen {

std::vector<Piece> StateStream::next() {
    auto s = session_.snapshot();
    if (!s || (started_ && s->version == sentVersion_)) return {};
    // The first message asks the browser to come back quickly when the stream breaks (a respring
    // ends this server; the next one answers within a second or two).
    std::vector<Piece> out{piece(std::string(started_ ? "" : "retry: 250\n") + "id: " + std::to_string(s->version) + "\nevent: state\ndata: ")};
    for (Piece& p : started_ ? s->since(sentLayout_) : s->full()) out.push_back(std::move(p));
    static const Piece end = piece("\n\n");
    out.push_back(end);
    started_ = true;
    sentVersion_ = s->version;
    sentLayout_ = s->layoutVersion;
    return out;
}

} // namespace screen
