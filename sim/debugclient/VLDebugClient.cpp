// A stand-in for the maker's debug client, a library outside the delivered files. It answers the
// three calls the library makes and records each, with its arguments, as one JSON line in
// "/var/mobile/Library/Logs/VLDebugClient.log" on the device, so their order and arguments can
// be checked from outside the process.
#include "foundation/DeviceRoot.h"
#include "foundation/Dictionary.h"
#include "foundation/Number.h"
#include "foundation/String.h"
#include "objc/objc.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace {

using objc::Id;
using objc::Object;

nlohmann::json toJson(const Id& value) {
    if (auto* s = dynamic_cast<ns::String*>(value.get())) return s->utf8();
    if (auto* n = dynamic_cast<ns::Number*>(value.get())) {
        if (n->isBool()) return n->boolValue();
        if (n->kind() == ns::Number::Kind::Double) return n->doubleValue();
        return n->integerValue();
    }
    if (auto* d = dynamic_cast<ns::Dictionary*>(value.get())) {
        nlohmann::json out = nlohmann::json::object();
        for (auto& [k, v] : d->entries()) out[k] = toJson(v);
        return out;
    }
    if (!value) return nullptr;
    return value->description();
}

void record(const std::string& call, nlohmann::json args) {
    std::string path = ns::DeviceRoot::resolve("/var/mobile/Library/Logs/VLDebugClient.log");
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::app);
    out << nlohmann::json{{"call", call}, {"args", std::move(args)}}.dump() << "\n";
}

class VLDebugClient : public Object {
public:
    static Id clientWithIdentifier(Id identifier) {
        record("clientWithIdentifier:", nlohmann::json::array({toJson(identifier)}));
        auto client = objc::make<VLDebugClient>();
        client->identifier = ns::text(identifier);
        return client;
    }
    void configureWithOptions(Id options) {
        record("configureWithOptions:", nlohmann::json::array({toJson(options)}));
    }
    void toggleDebugWithScreenRecord(bool screenRecord) {
        record("toggleDebugWithScreenRecord:", nlohmann::json::array({screenRecord}));
    }

    std::string identifier;
};

__attribute__((constructor)) void registerDebugClient() {
    if (objc::getClass("VLDebugClient")) return;
    objc::define<VLDebugClient>("VLDebugClient", "NSObject")
        .classMethod<&VLDebugClient::clientWithIdentifier>("clientWithIdentifier:")
        .method<&VLDebugClient::configureWithOptions>("configureWithOptions:")
        .method<&VLDebugClient::toggleDebugWithScreenRecord>("toggleDebugWithScreenRecord:");
}

} // namespace
