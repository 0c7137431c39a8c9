/*
 * Encodes a tree of values as a binary property list in two stages. While values are added,
 * scalars are encoded at once into a shared pool that keeps one copy of each encoding, and
 * collections become nodes holding references. finish() then numbers the nodes, adds up their
 * sizes and writes them into a buffer of exactly that length. A piece is a part recorded on its
 * own, which a later list can take over without adding its values again. The first failure sticks
 * until clear(), which starts a new list but normally keeps the pool, since pieces and memos point
 * into it.
 */
#include "BinaryPropertyListEncoder.h"

#include "Array.h"
#include "Data.h"
#include "Date.h"
#include "Dictionary.h"
#include "KeyedArchiverUID.h"
#include "Number.h"
#include "PropertyList.h"
#include "String.h"
#include "Utf8.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <functional>
#include <typeinfo>

namespace ns {

namespace {

// Object markers of the format: the high nibble is the type, the low one a size or a count.
enum Marker : uint8_t {
    FalseMarker = 0x08,
    TrueMarker = 0x09,
    IntMarker = 0x10,
    RealMarker = 0x20,
    DateMarker = 0x33,
    DataMarker = 0x40,
    AsciiMarker = 0x50,
    Utf16Marker = 0x60,
    UidMarker = 0x80,
    ArrayOfMarker = 0xA0,
    DictOfMarker = 0xD0,
};

// Gives the widths the format's integers can have: 255 takes 1 byte, 256 takes 2 and 70,000 takes
// 4.
unsigned bytesFor(uint64_t v) { return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFFFF ? 4 : 8; }

void appendBigEndian(std::string& out, uint64_t v, unsigned bytes) {
    char b[8];
    // The highest wanted byte goes first: 0x1234 in 2 bytes becomes 12 34. Bits above the width
    // are dropped.
    for (unsigned i = 0; i < bytes; ++i) b[i] = static_cast<char>(v >> (8 * (bytes - 1 - i)));
    out.append(b, bytes);
}

// `bytes` is 1, 2, 4 or 8 (see bytesFor).
char* putBigEndian(char* at, uint64_t v, unsigned bytes) {
    switch (bytes) {
    case 1: at[0] = static_cast<char>(v); break;
    case 2: {
        // The swap turns a little-endian host's number into the file's order, and memcpy allows a
        // target that is not aligned.
        const uint16_t be = __builtin_bswap16(static_cast<uint16_t>(v));
        std::memcpy(at, &be, 2);
        break;
    }
    case 4: {
        const uint32_t be = __builtin_bswap32(static_cast<uint32_t>(v));
        std::memcpy(at, &be, 4);
        break;
    }
    default: {
        const uint64_t be = __builtin_bswap64(v);
        std::memcpy(at, &be, 8);
    }
    }
    return at + bytes;
}

// A marker with its count: counts from 15 on follow the marker as an integer object.
void appendMarker(std::string& out, uint8_t marker, uint64_t count) {
    // A low nibble of 15 says that the count follows, so 14 is the largest count that fits in the
    // marker.
    if (count < 15) {
        out.push_back(static_cast<char>(marker | count));
        return;
    }
    out.push_back(static_cast<char>(marker | 0x0F));
    const unsigned n = bytesFor(count);
    // An integer's low nibble is the power of two of its width. A text of 300 ASCII characters so
    // starts 5F 11 01 2C: marker, two-byte integer, 300.
    out.push_back(static_cast<char>(IntMarker | std::countr_zero(n)));
    appendBigEndian(out, count, n);
}
// Must agree with putMarker() to the byte, because finish() sizes its buffer by this. A count of
// 300 takes 4 bytes.
size_t markerSize(uint64_t count) { return count < 15 ? 1 : 2 + bytesFor(count); }
char* putMarker(char* at, uint8_t marker, uint64_t count) {
    if (count < 15) {
        *at = static_cast<char>(marker | count);
        return at + 1;
    }
    at[0] = static_cast<char>(marker | 0x0F);
    const unsigned n = bytesFor(count);
    at[1] = static_cast<char>(IntMarker | std::countr_zero(n));
    return putBigEndian(at + 2, count, n);
}

void appendInteger(std::string& out, uint64_t v, bool isUnsigned) {
    // Readers take an eight-byte integer as signed, so an unsigned value from 2^63 on would come
    // back negative if it were written in eight.
    if (isUnsigned && v > static_cast<uint64_t>(INT64_MAX)) {
        out.push_back(static_cast<char>(IntMarker | 4)); // 16 bytes, big endian: the high half is zero
        appendBigEndian(out, 0, 8);
        appendBigEndian(out, v, 8);
        return;
    }
    // Negative values take all eight bytes; others the fewest of 1, 2, 4 or 8.
    const unsigned n = static_cast<int64_t>(v) < 0 ? 8 : bytesFor(v);
    out.push_back(static_cast<char>(IntMarker | std::countr_zero(n)));
    appendBigEndian(out, v, n);
}

bool isAscii(std::string_view text) {
    // The bytes are joined by OR, so one byte with its top bit set is enough to make the result
    // 0x80 or more. Empty text counts as ASCII.
    unsigned char any = 0;
    for (char c : text) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

void appendText(std::string& out, std::string_view text) {
    if (isAscii(text)) {
        appendMarker(out, AsciiMarker, text.size());
        out.append(text);
        return;
    }
    std::u16string units;
    units.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        char32_t c = Utf8::next(text, at);
        if (c >= 0x10000) {
            // A character beyond 16 bits becomes a surrogate pair: U+1F3AE leaves 0xF3AE, whose
            // upper bits give D83C and whose low ten bits give DFAE.
            c -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    // The count is of 16-bit units, neither of bytes nor of characters, so it is known only after
    // the conversion.
    appendMarker(out, Utf16Marker, units.size());
    for (char16_t u : units) appendBigEndian(out, u, 2);
}

// Which property-list class an object is of. The classes Foundation makes are told by their
// exact type, which is much cheaper than a cast; subclasses made elsewhere by the casts.
enum class ValueKind { String, Number, Array, Dictionary, Data, Date, Uid, Other };

// value() casts statically on this answer, so a kind may be returned only when the object really
// is of that class.
ValueKind kindOf(objc::Object& o) {
    const std::type_info& type = typeid(o);
    if (type == typeid(String)) return ValueKind::String;
    if (type == typeid(Dictionary) || type == typeid(MutableDictionary)) return ValueKind::Dictionary;
    if (type == typeid(Array) || type == typeid(MutableArray)) return ValueKind::Array;
    if (type == typeid(Number)) return ValueKind::Number;
    if (objc::as<String>(&o)) return ValueKind::String;
    if (objc::as<Number>(&o)) return ValueKind::Number;
    if (objc::as<Array>(&o)) return ValueKind::Array;
    if (objc::as<Dictionary>(&o)) return ValueKind::Dictionary;
    if (objc::as<Data>(&o)) return ValueKind::Data;
    if (objc::as<Date>(&o)) return ValueKind::Date;
    if (objc::as<KeyedArchiverUID>(&o)) return ValueKind::Uid;
    return ValueKind::Other;
}

// Pools and lists of every encoder are told apart by numbers never given twice.
uint64_t nextSerial() {
    static std::atomic<uint64_t> last{0};
    // Relaxed order is enough because only the number's uniqueness matters, and no other data is
    // handed over with it. The first number given is 1.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// An object reference names the recording it belongs to (the list's, or the piece's being
// recorded) in its high half and the object's place there in the low one.
constexpr uint64_t inPieceBit = uint64_t(1) << 32;

} // namespace


void BinaryPropertyListEncoder::Recording::clear() {
    // Clearing a vector keeps its capacity, so the next list records into memory already there.
    nodes.clear();
    refs.clear();
    pieces.clear();
}

BinaryPropertyListEncoder::BinaryPropertyListEncoder() : pool_(nextSerial()), listSerial_(nextSerial()) {}
BinaryPropertyListEncoder::~BinaryPropertyListEncoder() = default;

bool BinaryPropertyListEncoder::fail(std::string why) {
    // Only the first reason is kept; what fails after it is usually a consequence. The false lets
    // a caller return the call directly.
    if (error_.empty()) error_ = std::move(why);
    return false;
}

bool BinaryPropertyListEncoder::counted() {
    // Counts each use of an object, even when its scalar is already in the pool, so repeating one
    // string a thousand times counts a thousand. Exactly maxObjects is still accepted.
    if (++objectsExpanded_ <= PropertyList::maxObjects) return true;
    return fail("it holds more than " + std::to_string(PropertyList::maxObjects) + " objects");
}

BinaryPropertyListEncoder::Recording& BinaryPropertyListEncoder::recording() {
    return piece_ ? piece_->recording_ : list_;
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::node(uint32_t scalarIndex) {
    Recording& r = recording();
    // For a scalar node, first is its index in the pool and count its size in bytes. Numbering and
    // writing rely on that meaning.
    r.nodes.push_back({Node::Scalar, scalarIndex, scalars_[scalarIndex].size, 0});
    return (piece_ ? inPieceBit : 0) | (r.nodes.size() - 1);
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::scalar(size_t mark) {
    // A scalar's size is kept in 32 bits; one larger than a whole list may be is refused at once.
    if (scalarBytes_.size() - mark > PropertyList::maxFileSize) {
        // The pool must end where it did before the refused value, or its bytes would stay behind
        // without an owner.
        scalarBytes_.resize(mark);
        fail("it would take more than the " + std::to_string(PropertyList::maxFileSize) + " bytes a reader accepts");
        return none;
    }
    // The bytes from the mark to the pool's end are the new encoding. intern() either keeps them
    // or cuts them off again and gives the index of an equal scalar.
    return node(intern(mark));
}

bool BinaryPropertyListEncoder::madeHere(ObjectRef ref) {
    const uint64_t in = piece_ ? inPieceBit : 0;
    // The high half tells the recordings apart: place 5 of the list is 5, while place 5 of a piece
    // is 0x100000005. Without this test a list's reference used in a piece would quietly mean
    // another object.
    if ((ref & ~uint64_t(UINT32_MAX)) == in && (ref & UINT32_MAX) < recording().nodes.size()) return true;
    return fail(piece_ ? "an object made outside the piece was added in it" : "an object that is not the list's was added");
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::text(std::string_view utf8, const char* what) {
    // One pass tells a NUL and whether the text is ASCII (written as it is).
    unsigned char any = 0;
    bool nul = false;
    for (char c : utf8) {
        any |= static_cast<unsigned char>(c);
        nul |= c == '\0';
    }
    // Checked before anything is appended, so the pool needs no undoing.
    if (nul) {
        fail(std::string(what) + " holds a NUL character");
        return none;
    }
    const size_t mark = scalarBytes_.size();
    if (any < 0x80) {
        appendMarker(scalarBytes_, AsciiMarker, utf8.size());
        scalarBytes_.append(utf8);
    } else {
        appendText(scalarBytes_, utf8);
    }
    return scalar(mark);
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::string(std::string_view utf8) {
    if (refused() || !counted()) return none;
    return text(utf8, "a string");
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::string(std::string_view utf8, ObjectRef& memo) {
    if (refused() || !counted()) return none;
    // The memo holds a scalar's index in the pool, not a reference to a node. It therefore serves
    // in later lists and inside pieces, but only until dropScalars() empties the pool. The text is
    // not read on this path, so a memo must stay with one text.
    if (memo != none) return node(static_cast<uint32_t>(memo));
    const ObjectRef made = text(utf8, "a string");
    // A reference's low half is its node's place, and the node's first is the scalar index that
    // outlives the list.
    if (made != none) memo = recording().nodes[made & UINT32_MAX].first;
    return made;
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::boolean(bool value) {
    if (refused() || !counted()) return none;
    const size_t mark = scalarBytes_.size();
    scalarBytes_.push_back(static_cast<char>(value ? TrueMarker : FalseMarker));
    return scalar(mark);
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::integer(int64_t value) {
    if (refused() || !counted()) return none;
    const size_t mark = scalarBytes_.size();
    // The value's bits are passed on unchanged, and with isUnsigned false a negative one takes the
    // eight-byte form: -1 becomes 13 and eight bytes of FF.
    appendInteger(scalarBytes_, static_cast<uint64_t>(value), false);
    return scalar(mark);
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::unsignedInteger(uint64_t value) {
    if (refused() || !counted()) return none;
    const size_t mark = scalarBytes_.size();
    appendInteger(scalarBytes_, value, true);
    return scalar(mark);
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::real(double value) {
    if (refused() || !counted()) return none;
    const size_t mark = scalarBytes_.size();
    // The 3 stands for 2^3 = 8 bytes, so 1.0 is written as 23 3F F0 and six zero bytes.
    scalarBytes_.push_back(static_cast<char>(RealMarker | 3));
    appendBigEndian(scalarBytes_, std::bit_cast<uint64_t>(value), 8);
    return scalar(mark);
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::date(double secondsSince2001) {
    if (refused() || !counted()) return none;
    const size_t mark = scalarBytes_.size();
    // This marker already carries its size in the low nibble, so nothing is added to it as for a
    // real.
    scalarBytes_.push_back(static_cast<char>(DateMarker));
    appendBigEndian(scalarBytes_, std::bit_cast<uint64_t>(secondsSince2001), 8);
    return scalar(mark);
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::data(std::string_view bytes) {
    if (refused() || !counted()) return none;
    const size_t mark = scalarBytes_.size();
    appendMarker(scalarBytes_, DataMarker, bytes.size());
    scalarBytes_.append(bytes);
    return scalar(mark);
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::uid(uint64_t value) {
    if (refused() || !counted()) return none;
    const size_t mark = scalarBytes_.size();
    const unsigned n = bytesFor(value);
    // Here the low nibble is the width less one, not a power of two: 300 is written as 81 01 2C.
    scalarBytes_.push_back(static_cast<char>(UidMarker | (n - 1)));
    appendBigEndian(scalarBytes_, value, n);
    return scalar(mark);
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::value(const Id& object) {
    objc::Object* p = object.get();
    // A null object, like one of no property-list class further down, gives none. The add()
    // methods pass over none without refusing the list, so such an item is simply left out.
    if (!p || refused()) return none;
    switch (kindOf(*p)) {
    case ValueKind::String: return string(static_cast<String*>(p)->utf8());
    case ValueKind::Number: {
        const auto* n = static_cast<Number*>(p);
        switch (n->kind()) {
        case Number::Kind::Bool: return boolean(n->boolValue());
        case Number::Kind::Int: return integer(n->integerValue());
        case Number::Kind::UInt: return unsignedInteger(n->unsignedValue());
        case Number::Kind::Double: return real(n->doubleValue());
        }
        return none;
    }
    case ValueKind::Array:
        beginArray();
        for (const Id& e : static_cast<ns::Array*>(p)->items()) {
            // Leaving early saves walking the rest after a refusal, but end() below must still run
            // to take away the frame. A collection that holds itself also stops here, once begin()
            // has met the depth limit.
            if (refused()) break;
            add(value(e));
        }
        return end();
    case ValueKind::Dictionary:
        beginDictionary();
        for (const auto& [key, item] : static_cast<ns::Dictionary*>(p)->entries()) {
            if (refused()) break;
            // The item is recorded before add() runs, so a nested collection has closed its frame
            // and this dictionary is the innermost again.
            add(key, value(item));
        }
        return end();
    case ValueKind::Data: return data(static_cast<ns::Data*>(p)->bytes());
    case ValueKind::Date: return date(static_cast<ns::Date*>(p)->timeIntervalSinceReferenceDate());
    case ValueKind::Uid: return uid(static_cast<KeyedArchiverUID*>(p)->value());
    case ValueKind::Other: break;
    }
    return none;
}

void BinaryPropertyListEncoder::begin(bool dictionary) {
    // The frame is pushed even after a refusal, so that every end() finds the begin it closes.
    if (!refused()) {
        // Frames of the list and of an open piece share one stack, so the limit covers their depth
        // together.
        if (frames_.size() >= static_cast<size_t>(PropertyList::maxDepth))
            fail("it nests deeper than " + std::to_string(PropertyList::maxDepth) +
                 " levels (a collection that holds itself does)");
        else
            counted();
    }
    Recording& r = recording();
    const auto index = static_cast<uint32_t>(r.nodes.size());
    // The node takes its place before its contents do, which makes the outermost collection the
    // first object, as the trailer expects. Its first and count stay zero until end() fills them
    // in.
    if (!refused()) r.nodes.push_back({dictionary ? Node::Dictionary : Node::Array, 0, 0, 0});
    // The two marks tell where this collection's entries start on the stacks it shares with the
    // collections around it. After a refusal the index may name no node, and end() returns before
    // using it.
    frames_.push_back({index, dictionary, piece_ != nullptr, scratch_.size(), values_.size()});
}

void BinaryPropertyListEncoder::beginArray() { begin(false); }
void BinaryPropertyListEncoder::beginDictionary() { begin(true); }

BinaryPropertyListEncoder::Frame* BinaryPropertyListEncoder::innermost(bool dictionary) {
    // Nothing new is reported after a refusal, since the frames may no longer match what the
    // caller believes is open.
    if (refused()) return nullptr;
    // A piece's objects go only into collections begun in it.
    if (frames_.empty() || frames_.back().dictionary != dictionary || frames_.back().inPiece != (piece_ != nullptr)) {
        fail(dictionary ? "a key and value were added where no dictionary was open"
                        : "an item was added where no array was open");
        return nullptr;
    }
    return &frames_.back();
}

void BinaryPropertyListEncoder::add(ObjectRef item) {
    if (item == none || !innermost(false) || !madeHere(item)) return;
    // The high half can be dropped because madeHere() has just shown that the item lies in the
    // current recording.
    scratch_.push_back(static_cast<uint32_t>(item));
}

void BinaryPropertyListEncoder::add(std::string_view key, ObjectRef value) {
    // The key is an object of its own in the format, so it is counted too, once the value has
    // proved usable.
    if (value == none || !innermost(true) || !madeHere(value) || !counted()) return;
    const ObjectRef k = text(key, "a key");
    if (k == none) return;
    // Pushed only after the key was made, so that scratch_ and values_ stay in step: the same
    // entry of both belongs to the same pair.
    values_.push_back(static_cast<uint32_t>(value));
    scratch_.push_back(static_cast<uint32_t>(k));
}

void BinaryPropertyListEncoder::add(std::string_view key, ObjectRef& keyMemo, ObjectRef value) {
    if (value == none || !innermost(true) || !madeHere(value) || !counted()) return;
    ObjectRef k;
    if (keyMemo != none) {
        // A known key needs only a new node, with no scan, encoding or hashing of its text.
        k = node(static_cast<uint32_t>(keyMemo));
    } else {
        k = text(key, "a key");
        if (k == none) return;
        keyMemo = recording().nodes[k & UINT32_MAX].first;
    }
    values_.push_back(static_cast<uint32_t>(value));
    scratch_.push_back(static_cast<uint32_t>(k));
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::end() {
    if (frames_.empty()) {
        fail("a collection was ended that was never begun");
        return none;
    }
    if (!refused() && frames_.back().inPiece != (piece_ != nullptr)) {
        // The frame is left in place here, so the end() that belongs to it can still take it away.
        fail(piece_ ? "a collection begun outside the piece was ended in it" : "a collection was ended that was never begun");
        return none;
    }
    const Frame f = frames_.back();
    frames_.pop_back();
    if (refused()) {
        // The smaller of the two is taken so that resize can only shorten the stacks, never fill
        // them up with zeros.
        scratch_.resize(std::min(scratch_.size(), f.scratchMark));
        values_.resize(std::min(values_.size(), f.valuesMark));
        return none;
    }
    Recording& r = recording();
    if (f.dictionary) {
        // Keys that are the same text once repaired have the same encoding, and so one scalar.
        const auto keys = scratch_.begin() + static_cast<ptrdiff_t>(f.scratchMark);
        const size_t n = scratch_.size() - f.scratchMark;
        // intern() gives equal encodings one index, so comparing two numbers is as good as
        // comparing the texts.
        auto scalarOf = [&](uint32_t k) { return r.nodes[k].first; };
        bool repeated = false;
        // Up to 16 keys take at most 120 comparisons of pairs and no memory; larger dictionaries
        // sort a copy, where equal indices become neighbours.
        if (n <= 16) {
            for (size_t i = 1; i < n && !repeated; ++i)
                for (size_t j = 0; j < i && !repeated; ++j) repeated = scalarOf(keys[ptrdiff_t(i)]) == scalarOf(keys[ptrdiff_t(j)]);
        } else {
            std::vector<uint32_t> sorted;
            sorted.reserve(n);
            for (size_t i = 0; i < n; ++i) sorted.push_back(scalarOf(keys[ptrdiff_t(i)]));
            std::sort(sorted.begin(), sorted.end());
            repeated = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
        }
        if (repeated) {
            fail("two keys of a dictionary are the same text once their malformed UTF-8 is replaced");
            // The frame is already gone, so its entries must go too, or the surrounding collection
            // would take them for its own.
            scratch_.resize(f.scratchMark);
            values_.resize(f.valuesMark);
            return none;
        }
        // The values follow the keys.
        scratch_.insert(scratch_.end(), values_.begin() + static_cast<ptrdiff_t>(f.valuesMark), values_.end());
        values_.resize(f.valuesMark);
    }
    // Looked up by place only now, because nodes added since begin() may have moved the vector.
    Node& o = r.nodes[f.node];
    o.first = static_cast<uint32_t>(r.refs.size());
    // For a dictionary this counts keys and values together: {a: 1, b: 2} stores the references a,
    // b, 1, 2 and a count of 4, which numbering and writing halve for the marker.
    o.count = static_cast<uint32_t>(scratch_.size() - f.scratchMark);
    // Inner collections have already moved their entries out of scratch_, so what is left above
    // the mark is this collection's own and lands in one run.
    r.refs.insert(r.refs.end(), scratch_.begin() + static_cast<ptrdiff_t>(f.scratchMark), scratch_.end());
    scratch_.resize(f.scratchMark);
    return (piece_ ? inPieceBit : 0) | f.node;
}

void BinaryPropertyListEncoder::beginPiece() {
    // Counted even after a refusal, so that every endPiece() finds the begin it closes.
    ++piecesOpen_;
    if (refused()) return;
    // The counter is tested as well as the pointer, since an earlier begin may have been counted
    // without making a piece.
    if (piece_ || piecesOpen_ > 1) {
        fail("a piece was begun in another");
        return;
    }
    piece_ = std::make_shared<Piece>();
    piece_->pool_ = pool_;
    // The depth limit was tested for the contents at this depth only, so canReuse() asks for the
    // same depth again.
    piece_->depth_ = frames_.size();
    pieceExpandedFrom_ = objectsExpanded_;
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::endPiece(std::shared_ptr<const Piece>& piece) {
    // Cleared first, so that a caller whose piece fails is not left with an older one.
    piece = nullptr;
    if (piecesOpen_ == 0) {
        fail("a piece was ended that was never begun");
        return none;
    }
    --piecesOpen_;
    // Moving the pointer out empties piece_, and from here on recording() means the list again.
    std::shared_ptr<Piece> made = std::move(piece_);
    if (refused() || !made) return none;
    if (!frames_.empty() && frames_.back().inPiece) {
        fail("a piece was ended with a collection begun in it still open");
        return none;
    }
    if (made->recording_.nodes.empty()) return none;
    made->expanded_ = objectsExpanded_ - pieceExpandedFrom_;
    // A piece's nodes hold one number each, so a second place in the same list would overwrite the
    // first one's numbers. This mark makes canReuse() refuse that.
    made->writtenIn_ = listSerial_;
    // One node stands for the whole piece, and a reference to it comes to mean the piece's first
    // object, so the value to be used must be the first one recorded.
    list_.nodes.push_back({Node::Reused, static_cast<uint32_t>(list_.pieces.size()), 0, 0});
    list_.pieces.push_back(made.get());
    // The list itself keeps a bare pointer; this shared one holds the piece until clear(), even if
    // the caller lets go of it.
    recorded_.push_back(made);
    piece = std::move(made);
    return list_.nodes.size() - 1;
}

bool BinaryPropertyListEncoder::canReuse(const Piece& piece) const {
    // The pool must be the same because the piece's scalar nodes are indices into it. An open
    // piece rules reuse out, as pieces do not nest.
    return !refused() && !piece_ && piecesOpen_ == 0 && piece.pool_ == pool_ && piece.depth_ == frames_.size() &&
           piece.writtenIn_ != listSerial_;
}

BinaryPropertyListEncoder::ObjectRef BinaryPropertyListEncoder::reuse(const Piece& piece) {
    if (!canReuse(piece)) return none;
    // Its objects count as they did when it was made; more than the reader takes is refused here
    // as it would have been part way through them.
    objectsExpanded_ += piece.expanded_;
    if (objectsExpanded_ > PropertyList::maxObjects) {
        fail("it holds more than " + std::to_string(PropertyList::maxObjects) + " objects");
        return none;
    }
    // Set only after the count was accepted, and cleared in effect by clear(), which gives the
    // next list another number.
    piece.writtenIn_ = listSerial_;
    list_.nodes.push_back({Node::Reused, static_cast<uint32_t>(list_.pieces.size()), 0, 0});
    // Only a bare pointer is kept for a reused piece, so its owner must hold it until finish() has
    // run.
    list_.pieces.push_back(&piece);
    return list_.nodes.size() - 1;
}

uint32_t BinaryPropertyListEncoder::intern(size_t mark) {
    const std::string_view bytes(scalarBytes_.data() + mark, scalarBytes_.size() - mark);
    const auto hash = static_cast<uint32_t>(std::hash<std::string_view>{}(bytes));
    // Growing comes before the search because it moves the slots. The table stays at most half
    // full, so the search below meets an empty slot and ends: 1,024 slots take 512 scalars, and
    // the next one doubles them.
    if (2 * (scalars_.size() + 1) > slots_.size()) grow();
    // The length is a power of two, 1,024 doubled as needed, so the mask does the work of a
    // remainder.
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.indexPlusOne == 0) {
            const auto index = static_cast<uint32_t>(scalars_.size());
            // The index is stored plus one, so that a zeroed slot means empty while index 0
            // remains usable.
            slot = {hash, index + 1};
            scalars_.push_back({mark, static_cast<uint32_t>(bytes.size())});
            return index;
        }
        if (slot.hash == hash) {
            const uint32_t index = slot.indexPlusOne - 1;
            const Scalar& s = scalars_[index];
            // Different bytes can share a hash, so only the full comparison decides.
            if (s.size == bytes.size() && std::memcmp(scalarBytes_.data() + s.at, bytes.data(), bytes.size()) == 0) {
                // The new copy is dropped from the end of the pool, and the older scalar stands
                // for both.
                scalarBytes_.resize(mark);
                return index;
            }
        }
    }
}

void BinaryPropertyListEncoder::grow() {
    std::vector<Slot> old(std::max<size_t>(1024, 2 * slots_.size()), Slot{});
    // After the swap the larger, empty table is in use and the old slots are read from the local
    // one.
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.indexPlusOne == 0) continue;
        size_t at = s.hash & mask;
        while (slots_[at].indexPlusOne != 0) at = (at + 1) & mask;
        // No bytes are compared: the entries are known to differ, and the hash kept in each slot
        // is enough to place it.
        slots_[at] = s;
    }
}

// Numbers the objects in the order they were made, a scalar where it is first met, and sums
// what they will take.
void BinaryPropertyListEncoder::number(const Recording& r, Sizes& sizes) {
    uint64_t objects = sizes.objects;
    for (size_t k = 0; k < r.nodes.size(); ++k) {
        const Node& n = r.nodes[k];
        switch (n.kind) {
        case Node::Scalar: {
            Numbered& s = numbered_[n.first];
            // The serial tells whether this scalar was met in the present finish(), so the table
            // needs no clearing between lists. For an array of "a" twice, the array gets 0 and
            // both strings get 1: two objects in all.
            if (s.finish != finishSerial_) {
                s = {finishSerial_, static_cast<uint32_t>(objects++)};
                sizes.scalarBytes += n.count;
                ++sizes.scalars;
            }
            n.number = s.number;
            break;
        }
        case Node::Array:
        case Node::Dictionary:
            n.number = static_cast<uint32_t>(objects++);
            // The width of a reference depends on the final object count, so references are only
            // counted here and multiplied in finish().
            sizes.markerBytes += markerSize(n.kind == Node::Dictionary ? n.count / 2 : n.count);
            sizes.refs += n.count;
            break;
        case Node::Reused: {
            const Recording& piece = r.pieces[n.first]->recording_;
            // The running count goes into the piece through sizes and comes back the same way, so
            // its objects continue the list's numbers.
            sizes.objects = objects;
            number(piece, sizes);
            objects = sizes.objects;
            // Collections refer to this node, so it takes the number of the piece's first object.
            n.number = piece.nodes[0].number;
            break;
        }
        }
    }
    sizes.objects = objects;
}

namespace {
template <unsigned N>
char* put(char* at, uint64_t v) {
    // The width is settled when the template is compiled, leaving a swap and a store for each
    // number.
    if constexpr (N == 1) {
        *at = static_cast<char>(v);
    } else if constexpr (N == 2) {
        const uint16_t be = __builtin_bswap16(static_cast<uint16_t>(v));
        std::memcpy(at, &be, 2);
    } else if constexpr (N == 4) {
        const uint32_t be = __builtin_bswap32(static_cast<uint32_t>(v));
        std::memcpy(at, &be, 4);
    } else {
        const uint64_t be = __builtin_bswap64(v);
        std::memcpy(at, &be, 8);
    }
    return at + N;
}
} // namespace

// Writes the objects in the order number() gave them, each scalar at its first place; the
// sizes of references and offsets are fixed for the list, so each is a plain store.
template <unsigned RefSize, unsigned OffsetSize>
char* BinaryPropertyListEncoder::write(const Recording& r, char* base, char* at, char*& table, uint32_t& written) const {
    for (size_t k = 0; k < r.nodes.size(); ++k) {
        const Node& n = r.nodes[k];
        switch (n.kind) {
        case Node::Scalar: {
            // Numbers rise in the order of writing, so a scalar's first place is where its number
            // equals the count written so far; at a repeat it is lower.
            if (n.number != written) break; // written where it was first met
            table = put<OffsetSize>(table, static_cast<uint64_t>(at - base));
            std::memcpy(at, scalarBytes_.data() + scalars_[n.first].at, n.count);
            at += n.count;
            ++written;
            break;
        }
        case Node::Array:
        case Node::Dictionary: {
            table = put<OffsetSize>(table, static_cast<uint64_t>(at - base));
            const bool dictionary = n.kind == Node::Dictionary;
            at = putMarker(at, dictionary ? DictOfMarker : ArrayOfMarker, dictionary ? n.count / 2 : n.count);
            const uint32_t* ref = r.refs.data() + n.first;
            // The whole list was numbered beforehand, so references to objects that come later in
            // the file are already right.
            for (uint32_t i = 0; i < n.count; ++i) at = put<RefSize>(at, r.nodes[ref[i]].number);
            ++written;
            break;
        }
        case Node::Reused:
            // The table position and the count are shared by reference, and the write position is
            // returned, so the list goes on exactly where the piece ended.
            at = write<RefSize, OffsetSize>(r.pieces[n.first]->recording_, base, at, table, written);
            break;
        }
    }
    return at;
}

template <unsigned RefSize>
void BinaryPropertyListEncoder::writeWithOffsets(unsigned offsetSize, char* base, char* at, char* table) const {
    uint32_t written = 0;
    // Together with the switch in finish(), this turns two widths known only at run time into
    // template arguments, once for the whole list.
    switch (offsetSize) {
    case 1: write<RefSize, 1>(list_, base, at, table, written); break;
    case 2: write<RefSize, 2>(list_, base, at, table, written); break;
    case 4: write<RefSize, 4>(list_, base, at, table, written); break;
    default: write<RefSize, 8>(list_, base, at, table, written); break;
    }
}

std::string BinaryPropertyListEncoder::finish() {
    if (!refused() && (!frames_.empty() || piecesOpen_ > 0)) fail(frames_.empty() ? "a piece was never ended" : "a collection was never ended");
    if (!refused() && list_.nodes.empty()) fail("there is no value");
    if (refused()) return {};
    // A new serial makes the numbers left in numbered_ by earlier calls out of date all at once.
    ++finishSerial_;
    if (numbered_.size() < scalars_.size()) numbered_.resize(scalars_.size());
    Sizes sizes;
    number(list_, sizes);
    // Kept for clear(), which weighs it against the size of the pool.
    scalarsWritten_ = sizes.scalars;
    const uint64_t count = sizes.objects;
    // The largest reference is count - 1, so 256 objects still fit in one byte each. The count is
    // at least 1, as a list without nodes was refused above.
    const unsigned refSize = bytesFor(count - 1);
    constexpr size_t headerSize = 8, trailerSize = 32;
    // For an array of "a" twice: 8 for the header, 2 for the string, 1 for the marker and 2
    // references of 1 byte put the table at 13. Two offsets of 1 byte and the trailer make 47 in
    // all.
    const uint64_t tableAt = headerSize + sizes.scalarBytes + sizes.markerBytes + sizes.refs * refSize;
    const unsigned offsetSize = bytesFor(tableAt);
    const uint64_t total = tableAt + count * offsetSize + trailerSize;
    // Tested before the buffer is made, so a list that is too large costs no allocation.
    if (total > PropertyList::maxFileSize) {
        fail("it would take " + std::to_string(total) + " bytes, more than the " +
             std::to_string(PropertyList::maxFileSize) + " a reader accepts");
        return {};
    }

    // The zeros also serve as the trailer's first six bytes, which are not written again.
    std::string out(total, '\0');
    char* const base = out.data();
    std::memcpy(base, "bplist00", headerSize);
    char* const table = base + tableAt;
    switch (refSize) {
    case 1: writeWithOffsets<1>(offsetSize, base, base + headerSize, table); break;
    case 2: writeWithOffsets<2>(offsetSize, base, base + headerSize, table); break;
    case 4: writeWithOffsets<4>(offsetSize, base, base + headerSize, table); break;
    default: writeWithOffsets<8>(offsetSize, base, base + headerSize, table); break;
    }
    // Trailer: five unused bytes and the sort version (zero), the sizes, the object count, the
    // top object (the first) and where the offset table starts.
    char* trailer = base + total - trailerSize;
    trailer[6] = static_cast<char>(offsetSize);
    trailer[7] = static_cast<char>(refSize);
    putBigEndian(trailer + 8, count, 8);
    putBigEndian(trailer + 16, 0, 8);
    putBigEndian(trailer + 24, tableAt, 8);
    return out;
}

size_t BinaryPropertyListEncoder::memoryHeld() const noexcept {
    // Capacities are added, not sizes, since memory stays held after clear(). What the pieces
    // record is not part of the sum.
    return scalarBytes_.capacity() + scalars_.capacity() * sizeof(Scalar) + slots_.capacity() * sizeof(Slot) +
           numbered_.capacity() * sizeof(Numbered) + list_.nodes.capacity() * sizeof(Node) +
           (list_.refs.capacity() + scratch_.capacity() + values_.capacity()) * sizeof(uint32_t) +
           list_.pieces.capacity() * sizeof(const Piece*) + frames_.capacity() * sizeof(Frame);
}

void BinaryPropertyListEncoder::dropScalars() {
    scalarBytes_.clear();
    scalars_.clear();
    // The slots are emptied but keep their number, so the table need not grow again from the
    // start.
    std::fill(slots_.begin(), slots_.end(), Slot{});
    // Older pieces hold indices into the emptied pool, where other scalars will take those places.
    // The new number makes canReuse() turn them down.
    pool_ = nextSerial();
}

// The scalars outlast this unless the pool has far outgrown the last finished list: with 1,000
// scalars written there, it is dropped once it holds more than 8,096.
void BinaryPropertyListEncoder::clear() {
    list_.clear();
    piece_.reset();
    recorded_.clear();
    piecesOpen_ = 0;
    scratch_.clear();
    values_.clear();
    frames_.clear();
    objectsExpanded_ = 0;
    error_.clear();
    // Under a new number, pieces written in the list just cleared can be reused in the next one.
    listSerial_ = nextSerial();
    // The pool keeps every scalar ever written; once most are no longer written (folders renamed,
    // apps removed) it starts again, and pieces made before are made anew.
    if (scalars_.size() > 4 * scalarsWritten_ + 4096) dropScalars();
}

} // namespace ns
