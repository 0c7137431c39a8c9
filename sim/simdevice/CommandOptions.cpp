/*
 * Sorts the words of a command line into options and arguments in a single pass in the
 * constructor, which throws at the first malformed word. The lookups afterwards only search what
 * that pass stored, always under an option's long name.
 */
#include "CommandOptions.h"

#include "sim/device/MessageText.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace sim {

namespace {

// True for "-40" and "-.5", false for "-" and "-x". Such words never reach the option lookup, so
// an alias that starts with a digit could not be given.
bool looksLikeNumber(const std::string& word) {
    return word.size() > 1 && word[0] == '-' && (std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.');
}

} // namespace

CommandOptions::CommandOptions(const std::string& command, const std::vector<std::string>& words, std::vector<Option> options) {
    bool literal = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A lone "-" is an argument too, being shorter than two characters. Testing literal first
        // makes a second "--" an argument.
        if (literal || word.size() < 2 || word[0] != '-' || looksLikeNumber(word)) {
            arguments_.push_back(word);
            continue;
        }
        if (word == "--") {
            literal = true;
            continue;
        }
        // Only words with two dashes are split at "=": "--port=80" gives the name "--port" and the
        // value "80". Otherwise equals is npos and substr takes the whole word.
        const size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
        const std::string name = word.substr(0, equals);
        auto option = std::find_if(options.begin(), options.end(), [&](const Option& o) {
            return name == o.name || (o.alias && name == o.alias);
        });
        if (option == options.end())
            throw std::invalid_argument(command + ": unknown option " + MessageText::quoted(name) + " (see simdevice help " +
                                        command + ")");
        // Compares long names, so an alias and its long form together count as given twice.
        if (has(option->name)) throw std::invalid_argument(command + ": " + option->name + " is given more than once");
        std::optional<std::string> value;
        // "--port=" gives an empty value. Without "=", the next word is taken whatever it looks
        // like, even "--", and the loop skips it.
        if (option->takesValue) {
            if (equals != std::string::npos) value = word.substr(equals + 1);
            else if (i + 1 < words.size()) value = words[++i];
            else throw std::invalid_argument(command + ": " + option->name + " needs a value");
        } else if (equals != std::string::npos) {
            throw std::invalid_argument(command + ": " + option->name + " takes no value");
        }
        given_.emplace_back(option->name, std::move(value));
    }
}

bool CommandOptions::has(const std::string& name) const {
    return std::any_of(given_.begin(), given_.end(), [&](const auto& g) { return g.first == name; });
}

// Empty both for an option not given and for a flag that was; has() tells the two apart.
std::optional<std::string> CommandOptions::value(const std::string& name) const {
    for (const auto& g : given_)
        if (g.first == name) return g.second;
    return std::nullopt;
}

} // namespace sim
