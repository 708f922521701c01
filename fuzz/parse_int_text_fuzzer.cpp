// Fuzz target: the integer syntax. The whole input is one value text, handed
// to parse_int_text in a buffer of exactly its length (so that a read past
// the text is an AddressSanitizer report); status and value must be those of
// the model.
#include <cstddef>
#include <cstdint>
#include <string>

#include "conio/parse_int_text.h"
#include "program_harness.h"
#include "syntax_model.h"

namespace {

model::TextStatus status_of(IntTextStatus status) {
  switch (status) {
    case IntTextStatus::Ok: return model::TextStatus::Ok;
    case IntTextStatus::Overflow: return model::TextStatus::Overflow;
    case IntTextStatus::BadDigit: return model::TextStatus::BadDigit;
    case IntTextStatus::MultipleRadix: return model::TextStatus::MultipleRadix;
    case IntTextStatus::BadRadix: return model::TextStatus::BadRadix;
  }
  harness::fail("parse_int_text returned a status outside its enumeration", "");
}

const char* name_of(model::TextStatus status) {
  switch (status) {
    case model::TextStatus::Ok: return "Ok";
    case model::TextStatus::Overflow: return "Overflow";
    case model::TextStatus::BadDigit: return "BadDigit";
    case model::TextStatus::MultipleRadix: return "MultipleRadix";
    case model::TextStatus::BadRadix: return "BadRadix";
  }
  return "?";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Value texts never reach 260 bytes; longer ones only slow the search down.
  if (size > 400) return -1;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const IntTextResult got = parse_int_text(data, static_cast<std::int32_t>(size));
  const model::TextValue want = model::convert_integer_text(text);
  const model::TextStatus got_status = status_of(got.status);
  const std::string input = harness::printable(text);
  FUZZ_CHECK(got_status == want.status,
             std::string("status ") + name_of(got_status) + ", expected " + name_of(want.status), input);
  if (want.status == model::TextStatus::Ok) {
    FUZZ_CHECK(got.value == want.value,
               "value " + std::to_string(got.value) + ", expected " + std::to_string(want.value), input);
  }
  return 0;
}
