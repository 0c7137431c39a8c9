#include "Screen.h"

#include "AlertDriver.h"

#include "foundation/String.h"

namespace ui {

namespace {
// Text as valid UTF-8: a malformed sequence becomes U+FFFD, so the description always
// serialises (JSON cannot carry malformed text).
std::string validUtf8(const std::string& in) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        auto c = static_cast<unsigned char>(in[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = len && i + len <= in.size();
        uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; ok && k < len; ++k) {
            auto cc = static_cast<unsigned char>(in[i + k]);
            ok = (cc >> 6) == 0x2;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
                   (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
            ok = false;
        if (ok) {
            out.append(in, i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

nlohmann::json textOrNull(const Id& s) {
    if (!objc::cast<ns::String>(s)) return nullptr;
    return validUtf8(ns::text(s));
}
const char* buttonStyle(int64_t style) {
    switch (style) {
    case UIAlertActionStyleCancel: return "cancel";
    case UIAlertActionStyleDestructive: return "destructive";
    default: return "default";
    }
}
} // namespace

Ref<Screen> Screen::main() {
    static Ref<Screen> screen = objc::make<Screen>();
    return screen;
}

nlohmann::json Screen::describeAlerts() {
    auto out = nlohmann::json::array();
    for (const auto& [alert, level] : AlertDriver::shownAlerts()) {
        nlohmann::json a;
        a["title"] = textOrNull(alert->title());
        a["message"] = textOrNull(alert->message());
        a["style"] = alert->preferredStyle() == UIAlertControllerStyleActionSheet ? "actionSheet" : "alert";
        a["buttons"] = nlohmann::json::array();
        for (const auto& b : alert->actionList())
            a["buttons"].push_back({{"title", textOrNull(b->title())}, {"style", buttonStyle(b->style())}});
        a["textFields"] = nlohmann::json::array();
        for (const auto& f : alert->textFieldList())
            a["textFields"].push_back({{"text", validUtf8(f->textValue())},
                                       {"placeholder", textOrNull(f->placeholder())},
                                       {"keyboardType", f->keyboardType()},
                                       {"autocapitalizationType", f->autocapitalizationType()}});
        a["windowLevel"] = level;
        out.push_back(std::move(a));
    }
    return out;
}

} // namespace ui
