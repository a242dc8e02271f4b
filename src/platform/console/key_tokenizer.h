#pragma once
// Cuts the bytes a terminal sends into tokens: control sequences, the
// terminal's own key sequences, strings it sends in reply, pasted text and
// characters. It knows bytes and time, never what a key means: the key
// decoder maps its tokens to key codes and mouse events.
#include <bitset>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelt::console {

struct KeyToken {
  enum class Kind {
    Byte,      // a byte below 0x80 on its own (value)
    Esc,       // ESC that starts nothing
    EscChar,   // ESC and the printable character `value`
    Sequence,  // the terminal's own sequence number `value`
    NulScan,   // NUL and a scan code (value)
    Csi,       // ESC [ params final
    LinuxF,    // ESC [ [ final
    X10Mouse,  // ESC [ M and the three bytes in params
    SgrMouse,  // ESC [ < params final
    Ss3,       // ESC O params final, params its digits
    Char,      // a UTF-8 character, its code point in value
    HighByte,  // a byte 0x80-0xFF that is a character of a single-byte terminal
    LineEnd,   // CR, LF or CR LF in a paste
  };
  Kind kind = Kind::Byte;
  char32_t value = 0;
  std::string params;
  char final_byte = 0;
  bool pasted = false;  // a character of a bracketed paste
  friend bool operator==(const KeyToken&, const KeyToken&) = default;
};

class KeyTokenizer {
 public:
  // The most parameter and intermediate bytes a control sequence may have:
  // a longer one is no token, and its rest is skipped as it comes, so that
  // each byte is looked at a bounded number of times.
  static constexpr std::size_t kMaxSequenceBytes = 64;
  // The most bytes of a string (OSC, DCS, APC, PM) kept until it ends or
  // goes quiet; a longer one is a terminal's, and its rest is skipped as it
  // comes.
  static constexpr std::size_t kMaxStringBytes = 1024;
  // How long an open mouse report (ESC [ < and its digits and semicolons)
  // and a bracketed paste wait for their rest. Nobody types ESC [ < by
  // hand, so what has begun so is the terminal's, cut by the link: a lost
  // TCP segment comes again after the retransmission timeout, 200 ms at
  // the least and doubling with each loss, more on a link far away. Any
  // byte that cannot continue the report ends it at once, so waiting this
  // long never holds typed keys back; it only decides when a report that
  // will never be finished is forgotten.
  static constexpr int kOpenReportWaitMs = 3000;

  // The terminal's own sequences, each beginning with ESC or NUL; a token
  // names one by its place here.
  KeyTokenizer(std::vector<std::string> sequences, int escape_delay_ms);

  int escape_delay_ms() const { return escape_delay_ms_; }
  // On a single-byte terminal: which bytes 0x80-0xFF are characters; the
  // others are the terminal's 8-bit controls (CSI, OSC, DCS, ...).
  void ReadHighBytesAs(const std::bitset<128>& characters) { high_chars_ = characters; }

  void Feed(std::string_view bytes, std::uint64_t now_ms);
  // The next token. Bytes that may still be the start of a longer one wait
  // for the rest, however long, until GiveUpIfQuiet gives them up.
  std::optional<KeyToken> Next();
  // Nothing more is readable at now_ms. If no byte has come for the escape
  // delay, a partial sequence is given up: its ESC is a token of its own and
  // the bytes after it are read afresh. The same holds for a string a
  // terminal sends (OSC, DCS, APC, PM) that has not ended: a terminal sends
  // one in a burst, a person types with pauses, so the bytes were typed. An
  // open mouse report and a paste wait kOpenReportWaitMs instead.
  void GiveUpIfQuiet(std::uint64_t now_ms);
  // Milliseconds until GiveUpIfQuiet would give up; nothing when no
  // sequence is pending.
  std::optional<int> MsUntilGiveUp(std::uint64_t now_ms) const;
  // Whether tokens already cut wait to be taken.
  bool has_token() const { return !tokens_.empty(); }
  bool idle() const { return pending_.size() == head_ && tokens_.empty(); }
  std::size_t buffered() const { return pending_.size() - head_; }
  void Discard();

 private:
  // What the bytes after a step are, until they end.
  enum class Skip {
    None,
    SequenceRest,  // the parameters and final byte of an overlong control sequence
    String,        // a string the terminal sends (OSC, DCS, APC, PM), up to BEL or ST
    Paste,         // pasted text, up to the end of the paste: characters, never keys
  };
  struct Step {
    std::size_t consumed = 0;  // 0: more bytes are needed
    std::optional<KeyToken> token;
    Skip then = Skip::None;
  };
  struct Skipped {
    std::size_t bytes = 0;
    bool ended = false;
  };
  bool TokenizeOne(bool give_up);
  std::uint64_t QuietLimitMs() const;
  std::string_view Undecoded() const { return std::string_view(pending_).substr(head_); }
  void Consume(std::size_t n);
  bool SkipBytes(bool give_up);
  static Skipped SequenceRest(std::string_view in);
  Skipped StringRest(std::string_view in, bool give_up) const;
  std::optional<std::size_t> StringTerminator(std::string_view in, std::size_t i) const;
  Step Tokenize(std::string_view in, bool give_up) const;
  Step OwnSequence(std::string_view in, bool give_up, bool& may_grow) const;
  Step Escape(std::string_view in, bool give_up) const;
  Step String(std::string_view in, bool give_up) const;
  Step Pasted(std::string_view in, bool give_up) const;
  static Step SgrMouse(std::string_view in, bool give_up);
  Step NulPrefixed(std::string_view in, bool give_up) const;
  static Step Csi(std::string_view in, bool give_up);
  static Step LinuxFunctionKey(std::string_view in, const Step& lone_esc);
  static Step X10Mouse(std::string_view in, const Step& lone_esc);
  static Step Ss3(std::string_view in, bool give_up);
  Step Utf8(std::string_view in, bool give_up) const;
  static Step DropMalformedUtf8(std::string_view in, std::size_t length, bool give_up);
  Step C1(std::string_view in, std::size_t prefix, char32_t control, bool give_up) const;
  bool IsC1Byte(unsigned char b) const;

  std::vector<std::string> sequences_;
  int escape_delay_ms_;
  // Whether the terminal sends keys as NUL and a scan code (ANSI.SYS).
  bool nul_prefixed_keys_ = false;
  std::optional<std::bitset<128>> high_chars_;
  std::string pending_;
  std::size_t head_ = 0;  // pending_ before this has been tokenized
  Skip skip_ = Skip::None;
  // When the last byte came in; every pending byte came then or before.
  std::uint64_t last_byte_ms_ = 0;
  // Tokens of bytes already cut, before anything still pending.
  std::deque<KeyToken> tokens_;
};

}  // namespace quelt::console
