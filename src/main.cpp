#include "dialogue/run_matrix_dialogue.h"
#include "runtime/start_up.h"

int main() { start_up(run_matrix_dialogue); }
