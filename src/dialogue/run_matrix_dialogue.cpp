#include "dialogue/run_matrix_dialogue.h"

#include "conio/list_writer.h"
#include "dialogue/banner.h"
#include "dialogue/read_matrix.h"
#include "dialogue/texts.h"
#include "runtime/pause_with_message.h"

namespace {

// One output statement with one character item, or none when `text` is null.
void write_line(const char* text, std::int32_t length) {
  ListWriter writer;
  writer.begin();
  if (text != nullptr) writer.put_characters(text, length);
  writer.finish();
}

void write_line(const FixedText& text) { write_line(text.text, text.length); }

void write_empty_line() { write_line(nullptr, 0); }

IntMatrix2x2 take_matrix() {
  IntMatrix2x2* storage = read_matrix();
  IntMatrix2x2 matrix = *storage;
  release_matrix(storage);
  return matrix;
}

void write_product_row(const IntMatrix2x2& c, int i) {
  ListWriter writer;
  writer.begin();
  writer.put_characters(row_start.text, row_start.length);
  writer.put_integer(c.at(i, 1));
  writer.put_integer(c.at(i, 2));
  writer.put_characters(row_end.text, row_end.length);
  writer.finish();
}

}  // namespace

std::int32_t run_matrix_dialogue() {
  for (const FixedText& row : banner_rows) write_line(row);
  write_empty_line();
  write_line(first_matrix_heading);
  IntMatrix2x2 a = take_matrix();
  write_empty_line();
  write_line(second_matrix_heading);
  IntMatrix2x2 b = take_matrix();
  IntMatrix2x2 c = matrix_product(a, b);
  write_empty_line();
  write_line(product_heading);
  for (int i = 1; i <= 2; ++i) write_product_row(c, i);
  pause_with_message(pause_message.length, pause_message.text);
  return 0;
}
