#include "line_rules.h"

#include "expected_bytes.h"

namespace matris_test {
namespace {

const std::string crlf = "\r\n";

// Writes the dialogue's events in order; stops at the bad element.
class DialogueModel {
 public:
  DialogueModel(Units units, int bad_element) : shared_(units == Units::Shared), bad_element_(bad_element) {}

  std::vector<LineEvent> run() {
    for (const std::string& row : kBannerRows) record(row);
    if (!matrix(kFirstMatrixHeading) || !matrix(kSecondMatrixHeading)) return finish();
    record("");
    record(kProductTitle);
    record(kReferenceRow1);
    record(kReferenceRow2);
    if (open_) add(Part::PauseLineEnd, crlf);
    add(Part::PauseLine, kPauseText + crlf);
    add(Part::ReplyRead, "");
    return finish();
  }

 private:
  void add(Part part, const std::string& bytes) { events_.push_back({part, bytes, open_}); }

  void record(const std::string& text) {
    const bool open_before = open_;
    if (open_) add(Part::LeadingLineEnd, crlf);
    // A record of the blank alone has an empty text: no request is made for it.
    if (!text.empty()) events_.push_back({Part::RecordText, text, open_before});
    open_ = true;
  }

  // The matrix's empty line, heading and elements; false at the bad element.
  bool matrix(const std::string& heading) {
    record("");
    record(heading);
    for (int i = 1; i <= 2; ++i) {
      for (int j = 1; j <= 2; ++j) {
        record(prompt(i, j));
        if (shared_ && open_) add(Part::InputLineEnd, crlf);
        add(Part::ElementRead, "");
        if (shared_) open_ = false;  // the statement's record ended the line
        if (++elements_ == bad_element_) {
          add(Part::Report, "");
          return false;
        }
      }
    }
    return true;
  }

  std::vector<LineEvent> finish() {
    if (open_) add(Part::FinalLineEnd, crlf);
    return events_;
  }

  bool shared_;
  int bad_element_;
  int elements_ = 0;
  bool open_ = false;
  std::vector<LineEvent> events_;
};

}  // namespace

bool is_output_write(const LineEvent& event) {
  return event.part != Part::ElementRead && event.part != Part::ReplyRead && event.part != Part::Report;
}

std::vector<LineEvent> dialogue_events(Units units, int bad_element) { return DialogueModel(units, bad_element).run(); }

}  // namespace matris_test
