#pragma once
// A pop-up menu in a window centred on the screen: rows with "~"-marked
// hotkey letters, separator rows, a message line for the highlighted row, and
// keys and mouse to choose. Run() returns the number of the chosen row.
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/screen_writer.h"
#include "toolkit/toolkit.h"

namespace quelt::toolkit {

struct MenuColours {
  std::uint8_t hotkey_highlighted = 30;
  std::uint8_t text_highlighted = 127;
  std::uint8_t hotkey = 31;
  std::uint8_t text = 18;
  std::uint8_t disabled = 28;
  std::uint8_t frame = 23;
  std::uint8_t title = 30;
  std::uint8_t close_mark = 27;
};

class PopupMenu {
 public:
  explicit PopupMenu(Toolkit& tk) : tk_(tk) {}

  // A row; "-" as its text makes it a separator that cannot be chosen.
  void AddRow(std::string text);
  // Row numbers count from 1.
  void SetHotkey(int row, int key_code);
  void SetMessage(int row, std::string message);
  void SetMessagePosition(int col, int row) {
    message_col_ = col;
    message_row_ = row;
  }
  // In the order highlighted hotkey, highlighted text, hotkey, text, disabled.
  void SetColours(std::uint8_t hot_hi, std::uint8_t text_hi, std::uint8_t hot, std::uint8_t text,
                  std::uint8_t disabled);
  void SetFrame(int style, std::string title) {
    frame_style_ = style;
    title_ = std::move(title);
  }
  void SetInitialRow(int row) { initial_row_ = row; }
  // When ESC ends the menu, Run() returns 0 for it.
  void SetEscEnds(bool on) { esc_ends_ = on; }

  // Shows the menu, waits for a choice, closes it (the message erased, the
  // screen, cursor and pointer put back) and returns the chosen row.
  int Run();

  // The frame the menu takes on the current screen.
  Rect Frame() const;
  int highlighted() const { return highlighted_; }

 private:
  struct Row {
    std::string text;
    int hotkey = 0;
    std::string message;
    bool separator = false;
  };
  int ShownWidth() const;
  bool Selectable(int row) const;
  int Step(int from, int delta) const;
  int RowAt(int col, int row) const;
  // The selectable row whose hotkey is this plain key (any case), or 0.
  int HotkeyRow(int code) const;
  void DrawRow(int row, bool highlighted);
  void Highlight(int row);
  void EraseMessage();
  void Draw();

  Toolkit& tk_;
  std::vector<Row> rows_;
  int message_col_ = 1, message_row_ = 1;
  MenuColours colours_;
  int frame_style_ = 1;
  std::string title_;
  int initial_row_ = 1;
  bool esc_ends_ = true;
  int highlighted_ = 1;
};

// The length of a row text as shown, without its "~" marks.
int ShownLength(const std::string& text);

}  // namespace quelt::toolkit
