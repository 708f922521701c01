/*
 * Predicts, from a script of reads, how the entry of two 2x2 matrices, their product and the
 * closing pause turn out. run_dialogue gives one InputRecords to up to eight one-integer
 * statements and then to the pause. Each statement pulls bytes through next(), which fetches a
 * record when the held one is used up, and converts the text it collects. The read position lives
 * in InputRecords, so how one statement finishes its record decides where the next begins. Errors
 * travel as Stop and become outcome fields in run_dialogue.
 */
#include "syntax_model.h"

#include <algorithm>
#include <utility>

namespace model {
namespace {

constexpr std::uint8_t cr = '\r';
constexpr std::uint8_t lf = '\n';
constexpr std::uint8_t ctrl_z = 0x1A;
constexpr std::int64_t signed_limit = 2147483647;
constexpr std::int64_t unsigned_limit = 4294967295;
constexpr std::int32_t record_size = 132;
constexpr std::int32_t reply_size = 128;
constexpr std::size_t quoted_keep = 4;  // the bytes of a 32-bit item

// The value of a digit in any radix up to 36; 99 for a byte that is no digit.
int digit_of(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// The 32-bit two's-complement pattern of +magnitude or -magnitude.
std::int32_t as_int32(std::int64_t magnitude, bool negative) {
  // Negating in 64 bits cannot overflow, and the mask keeps the low 32: -16#FFFFFFFF negates
  // 4294967295 and comes out as 1.
  std::int64_t signed_value = negative ? -magnitude : magnitude;
  std::uint32_t pattern = static_cast<std::uint32_t>(signed_value & 0xFFFFFFFF);
  return static_cast<std::int32_t>(pattern);
}

TextValue based_digits(const std::string& digits, std::int64_t radix, bool negative) {
  // Both #FF and 0#FF arrive with radix 0 and are read as hexadecimal, giving 255.
  if (radix == 0) radix = 16;
  if (radix < 2 || radix > 36) return {0, TextStatus::BadRadix};
  // Other radixes may fill all 32 bits, so 16#FFFFFFFF gives -1 while 10#4294967295 overflows.
  const std::int64_t limit = radix == 10 ? signed_limit : unsigned_limit;
  std::int64_t value = 0;
  for (std::uint8_t c : digits) {
    if (c == '#') return {0, TextStatus::MultipleRadix};
    int digit = digit_of(c);
    // Non-digits score 99, above the highest radix, so a Ctrl+Z here is a bad digit although it
    // ends a plain decimal number.
    if (digit >= radix) return {0, TextStatus::BadDigit};
    value = value * radix + digit;
    if (value > limit) return {0, TextStatus::Overflow};
  }
  return {as_int32(value, negative), TextStatus::Ok};
}

}  // namespace

TextValue convert_integer_text(const std::string& whole) {
  // A zero byte ends the text wherever it stands.
  const std::string text = whole.substr(0, whole.find('\0'));
  // Matched as a whole because the magnitude 2147483648 exceeds the limit below before its sign is
  // applied; -02147483648 therefore overflows.
  if (text == "-2147483648") return {static_cast<std::int32_t>(-signed_limit - 1), TextStatus::Ok};
  std::size_t at = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    at = 1;
  }
  std::int64_t value = 0;
  for (; at < text.size(); ++at) {
    std::uint8_t c = static_cast<std::uint8_t>(text[at]);
    if (c == ctrl_z) break;  // the number ends; the rest is ignored
    if (c == '#') return based_digits(text.substr(at + 1), value, negative);
    if (c < '0' || c > '9') return {0, TextStatus::BadDigit};
    value = value * 10 + (c - '0');
    if (value > signed_limit) return {0, TextStatus::Overflow};
  }
  // Empty text or a lone sign reaches this with 0 and succeeds.
  return {as_int32(value, negative), TextStatus::Ok};
}

int error_number_of(TextStatus status) {
  switch (status) {
    case TextStatus::Ok: return 0;
    case TextStatus::Overflow: return 6100;
    case TextStatus::BadDigit: return 6101;
    case TextStatus::MultipleRadix: return 6302;
    case TextStatus::BadRadix: return 6303;
  }
  return -1;
}

std::int32_t InputRecords::request(std::int32_t capacity, std::string& delivered) {
  delivered.clear();
  for (;;) {
    requests_.push_back(capacity);
    if (script_.empty()) return 0;
    Step& step = script_.front();
    if (step.kind == Step::Kind::Aborted) {
      script_.pop_front();
      continue;
    }
    if (step.kind != Step::Kind::Bytes) {
      std::int32_t result = step.kind == Step::Kind::EndOfFile ? 0 : -1;
      script_.pop_front();
      return result;
    }
    // With 200 scripted bytes and a capacity of 132, this call gets 132 and the other 68 stay at
    // the front of the script.
    delivered = step.bytes.substr(0, static_cast<std::size_t>(capacity));
    step.bytes.erase(0, delivered.size());
    if (step.bytes.empty()) script_.pop_front();
    return static_cast<std::int32_t>(delivered.size());
  }
}

void InputRecords::drop_rest_of_line(const std::string& got, std::int32_t capacity) {
  if (got.size() != static_cast<std::size_t>(capacity) || static_cast<std::uint8_t>(got.back()) == lf) return;
  std::string rest;
  while (request(record_size, rest) > 0 && static_cast<std::uint8_t>(rest.back()) != lf) {
  }
}

// The Ctrl+Z test looks at the third-last byte, where it stands when CR and LF follow it. On a
// failure n is -1, so bytes gathered earlier are not tested.
std::int32_t InputRecords::read_delivered(std::string& got, bool& end_of_file) {
  if (source_ == Source::Pipe) return next_line_of_pipe(got, end_of_file);
  std::int32_t n = request(record_size, got);
  // From a file, short reads are gathered until the line ends, the record is
  // full or a read brings nothing; a failed one fails the whole record.
  while (source_ == Source::File && n > 0 && n < record_size && static_cast<std::uint8_t>(got.back()) != lf) {
    std::string more;
    const std::int32_t m = request(record_size - n, more);
    if (m < 0) n = -1;
    if (m <= 0) break;
    got += more;
    n += m;
  }
  // Only the bytes the read delivered count here, never an added line end.
  end_of_file = n >= 3 && static_cast<std::uint8_t>(got[static_cast<std::size_t>(n - 3)]) == ctrl_z;
  return n;
}

std::int32_t InputRecords::next_line_of_pipe(std::string& got, bool& end_of_file) {
  bool line_ended = false;
  for (;;) {
    std::size_t take = std::min(waiting_.size(), static_cast<std::size_t>(record_size) - got.size());
    const std::size_t lf_at = waiting_.find(static_cast<char>(lf));
    // find gives npos without an LF, which fails this test, as does an LF beyond the room left. A
    // 136-byte line thus becomes a record of 132 bytes and one of 4.
    if (lf_at < take) {
      take = lf_at + 1;
      line_ended = true;
    }
    got += waiting_.substr(0, take);
    waiting_.erase(0, take);
    if (line_ended || got.size() == static_cast<std::size_t>(record_size)) break;
    // request overwrites waiting_, which is empty here: had any byte been left over, the record
    // would have been full or its line ended.
    const std::int32_t n = request(record_size, waiting_);
    if (n < 0) return -1;
    if (n == 0) {
      line_ended = true;  // the end of the input ends the last line
      break;
    }
  }
  // Pieces of a long line are joined so that the Ctrl+Z test sees the line's real end, even when
  // its last three bytes fall in two records.
  line_ += got;
  if (line_ended) {
    // The line's third-last byte, counting its LF, if it has one.
    end_of_file = line_.size() >= 3 && static_cast<std::uint8_t>(line_[line_.size() - 3]) == ctrl_z;
    line_.clear();
  }
  return static_cast<std::int32_t>(got.size());
}

std::uint8_t InputRecords::read_record() {
  // Judged from the old record, before record_ is replaced below. When such a line meets the end
  // of the input, the next record is a lone LF instead of error 6501, unless Ctrl+Z marks the
  // line.
  const bool line_goes_on = !console() && holding_ && record_.size() == static_cast<std::size_t>(record_size) &&
                            static_cast<std::uint8_t>(record_.back()) != lf;
  std::string got;
  bool end_of_file = false;
  const std::int32_t n = read_delivered(got, end_of_file);
  // The end of the input ends the line of a full record without an LF.
  if (n == 0 && !line_goes_on) throw Stop{6501};
  if (n < 0) throw Stop{6500};
  const bool ends_in_lf = n > 0 && static_cast<std::uint8_t>(got.back()) == lf;
  if (n == record_size && !ends_in_lf && console()) {
    drop_rest_of_line(got, record_size);
    throw Stop{6407};
  }
  if (end_of_file) throw Stop{6501};
  record_ = got;
  // The added LF means record_ is never empty, so its first byte can be read even when n is 0. A
  // full redirected record stays without one, and its line goes on in the next.
  if (n < record_size && !ends_in_lf) record_.push_back(static_cast<char>(lf));
  holding_ = true;
  at_ = 1;
  return static_cast<std::uint8_t>(record_[0]);
}

std::uint8_t InputRecords::next() {
  if (!holding_ || at_ >= record_.size()) return read_record();
  return static_cast<std::uint8_t>(record_[at_++]);
}

// Valid once, straight after next(), which leaves at_ at 1 or more even when it fetched a new
// record.
void InputRecords::give_back() { at_ -= 1; }

void InputRecords::finish_record() {
  if (!console()) {
    while (next() != lf) {
    }
    return;
  }
  // A console statement that took nothing still consumes one line.
  if (!holding_) read_record();
  holding_ = false;
  at_ = 0;
}

void InputRecords::drop_shared_buffer() {
  holding_ = false;
  at_ = 0;
}

namespace {

enum class Form { Plain, Parenthesised, Quoted };

// One input statement with a single integer item.
class Statement {
 public:
  explicit Statement(InputRecords& input) : input_(input) {}

