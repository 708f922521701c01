#include "runtime/start_up.h"

int main() { start_up(); }
