#pragma once
// One browser's live stream of the screen (GET /api/stream, server-sent events): "state" events,
// first the whole current state, then each newer one. Of the layout, a newer state carries only
// the pages (and dock) that changed since the layout this browser was last sent. A slow browser gets the newest state once it has taken
// the last, never a backlog of old ones.
#include "HttpResponse.h"
#include "ScreenSession.h"

namespace screen {

class StateStream : public HttpStream {
public:
    explicit StateStream(ScreenSession& session) : session_(session) {}
    std::vector<Piece> next() override;

private:
    ScreenSession& session_;
    bool started_ = false;
    uint64_t sentVersion_ = 0;
    uint64_t sentLayout_ = 0;
};

} // namespace screen
