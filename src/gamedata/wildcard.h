// Wildcard matching of names against search patterns.
#pragma once

namespace tarvox {

// Whether the whole `text` matches the whole `pattern`, character by character on decoded
// UTF-8 (an invalid sequence counts as U+FFFD on either side):
//   '?'  any one character          '#'  one digit 0-9
//   '*'  any run of characters; a '*' that is not the last pattern character fails at the end
//        of the text, so "**" needs at least one character while "*" matches the empty text
//   any other character matches itself, 'A'-'Z' and 'a'-'z' without regard to case.
// Runs in time proportional to text length times pattern length and constant stack, whatever
// the pattern holds.
bool MatchWildcard(const char* text, const char* pattern);

// MatchWildcard with the pattern looked over once, for matching many names against it. The
// pattern's text must outlive it.
class WildcardPattern {
  public:
    explicit WildcardPattern(const char* pattern);
    bool Matches(const char* text) const;

  private:
    const char* pattern_;
    const char* coreEnd_;         // where the run of '*' that ends the pattern starts
    unsigned trailingStars_ = 0;  // how many '*' that run holds
};

}  // namespace tarvox
