#include "foundation/wide_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/utf_convert.h"

namespace tarvox {
namespace {

enum class Size { None, Char, Short, Long, LongLong, Max, SizeT, PtrDiff, LongDouble };

struct Directive {
    std::string flags;   // each flag once
    int width = -1;      // -1: none
    int precision = -1;  // -1: none
    Size size = Size::None;
    char16_t conversion = 0;
    bool leftAlign = false;
};

bool IsFlag(char16_t c) { return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads a decimal number, saturating instead of overflowing.
int ReadNumber(const char16_t*& p) {
    int value = 0;
    while (IsDigit(*p)) {
        if (value < 100000000) value = value * 10 + (*p - u'0');
        ++p;
    }
    return value;
}

void AppendAscii(std::u16string& out, const char* text, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(text[i]));
}

void Pad(std::u16string& out, std::size_t count) { out.append(count, u' '); }

void AppendPadded(std::u16string& out, const std::u16string& piece, const Directive& directive) {
    const std::size_t width = directive.width > 0 ? static_cast<std::size_t>(directive.width) : 0;
    const std::size_t padding = piece.size() < width ? width - piece.size() : 0;
    if (!directive.leftAlign) Pad(out, padding);
    out += piece;
    if (directive.leftAlign) Pad(out, padding);
}

// The C library formats one numeric conversion; its output is ASCII. The format is rebuilt
// from the parsed parts, each flag once, so it always fits its small buffer.
template <class T>
void AppendNumber(std::u16string& out, const Directive& directive, const char* lengthText, T value) {
    char format[64];
    int used = std::snprintf(format, sizeof(format), "%%%s", directive.flags.c_str());
    if (directive.width >= 0) {
        used += std::snprintf(format + used, sizeof(format) - static_cast<std::size_t>(used), "%d", directive.width);
    }
    if (directive.precision >= 0) {
        used +=
            std::snprintf(format + used, sizeof(format) - static_cast<std::size_t>(used), ".%d", directive.precision);
    }
    std::snprintf(format + used, sizeof(format) - static_cast<std::size_t>(used), "%s%c", lengthText,
                  static_cast<char>(directive.conversion));
    const int n = std::snprintf(nullptr, 0, format, value);
    if (n <= 0) return;
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, value);
    AppendAscii(out, text.data(), static_cast<std::size_t>(n));
}

void AppendSigned(std::u16string& out, const Directive& directive, va_list& args) {
    switch (directive.size) {
        case Size::Char:
            AppendNumber(out, directive, "hh", static_cast<signed char>(va_arg(args, int)));
            break;
        case Size::Short:
            AppendNumber(out, directive, "h", static_cast<short>(va_arg(args, int)));
            break;
        case Size::Long:
            AppendNumber(out, directive, "l", va_arg(args, long));
            break;
        case Size::LongLong:
            AppendNumber(out, directive, "ll", va_arg(args, long long));
            break;
        case Size::Max:
            AppendNumber(out, directive, "j", va_arg(args, std::intmax_t));
            break;
        case Size::SizeT:
            AppendNumber(out, directive, "z", va_arg(args, std::ptrdiff_t));
            break;
        case Size::PtrDiff:
            AppendNumber(out, directive, "t", va_arg(args, std::ptrdiff_t));
            break;
        default:
            AppendNumber(out, directive, "", va_arg(args, int));
            break;
    }
}

void AppendUnsigned(std::u16string& out, const Directive& directive, va_list& args) {
    switch (directive.size) {
        case Size::Char:
            AppendNumber(out, directive, "hh", static_cast<unsigned char>(va_arg(args, unsigned)));
            break;
        case Size::Short:
            AppendNumber(out, directive, "h", static_cast<unsigned short>(va_arg(args, unsigned)));
            break;
        case Size::Long:
            AppendNumber(out, directive, "l", va_arg(args, unsigned long));
            break;
        case Size::LongLong:
            AppendNumber(out, directive, "ll", va_arg(args, unsigned long long));
            break;
        case Size::Max:
            AppendNumber(out, directive, "j", va_arg(args, std::uintmax_t));
            break;
        case Size::SizeT:
            AppendNumber(out, directive, "z", va_arg(args, std::size_t));
            break;
        case Size::PtrDiff:
            AppendNumber(out, directive, "", static_cast<unsigned long long>(va_arg(args, std::ptrdiff_t)));
            break;
        default:
            AppendNumber(out, directive, "", va_arg(args, unsigned));
            break;
    }
}

void AppendFloating(std::u16string& out, const Directive& directive, va_list& args) {
    if (directive.size == Size::LongDouble) {
        AppendNumber(out, directive, "L", va_arg(args, long double));
    } else {
        AppendNumber(out, directive, "", va_arg(args, double));
    }
}

void AppendWideText(std::u16string& out, const Directive& directive, const char16_t* text) {
    if (text == nullptr) text = u"(null)";
    std::size_t units = Utf16Length(text);
    if (directive.precision >= 0 && units > static_cast<std::size_t>(directive.precision)) {
        units = static_cast<std::size_t>(directive.precision);
    }
    AppendPadded(out, std::u16string(text, units), directive);
}

void AppendNarrowText(std::u16string& out, const Directive& directive, const char* text) {
    if (text == nullptr) text = "(null)";
    std::size_t bytes = std::strlen(text);
    if (directive.precision >= 0 && bytes > static_cast<std::size_t>(directive.precision)) {
        bytes = static_cast<std::size_t>(directive.precision);
    }
    AppendPadded(out, Utf8ToUtf16(std::string_view(text, bytes)), directive);
}

void AddFlag(Directive& directive, char flag) {
    if (directive.flags.find(flag) == std::string::npos) directive.flags.push_back(flag);
}

// Reads one conversion after its '%'; false when the text ends inside it.
bool ReadDirective(const char16_t*& p, Directive& directive, va_list& args) {
    while (IsFlag(*p)) {
        if (*p == u'-') directive.leftAlign = true;
        AddFlag(directive, static_cast<char>(*p));
        ++p;
    }
    if (*p == u'*') {
        ++p;
        directive.width = va_arg(args, int);
        if (directive.width < 0) {
            directive.leftAlign = true;
            AddFlag(directive, '-');
            directive.width = directive.width == INT32_MIN ? INT32_MAX : -directive.width;
        }
    } else if (IsDigit(*p)) {
        directive.width = ReadNumber(p);
    }
    if (*p == u'.') {
        ++p;
        if (*p == u'*') {
            ++p;
            directive.precision = va_arg(args, int);
            if (directive.precision < 0) directive.precision = -1;
        } else {
            directive.precision = ReadNumber(p);
        }
    }
    switch (*p) {
        case u'h':
            ++p;
            directive.size = Size::Short;
            if (*p == u'h') {
                ++p;
                directive.size = Size::Char;
            }
            break;
        case u'l':
            ++p;
            directive.size = Size::Long;
            if (*p == u'l') {
                ++p;
                directive.size = Size::LongLong;
            }
            break;
        case u'j':
            ++p;
            directive.size = Size::Max;
            break;
        case u'z':
            ++p;
            directive.size = Size::SizeT;
            break;
        case u't':
            ++p;
            directive.size = Size::PtrDiff;
            break;
        case u'L':
            ++p;
            directive.size = Size::LongDouble;
            break;
        default:
            break;
    }
    if (*p == 0) return false;
    directive.conversion = *p++;
    return true;
}

void AppendConversion(std::u16string& out, const Directive& directive, va_list& args, const char16_t* start,
                      const char16_t* end) {
    switch (directive.conversion) {
        case u'd':
        case u'i':
            AppendSigned(out, directive, args);
            return;
        case u'u':
        case u'o':
        case u'x':
        case u'X':
            AppendUnsigned(out, directive, args);
            return;
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            AppendFloating(out, directive, args);
            return;
        case u'p':
            AppendNumber(out, directive, "", va_arg(args, void*));
            return;
        case u's':
            if (directive.size == Size::Short) {
                AppendNarrowText(out, directive, va_arg(args, const char*));
            } else {
                AppendWideText(out, directive, va_arg(args, const char16_t*));
            }
            return;
        case u'S':
            if (directive.size == Size::Long) {
                AppendWideText(out, directive, va_arg(args, const char16_t*));
            } else {
                AppendNarrowText(out, directive, va_arg(args, const char*));
            }
            return;
        case u'c':
        case u'C': {
            const int value = va_arg(args, int);
            const bool narrow =
                directive.conversion == u'C' ? directive.size != Size::Long : directive.size == Size::Short;
            std::u16string piece;
            if (narrow) {
                const char byte = static_cast<char>(value);
                piece = Utf8ToUtf16(std::string_view(&byte, 1));
            } else {
                piece.push_back(static_cast<char16_t>(value));
            }
            AppendPadded(out, piece, directive);
            return;
        }
        case u'n':
            (void)va_arg(args, void*);
            return;
        case u'%':
            out.push_back(u'%');
            return;
        default:
            out.append(start, end);
            return;
    }
}

}  // namespace

bool FormatWide(std::u16string& out, const char16_t* format, va_list args) {
    if (format == nullptr) return false;
    va_list own;
    va_copy(own, args);
    const char16_t* p = format;
    while (*p != 0) {
        if (*p != u'%') {
            out.push_back(*p++);
            continue;
        }
        const char16_t* start = p++;
        Directive directive;
        if (!ReadDirective(p, directive, own)) {
            out.append(start, p);
            break;
        }
        AppendConversion(out, directive, own, start, p);
    }
    va_end(own);
    return true;
}

}  // namespace tarvox
