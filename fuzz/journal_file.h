// The journal file that a journal input stands for, for the targets that replay one.
#pragma once

#include <string>

#include "fuzz_inputs.h"

namespace fuzz {

// The input's bytes as a file, its payload framed, or its records written and framed.
Bytes JournalFileOf(const JournalInput& input);

// Leaves the mark of an interrupted replay of the journal file `file` (P/.rcv/1.m), as the
// replay itself writes it.
void LeaveMark(const std::u16string& project, const JournalMarkChoice& choice, const Bytes& file);

}  // namespace fuzz