  StatementOutcome run() {
    separator_ = ',';
    repeat_left_ = 0;
    ended_by_record_end_ = false;
    StatementOutcome outcome;
    // The item is the statement's first: neither an earlier slash nor a
    // repeat count can stand before it, so its value is always scanned.
    scan();
    outcome = convert();
    // If a line end ended the value, scan() has finished that record already; doing it again would
    // swallow the next line.
    if (!ended_by_record_end_) input_.finish_record();
    return outcome;
  }

 private:
  bool value_pending() const { return !text_.empty() || repeat_left_ > 0; }
  // Blanks before a value are skipped, and blanks in parentheses are dropped. After 2* one repeat
  // is pending, so a blank ends a null value.
  bool blank_ends_value() const { return value_pending() && form_ != Form::Parenthesised; }

  void keep_quoted(std::uint8_t c) {
    if (quoted_kept_ == quoted_keep) return;
    text_.push_back(static_cast<char>(c));
    quoted_kept_ += 1;
  }

  void repeat_count() {
    if (repeat_left_ > 0) throw Stop{6503};
    TextValue count = convert_integer_text(text_);
    if (count.status != TextStatus::Ok) throw Stop{error_number_of(count.status)};
    // Catches a bare * as well, since empty text converts to 0.
    if (count.value < 1) throw Stop{6502};
    repeat_left_ = count.value - 1;
    text_.clear();
  }

