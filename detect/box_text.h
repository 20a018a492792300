#pragma once
// Box texts made from the tables' names at compile time: words fill lines
// no wider than the configuration box's widest fixed line, a phrase moves
// to the next line whole, and the module holds only the finished text.

#include <cstddef>

namespace pxps {

// Writes a text into `capacity` characters, or with capacity 0 only
// measures it.
template <std::size_t capacity>
class BoxText {
 public:
  // As wide as the widest line of the configuration box's own text.
  static constexpr std::size_t kWidth = 58;

  // Blanks in text may break the line; a line break breaks it.
  constexpr BoxText& text(const char* text) {
    for (; *text; ++text) {
      if (*text == '\n') {
        lineBreak();
      } else if (*text == ' ' && !inPhrase_) {
        placeWord();
        blankBefore_ = true;
      } else {
        word_[wordLength_++] = *text;
      }
    }
    return *this;
  }
  // Between these, blanks break no line: the phrase goes whole.
  constexpr BoxText& phrase() {
    inPhrase_ = true;
    return *this;
  }
  constexpr BoxText& endPhrase() {
    inPhrase_ = false;
    return *this;
  }
  constexpr BoxText& lineBreak() {
    placeWord();
    put('\n');
    lineLength_ = 0;
    blankBefore_ = false;
    return *this;
  }
  // Goes on as if the line so far held `column` characters, written
  // elsewhere.
  constexpr BoxText& atColumn(std::size_t column) {
    placeWord();
    lineLength_ = column;
    blankBefore_ = false;
    return *this;
  }
  // Ends the text written so far, for a piece that starts after it.
  constexpr std::size_t endPiece() {
    placeWord();
    put('\0');
    return size_;
  }

  constexpr std::size_t size() const { return size_; }
  constexpr char operator[](std::size_t offset) const { return chars_[offset]; }

 private:
  constexpr void put(char c) {
    if (size_ < capacity) chars_[size_] = c;
    ++size_;
  }

  constexpr void placeWord() {
    if (wordLength_ == 0) return;
    if (blankBefore_ && lineLength_ > 0) {
      if (lineLength_ + 1 + wordLength_ > kWidth) {
        put('\n');
        lineLength_ = 0;
      } else {
        put(' ');
        ++lineLength_;
      }
    }
    for (std::size_t i = 0; i < wordLength_; ++i) put(word_[i]);
    lineLength_ += wordLength_;
    wordLength_ = 0;
    blankBefore_ = false;
  }

  char chars_[capacity + 1] = {};
  std::size_t size_ = 0;
  std::size_t lineLength_ = 0;
  char word_[kWidth * 2] = {};
  std::size_t wordLength_ = 0;
  bool blankBefore_ = false;
  bool inPhrase_ = false;
};

// "A, B and C", item by item: `last` (" and ", " or ") before the last of
// `count` items, a comma before the others.
template <class Text>
constexpr void listItem(Text& text, std::size_t index, std::size_t count,
                        const char* last) {
  if (index > 0) text.text(index + 1 == count ? last : ", ");
}

}  // namespace pxps
