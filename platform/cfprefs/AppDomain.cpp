/*
 * Keeps one in-memory view per preference file and merges local changes into that file on request.
 * forAppId checks the id, resolves it to a host path and finds or creates the view in a
 * process-wide registry, which also has the file watched. Reads look in pending_ first and then in
 * values_; synchronize writes pending_ out and replaces values_, while reload, run by the watcher,
 * replaces values_ alone. One mutex per domain guards these maps and the observer list, and it
 * must be free before notify is called.
 */
#include "AppDomain.h"

#include "DomainWatcher.h"

#include "foundation/DeviceRoot.h"
#include "foundation/Log.h"
#include "foundation/Utf8.h"

#include <filesystem>
#include <map>
#include <memory>

namespace cfprefs {

namespace {

constexpr std::string_view preferencesDirectory = "/var/mobile/Library/Preferences/";
// Leaves room for ".plist.corrupt" within a file name's 255 bytes.
constexpr size_t maxAppIdLength = 200;

bool isAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<AppDomain>> domains; // by host path of the domain's file
};

Registry& registry() {
    // Never destroyed: the watcher and the observers call into the domains until the process ends.
    static Registry* r = new Registry();
    return *r;
}

} // namespace

bool AppDomain::isValidAppId(std::string_view appId) noexcept {
    if (appId.empty() || appId.size() > maxAppIdLength) return false;
    for (char c : appId)
        if (!isAsciiAlnum(c) && c != '.' && c != '_' && c != '-') return false;
    if (appId.find("..") != std::string_view::npos) return false;
    // ".GlobalPreferences" passes, while "." fails on its length and "._hidden" on its second
    // character.
    if (appId.front() == '.' && (appId.size() < 2 || !isAsciiAlnum(appId[1]))) return false;
    return true;
}

AppDomain* AppDomain::forAppId(const std::string& appId) {
    if (!isValidAppId(appId)) {
        ns::NSLog("cfprefs: refusing a preference domain that is no file name of letters, digits, '.', '_' "
                  "and '-' without \"..\" (%s)",
                  ns::Utf8::valid(appId));
        return nullptr;
    }
    std::string hostPath = ns::DeviceRoot::resolve(std::string(preferencesDirectory) + appId + ".plist");
    if (hostPath.empty()) {
        ns::NSLog("cfprefs: preference domain %s does not resolve on the device", appId);
        return nullptr;
    }

    Registry& r = registry();
    // Held until the new domain is built and watched, so two threads asking for the same new id
    // cannot create two views of one file.
    std::lock_guard<std::mutex> lock(r.mutex);
    auto found = r.domains.find(hostPath);
    if (found != r.domains.end()) return found->second.get();

    AppDomain* domain = r.domains.emplace(hostPath, std::make_unique<AppDomain>(Private{}, appId, hostPath))
                            .first->second.get();
    // The directory is created so that it can be watched before anyone has written a domain.
    std::filesystem::path file(hostPath);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The raw pointer stays valid for the watcher because the registry never removes or destroys a
    // domain.
    DomainWatcher::shared().watch(file.parent_path().string(), file.filename().string(), [domain] { domain->reload(); });
    return domain;
}

AppDomain::AppDomain(Private, std::string appId, std::string hostPath)
    : appId_(std::move(appId)), file_(std::move(hostPath)) {
    DomainFile::Snapshot snap = file_.read();
    if (snap.state == DomainFile::State::Unreadable)
        ns::NSLog("cfprefs: %s; using defaults (the file is kept as .corrupt on the next write)", snap.error);
    values_ = snap.values;
}

Id AppDomain::value(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto p = pending_.find(key);
    // A pending removal is stored as none and returned as such, so it hides the value the file
    // still holds.
    if (p != pending_.end()) return p->second;
    return values_->objectForKey(key);
}

void AppDomain::setValue(const std::string& key, Id value) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_[key] = std::move(value);
    }
    notify();
}

bool AppDomain::synchronize(std::string* error) {
    {
        // The lock spans the file update. Otherwise a setValue from another thread could land
        // between the write and the clear of pending_ and be lost.
        std::unique_lock<std::mutex> lock(mutex_);
        if (pending_.empty()) {
            DomainFile::Snapshot snap = file_.read();
            if (snap.state != DomainFile::State::Unreadable) values_ = snap.values;
        } else {
            // The current values go along as the base to write from when the file on disk can no
            // longer be read.
            DomainFile::UpdateResult result = file_.update(pending_, values_.get());
            if (!result.ok) {
                if (result.refused) {
                    pending_.clear();
                    values_ = result.values;
                }
                // Released before notify, which locks the same non-recursive mutex.
                lock.unlock();
                ns::NSLog("cfprefs: cannot save domain %s: %s (%s)", appId_, result.error,
                          result.refused ? "changes dropped" : "changes kept");
                if (error) *error = result.error;
                if (result.refused) notify();
                return false;
            }
            pending_.clear();
            values_ = result.values;
        }
    }
    notify();
    return true;
}

void AppDomain::reload() {
    DomainFile::Snapshot snap = file_.read();
    if (snap.state == DomainFile::State::Unreadable) {
        ns::NSLog("cfprefs: %s; keeping the domain's values as they were", snap.error);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        values_ = snap.values;
    }
    notify();
}

size_t AppDomain::pendingChanges() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

void AppDomain::addObserver(Observer onChange) {
    std::lock_guard<std::mutex> lock(mutex_);
    observers_.push_back(std::move(onChange));
}

void AppDomain::notify() {
    std::vector<Observer> due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Observers run from a copy, so one may set a value or add another observer without
        // deadlock; one added meanwhile first hears the next change.
        due = observers_;
    }
    for (const Observer& o : due) o();
}

} // namespace cfprefs
