#pragma once
// The binary property-list form ("bplist00") built object by object, for a caller that holds
// its data in a shape of its own (the home screen's model) and need not first make it Foundation
// objects; BinaryPropertyListWriter writes whole trees with it. Time and memory are linear in
// what is written, and each object costs no allocation of its own.
//
// Equal scalars are written once and referred to from every place that holds them, as the
// platform's writer does: scalars are equal when their encodings are. Collections are never
// shared. The first object made is the top object. Text is ASCII as bytes, anything else UTF-16
// big endian, each malformed UTF-8 byte becoming U+FFFD.
//
// As it goes, the encoder refuses what its reader (PropertyList::parse) would refuse, so that
// whatever finish() returns reads back whole: nesting deeper than PropertyList::maxDepth, more
// than PropertyList::maxObjects objects (every dictionary key and every reference to a shared
// object counted, as the reader expands them), a NUL character in a string or key, two keys of
// one dictionary that are the same text once malformed UTF-8 is replaced, a result larger than
// PropertyList::maxFileSize. After the first refusal every call does nothing and makes none.
// One encoder per list, used on one thread.
//
// A part of a list that is written again and again unchanged (one folder of a layout saved after
// every move) can be recorded as a piece and written into later lists without being made again:
// objects are numbered and shared scalars found when the list is finished, so a reused piece
// costs a pass over its objects there, and the bytes are those of the same objects made afresh.
// The encoder's scalars are kept from list to list for that (dropped by clear() once most of
// them are no longer written).
#include "objc/objc.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

using objc::Id;

class BinaryPropertyListEncoder {
    struct Recording;

public:
    // An object of the list (or of the piece being recorded), for collections to refer to.
    using ObjectRef = uint64_t;
    // No object: a value of a class that is not written (a collection leaves it out, a
    // dictionary its key too), or the encoder has refused.
    static constexpr ObjectRef none = UINT64_MAX;

    BinaryPropertyListEncoder();
    ~BinaryPropertyListEncoder();
    BinaryPropertyListEncoder(const BinaryPropertyListEncoder&) = delete;
    BinaryPropertyListEncoder& operator=(const BinaryPropertyListEncoder&) = delete;

    ObjectRef string(std::string_view utf8);
    // The same, for text written in many places: `memo` starts as none and is kept by the
    // caller for this encoder alone, until its next clear(); it saves encoding and looking up
    // the text again.
    ObjectRef string(std::string_view utf8, ObjectRef& memo);
    ObjectRef boolean(bool value);
    ObjectRef integer(int64_t value);
    // Above the signed range in the 16-byte form the platform writes for such values.
    ObjectRef unsignedInteger(uint64_t value);
    ObjectRef real(double value);
    ObjectRef date(double secondsSince2001);
    ObjectRef data(std::string_view bytes);
    // In 1, 2, 4 or 8 bytes (the platform's own are 32-bit; libplist 2.2 reads no wider ones).
    ObjectRef uid(uint64_t value);
    // Foundation's property-list objects (see PropertyList.h), nested in the collections open;
    // none for an object of another class, and inside a collection such objects are left out.
    ObjectRef value(const Id& object);

    // Collections are filled between begin and end, the innermost open one only; end() makes it
    // an object. A collection's own object comes before its members'.
    void beginArray();
    void beginDictionary();
    void add(ObjectRef item);                        // to an array; none adds nothing
    void add(std::string_view key, ObjectRef value); // to a dictionary; none leaves the key out
    void add(std::string_view key, ObjectRef& keyMemo, ObjectRef value); // keyMemo: as string's memo
    ObjectRef end();

    // The objects made between beginPiece() and endPiece(), recorded to be written into later
    // lists as they are. Its first object is its top one. Pieces do not nest, and a piece's
    // objects go only into collections begun in it.
    class Piece;
    void beginPiece();
    // Ends the piece begun last (with every collection begun in it ended). `piece` becomes it,
    // or null when nothing was made in it or the encoder refused; the result is its top object,
    // for the collection open around it.
    ObjectRef endPiece(std::shared_ptr<const Piece>& piece);
    // Whether the piece can be written here: recorded by this encoder since its scalars were
    // last dropped, at this depth of open collections (so that it nests no deeper than when it
    // was made), outside a piece, and not written into this list yet.
    bool canReuse(const Piece& piece) const;
    // Writes the piece's objects as if they were made here, counted as they were; none, and
    // nothing written, when !canReuse(piece) or the objects are too many. The caller keeps the
    // piece alive until finish() or clear().
    ObjectRef reuse(const Piece& piece);

