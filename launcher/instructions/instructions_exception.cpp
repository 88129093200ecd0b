#include "instructions/instructions_exception.h"

// Out of line so that the class has one home for its virtual table.
InstructionsException::~InstructionsException() = default;
