#include "foundation/wide_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/utf_convert.h"

namespace tarvox {
namespace {

enum class Size { None, Char, Short, Long, LongLong, Max, SizeT, PtrDiff, LongDouble };

struct Spec {
  std::string flags;      // each flag once
  int width = -1;         // -1: none
  int precision = -1;     // -1: none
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

void AppendPadded(std::u16string& out, const std::u16string& piece, const Spec& spec) {
  const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
  const std::size_t padding = piece.size() < width ? width - piece.size() : 0;
  if (!spec.leftAlign) Pad(out, padding);
  out += piece;
  if (spec.leftAlign) Pad(out, padding);
}

// The C library formats one numeric conversion; its output is ASCII. The format is rebuilt
// from the parsed parts, each flag once, so it always fits its small buffer.
template <class T>
void AppendNumber(std::u16string& out, const Spec& spec, const char* lengthText, T value) {
  char format[64];
  int used = std::snprintf(format, sizeof(format), "%%%s", spec.flags.c_str());
  if (spec.width >= 0) {
    used += std::snprintf(format + used, sizeof(format) - static_cast<std::size_t>(used), "%d", spec.width);
  }
  if (spec.precision >= 0) {
    used += std::snprintf(format + used, sizeof(format) - static_cast<std::size_t>(used), ".%d",
                          spec.precision);
  }
  std::snprintf(format + used, sizeof(format) - static_cast<std::size_t>(used), "%s%c", lengthText,
                static_cast<char>(spec.conversion));
  const int n = std::snprintf(nullptr, 0, format, value);
  if (n <= 0) return;
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, value);
  AppendAscii(out, text.data(), static_cast<std::size_t>(n));
}

void AppendSigned(std::u16string& out, const Spec& spec, va_list& args) {
  switch (spec.size) {
    case Size::Char: AppendNumber(out, spec, "hh", static_cast<signed char>(va_arg(args, int))); break;
    case Size::Short: AppendNumber(out, spec, "h", static_cast<short>(va_arg(args, int))); break;
    case Size::Long: AppendNumber(out, spec, "l", va_arg(args, long)); break;
    case Size::LongLong: AppendNumber(out, spec, "ll", va_arg(args, long long)); break;
    case Size::Max: AppendNumber(out, spec, "j", va_arg(args, std::intmax_t)); break;
    case Size::SizeT: AppendNumber(out, spec, "z", va_arg(args, std::ptrdiff_t)); break;
    case Size::PtrDiff: AppendNumber(out, spec, "t", va_arg(args, std::ptrdiff_t)); break;
    default: AppendNumber(out, spec, "", va_arg(args, int)); break;
  }
}

void AppendUnsigned(std::u16string& out, const Spec& spec, va_list& args) {
  switch (spec.size) {
    case Size::Char: AppendNumber(out, spec, "hh", static_cast<unsigned char>(va_arg(args, unsigned))); break;
    case Size::Short: AppendNumber(out, spec, "h", static_cast<unsigned short>(va_arg(args, unsigned))); break;
    case Size::Long: AppendNumber(out, spec, "l", va_arg(args, unsigned long)); break;
    case Size::LongLong: AppendNumber(out, spec, "ll", va_arg(args, unsigned long long)); break;
    case Size::Max: AppendNumber(out, spec, "j", va_arg(args, std::uintmax_t)); break;
    case Size::SizeT: AppendNumber(out, spec, "z", va_arg(args, std::size_t)); break;
    case Size::PtrDiff: AppendNumber(out, spec, "", static_cast<unsigned long long>(va_arg(args, std::ptrdiff_t))); break;
    default: AppendNumber(out, spec, "", va_arg(args, unsigned)); break;
  }
}

void AppendFloating(std::u16string& out, const Spec& spec, va_list& args) {
  if (spec.size == Size::LongDouble) {
    AppendNumber(out, spec, "L", va_arg(args, long double));
  } else {
    AppendNumber(out, spec, "", va_arg(args, double));
  }
}

void AppendWideText(std::u16string& out, const Spec& spec, const char16_t* text) {
  if (text == nullptr) text = u"(null)";
  std::size_t units = Utf16Length(text);
  if (spec.precision >= 0 && units > static_cast<std::size_t>(spec.precision)) {
    units = static_cast<std::size_t>(spec.precision);
  }
  AppendPadded(out, std::u16string(text, units), spec);
}

void AppendNarrowText(std::u16string& out, const Spec& spec, const char* text) {
  if (text == nullptr) text = "(null)";
  std::size_t bytes = std::strlen(text);
  if (spec.precision >= 0 && bytes > static_cast<std::size_t>(spec.precision)) {
    bytes = static_cast<std::size_t>(spec.precision);
  }
  AppendPadded(out, Utf8ToUtf16(std::string_view(text, bytes)), spec);
}

void AddFlag(Spec& spec, char flag) {
  if (spec.flags.find(flag) == std::string::npos) spec.flags.push_back(flag);
}

// Reads one conversion after its '%'; false when the text ends inside it.
bool ReadSpec(const char16_t*& p, Spec& spec, va_list& args) {
  while (IsFlag(*p)) {
    if (*p == u'-') spec.leftAlign = true;
    AddFlag(spec, static_cast<char>(*p));
    ++p;
  }
  if (*p == u'*') {
    ++p;
    spec.width = va_arg(args, int);
    if (spec.width < 0) {
      spec.leftAlign = true;
      AddFlag(spec, '-');
      spec.width = spec.width == INT32_MIN ? INT32_MAX : -spec.width;
    }
  } else if (IsDigit(*p)) {
    spec.width = ReadNumber(p);
  }
  if (*p == u'.') {
    ++p;
    if (*p == u'*') {
      ++p;
      spec.precision = va_arg(args, int);
      if (spec.precision < 0) spec.precision = -1;
    } else {
      spec.precision = ReadNumber(p);
    }
  }
  switch (*p) {
    case u'h':
      ++p;
      spec.size = Size::Short;
      if (*p == u'h') {
        ++p;
        spec.size = Size::Char;
      }
      break;
    case u'l':
      ++p;
      spec.size = Size::Long;
      if (*p == u'l') {
        ++p;
        spec.size = Size::LongLong;
      }
      break;
    case u'j': ++p; spec.size = Size::Max; break;
    case u'z': ++p; spec.size = Size::SizeT; break;
    case u't': ++p; spec.size = Size::PtrDiff; break;
    case u'L': ++p; spec.size = Size::LongDouble; break;
    default: break;
  }
  if (*p == 0) return false;
  spec.conversion = *p++;
  return true;
}

void AppendConversion(std::u16string& out, const Spec& spec, va_list& args,
                      const char16_t* start, const char16_t* end) {
  switch (spec.conversion) {
    case u'd':
    case u'i': AppendSigned(out, spec, args); return;
    case u'u':
    case u'o':
    case u'x':
    case u'X': AppendUnsigned(out, spec, args); return;
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G':
    case u'a':
    case u'A': AppendFloating(out, spec, args); return;
    case u'p': AppendNumber(out, spec, "", va_arg(args, void*)); return;
    case u's':
      if (spec.size == Size::Short) {
        AppendNarrowText(out, spec, va_arg(args, const char*));
      } else {
        AppendWideText(out, spec, va_arg(args, const char16_t*));
      }
      return;
    case u'S':
      if (spec.size == Size::Long) {
        AppendWideText(out, spec, va_arg(args, const char16_t*));
      } else {
        AppendNarrowText(out, spec, va_arg(args, const char*));
      }
      return;
    case u'c':
    case u'C': {
      const int value = va_arg(args, int);
      const bool narrow = spec.conversion == u'C' ? spec.size != Size::Long : spec.size == Size::Short;
      std::u16string piece;
      if (narrow) {
        const char byte = static_cast<char>(value);
        piece = Utf8ToUtf16(std::string_view(&byte, 1));
      } else {
        piece.push_back(static_cast<char16_t>(value));
      }
      AppendPadded(out, piece, spec);
      return;
    }
    case u'n': (void)va_arg(args, void*); return;
    case u'%': out.push_back(u'%'); return;
    default: out.append(start, end); return;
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
    Spec spec;
    if (!ReadSpec(p, spec, own)) {
      out.append(start, p);
      break;
    }
    AppendConversion(out, spec, own, start, p);
  }
  va_end(own);
  return true;
}

}  // namespace tarvox
