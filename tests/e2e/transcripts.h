// The transcript pieces of the dialogue: the expected bytes that every kind
// of test shares, under the names the end-to-end tests use.
#pragma once

#include "e2e_support.h"
