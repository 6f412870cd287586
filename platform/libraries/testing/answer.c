/* A test library that needs another library, which sits in the same folder. */
#include "platform/libraries/testing/exported.h"

int nubrel_answer_part(void);

NUBREL_EXPORTED int nubrel_answer(void) { return nubrel_answer_part() + 1; }