  void scan() {
    text_.clear();
    form_ = Form::Plain;
    quoted_kept_ = 0;
    ended_by_record_end_ = false;
    for (;;) {
      const std::uint8_t c = input_.next();
      if (c == cr || c == lf) {
        // Given back so that, on redirected input, finish_record() finds this line's own LF;
        // otherwise it would read on through the next line.
        input_.give_back();
        input_.finish_record();
        if (form_ == Form::Quoted) {
          input_.next();  // the next record's first byte is lost
          continue;
        }
        if (blank_ends_value()) {
          separator_ = ' ';
          ended_by_record_end_ = true;
          return;
        }
        continue;
      }
      if (form_ == Form::Quoted) {
        if (c != quote_) {
          keep_quoted(c);
          continue;
        }
        const std::uint8_t after = input_.next();
        // A doubled quote stands for one quote byte; any other byte ends the value.
        if (after == quote_) {
          keep_quoted(c);
          continue;
        }
        separator_ = after;
        if (after == lf) input_.give_back();
        return;
      }
      // In the cases below, continue drops the byte, return ends the value, and break keeps the
      // byte as text: the comma in (1,2) is kept, and so is the parenthesis in 1(2, which then
      // fails conversion.
      switch (c) {
        case ' ':
        case '\t':
          if (blank_ends_value()) {
            separator_ = ' ';
            return;
          }
          continue;
        case '*': repeat_count(); continue;
        case '/': separator_ = '/'; return;
        case ',':
          if (text_.empty() && separator_ == ' ' && repeat_left_ == 0) {
            separator_ = ',';
            continue;
          }
          if (form_ == Form::Parenthesised) break;
          separator_ = ',';
          return;
        case '(':
          if (!text_.empty()) break;
          form_ = Form::Parenthesised;
          continue;
        case ')':
          if (form_ != Form::Parenthesised) break;
          separator_ = ' ';
          return;
        case '\'':
        case '"':
          if (!text_.empty()) break;
          form_ = Form::Quoted;
          quote_ = c;
          separator_ = c;
          continue;
        default: break;
      }
      text_.push_back(static_cast<char>(c));
    }
  }

