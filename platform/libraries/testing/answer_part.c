/* A test library that another one needs: it is found only because it sits beside that one. */
#include "platform/libraries/testing/exported.h"

NUBREL_EXPORTED int nubrel_answer_part(void) { return 41; }
