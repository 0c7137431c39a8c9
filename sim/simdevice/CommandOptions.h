#pragma once
// The options of one simdevice command, wherever they stand among its other arguments: `--name V`,
// `--name=V` or a flag `--name` (with a short alias such as `-j`). "--" ends the options: every
// word after it is an argument, even one that starts with "-" (`type -- --help`). A word that
// looks like a negative number ("-40") is an argument. An unknown option, an option given twice,
// or one without its value is a malformed command line (std::invalid_argument, one line naming it).
#include <optional>
#include <string>
#include <vector>

namespace sim {

class CommandOptions {
public:
    struct Option {
        const char* name;          // "--port"
        bool takesValue = false;
        const char* alias = nullptr; // "-j"
    };

    // command: for messages ("boot: --port is given more than once").
    CommandOptions(const std::string& command, const std::vector<std::string>& words, std::vector<Option> options);

    bool has(const std::string& name) const;
    std::optional<std::string> value(const std::string& name) const;
    // The words that are not options, in order, without the "--" that ended the options.
    const std::vector<std::string>& arguments() const noexcept { return arguments_; }
    // Whether any option was given.
    bool any() const noexcept { return !given_.empty(); }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> given_;
    std::vector<std::string> arguments_;
};

} // namespace sim