  StatementOutcome convert() const {
    // Tested before the form, so '' and () are null values, not error 6504.
    if (text_.empty()) return {};  // a null value
    if (form_ != Form::Plain) throw Stop{6504};
    TextValue result = convert_integer_text(text_);
    if (result.status != TextStatus::Ok) throw Stop{error_number_of(result.status)};
    return {true, result.value};
  }

  InputRecords& input_;
  std::uint8_t separator_ = ',';
  std::int32_t repeat_left_ = 0;
  bool ended_by_record_end_ = false;
  std::string text_;
  Form form_ = Form::Plain;
  std::uint8_t quote_ = 0;
  std::size_t quoted_kept_ = 0;
};

std::int32_t wrap_sum_of_products(std::int32_t a1, std::int32_t b1, std::int32_t a2, std::int32_t b2) {
  // Unsigned addition wraps where signed would overflow: four operands of -2147483648 give two
  // products of 2^62, whose sum 2^63 has 0 in its low 32 bits.
  std::uint64_t sum = static_cast<std::uint64_t>(static_cast<std::int64_t>(a1) * b1) +
                      static_cast<std::uint64_t>(static_cast<std::int64_t>(a2) * b2);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum & 0xFFFFFFFF));
}

// A console reply is one read with its last two bytes cut, so dir with CR LF counts 5 and leaves
// 3; a failed read gives an empty reply. Redirected input goes through next(), where a failure or
// the end throws Stop.
std::string pause_reply(InputRecords& input) {
  std::string reply;
  if (input.console()) {
    std::string got;
    std::int32_t n = input.request(reply_size, got);
    input.drop_rest_of_line(got, reply_size);
    if (n >= 3) reply = got.substr(0, static_cast<std::size_t>(n - 2));
    return reply;
  }
  for (;;) {
    std::uint8_t c = input.next();
    if (c == lf) break;
    if (c == cr) {
      input.next();
      break;
    }
    if (reply.size() < static_cast<std::size_t>(reply_size)) reply.push_back(static_cast<char>(c));
  }
  return reply;
}

}  // namespace

StatementOutcome read_one_integer(InputRecords& input) { return Statement(input).run(); }

DialogueOutcome run_dialogue(std::deque<Step> script, Source stdin_source, bool stdout_is_console) {
  const bool stdin_is_console = stdin_source == Source::Console;
  DialogueOutcome outcome;
  InputRecords input(std::move(script), stdin_source);
  // Elements in the order of the prompts: (1,1), (1,2), (2,1), (2,2).
  std::int32_t a[2][2] = {};
  std::int32_t b[2][2] = {};
  try {
    for (auto* matrix : {&a, &b}) {
      outcome.matrix_held = true;
      for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
          outcome.statements_begun += 1;
          // The prompt's record sits in the buffer shared with output; it is no input.
          if (stdin_is_console && stdout_is_console) input.drop_shared_buffer();
          StatementOutcome element = read_one_integer(input);
          // A null value leaves the element at its initial 0.
          if (element.stored) (*matrix)[i][j] = element.value;
        }
      }
      outcome.matrix_held = false;
    }
  } catch (const Stop& stop) {
    outcome.status = 1;
    outcome.error = stop.number;
    outcome.error_names_read = true;
    outcome.requests = input.requests();
    return outcome;
  }
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) outcome.product[i][j] = wrap_sum_of_products(a[i][0], b[0][j], a[i][1], b[1][j]);
  }
  try {
    // The two-byte minimum applies after trimming blanks but before the cut at a zero byte, so x
    // alone runs nothing.
    std::string reply = pause_reply(input);
    while (!reply.empty() && (reply.back() == ' ' || reply.back() == '\t')) reply.pop_back();
    // The command goes out as a zero-terminated text.
    if (reply.size() >= 2) outcome.command = reply.substr(0, reply.find('\0'));
  } catch (const Stop& stop) {
    outcome.status = 1;
    outcome.error = stop.number;
    outcome.error_names_read = false;  // the pause runs after the last output statement
  }
  outcome.requests = input.requests();
  return outcome;
}

}  // namespace model
