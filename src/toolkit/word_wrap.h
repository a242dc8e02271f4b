#pragma once
// The word-wrap rule of the text area, over a fixed number of lines that each
// hold at most `width` characters once the rule has run. For a line L and the
// line N after it:
//  1. L longer than width is cut after the last space within its first width
//     characters (the space stays on L), or after character `width` when it
//     has none; the cut-off text goes in front of N, into a newly inserted
//     line when N is empty (the last line's text is lost).
//  2. Otherwise a non-empty L takes from the front of N while it fits: N's
//     leading spaces one at a time, then whole words each with the one space
//     after it. A fully taken N is removed (the lines below move up, the last
//     line becomes empty) and the taking goes on. An empty N gives nothing:
//     empty lines separate paragraphs.
//  3. An empty L stays as it is.
// Text that would go beyond the last line, or beyond `width` on it, is dropped:
// the last line is cut after character `width`, never at a space, so an
// overflow costs only the characters beyond the width, not the word they
// fall in.
//
// A line that does not end with a space and takes a word from the next line
// gets one space between the two, so they never run together; that space
// counts against the width: the word is taken only when the space, the word
// and the space after it all fit. Cut-off text, by the rule or by a line
// break, goes directly in front of the next line: nothing is added, so a
// text without spaces loses at most what falls off the last line.
//
// The functions never change the number of lines, and they keep a position
// (the cursor) on the character it stood on, wherever that character moves.
#include <string>
#include <string_view>
#include <vector>

namespace quelt::toolkit {

// A line and a column, both counted from 0. A column equal to the line's
// length stands one past its end.
struct TextPos {
  int line = 0;
  int col = 0;
  friend bool operator==(const TextPos&, const TextPos&) = default;
};

// 1 when `front` followed directly by `back` would join two words, else 0.
int SeparatorBetween(std::string_view front, std::string_view back);

// The reflow of a text as it is opened: the rule for every line but the last,
// from the top down, each as the step before left it; then the last line cut
// to width.
void ReflowOnOpening(std::vector<std::string>& lines, int width, TextPos* cursor = nullptr);

// The reflow after an edit of line `changed`: the rule from that line down to
// the end of its paragraph (the next empty line), stopping sooner once text
// cut off a line fits into the line after it. With `from_line_above`, it
// starts at the line above when that one belongs to the same paragraph (is
// not empty), so a shortened line can give words back to it.
void ReflowAfterEdit(std::vector<std::string>& lines, int changed, int width, TextPos* cursor = nullptr,
                     bool from_line_above = false);

// Breaks a line at `at`: the text from there to the line's end is cut off, a
// new empty line goes in after the line (the last line's text is lost), the
// cut-off text goes in front of the line after the new one, and the reflow
// runs from that line, so before an empty line the cut-off text takes the
// paragraph below up into it. Returns the start of the line with the cut-off
// text, two lines down. With
// fewer than two lines below `at`, nothing changes and `at` is returned.
TextPos BreakLine(std::vector<std::string>& lines, TextPos at, int width);

}  // namespace quelt::toolkit
