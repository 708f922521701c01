#include "dialogue/read_matrix.h"

#include "conio/list_reader.h"
#include "conio/list_writer.h"
#include "dialogue/texts.h"

namespace {

void write_element_prompt(int i, int j) {
  ListWriter writer;
  writer.begin();
  writer.put_integer(i);
  writer.put_characters(row_text.text, row_text.length);
  writer.put_integer(j);
  writer.put_characters(column_text.text, column_text.length);
  writer.finish();
}

}  // namespace

IntMatrix2x2* read_matrix() {
  IntMatrix2x2* matrix = obtain_matrix(RunErrorCode::OutOfMemory);
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      write_element_prompt(i, j);
      read_integer_statement(matrix->at(i, j));
    }
  }
  return matrix;
}
