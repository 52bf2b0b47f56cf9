// The one way a reader fails: what was malformed and where. Every reader of an untrusted input
// (packs, models, palettes, networks, textures, the XML documents) returns one, so a caller can
// always say what was wrong: a place in bytes for binary formats, a line for XML, and the name of
// the entry the bytes came from once a caller that knows it has added it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tarvox {

class [[nodiscard]] ReadResult {
  public:
    enum class Place : std::uint8_t {
        kNone,  // nothing to point at: memory ran out, a file could not be read
        kByte,  // ByteOffset() is the byte of the input where reading stopped
        kLine,  // Line() is the line of the XML document (1 for the first)
    };

    // Success.
    ReadResult() = default;
    static ReadResult Success() { return ReadResult(); }
    // `what` says what was malformed ("mesh 1: stream 0 vertex data cut off").
    static ReadResult AtByte(std::uint64_t offset, std::string what) {
        return ReadResult(Place::kByte, offset, std::move(what));
    }
    static ReadResult AtLine(std::uint64_t line, std::string what) {
        return ReadResult(Place::kLine, line, std::move(what));
    }
    static ReadResult Failure(std::string what) { return ReadResult(Place::kNone, 0, std::move(what)); }
    static ReadResult OutOfMemory() { return Failure("out of memory"); }

    explicit operator bool() const { return ok_; }
    bool Ok() const { return ok_; }

    const std::string& What() const { return what_; }
    Place Where() const { return place_; }
    std::uint64_t ByteOffset() const { return place_ == Place::kByte ? at_ : 0; }
    std::uint64_t Line() const { return place_ == Place::kLine ? at_ : 0; }
    // The entry (or file) the bytes came from; empty until a caller names it.
    const std::string& Entry() const { return entry_; }

    // Names the entry, for the caller that knows which one it read; a failure already naming one
    // keeps it (the innermost name is the most exact).
    ReadResult& InEntry(std::string name) & {
        if (!ok_ && entry_.empty()) entry_ = std::move(name);
        return *this;
    }
    ReadResult&& InEntry(std::string name) && { return std::move(InEntry(std::move(name))); }

    // One line for a user, empty on success: "Hero.dmod: mesh 1: index data cut off at byte 4120",
    // "materials_3.xml: line 3: the root is not ...".
    std::string Describe() const {
        if (ok_) return std::string();
        std::string text = entry_.empty() ? std::string() : entry_ + ": ";
        if (place_ == Place::kLine) text += "line " + std::to_string(at_) + ": ";
        text += what_;
        if (place_ == Place::kByte) text += " at byte " + std::to_string(at_);
        return text;
    }

  private:
    ReadResult(Place place, std::uint64_t at, std::string what)
        : ok_(false), place_(place), at_(at), what_(std::move(what)) {}

    bool ok_ = true;
    Place place_ = Place::kNone;
    std::uint64_t at_ = 0;
    std::string what_;
    std::string entry_;
};

}  // namespace tarvox