    bool refused() const noexcept { return !error_.empty(); }
    // Why the encoder refused; empty while it has not.
    const std::string& error() const noexcept { return error_; }
    // The list, with every object made since the first; empty, with error() saying why, when
    // the encoder refused, nothing was made or a collection or piece is still open.
    std::string finish();
    // Starts a new list, keeping the memory of the last one: a caller that writes the same large
    // list again and again spares itself the fresh pages.
    void clear();
    // The bytes of memory the encoder holds, to decide whether to keep it for the next list
    // (pieces held by callers not counted).
    size_t memoryHeld() const noexcept;

private:
    // An object as made: a scalar of the pool, a collection of the recording it is in, or a
    // piece written there.
    struct Node {
        enum Kind : uint8_t { Scalar, Array, Dictionary, Reused } kind = Scalar;
        // A scalar's index in the pool; a collection's first reference in refs (a dictionary's
        // keys, then its values); a reused piece's index in pieces.
        uint32_t first = 0;
        uint32_t count = 0; // a collection's references
        // The object's number in the list being finished.
        mutable uint32_t number = 0;
    };
    struct Recording {
        std::vector<Node> nodes;
        std::vector<uint32_t> refs; // indexes into nodes
        std::vector<const Piece*> pieces;
        void clear();
    };
    // An open collection: where its references start on the scratch stack, and for a
    // dictionary where its values start on theirs.
    struct Frame {
        uint32_t node;
        bool dictionary;
        bool inPiece;
        size_t scratchMark, valuesMark;
    };
    // The low half of the scalar's hash (where it goes in the table, and enough of the rest to
    // tell most other scalars apart without reading them), and its index plus one (zero for
    // an empty slot).
    struct Slot {
        uint32_t hash = 0;
        uint32_t indexPlusOne = 0;
    };
    struct Scalar {
        uint64_t at = 0;
        uint32_t size = 0;
    };
    // A scalar's number in the list being finished, valid when `finish` is that list's.
    struct Numbered {
        uint64_t finish = 0;
        uint32_t number = 0;
    };
    struct Sizes {
        uint64_t objects = 0, scalars = 0, scalarBytes = 0, markerBytes = 0, refs = 0;
    };

    bool counted();
    ObjectRef text(std::string_view utf8, const char* what);
    // The scalar just encoded at scalarBytes_[mark, end): its index in the pool, a repeated one
    // taken back and its first copy's given.
    uint32_t intern(size_t mark);
    ObjectRef scalar(size_t mark);
    ObjectRef node(uint32_t scalarIndex);
    void grow();
    void begin(bool dictionary);
    bool fail(std::string why);
    Frame* innermost(bool dictionary);
    bool madeHere(ObjectRef ref);
    Recording& recording();
    void number(const Recording& r, Sizes& sizes);
    template <unsigned RefSize, unsigned OffsetSize>
    char* write(const Recording& r, char* base, char* at, char*& table, uint32_t& written) const;
    template <unsigned RefSize>
    void writeWithOffsets(unsigned offsetSize, char* base, char* at, char* table) const;
    void dropScalars();

    // The pool of scalars, kept from list to list: their encodings, an index of them by their
    // bytes (open addressing, each one's hash kept) and, for finish(), their numbers.
    std::string scalarBytes_;
    std::vector<Scalar> scalars_;
    std::vector<Slot> slots_;
    std::vector<Numbered> numbered_;
    uint64_t pool_; // changes whenever the pool is dropped; pieces of another pool are not reused
    // The list's own objects, and the piece being recorded (then objects go into it).
    Recording list_;
    std::shared_ptr<Piece> piece_;
    std::vector<std::shared_ptr<const Piece>> recorded_; // pieces recorded in this list
    uint64_t pieceExpandedFrom_ = 0;
    int piecesOpen_ = 0; // begun and not ended, after a refusal too
    // Open collections gather their references on scratch_ (a dictionary's keys) and values_
    // (its values), above those of the collections around them.
    std::vector<uint32_t> scratch_, values_;
    std::vector<Frame> frames_;
    size_t objectsExpanded_ = 0;
    uint64_t listSerial_; // this list's, for Piece::writtenIn
    uint64_t finishSerial_ = 0;
    size_t scalarsWritten_ = 0; // distinct scalars of the last list finished
    std::string error_;
};

class BinaryPropertyListEncoder::Piece {
    friend class BinaryPropertyListEncoder;
    Recording recording_;
    uint64_t pool_ = 0;
    size_t depth_ = 0;
    uint64_t expanded_ = 0;
    mutable uint64_t writtenIn_ = 0;
};

} // namespace ns
