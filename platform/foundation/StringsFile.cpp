/*
 * Turns a strings table, given as bytes or as a file, into a map from key to text, or into an
 * error message. Reading a file only loads its bytes and passes them to the parser, which picks
 * the property list reader or the OpenStep text reader by how the content starts. The two forms
 * differ in strictness: a value that is not a string is skipped in a property list but fails the
 * whole table in the text form.
 */
#include "StringsFile.h"

#include "Dictionary.h"
#include "OpenStepReader.h"
#include "PropertyList.h"
#include "String.h"
#include "Utf8.h"

#include <fstream>

namespace ns {

namespace {

// XML in any encoding, or the binary form; the text form otherwise.
bool isMarkupOrBinary(const std::string& bytes, const std::u32string& decoded) {
    if (bytes.compare(0, 6, "bplist") == 0) return true;
    size_t i = 0;
    while (i < decoded.size() && (decoded[i] == ' ' || decoded[i] == '\t' || decoded[i] == '\n' || decoded[i] == '\r')) ++i;
    // A leading '<' can also open data in the text form, so that case is ruled out before calling
    // it markup.
    return i < decoded.size() && decoded[i] == '<' && !OpenStepReader::startsWithData(decoded);
}

} // namespace

StringsFile::Result StringsFile::parse(const std::string& bytes) {
    if (bytes.size() > maxFileSize) return {std::nullopt, "the table is larger than " + std::to_string(maxFileSize) + " bytes"};
    const std::u32string decoded = Utf8::decodeText(bytes);
    if (isMarkupOrBinary(bytes, decoded)) {
        PropertyList::Result read = PropertyList::parse(bytes);
        if (!read.value) return {std::nullopt, read.error};
        auto dict = objc::cast<Dictionary>(read.value);
        if (!dict) return {std::nullopt, "the property list is not a dictionary"};
        Table table;
        for (const auto& [key, value] : dict->entries())
            if (objc::cast<String>(value)) table[key] = text(value);
        return {std::move(table), {}};
    }
    std::string error;
    auto dict = objc::cast<Dictionary>(OpenStepReader::read(decoded, error));
    // An empty `error` means the reader reported nothing, so the top value was merely of another
    // kind.
    if (!dict) return {std::nullopt, error.empty() ? "the table is not a dictionary" : error};
    Table table;
    for (const auto& [key, value] : dict->entries()) {
        if (!objc::cast<String>(value)) return {std::nullopt, "the value of \"" + key + "\" is not a string"};
        table[key] = text(value);
    }
    return {std::move(table), {}};
}

StringsFile::Result StringsFile::readFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) return {std::nullopt, "cannot open " + hostPath};
    std::string bytes;
    // One byte beyond the limit is enough for parse() to refuse a larger file without loading the
    // rest.
    bytes.resize(maxFileSize + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    // A file shorter than the buffer sets the end and fail bits in the normal course, so only
    // bad() counts as a read error.
    if (in.bad()) return {std::nullopt, "cannot read " + hostPath};
    return parse(bytes);
}

} // namespace ns
