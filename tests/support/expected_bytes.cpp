#include "expected_bytes.h"

#include <stdexcept>

namespace matris_test {

namespace {

std::string right_aligned(const std::string& text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

}  // namespace

bool is_error_number(int number) {
  for (const ErrorText& e : kErrorTexts) {
    if (e.number == number) return true;
  }
  return false;
}

std::string message(int number) {
  for (const ErrorText& e : kErrorTexts) {
    if (e.number == number) return e.message;
  }
  throw std::out_of_range("no run-time error " + std::to_string(number));
}

std::string report(int number, Kind kind) {
  const std::string text_of_message = message(number);
  std::string text = "\r\nrun-time error F" + std::to_string(number);
  switch (kind) {
    case Kind::Read: text += ": READ(CON)"; break;
    case Kind::Write: text += ": WRITE(CON)"; break;
    case Kind::None: break;
  }
  return text + "\r\n- " + text_of_message + "\r\n";
}

std::string prompt(int i, int j) {
  return right_aligned(std::to_string(i), 11) + ".Satir, " + right_aligned(std::to_string(j), 11) +
         ".Sutun degerini giriniz:";
}

std::string product_row(long long first, long long second) {
  std::string row = "[";
  row += right_aligned(std::to_string(first), 11);
  row += right_aligned(std::to_string(second), 12);
  return row + "]";
}

}  // namespace matris_test
